/*
 * Cuts the height grid into chunks, measures how far each coarser version of a chunk strays from
 * the full heights, picks a level for a view and builds its triangles. MarkTerrainLod comes first,
 * since it sizes the chunk list and sets the Dirty flags; UpdateTerrainLod then turns those flags
 * into boxes and errors, which ChooseLevel reads. LevelPoints feeds both the measuring and the
 * building, so the error describes the very surface that BuildLevelArrays emits.
 */
#include "render/TerrainLod.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zq {
namespace {

void CutChunks(TerrainLod& lod, const TerrainMesh& mesh) {
    lod.PointsX = mesh.PointsX;
    lod.PointsZ = mesh.PointsZ;
    const int32_t cellsX = std::max(mesh.PointsX - 1, 0);
    const int32_t cellsZ = std::max(mesh.PointsZ - 1, 0);
    // Rounds up so leftover cells get a narrower chunk: 101 points make 100 cells and (100 + 31) /
    // 32 = 4 chunks, the last spanning points 96..100.
    lod.ChunksX = (cellsX + kLodChunkCells - 1) / kLodChunkCells;
    lod.ChunksZ = (cellsZ + kLodChunkCells - 1) / kLodChunkCells;
    // New chunks start Dirty, so the next UpdateTerrainLod computes them all.
    lod.Chunks.assign(static_cast<std::size_t>(lod.ChunksX * lod.ChunksZ), LodChunk{});
    lod.Chosen.assign(lod.Chunks.size(), 0);
    for (int32_t j = 0; j < lod.ChunksZ; ++j)
        for (int32_t i = 0; i < lod.ChunksX; ++i) {
            LodChunk& c = lod.At(i, j);
            c.FirstX = i * kLodChunkCells;
            // Neighbours share their edge points: one chunk ends at point 32 and the next begins
            // there.
            c.LastX = std::min(c.FirstX + kLodChunkCells, cellsX);
            c.FirstZ = j * kLodChunkCells;
            c.LastZ = std::min(c.FirstZ + kLodChunkCells, cellsZ);
        }
}

void Recompute(const TerrainMesh& mesh, LodChunk& c) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    bool nan = false;
    for (int32_t z = c.FirstZ; z <= c.LastZ; ++z)
        for (int32_t x = c.FirstX; x <= c.LastX; ++x) {
            const double y = mesh.Vertex(x, z).y;
            // std::min and std::max keep the old bound when y is NaN, so it has to be noted
            // separately.
            if (std::isnan(y)) nan = true;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
    const Vector3D& a = mesh.Vertex(c.FirstX, c.FirstZ);
    const Vector3D& b = mesh.Vertex(c.LastX, c.LastZ);
    const int32_t spanX = std::max(c.LastX - c.FirstX, 1), spanZ = std::max(c.LastZ - c.FirstZ, 1);
    c.Spacing = std::max(std::abs(static_cast<double>(b.x) - a.x) / spanX, std::abs(static_cast<double>(b.z) - a.z) / spanZ);
    c.Lo[0] = std::min(a.x, b.x);
    c.Hi[0] = std::max(a.x, b.x);
    c.Lo[2] = std::min(a.z, b.z);
    c.Hi[2] = std::max(a.z, b.z);
    // A box unbounded in Y adds no vertical distance in ChooseLevel, and the infinite errors below
    // hold the chunk at level 0.
    c.Lo[1] = nan ? -HUGE_VAL : lo;
    c.Hi[1] = nan ? HUGE_VAL : hi;
    c.Error[0] = 0.0f;
    for (int32_t k = 1; k < kLodLevels; ++k) {
        const float e = nan ? std::numeric_limits<float>::infinity() : LevelError(mesh, c, 1 << k);
        // The running maximum lets ChooseLevel stop at the first level that fails: measured errors
        // 0.5 then 0.3 are stored as 0.5 and 0.5.
        c.Error[k] = std::max(e, c.Error[k - 1]);
    }
    // These triangles came from the old heights.
    for (auto& level : c.Levels) level.clear();
    c.Dirty = false;
}

// The coarse cell from a..b along one side that holds point p.
void Bracket(const std::vector<int32_t>& points, int32_t p, int32_t& a, int32_t& b) {
    // A point on a coarse line starts its cell: with points 0, 8, 16, p = 8 gives 8..16. The last
    // point has no cell after it, so 16 also gives 8..16. Needs at least two points.
    const auto it = std::upper_bound(points.begin(), points.end(), p);
    if (it == points.end()) {
        a = points[points.size() - 2];
        b = points.back();
        return;
    }
    b = *it;
    a = *(it - 1);
}

}  // namespace

