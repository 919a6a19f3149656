#include "editing/Sculpt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "editing/WindowEdits.h"

namespace zq {
namespace {

// Where the Square tool writes its height as it is; the falloff tools write
// only their weight's share of the Square tool's change.
// Heights are written to the grid alone; the caller brings the mesh in step.
struct SquareStore {
    void operator()(Terrain& terrain, int32_t x, int32_t z, double, double v) const {
        terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = static_cast<float>(v);
    }
};

struct WeightedStore {
    const EffectWindow& w;
    int16_t tool;
    int32_t size;
    const double* table = SculptWeightTable(tool, size);
    void operator()(Terrain& terrain, int32_t x, int32_t z, double h, double v) const {
        const int32_t dx = x - w.Cx, dz = z - w.Cz;
        const double weight = table && std::abs(dx) <= size && std::abs(dz) <= size
                                  ? table[(dz + size) * (2 * size + 1) + dx + size]
                                  : SculptWeight(tool, dx, dz, size);
        SquareStore{}(terrain, x, z, h, h + (v - h) * weight);
    }
};

// Moves every point toward the window's highest (raising) or lowest
// (lowering) height; the farther a point is from it, the more it moves.
template <typename Store>
void SculptRelationalStep(Terrain& terrain, const EffectWindow& w, double delta, const Store& store) {
    WindowExtremes e = ScanWindowExtremes(terrain, w);
    // A flat window has nothing to level toward: move the target instead.
    if (delta >= 0.0 && e.highest == e.lowest) e.highest += delta;
    if (delta < 0.0 && e.lowest == e.highest) e.lowest += delta;
    const double k = delta * 0.1;
    const double floor = SculptFloor(terrain);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const double h = terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
            if (delta >= 0.0) {
                if (!(h <= e.highest)) continue;
                double v = (e.highest - h) * k + h + k;
                if (v > e.highest) v = e.highest;
                if (v > kHeightCeiling) v = kHeightCeiling;
                store(terrain, x, z, h, v);
            } else {
                if (!(h >= e.lowest)) continue;
                double v = (h - e.lowest) * k + h + k;
                if (v < e.lowest) v = e.lowest;
                if (v < floor) v = floor;
                store(terrain, x, z, h, v);
            }
        }
}

template <typename Store>
void SculptAbsoluteStep(Terrain& terrain, const EffectWindow& w, double delta, const Store& store) {
    const double floor = SculptFloor(terrain);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const double h = terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
            double v = h + delta;
            if (v < floor) v = floor;
            if (v > kHeightCeiling) v = kHeightCeiling;
            store(terrain, x, z, h, v);
        }
}

template <typename Store>
void SculptStep(Terrain& terrain, const SculptSettings& settings, const EffectWindow& w, double delta,
                const Store& store) {
    if (settings.SculptMode == SculptRelational)
        SculptRelationalStep(terrain, w, delta, store);
    else
        SculptAbsoluteStep(terrain, w, delta, store);
}

}  // namespace

double SculptWeight(int16_t tool, int32_t dx, int32_t dz, int32_t size) {
    const double reach = static_cast<double>(size) + 1.0;
    switch (tool) {
        case SculptSquare:
            return 1.0;
        case SculptPyramid:
            return 1.0 - std::max(std::abs(dx), std::abs(dz)) / reach;
        case SculptCurve: {
            const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
            return r <= reach ? (1.0 + std::cos(3.14159265358979323846 * r / reach)) / 2.0 : 0.0;
        }
        default:
            return 0.0;
    }
}

const double* SculptWeightTable(int16_t tool, int32_t size) {
    static thread_local std::vector<double> tables[3][kMaxSculptSize + 1];
    if (tool < 0 || tool > 2 || size < 0 || size > kMaxSculptSize) return nullptr;
    std::vector<double>& table = tables[tool][size];
    if (table.empty()) {
        const int32_t n = 2 * size + 1;
        table.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
        for (int32_t dz = -size; dz <= size; ++dz)
            for (int32_t dx = -size; dx <= size; ++dx)
                table[static_cast<std::size_t>((dz + size) * n + dx + size)] = SculptWeight(tool, dx, dz, size);
    }
    return table.data();
}

EffectWindow SculptAtCursor(Terrain& terrain, const SculptSettings& settings, const Vector3D& cursor, float delta) {
    const EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, settings.SculptSize, CentreClamp::LastPoint);
    if (settings.SculptTool == SculptSquare)
        SculptStep(terrain, settings, w, delta, SquareStore{});
    else if (settings.SculptTool == SculptPyramid || settings.SculptTool == SculptCurve)
        SculptStep(terrain, settings, w, delta, WeightedStore{w, settings.SculptTool, settings.SculptSize});
    return w;
}

void SculptAtCursor(Terrain& terrain, TerrainMesh& mesh, const SculptSettings& settings, const Vector3D& cursor,
                    float delta) {
    const EffectWindow w = SculptAtCursor(terrain, settings, cursor, delta);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x)
            SetVertexHeight(mesh, x, z, terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)));
    UpdateTerrainNormals(mesh, w.Cx, w.Cz, settings.SculptSize);
}

}  // namespace zq
