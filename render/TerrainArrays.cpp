#include "render/TerrainArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zq {
namespace {

// The corners of the two triangles in drawing order, as (dx, dz) from (x, z).
constexpr int32_t kCorners[6][2] = {{0, 0}, {-1, 0}, {0, 1}, {-1, 0}, {-1, 1}, {0, 1}};

void BuildCells(TerrainArrays& arrays, const TerrainMesh& m, int32_t z, int32_t firstX, int32_t lastX) {
    for (int32_t x = firstX; x <= lastX; ++x) {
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

void MarkTerrainArrays(TerrainArrays& arrays, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (left > right || top > bottom) return;
    if (arrays.DirtyLeft > arrays.DirtyRight || arrays.DirtyTop > arrays.DirtyBottom) {
        arrays.DirtyLeft = left;
        arrays.DirtyRight = right;
        arrays.DirtyTop = top;
        arrays.DirtyBottom = bottom;
        return;
    }
    arrays.DirtyLeft = std::min(arrays.DirtyLeft, left);
    arrays.DirtyRight = std::max(arrays.DirtyRight, right);
    arrays.DirtyTop = std::min(arrays.DirtyTop, top);
    arrays.DirtyBottom = std::max(arrays.DirtyBottom, bottom);
}

void MarkAllTerrainArrays(TerrainArrays& arrays) { arrays.Laid = false; }

int32_t SyncTerrainArrays(TerrainArrays& arrays, const TerrainMesh& mesh, std::vector<CellSpan>* changed) {
    arrays.Mesh = &mesh;
    const int32_t rows = mesh.PointsZ > 1 ? mesh.PointsZ - 1 : 0;
    const int32_t lastCell = mesh.PointsX - 1;
    const int32_t dirtyLeft = arrays.DirtyLeft, dirtyRight = arrays.DirtyRight;
    const int32_t dirtyTop = arrays.DirtyTop, dirtyBottom = arrays.DirtyBottom;
    arrays.DirtyLeft = arrays.DirtyTop = 0;
    arrays.DirtyRight = arrays.DirtyBottom = -1;
    if (!arrays.Laid || arrays.PointsX != mesh.PointsX || arrays.PointsZ != mesh.PointsZ ||
        arrays.Generation != mesh.Generation) {
        arrays.PointsX = mesh.PointsX;
        arrays.PointsZ = mesh.PointsZ;
        arrays.Generation = mesh.Generation;
        arrays.Laid = true;
        const std::size_t vertices =
            static_cast<std::size_t>(arrays.CellsPerRow()) * static_cast<std::size_t>(rows) * kVerticesPerCell;
        arrays.Ground.assign(vertices * kGroundFloats, 0.0f);
        arrays.Water.assign(vertices * kWaterFloats, 0.0f);
        for (int32_t z = 0; z < rows; ++z) {
            BuildCells(arrays, mesh, z, 1, lastCell);
            // A rebuilt mesh may differ anywhere: every chunk is to recompute.
            if (changed && lastCell >= 1) changed->push_back({z, 1, lastCell});
        }
        return rows;
    }
    if (dirtyLeft > dirtyRight || dirtyTop > dirtyBottom || rows == 0) return 0;
    // A point in column c, row r is a corner of the cells in columns c and
    // c + 1 of rows r - 1 and r.
    const int32_t firstX = std::max(dirtyLeft, 1), lastX = std::min(dirtyRight + 1, lastCell);
    const int32_t firstZ = std::max(dirtyTop - 1, 0), lastZ = std::min(dirtyBottom, rows - 1);
    if (firstX > lastX || firstZ > lastZ) return 0;
    for (int32_t z = firstZ; z <= lastZ; ++z) {
        BuildCells(arrays, mesh, z, firstX, lastX);
        if (changed) changed->push_back({z, firstX, lastX});
    }
    return lastZ - firstZ + 1;
}

// A point is in view when -w <= x, y, z <= w in clip space. Each of those six conditions, written
// in world coordinates, is the w row of the combined matrix plus or minus one axis row, and is not
// negative on the visible side.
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
        // Planes come in pairs: i = 3 gives axis 1 and sign -1, so the top plane w - y >= 0.
        const int axis = i / 2;
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;  // left/right, bottom/top, near/far
        double len = 0.0;
        for (int c = 0; c < 4; ++c) {
            f.Planes[i][c] = row(3, c) + sign * row(axis, c);
            if (c < 3) len += f.Planes[i][c] * f.Planes[i][c];
        }
        // Scaling the normal to length 1 turns plane results into distances in world units, which
        // kMargin relies on. A plane with a zero normal is left unscaled to avoid dividing by
        // zero.
        len = std::sqrt(len);
        if (len > 0.0)
            for (double& p : f.Planes[i]) p /= len;
    }
    return f;
}

namespace {

constexpr double kMargin = 0.05;  // world units; rounding never loses a pixel

// Bounds cells firstX..lastX of row z. The x and z limits come from end points only, so this
// relies on a regular grid, where x runs steadily along a row and z depends on the row alone;
// heights are searched point by point.
void StretchBox(const TerrainMesh& m, int32_t z, int32_t firstX, int32_t lastX, bool atWaterLevel, double lo[3],
                double hi[3]) {
    lo[0] = m.Vertex(firstX - 1, z).x;
    hi[0] = m.Vertex(lastX, z).x;
    lo[2] = m.Vertex(firstX - 1, z).z;
    hi[2] = m.Vertex(firstX - 1, z + 1).z;
    if (lo[0] > hi[0]) std::swap(lo[0], hi[0]);
    if (lo[2] > hi[2]) std::swap(lo[2], hi[2]);
    double ylo = 0.0, yhi = 0.0;
    if (!atWaterLevel) {
        ylo = yhi = m.Vertex(firstX - 1, z).y;
        for (int32_t row = z; row <= z + 1; ++row)
            for (int32_t x = firstX - 1; x <= lastX; ++x) {
                const double y = m.Vertex(x, row).y;
                if (!(y >= ylo)) ylo = y;  // a NaN height widens the box to everything
                if (!(y <= yhi)) yhi = y;
            }
        if (std::isnan(ylo) || std::isnan(yhi)) {
            ylo = -HUGE_VAL;
            yhi = HUGE_VAL;
        }
    }
    lo[1] = ylo;
    hi[1] = yhi;
}

}  // namespace

// Tests two opposite corners per plane. If the corner farthest along the normal is behind the
// plane by more than the margin, the whole box is outside; if the nearest corner is in front of
// all six planes, it is inside. A box beyond a corner of the view but behind no single plane comes
// out as Partly, which costs time but loses nothing.
BoxInView ClassifyBox(const ViewFrustum& frustum, const double lo[3], const double hi[3]) {
    bool inside = true;
    for (const auto& p : frustum.Planes) {
        const double px = p[0] >= 0.0 ? hi[0] : lo[0];
        const double py = p[1] >= 0.0 ? hi[1] : lo[1];
        const double pz = p[2] >= 0.0 ? hi[2] : lo[2];
        if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -kMargin) return BoxInView::Outside;
        const double nx = p[0] >= 0.0 ? lo[0] : hi[0];
        const double ny = p[1] >= 0.0 ? lo[1] : hi[1];
        const double nz = p[2] >= 0.0 ? lo[2] : hi[2];
        // Negated so that a NaN result also clears `inside` and leaves the box to finer tests.
        if (!(p[0] * nx + p[1] * ny + p[2] * nz + p[3] >= 0.0)) inside = false;
    }
    return inside ? BoxInView::Inside : BoxInView::Partly;
}

