#include "render/TerrainArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zq {
namespace {

template <typename T>
bool SameRow(const std::vector<T>& a, const std::vector<T>& b, std::size_t first, std::size_t count) {
    return std::memcmp(a.data() + first, b.data() + first, count * sizeof(T)) == 0;
}

template <typename T>
void CopyRow(std::vector<T>& to, const std::vector<T>& from, std::size_t first, std::size_t count) {
    std::memcpy(to.data() + first, from.data() + first, count * sizeof(T));
}

bool SameLayout(const TerrainMesh& a, const TerrainMesh& b) {
    return a.PointsX == b.PointsX && a.PointsZ == b.PointsZ && a.TerrainVertices.size() == b.TerrainVertices.size() &&
           a.TerrainNormals.size() == b.TerrainNormals.size() && a.GroundTexCoords.size() == b.GroundTexCoords.size() &&
           a.WaterTexCoords.size() == b.WaterTexCoords.size();
}

// The corners of the two triangles in drawing order, as (dx, dz) from (x, z).
constexpr int32_t kCorners[6][2] = {{0, 0}, {-1, 0}, {0, 1}, {-1, 0}, {-1, 1}, {0, 1}};

void BuildCellRow(TerrainArrays& arrays, int32_t z) {
    const TerrainMesh& m = arrays.Copy;
    for (int32_t x = 1; x < m.PointsX; ++x) {
        const std::size_t first = arrays.FirstVertex(x, z);
        float* g = arrays.Ground.data() + first * kGroundFloats;
        float* w = arrays.Water.data() + first * kWaterFloats;
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t vx = x + kCorners[k][0];
            const int32_t vz = z + kCorners[k][1];
            const Vector3D& v = m.Vertex(vx, vz);
            const Vector3D& n = m.Normal(x, z, k < 3 ? 0 : 1);
            const TexCoord2& gt = m.Ground(vx, vz);
            const TexCoord2& wt = m.Water(vx, vz);
            const float ground[kGroundFloats] = {gt.s, gt.t, n.x, n.y, n.z, v.x, v.y, v.z};
            const float water[kWaterFloats] = {wt.s, wt.t, v.x, 0.0f, v.z};
            std::memcpy(g + k * kGroundFloats, ground, sizeof ground);
            std::memcpy(w + k * kWaterFloats, water, sizeof water);
        }
    }
}

}  // namespace

int32_t SyncTerrainArrays(TerrainArrays& arrays, const TerrainMesh& mesh) {
    TerrainMesh& copy = arrays.Copy;
    const int32_t rows = mesh.PointsZ > 1 ? mesh.PointsZ - 1 : 0;
    if (!SameLayout(copy, mesh)) {
        copy = mesh;
        const std::size_t vertices = static_cast<std::size_t>(arrays.CellsPerRow()) *
                                     static_cast<std::size_t>(rows) * kVerticesPerCell;
        arrays.Ground.assign(vertices * kGroundFloats, 0.0f);
        arrays.Water.assign(vertices * kWaterFloats, 0.0f);
        for (int32_t z = 0; z < rows; ++z) BuildCellRow(arrays, z);
        return rows;
    }
    if (rows == 0) return 0;

    // A changed vertex or texture row touches the cells above and below it; a
    // changed normal row only its own cells.
    std::vector<uint8_t> dirty(static_cast<std::size_t>(rows), 0);
    const std::size_t vStride = mesh.VertexStride();
    const std::size_t nStride = mesh.NormalStride();
    for (int32_t z = 0; z < mesh.PointsZ; ++z) {
        const std::size_t v0 = static_cast<std::size_t>(z) * vStride;
        const std::size_t n0 = static_cast<std::size_t>(z) * nStride;
        const bool points = !SameRow(copy.TerrainVertices, mesh.TerrainVertices, v0, vStride) ||
                            !SameRow(copy.GroundTexCoords, mesh.GroundTexCoords, v0, vStride) ||
                            !SameRow(copy.WaterTexCoords, mesh.WaterTexCoords, v0, vStride);
        const bool normals = !SameRow(copy.TerrainNormals, mesh.TerrainNormals, n0, nStride);
        if (points) {
            CopyRow(copy.TerrainVertices, mesh.TerrainVertices, v0, vStride);
            CopyRow(copy.GroundTexCoords, mesh.GroundTexCoords, v0, vStride);
            CopyRow(copy.WaterTexCoords, mesh.WaterTexCoords, v0, vStride);
            if (z > 0) dirty[static_cast<std::size_t>(z - 1)] = 1;
            if (z < rows) dirty[static_cast<std::size_t>(z)] = 1;
        }
        if (normals) {
            CopyRow(copy.TerrainNormals, mesh.TerrainNormals, n0, nStride);
            if (z < rows) dirty[static_cast<std::size_t>(z)] = 1;
        }
    }
    int32_t rebuilt = 0;
    for (int32_t z = 0; z < rows; ++z)
        if (dirty[static_cast<std::size_t>(z)]) {
            BuildCellRow(arrays, z);
            ++rebuilt;
        }
    return rebuilt;
}

ViewFrustum FrustumFromMatrices(const double projection[16], const double modelview[16]) {
    double clip[16];  // column-major projection x modelview
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelview[c * 4 + k];
            clip[c * 4 + r] = sum;
        }
    auto row = [&](int r, int c) { return clip[c * 4 + r]; };
    ViewFrustum f;
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;  // left/right, bottom/top, near/far
        double len = 0.0;
        for (int c = 0; c < 4; ++c) {
            f.Planes[i][c] = row(3, c) + sign * row(axis, c);
            if (c < 3) len += f.Planes[i][c] * f.Planes[i][c];
        }
        len = std::sqrt(len);
        if (len > 0.0)
            for (double& p : f.Planes[i]) p /= len;
    }
    return f;
}

bool CellMayBeVisible(const ViewFrustum& frustum, const TerrainMesh& mesh, int32_t x, int32_t z,
                      bool atWaterLevel) {
    const Vector3D& a = mesh.Vertex(x - 1, z);
    const Vector3D& b = mesh.Vertex(x, z);
    const Vector3D& c = mesh.Vertex(x - 1, z + 1);
    const Vector3D& d = mesh.Vertex(x, z + 1);
    double lo[3] = {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}),
                    std::min({a.z, b.z, c.z, d.z})};
    double hi[3] = {std::max({a.x, b.x, c.x, d.x}), std::max({a.y, b.y, c.y, d.y}),
                    std::max({a.z, b.z, c.z, d.z})};
    if (atWaterLevel) lo[1] = hi[1] = 0.0;
    constexpr double kMargin = 0.05;  // world units; rounding never loses a pixel
    for (const auto& p : frustum.Planes) {
        const double px = p[0] >= 0.0 ? hi[0] : lo[0];
        const double py = p[1] >= 0.0 ? hi[1] : lo[1];
        const double pz = p[2] >= 0.0 ? hi[2] : lo[2];
        if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -kMargin) return false;
    }
    return true;
}

}  // namespace zq
