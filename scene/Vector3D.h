#pragma once

namespace zq {

// A point or a direction in world space: metres, Y up. Stored as singles
// everywhere; the math that works on it lives in geometry/.
struct Vector3D {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline bool operator==(const Vector3D& a, const Vector3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace zq
