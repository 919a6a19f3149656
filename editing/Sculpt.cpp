#include "editing/Sculpt.h"

#include "editing/WindowEdits.h"

namespace zq {
namespace {

// Moves every point toward the window's highest (raising) or lowest
// (lowering) height; the farther a point is from it, the more it moves.
void SculptRelationalStep(Terrain& terrain, TerrainMesh& mesh, const EffectWindow& w, double delta) {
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
                StoreHeight(terrain, mesh, x, z, v);
            } else {
                if (!(h >= e.lowest)) continue;
                double v = (h - e.lowest) * k + h + k;
                if (v < e.lowest) v = e.lowest;
                if (v < floor) v = floor;
                StoreHeight(terrain, mesh, x, z, v);
            }
        }
}

void SculptAbsoluteStep(Terrain& terrain, TerrainMesh& mesh, const EffectWindow& w, double delta) {
    const double floor = SculptFloor(terrain);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            double v = terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) + delta;
            if (v < floor) v = floor;
            if (v > kHeightCeiling) v = kHeightCeiling;
            StoreHeight(terrain, mesh, x, z, v);
        }
}

}  // namespace

void SculptAtCursor(Terrain& terrain, TerrainMesh& mesh, const SculptSettings& settings, const Vector3D& cursor,
                    float delta) {
    const EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, settings.SculptSize, CentreClamp::LastPoint);
    if (settings.SculptTool == SculptSquare) {
        if (settings.SculptMode == SculptRelational)
            SculptRelationalStep(terrain, mesh, w, delta);
        else
            SculptAbsoluteStep(terrain, mesh, w, delta);
    }
    UpdateTerrainNormals(mesh, w.Cx, w.Cz, settings.SculptSize);
}

}  // namespace zq
