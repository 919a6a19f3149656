#include "workflow/mCamera.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "geometry/RidePath.h"
#include "geometry/mMath3D.h"
#include "geometry/mMatrix3D.h"
#include "scene/World.h"
#include "workflow/PointerEditing.h"

namespace zq {

namespace {

constexpr double kDegToRadApprox = 0.0174532925;  // the strafe and cursor rules use this constant
constexpr float kWorldLow = -static_cast<float>(kTerrainHalfSize);
constexpr float kWorldHigh = static_cast<float>(kTerrainHalfSize);

constexpr std::array<int32_t, 18> kOneShotKeys = {KeySpace, 49,   50,   51,   52,   53,   54,    KeyEnter, KeyZ,
                                                  KeyX,     KeyC, KeyV, KeyF, KeyM, KeyI, KeyF5, KeyF2,    KeyF12};

// The code is used directly as an index, so it must be a valid position in the table.
bool Held(const KeyDownTable& keys, int32_t code) { return keys[static_cast<std::size_t>(code)]; }

// The upper limit is tested last, so it wins if the two limits ever cross.
float Clamp(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

// The storage size bounds the index as well as the point count: with 129 points in 129 stored
// columns the last index is 128, not 129.
int32_t ClampIndex(int32_t i, int32_t points, std::size_t storage) {
    const int32_t last = std::min<int32_t>(points, static_cast<int32_t>(storage) - 1);
    if (i > last) i = last;
    if (i < 0) i = 0;
    return i;
}

}  // namespace

// The order of the tests is the priority: Shift and Control together give 5, not 0.1.
float KeySpeed(const KeyDownTable& keys) {
    if (Held(keys, KeyShift)) return 5.0f;
    if (Held(keys, KeyControl)) return 0.1f;
    if (Held(keys, KeyB)) return 20.0f;
    return 1.0f;
}

// Yaw and pitch are combined into one rotation that turns `v` from camera space into a world
// offset. With both at 0, (0, 0, -s) stays as it is and moves the camera toward -Z.
void MoveCameraAlongView(CameraState& camera, const Vector3D& v) {
    Matrix3D m, r;
    MatrixIdentity(m);
    MatrixRotateY(r, static_cast<float>(DegToRad(camera.CameraYaw)));
    MatrixMultiply(m, m, r);
    MatrixRotateX(r, static_cast<float>(DegToRad(camera.CameraPitch)));
    MatrixMultiply(m, m, r);
    Vector3D d;
    TransformPoint(d, m, v);
    camera.CameraPos.x += d.x;
    camera.CameraPos.y += d.y;
    camera.CameraPos.z += d.z;
}

bool StepCameraKeys(const KeyDownTable& keys, CameraState& camera) {
    const float s = KeySpeed(keys);
    bool moved = false;
    Vector3D& p = camera.CameraPos;
    // Taken once, before any key acts. The turning keys are handled after the moving ones, so a
    // step moves with the heading it began with.
    const double yaw = camera.CameraYaw * kDegToRadApprox;
    if (Held(keys, KeyW)) {
        MoveCameraAlongView(camera, Vector3D{0.0f, 0.0f, -s});
        moved = true;
    }
    if (Held(keys, KeyS)) {
        MoveCameraAlongView(camera, Vector3D{0.0f, 0.0f, s});
        moved = true;
    }
    // Strafing uses yaw alone and stays level however steep the pitch is. At yaw 0, A moves by -s
    // in x; at yaw 90 it moves by +s in z.
    if (Held(keys, KeyA)) {
        p.x = static_cast<float>(p.x - s * std::cos(yaw));
        p.z = static_cast<float>(p.z + s * std::sin(yaw));
        moved = true;
    }
    if (Held(keys, KeyD)) {
        p.x = static_cast<float>(p.x + s * std::cos(yaw));
        p.z = static_cast<float>(p.z - s * std::sin(yaw));
        moved = true;
    }
    if (Held(keys, KeyPageUp)) {
        p.y += s;
        moved = true;
    }
    if (Held(keys, KeyPageDown)) {
        p.y -= s;
        moved = true;
    }
    // Here the step counts as degrees: 1 per call, or 5 with Shift.
    if (Held(keys, KeyUp)) {
        camera.CameraPitch += s;
        moved = true;
    }
    if (Held(keys, KeyDown)) {
        camera.CameraPitch -= s;
        moved = true;
    }
    if (Held(keys, KeyRight)) {
        camera.CameraYaw -= s;
        moved = true;
    }
    if (Held(keys, KeyLeft)) {
        camera.CameraYaw += s;
        moved = true;
    }
    return moved;
}

// Returns the height of a single control point, without blending neighbours. Rows follow z and
// columns follow x, and a position off the grid takes a point at its edge.
float HeightUnder(const Terrain& terrain, float x, float z) {
    const int32_t c =
        ClampIndex(WorldToControlPoint(x, terrain.SpacingX), terrain.PointsX, terrain.Heights.StorageCols());
    const int32_t r =
        ClampIndex(WorldToControlPoint(z, terrain.SpacingZ), terrain.PointsZ, terrain.Heights.StorageRows());
    return terrain.Heights(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
}

void PlaceCameraOverTerrain(CameraState& camera, const Terrain& terrain) {
    // The ground the grid covers, from the terrain square's corner.
    const double sizeX = std::clamp((terrain.PointsX - 1) * static_cast<double>(terrain.SpacingX), 0.0, kTerrainSize);
    const double sizeZ = std::clamp((terrain.PointsZ - 1) * static_cast<double>(terrain.SpacingZ), 0.0, kTerrainSize);
    const double middleX = kWorldLow + sizeX / 2;
    const double middleZ = kWorldLow + sizeZ / 2;
    // Heights that are not finite are skipped. If none is usable, or the grid is empty, this stays
    // at minus infinity and becomes 0 below.
    float highest = -std::numeric_limits<float>::infinity();
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x) {
            const float h = terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
            if (std::isfinite(h)) highest = std::max(highest, h);
        }
    if (!std::isfinite(highest)) highest = 0.0f;
    const double target = HeightUnder(terrain, static_cast<float>(middleX), static_cast<float>(middleZ));
    const double ground = std::isfinite(target) ? target : 0.0;

    // Back from the middle by a third of the terrain's side (yaw 0 looks
    // toward -Z), kept inside the camera's limits, and 30 degrees up from the
    // middle or clear of the highest point, whichever is higher.
    const double back = std::clamp(std::max(sizeX, sizeZ) / 3.0, 40.0, 320.0);
    const double z = std::min(middleZ + back, kWorldHigh - static_cast<double>(terrain.SpacingZ));
    // The limit on z can eat into the distance; at least 1 keeps the angle below well defined.
    const double distance = std::max(z - middleZ, 1.0);
    const double y = std::min(std::max(ground + distance * std::tan(30.0 * M_PI / 180.0), highest + 10.0),
                              static_cast<double>(kViewCeiling));
    camera.CameraPos = {static_cast<float>(middleX), static_cast<float>(y), static_cast<float>(z)};
    camera.CameraYaw = 0.0f;
    // Worked out from the final height, so the view still aims at the ground in the middle after y
    // was raised or capped. With ground 0 and distance 200, y is about 115.5 and the pitch -30; a
    // higher y looks down more steeply.
    camera.CameraPitch = static_cast<float>(-std::atan2(y - ground, distance) * 180.0 / M_PI);
}

void HoldCamera(CameraState& camera, const Terrain& terrain, const DocumentState& doc, bool stayAbove) {
    Vector3D& p = camera.CameraPos;
    // x and z are limited before HeightUnder looks up the ground, so the floor belongs to the
    // place where the camera ends up.
    p.x = Clamp(p.x, kWorldLow, kWorldHigh - terrain.SpacingX);
    p.y = Clamp(p.y, kHeightFloorWater, kViewCeiling);
    p.z = Clamp(p.z, kWorldLow, kWorldHigh - terrain.SpacingZ);
    if (doc.TerrainPresent && stayAbove) {
        float floor = static_cast<float>(static_cast<double>(HeightUnder(terrain, p.x, p.z)) + 5.0);
        // The camera stays 5 above the ground but never under 5: ground at 30 gives 35, ground at
        // -20 gives 5 rather than -15. This comes after the ceiling limit and takes precedence
        // over it.
        if (floor < 5.0f) floor = 5.0f;
        if (p.y < floor) p.y = floor;
    }
}

std::vector<int32_t> TakeOneShotKeys(KeyDownTable& keys) {
    std::vector<int32_t> taken;
    // Keys come back in the order of kOneShotKeys, not the order they were pressed.
    for (int32_t code : kOneShotKeys) {
        if (TakeKey(keys, code)) taken.push_back(code);
    }
    return taken;
}

bool IsOneShotKey(int32_t code) {
    return code == KeyR || code == KeyP || IsBrushKey(code) ||
           std::find(kOneShotKeys.begin(), kOneShotKeys.end(), code) != kOneShotKeys.end();
}

bool TakeKey(KeyDownTable& keys, int32_t code) {
    // A reference, so clearing it changes the table: a second call returns false until the entry
    // is set again.
    auto& entry = keys[static_cast<std::size_t>(code)];
    if (!entry) return false;
    entry = false;
    return true;
}

bool AnyKeyDown(const KeyDownTable& keys) {
    return std::any_of(keys.begin(), keys.end(), [](bool b) { return b; });
}

void MouseFlyStep(const KeyDownTable& keys, int32_t pressButton, CameraState& camera, const Terrain& terrain,
                  const DocumentState& doc, bool stayAbove) {
    const float s = KeySpeed(keys);
    if (pressButton == 4) MoveCameraAlongView(camera, Vector3D{0.0f, 0.0f, s});
    if (pressButton == 1) MoveCameraAlongView(camera, Vector3D{0.0f, 0.0f, -s});
    // Runs even when neither button value matched, so the limits hold after every call.
    HoldCamera(camera, terrain, doc, stayAbove);
}

bool LookByMouse(CameraState& camera, float dx, float dy) {
    bool changed = false;
    if (dy != 0.0f) {
        camera.CameraPitch = static_cast<float>(camera.CameraPitch + dy * 0.2);
        changed = true;
    }
    if (dx != 0.0f) {
        // Each unit of mouse travel turns 0.2 degrees. A single wrap is enough while one movement
        // stays under a full turn: yaw 350 with dx 100 gives 370, which becomes 10.
        float yaw = static_cast<float>(camera.CameraYaw + dx * 0.2);
        if (yaw == 360.0f) {
            yaw = 0.0f;
        } else if (yaw > 360.0f) {
            yaw -= 360.0f;
        } else if (yaw < 0.0f) {
            yaw += 360.0f;
        }
        camera.CameraYaw = yaw;
        changed = true;
    }
    return changed;
}

void MoveCursorIntoView(Vector3D& cursor, const CameraState& camera, const Terrain& terrain) {
    const double yaw = camera.CameraYaw * kDegToRadApprox;
    // Puts the cursor 50 units ahead of the camera, ignoring pitch; at yaw 0 that is z - 50. Its
    // height is read last, from the terrain under the limited x and z.
    cursor.x = static_cast<float>(camera.CameraPos.x - 50.0 * std::sin(yaw));
    cursor.z = static_cast<float>(camera.CameraPos.z - 50.0 * std::cos(yaw));
    cursor.x = Clamp(cursor.x, kWorldLow, kWorldHigh - terrain.SpacingX);
    cursor.y = Clamp(cursor.y, kHeightFloorWater, kViewCeiling);
    cursor.z = Clamp(cursor.z, kWorldLow, kWorldHigh - terrain.SpacingZ);
    cursor.y = HeightUnder(terrain, cursor.x, cursor.z);
}

std::string FormatPosition(float value) {
    const bool negative = value < 0.0f;
    // The sign is set aside so the zeros can go in front of the digits: -7.5 becomes 7.50, then
    // 007.50, then -007.50. Longer numbers such as 1234.50 get no padding.
    const double magnitude = std::fabs(static_cast<double>(value));
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 2);
    std::string digits = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0.00");
    const std::size_t point = digits.find('.');
    const std::size_t intDigits = point == std::string::npos ? digits.size() : point;
    if (intDigits < 3) digits.insert(0, 3 - intDigits, '0');
    if (negative) digits.insert(0, 1, '-');
    return digits;
}

NeedleEnd CompassNeedle(float yaw, double w, double h) {
    (void)h;  // the needle's length and its vertical centre both follow the width: the box is square
    // Yaw 0 becomes 90 degrees and puts the end at the top centre, (w/2, 0); yaw 90 becomes 180
    // and puts it at the left edge, (0, w/2). The sine is subtracted because y grows downward.
    double a = static_cast<double>(yaw) + 90.0;
    if (a > 360.0) a -= 360.0;
    a = a * 3.14159265358979 / 180.0;
    return NeedleEnd{w / 2 + (w / 2) * std::cos(a), w / 2 - (w / 2) * std::sin(a)};
}

CameraState RideCameraState(const RidePose& pose) {
    CameraState c;
    c.CameraPos = pose.Eye;
    c.CameraPitch = pose.Pitch;
    c.CameraYaw = pose.Yaw;
    c.CameraRoll = pose.Roll;
    return c;
}

}  // namespace zq
