#include "workflow/TerrainPick.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kHalfFieldOfView = 22.5 * kRadiansPerDegree;  // the view's gluPerspective(45, ...)

// Rotations as glRotatef makes them (right-handed about the axis).
void RotateX(double v[3], double a) {
    const double c = std::cos(a), s = std::sin(a), y = v[1], z = v[2];
    v[1] = y * c - z * s;
    v[2] = y * s + z * c;
}
void RotateY(double v[3], double a) {
    const double c = std::cos(a), s = std::sin(a), x = v[0], z = v[2];
    v[0] = x * c + z * s;
    v[2] = -x * s + z * c;
}
void RotateZ(double v[3], double a) {
    const double c = std::cos(a), s = std::sin(a), x = v[0], y = v[1];
    v[0] = x * c - y * s;
    v[1] = x * s + y * c;
}

// Moller-Trumbore: the distance along the ray to triangle p0 p1 p2, or
// nothing. Points on an edge count for both triangles beside it, so a ray
// never slips between two.
bool HitTriangle(const Ray& ray, const Vector3D& p0, const Vector3D& p1, const Vector3D& p2, double& t) {
    const double e1[3] = {double(p1.x) - p0.x, double(p1.y) - p0.y, double(p1.z) - p0.z};
    const double e2[3] = {double(p2.x) - p0.x, double(p2.y) - p0.y, double(p2.z) - p0.z};
    const double* d = ray.Direction;
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    if (!(std::abs(det) > 1e-15)) return false;  // parallel, or a height that is no number
    const double inv = 1.0 / det;
    const double s[3] = {ray.Origin[0] - p0.x, ray.Origin[1] - p0.y, ray.Origin[2] - p0.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    constexpr double kEdge = 1e-9;
    if (!(u >= -kEdge && u <= 1.0 + kEdge)) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (!(v >= -kEdge && u + v <= 1.0 + kEdge)) return false;
    t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    return std::isfinite(t) && t >= 0.0;
}

// The nearer of the cell's two drawn triangles the ray meets.
bool HitCell(const TerrainMesh& m, const Ray& ray, int32_t x, int32_t z, double& t) {
    double ta = 0.0, tb = 0.0;
    const bool a = HitTriangle(ray, m.Vertex(x, z), m.Vertex(x - 1, z), m.Vertex(x, z + 1), ta);
    const bool b = HitTriangle(ray, m.Vertex(x - 1, z), m.Vertex(x - 1, z + 1), m.Vertex(x, z + 1), tb);
    if (!a && !b) return false;
    t = a && b ? std::min(ta, tb) : (a ? ta : tb);
    return true;
}

// The part [t0, t1] of the ray whose coordinate o + t d lies in [lo, hi].
bool ClipSlab(double o, double d, double lo, double hi, double& t0, double& t1) {
    if (d == 0.0) return o >= lo && o <= hi;
    double a = (lo - o) / d, b = (hi - o) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t0 <= t1;
}

}  // namespace

Ray PointerRay(const CameraState& camera, double px, double py, double width, double height) {
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    const double aspect = width / height;
    const double tanHalf = std::tan(kHalfFieldOfView);
    double v[3] = {(2.0 * px / width - 1.0) * tanHalf * aspect, (1.0 - 2.0 * py / height) * tanHalf, -1.0};
    // The view turns the world by -roll, -pitch, -yaw; the ray turns back.
    RotateZ(v, camera.CameraRoll * kRadiansPerDegree);
    RotateX(v, camera.CameraPitch * kRadiansPerDegree);
    RotateY(v, camera.CameraYaw * kRadiansPerDegree);
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    Ray ray;
    ray.Origin[0] = camera.CameraPos.x;
    ray.Origin[1] = camera.CameraPos.y;
    ray.Origin[2] = camera.CameraPos.z;
    for (int k = 0; k < 3; ++k) ray.Direction[k] = v[k] / len;
    return ray;
}

TerrainHit PickTerrain(const TerrainMesh& m, const CellRange& cells, const Ray& ray, double maxDistance) {
    TerrainHit hit;
    const int32_t firstX = std::max(cells.FirstX, 1), lastX = std::min(cells.LastX, m.PointsX - 1);
    const int32_t firstZ = std::max(cells.FirstZ, 0), lastZ = std::min(cells.LastZ, m.PointsZ - 2);
    if (firstX > lastX || firstZ > lastZ) return hit;
    for (double c : ray.Origin)
        if (!std::isfinite(c)) return hit;
    for (double c : ray.Direction)
        if (!std::isfinite(c)) return hit;
    // Vertex column i lies at x0 + i sx, row j at z0 + j sz (cell (x, z)
    // spans columns x - 1..x and rows z..z + 1).
    const double x0 = m.Vertex(0, 0).x, z0 = m.Vertex(0, 0).z;
    const double sx = (double(m.Vertex(m.PointsX - 1, 0).x) - x0) / (m.PointsX - 1);
    const double sz = (double(m.Vertex(0, m.PointsZ - 1).z) - z0) / (m.PointsZ - 1);
    if (!(sx > 0.0) || !(sz > 0.0)) return hit;
    const double ou = (ray.Origin[0] - x0) / sx, ov = (ray.Origin[2] - z0) / sz;
    const double du = ray.Direction[0] / sx, dv = ray.Direction[2] / sz;
    double tEnter = 0.0, tExit = maxDistance;
    if (!ClipSlab(ou, du, firstX - 1, lastX, tEnter, tExit) || !ClipSlab(ov, dv, firstZ, lastZ + 1, tEnter, tExit))
        return hit;

    // Walk the cells the ray's shadow on the ground crosses, nearest first.
    const double u = ou + tEnter * du, v = ov + tEnter * dv;
    int32_t x = std::clamp(static_cast<int32_t>(std::floor(u)) + 1, firstX, lastX);
    int32_t z = std::clamp(static_cast<int32_t>(std::floor(v)), firstZ, lastZ);
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const int32_t stepX = du > 0.0 ? 1 : -1, stepZ = dv > 0.0 ? 1 : -1;
    double nextX = du == 0.0 ? kNever : tEnter + ((du > 0.0 ? x : x - 1) - u) / du;
    double nextZ = dv == 0.0 ? kNever : tEnter + ((dv > 0.0 ? z + 1 : z) - v) / dv;
    const double stepTX = du == 0.0 ? kNever : std::abs(1.0 / du), stepTZ = dv == 0.0 ? kNever : std::abs(1.0 / dv);
    for (;;) {
        double t = 0.0;
        if (HitCell(m, ray, x, z, t) && t <= maxDistance) {
            hit.Hit = true;
            hit.Distance = t;
            for (int k = 0; k < 3; ++k) hit.Point[k] = ray.Origin[k] + t * ray.Direction[k];
            hit.CellX = x;
            hit.CellZ = z;
            return hit;
        }
        if (nextX < nextZ) {
            if (nextX > tExit) break;
            x += stepX;
            nextX += stepTX;
        } else {
            if (nextZ > tExit) break;
            z += stepZ;
            nextZ += stepTZ;
        }
        if (x < firstX || x > lastX || z < firstZ || z > lastZ) break;
    }
    return hit;
}

}  // namespace zq
