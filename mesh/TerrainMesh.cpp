#include "mesh/TerrainMesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scene/World.h"

namespace zq {
namespace {

// The counts a mesh is built for: the terrain's, cut to what its grid stores
// (the grid keeps one spare column and row beyond them).
int32_t UsableCount(int32_t points, std::size_t storage) {
    const int64_t stored = static_cast<int64_t>(storage) - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(points, 0, stored));
}

// Texture tile length in control points, never shorter than one point so the
// coordinates never divide by zero.
double TileLength(int32_t points, float repeats) {
    return std::max(RoundHalfEven(static_cast<double>(points) / repeats), 1);
}

// (p1 - p3) x (p2 - p3): the differences in singles, each component's
// products and difference in double, rounded to a single.
inline Vector3D CrossOf(const Vector3D& p1, const Vector3D& p2, const Vector3D& p3) {
    const Vector3D a{p1.x - p3.x, p1.y - p3.y, p1.z - p3.z};
    const Vector3D b{p2.x - p3.x, p2.y - p3.y, p2.z - p3.z};
    return {static_cast<float>(static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y),
            static_cast<float>(static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z),
            static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x)};
}

inline double SquaredLength(const Vector3D& n) {
    return static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y + static_cast<double>(n.z) * n.z;
}

// n divided by its length; a zero length divides by 1. One division instead
// of three: in double the product and the quotient round to the same single.
inline Vector3D Scaled(const Vector3D& n, double inv) {
    return {static_cast<float>(n.x * inv), static_cast<float>(n.y * inv), static_cast<float>(n.z * inv)};
}

inline double InverseLength(double squared) {
    double len = std::sqrt(squared);
    if (len == 0.0) len = 1.0;
    return 1.0 / len;
}

inline void NormalOf(Vector3D& out, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3) {
    const Vector3D n = CrossOf(p1, p2, p3);
    out = Scaled(n, InverseLength(SquaredLength(n)));
}

#if defined(__SSE2__)
// Two doubles from two singles: lane 0 is `lo`.
inline __m128d Pair(float lo, float hi) { return _mm_set_pd(hi, lo); }

// Each lane rounded to a single and back, as the scalar code stores a single.
inline __m128d Single(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
#endif

// Both normals of one cell, triangle A in one lane and B in the other where
// the processor has two-double lanes. Every lane does the scalar code's
// operations in its order (each correctly rounded), so the bits are the same.
inline void CellNormals(Vector3D& outA, Vector3D& outB, const Vector3D& v00, const Vector3D& v10, const Vector3D& v01,
                        const Vector3D& v11) {
#if defined(__SSE2__)
    // Triangle A: V(x, z), V(x-1, z), V(x, z+1), so a = v10 - v11, b = v00 - v11;
    // triangle B: V(x-1, z), V(x-1, z+1), V(x, z+1), so a = v00 - v11, b = v01 - v11.
    const float d0x = v10.x - v11.x, d0y = v10.y - v11.y, d0z = v10.z - v11.z;
    const float d1x = v00.x - v11.x, d1y = v00.y - v11.y, d1z = v00.z - v11.z;
    const float d2x = v01.x - v11.x, d2y = v01.y - v11.y, d2z = v01.z - v11.z;
    const __m128d ax = Pair(d0x, d1x), ay = Pair(d0y, d1y), az = Pair(d0z, d1z);
    const __m128d bx = Pair(d1x, d2x), by = Pair(d1y, d2y), bz = Pair(d1z, d2z);
    const __m128d nx = Single(_mm_sub_pd(_mm_mul_pd(ay, bz), _mm_mul_pd(az, by)));
    const __m128d ny = Single(_mm_sub_pd(_mm_mul_pd(az, bx), _mm_mul_pd(ax, bz)));
    const __m128d nz = Single(_mm_sub_pd(_mm_mul_pd(ax, by), _mm_mul_pd(ay, bx)));
    const __m128d one = _mm_set1_pd(1.0);
    __m128d len = _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz)));
    const __m128d zero = _mm_cmpeq_pd(len, _mm_setzero_pd());
    len = _mm_or_pd(_mm_andnot_pd(zero, len), _mm_and_pd(zero, one));
    const __m128d inv = _mm_div_pd(one, len);
    const __m128 rx = _mm_cvtpd_ps(_mm_mul_pd(nx, inv));
    const __m128 ry = _mm_cvtpd_ps(_mm_mul_pd(ny, inv));
    const __m128 rz = _mm_cvtpd_ps(_mm_mul_pd(nz, inv));
    outA = {_mm_cvtss_f32(rx), _mm_cvtss_f32(ry), _mm_cvtss_f32(rz)};
    outB = {_mm_cvtss_f32(_mm_shuffle_ps(rx, rx, 1)), _mm_cvtss_f32(_mm_shuffle_ps(ry, ry, 1)),
            _mm_cvtss_f32(_mm_shuffle_ps(rz, rz, 1))};