std::vector<int32_t> LevelPoints(int32_t first, int32_t last, int32_t step) {
    std::vector<int32_t> points;
    // Stopping short of last keeps it from being added twice; 96..100 by 8 gives 96, 100, a
    // shorter final cell.
    for (int32_t p = first; p < last; p += step) points.push_back(p);
    points.push_back(last);
    return points;
}

float LevelError(const TerrainMesh& mesh, const LodChunk& c, int32_t step) {
    // Also guarantees Bracket two points per side and the divisions below a nonzero width.
    if (c.LastX <= c.FirstX || c.LastZ <= c.FirstZ) return 0.0f;
    const std::vector<int32_t> xs = LevelPoints(c.FirstX, c.LastX, step);
    const std::vector<int32_t> zs = LevelPoints(c.FirstZ, c.LastZ, step);
    double worst = 0.0;
    for (int32_t z = c.FirstZ; z <= c.LastZ; ++z) {
        int32_t za = 0, zb = 0;
        Bracket(zs, z, za, zb);
        const double v = static_cast<double>(z - za) / (zb - za);
        for (int32_t x = c.FirstX; x <= c.LastX; ++x) {
            int32_t xa = 0, xb = 0;
            Bracket(xs, x, xa, xb);
            const double u = static_cast<double>(x - xa) / (xb - xa);
            // Each half of the cell is a plane through three corners. With h00 = 0, h10 = 4, h11 =
            // 8, u = 0.5 and v = 0.25, h = 0 + 0.5 * 4 + 0.25 * 4 = 3; a real height of 5 there is
            // an error of 2.
            const double h00 = mesh.Vertex(xa, za).y, h10 = mesh.Vertex(xb, za).y;
            const double h01 = mesh.Vertex(xa, zb).y, h11 = mesh.Vertex(xb, zb).y;
            // The coarse cell's diagonal runs from (xa, za) to (xb, zb), as every cell's does.
            const double h = v <= u ? h00 + u * (h10 - h00) + v * (h11 - h10) : h00 + v * (h01 - h00) + u * (h11 - h01);
            worst = std::max(worst, std::abs(mesh.Vertex(x, z).y - h));
        }
    }
    return static_cast<float>(worst);
}

void MarkTerrainLod(TerrainLod& lod, const TerrainMesh& mesh, const std::vector<CellSpan>& changed) {
    // A fresh cut marks everything, so `changed` is not needed here.
    if (lod.PointsX != mesh.PointsX || lod.PointsZ != mesh.PointsZ || lod.Chunks.empty()) {
        CutChunks(lod, mesh);
    } else {
        for (const CellSpan& s : changed) {
            if (s.FirstX > s.LastX) continue;
            // Cell (x, z) belongs to chunk column (x - 1) / N and row z / N; a
            // point on a chunk's edge row or column also feeds its neighbour's
            // errors, which the cells on both sides of it cover.
            const int32_t j = std::clamp(s.Z / kLodChunkCells, 0, lod.ChunksZ - 1);
            // Cell columns count from 1: a span 30..34 gives 29 / 32 = 0 and 33 / 32 = 1, marking
            // both chunks.
            const int32_t i0 = std::clamp((s.FirstX - 1) / kLodChunkCells, 0, lod.ChunksX - 1);
            const int32_t i1 = std::clamp((s.LastX - 1) / kLodChunkCells, 0, lod.ChunksX - 1);
            for (int32_t i = i0; i <= i1; ++i) lod.At(i, j).Dirty = true;
        }
    }
}