// A row wholly in or out of view is settled by one box test. `runs` should be empty when a new row
// starts, because the pairs carry no row number and a run could be joined to one from the row
// before.
void VisibleCellRuns(const ViewFrustum& frustum, const TerrainMesh& mesh, int32_t z, int32_t firstX, int32_t lastX,
                     bool atWaterLevel, std::vector<std::pair<int32_t, int32_t>>& runs) {
    auto add = [&](int32_t a, int32_t b) {
        // Joins neighbours, so 1..16 followed by 17..32 becomes the single run 1..32 and needs
        // fewer draw calls.
        if (!runs.empty() && runs.back().second + 1 == a)
            runs.back().second = b;
        else
            runs.push_back({a, b});
    };
    constexpr int32_t kStretch = 16;
    double lo[3], hi[3];
    if (firstX > lastX) return;
    StretchBox(mesh, z, firstX, lastX, atWaterLevel, lo, hi);
    const BoxInView row = ClassifyBox(frustum, lo, hi);
    if (row == BoxInView::Outside) return;
    if (row == BoxInView::Inside) {
        add(firstX, lastX);
        return;
    }
    for (int32_t a = firstX; a <= lastX; a += kStretch) {
        // The last stretch may be shorter: cells 1 to 40 are tested as 1..16, 17..32 and 33..40.
        const int32_t b = std::min(a + kStretch - 1, lastX);
        StretchBox(mesh, z, a, b, atWaterLevel, lo, hi);
        const BoxInView part = ClassifyBox(frustum, lo, hi);
        if (part == BoxInView::Outside) continue;
        if (part == BoxInView::Inside) {
            add(a, b);
            continue;
        }
        for (int32_t x = a; x <= b; ++x)
            if (CellMayBeVisible(frustum, mesh, x, z, atWaterLevel)) add(x, x);
    }
}

// Makes the same outside test as ClassifyBox, but on a box taken from all four corners of the
// cell. True therefore means only that no single plane rules the cell out.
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
    // Flattened to match the water vertices, whose height is 0; the ground's own heights could
    // wrongly hide or keep the cell.
    if (atWaterLevel) lo[1] = hi[1] = 0.0;
    for (const auto& p : frustum.Planes) {
        const double px = p[0] >= 0.0 ? hi[0] : lo[0];
        const double py = p[1] >= 0.0 ? hi[1] : lo[1];
        const double pz = p[2] >= 0.0 ? hi[2] : lo[2];
        if (p[0] * px + p[1] * py + p[2] * pz + p[3] < -kMargin) return false;
    }
    return true;
}

}  // namespace zq