#else
    NormalOf(outA, v10, v00, v11);
    NormalOf(outB, v00, v01, v11);
#endif
}

// Both normals of cells firstX..lastX (firstX >= 1) of row z, walking the
// two vertex rows and the normal row directly.
void RowNormals(TerrainMesh& mesh, int32_t z, int32_t firstX, int32_t lastX) {
    const Vector3D* top = mesh.TerrainVertices.data() + mesh.VertexIndex(0, z);
    const Vector3D* below = top + mesh.VertexStride();
    Vector3D* normals = mesh.TerrainNormals.data() + mesh.NormalIndex(0, z, 0);
    for (int32_t x = firstX; x <= lastX; ++x)
        CellNormals(normals[2 * x], normals[2 * x + 1], top[x - 1], top[x], below[x - 1], below[x]);
}

}  // namespace

void TriangleNormal(Vector3D& out, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3) {
    NormalOf(out, p1, p2, p3);
}

void BuildTerrainMesh(const Terrain& terrain, TerrainMesh& mesh) {
    static std::atomic<uint64_t> builds{0};
    mesh.Generation = ++builds;
    const int32_t C = UsableCount(terrain.PointsX, terrain.Heights.StorageCols());
    const int32_t R = UsableCount(terrain.PointsZ, terrain.Heights.StorageRows());
    mesh.PointsX = C;
    mesh.PointsZ = R;
    const std::size_t points = (static_cast<std::size_t>(C) + 1) * (static_cast<std::size_t>(R) + 1);
    mesh.TerrainVertices.assign(points, Vector3D{});
    mesh.TerrainNormals.assign((2 * static_cast<std::size_t>(C) + 1) * (static_cast<std::size_t>(R) + 1), Vector3D{});
    mesh.GroundTexCoords.assign(points, TexCoord2{});
    mesh.WaterTexCoords.assign(points, TexCoord2{});

    const double gx = TileLength(C, terrain.GroundRepeats);
    const double gz = TileLength(R, terrain.GroundRepeats);
    const double wx = TileLength(C, terrain.WaterRepeats);
    const double wz = TileLength(R, terrain.WaterRepeats);
    const double sx = terrain.SpacingX;
    const double sz = terrain.SpacingZ;
    const float x0 = static_cast<float>(sx * (1.0 - C) * 0.5);
    const float z0 = static_cast<float>(sz * (1.0 - R) * 0.5);

    for (int32_t z = 0; z < R; ++z) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(z));
        for (int32_t x = 0; x < C; ++x) {
            mesh.Vertex(x, z) = {static_cast<float>(sx * x + x0), heights[x], static_cast<float>(sz * z + z0)};
            mesh.GroundTexCoords[mesh.VertexIndex(x, R - 1 - z)] = {static_cast<float>(x / gx),
                                                                    static_cast<float>(z / gz)};
            mesh.WaterTexCoords[mesh.VertexIndex(x, z)] = {static_cast<float>(x / wx), static_cast<float>(z / wz)};
        }
    }
    for (int32_t z = 0; z + 1 < R; ++z) RowNormals(mesh, z, 1, C - 1);
}

