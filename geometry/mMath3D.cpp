/*
 * Stateless helpers that turn point pairs into differences, vectors into lengths, coordinate pairs
 * into angles, and four control points into a position on a cubic curve.
 */
#include "geometry/mMath3D.h"

#include <cmath>

namespace zq {

double DegToRad(double deg) { return deg * kPi / 180.0; }

void VectorFromTo(Vector3D& out, const Vector3D& from, const Vector3D& to) {
    out.x = static_cast<float>(static_cast<double>(to.x) - from.x);
    out.y = static_cast<float>(static_cast<double>(to.y) - from.y);
    out.z = static_cast<float>(static_cast<double>(to.z) - from.z);
}

double VectorLength(const Vector3D& v) {
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

double Atan2(double y, double x) {
    // Handled before the division; a negative zero y with negative x gives +pi here, where
    // std::atan2 gives -pi.
    if (y == 0.0) return x < 0.0 ? kPi : 0.0;
    if (x == 0.0) return y < 0.0 ? -kPi / 2.0 : kPi / 2.0;
    const double a = std::atan(y / x);
    // atan covers only the right half plane: for y = -1, x = -1 it returns pi/4, and subtracting
    // pi gives -3 pi/4.
    if (x < 0.0) return y < 0.0 ? a - kPi : a + kPi;
    return a;
}

void BezierPoint(Vector3D& out, const Vector3D& start, const Vector3D& startHandle, const Vector3D& end,
                 const Vector3D& endHandle, double t) {
    const double u = 1.0 - t;
    // The weights sum to 1 up to rounding; t = 0.5 gives 0.125, 0.375, 0.375, 0.125.
    const double w0 = u * u * u;
    const double w1 = 3.0 * t * u * u;
    const double w2 = 3.0 * t * t * u;
    const double w3 = t * t * t;
    // Computed into locals first so `out` may alias an input.
    const float x = static_cast<float>(w0 * start.x + w1 * startHandle.x + w2 * endHandle.x + w3 * end.x);
    const float y = static_cast<float>(w0 * start.y + w1 * startHandle.y + w2 * endHandle.y + w3 * end.y);
    const float z = static_cast<float>(w0 * start.z + w1 * startHandle.z + w2 * endHandle.z + w3 * end.z);
    out = {x, y, z};
}

}  // namespace zq