int32_t UpdateTerrainLod(TerrainLod& lod, const TerrainMesh& mesh) {
    int32_t recomputed = 0;
    for (LodChunk& c : lod.Chunks)
        if (c.Dirty) {
            // Clears Dirty, so a second call with no new marks returns 0.
            Recompute(mesh, c);
            ++recomputed;
        }
    return recomputed;
}

int32_t ChooseLevel(const LodChunk& c, const LodView& view) {
    double d2 = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double e = view.Eye[a];
        // Zero while the eye lies within the box on this axis; gaps of 6 and 8 on two axes make a
        // distance of 10.
        const double out = e < c.Lo[a] ? c.Lo[a] - e : (e > c.Hi[a] ? e - c.Hi[a] : 0.0);
        d2 += out * out;
    }
    // Written negated so that a NaN distance also ends here, before the divisions by distance.
    if (!(d2 > 0.0)) return 0;  // inside, or a box of no number
    const double distance = std::sqrt(d2);
    int32_t level = 0;
    for (int32_t k = 1; k < kLodLevels; ++k) {
        // An error seen square-on from the nearest point: no view makes it longer.
        if (!(c.Error[k] * view.PixelsPerUnit / distance < view.PixelLimit)) break;
        // Cell size doubles per level: spacing 2 at distance 1600 gives 5 pixels for k = 2 and 10
        // for k = 3, so a limit of 6 stops at level 2.
        if (!(c.Spacing * (1 << k) * view.PixelsPerUnit / distance <= view.CellPixels)) break;
        level = k;
    }
    return level;
}

void BuildLevelArrays(const TerrainMesh& mesh, LodChunk& c, int32_t level) {
    std::vector<float>& out = c.Levels[level];
    out.clear();
    const int32_t step = 1 << level;
    const std::vector<int32_t> xs = LevelPoints(c.FirstX, c.LastX, step);
    const std::vector<int32_t> zs = LevelPoints(c.FirstZ, c.LastZ, step);
    // LevelPoints returns at least one point, so the subtractions cannot wrap.
    out.reserve((xs.size() - 1) * (zs.size() - 1) * kVerticesPerCell * kGroundFloats);
    auto emit = [&](const Vector3D& n, int32_t x, int32_t z) {
        const TexCoord2& t = mesh.Ground(x, z);
        const Vector3D& v = mesh.Vertex(x, z);
        const float f[kGroundFloats] = {t.s, t.t, n.x, n.y, n.z, v.x, v.y, v.z};
        out.insert(out.end(), f, f + kGroundFloats);
    };
    for (std::size_t zi = 0; zi + 1 < zs.size(); ++zi)
        for (std::size_t xi = 0; xi + 1 < xs.size(); ++xi) {
            const int32_t xa = xs[xi], xb = xs[xi + 1], za = zs[zi], zb = zs[zi + 1];
            Vector3D na, nb;
            // Normals come from the coarse corners, one per triangle. The split along (xa,
            // za)..(xb, zb) must stay the one LevelError assumes, or the errors would describe
            // another surface.
            TriangleNormal(na, mesh.Vertex(xb, za), mesh.Vertex(xa, za), mesh.Vertex(xb, zb));
            TriangleNormal(nb, mesh.Vertex(xa, za), mesh.Vertex(xa, zb), mesh.Vertex(xb, zb));
            emit(na, xb, za);
            emit(na, xa, za);
            emit(na, xb, zb);
            emit(nb, xa, za);
            emit(nb, xa, zb);
            emit(nb, xb, zb);
        }
}

}  // namespace zq