void UpdateTerrainNormals(TerrainMesh& mesh, int32_t cx, int32_t cz, int32_t sculptSize) {
    const int64_t s = sculptSize;
    const int64_t xFirst = std::max<int64_t>(cx - s - 1, 1);
    const int64_t xLast = std::min<int64_t>(cx + s + 1, mesh.PointsX - 1);
    const int64_t zFirst = std::max<int64_t>(cz - s - 1, 0);
    const int64_t zLast = std::min<int64_t>(cz + s + 1, mesh.PointsZ - 2);
    for (int64_t z = zFirst; z <= zLast; ++z)
        RowNormals(mesh, static_cast<int32_t>(z), static_cast<int32_t>(xFirst), static_cast<int32_t>(xLast));
}

void UpdateTerrainNormalCells(TerrainMesh& mesh, int32_t firstX, int32_t lastX, int32_t firstZ, int32_t lastZ) {
    const int32_t xFirst = std::max(firstX, 1), xLast = std::min(lastX, mesh.PointsX - 1);
    const int32_t zFirst = std::max(firstZ, 0), zLast = std::min(lastZ, mesh.PointsZ - 2);
    if (xFirst > xLast) return;
    for (int32_t z = zFirst; z <= zLast; ++z) RowNormals(mesh, z, xFirst, xLast);
}

EffectWindow EffectAreaWindow(const Terrain& terrain, float worldX, float worldZ, int32_t radius, CentreClamp clamp) {
    const int32_t last = clamp == CentreClamp::LastPoint ? 1 : 0;
    EffectWindow w;
    w.Cx = std::clamp(WorldToControlPoint(worldX, terrain.SpacingX), 0, std::max(terrain.PointsX - last, 0));
    w.Cz = std::clamp(WorldToControlPoint(worldZ, terrain.SpacingZ), 0, std::max(terrain.PointsZ - last, 0));
    const int64_t r = radius;
    w.Left = static_cast<int32_t>(std::max<int64_t>(w.Cx - r, 0));
    w.Right = static_cast<int32_t>(std::min<int64_t>(w.Cx + r, terrain.PointsX - 1));
    w.Top = static_cast<int32_t>(std::max<int64_t>(w.Cz - r, 0));
    w.Bottom = static_cast<int32_t>(std::min<int64_t>(w.Cz + r, terrain.PointsZ - 1));
    return w;
}

CellRange DrawnCellRange(const Terrain& terrain, bool clipTerrain) {
    const int32_t C = terrain.PointsX;
    const int32_t R = terrain.PointsZ;
    CellRange range{1, C - 1, 0, R - 2};
    if (!clipTerrain) return range;
    const int32_t nx = RoundHalfEven(kSceneAreaSize / terrain.SpacingX);
    const int32_t nz = RoundHalfEven(kSceneAreaSize / terrain.SpacingZ);
    const int32_t x1 = RoundHalfEven((static_cast<double>(C) - nx) * 0.5);
    const int32_t z1 = RoundHalfEven((static_cast<double>(R) - nz) * 0.5);
    // A file's own spacings can ask for more than the grid holds: cut to it.
    range.FirstX = std::max(x1, 1);
    range.LastX = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x1) + nx - 1, C - 1));
    range.FirstZ = std::max(z1, 0);
    range.LastZ = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(z1) + nz - 2, R - 2));
    return range;
}

CellRange MeshCellRange(const Terrain& terrain, const TerrainMesh& mesh, bool clipTerrain) {
    CellRange r = DrawnCellRange(terrain, clipTerrain);
    r.FirstX = std::max(r.FirstX, 1);
    r.FirstZ = std::max(r.FirstZ, 0);
    r.LastX = std::min(r.LastX, mesh.PointsX - 1);
    r.LastZ = std::min(r.LastZ, mesh.PointsZ - 2);
    return r;
}

}  // namespace zq
