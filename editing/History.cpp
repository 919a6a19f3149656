#include "editing/History.h"

#include <algorithm>

namespace zq {
void CopyEffectArea(EffectClipboard& clipboard, const Terrain& terrain, const DocumentState& doc,
                    const Vector3D& cursor, int32_t sculptSize) {
    if (!doc.TerrainPresent) return;
    // The radius comes from the settings file too: keep the block bounded.
    const int32_t r = std::clamp<int32_t>(sculptSize, 0, 20);
    const EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, r, CentreClamp::PointCount);
    const std::size_t side = static_cast<std::size_t>(2 * r + 1);
    clipboard.heights.assign(side * side, 0.0f);
    clipboard.HalfSizeX = r;
    clipboard.HalfSizeZ = r;
    for (int32_t j = 0; j <= w.Bottom - w.Top; ++j)
        for (int32_t i = 0; i <= w.Right - w.Left; ++i)
            clipboard.heights[static_cast<std::size_t>(j) * side + static_cast<std::size_t>(i)] =
                terrain.Heights(static_cast<std::size_t>(w.Top + j), static_cast<std::size_t>(w.Left + i));
    clipboard.valid = true;
}

EffectWindow PasteWindow(const EffectClipboard& clipboard, const Terrain& terrain, const Vector3D& cursor) {
    if (!clipboard.valid) return EffectWindow{};
    EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, clipboard.HalfSizeX, CentreClamp::PointCount);
    // The half sizes are always equal; the rows follow HalfSizeZ all the same.
    w.Top = std::max(w.Cz - clipboard.HalfSizeZ, 0);
    w.Bottom = std::min(w.Cz + clipboard.HalfSizeZ, terrain.PointsZ - 1);
    return w;
}

void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, const DocumentState& doc,
                     const Vector3D& cursor) {
    if (!doc.TerrainPresent || !clipboard.valid) return;
    const EffectWindow w = PasteWindow(clipboard, terrain, cursor);
    for (int32_t j = 0; j <= w.Bottom - w.Top; ++j)
        for (int32_t i = 0; i <= w.Right - w.Left; ++i)
            terrain.Heights(static_cast<std::size_t>(w.Top + j), static_cast<std::size_t>(w.Left + i)) =
                clipboard.At(i, j);
}

void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc,
                     const Vector3D& cursor) {
    if (!doc.TerrainPresent || !clipboard.valid) return;
    PasteEffectArea(clipboard, terrain, doc, cursor);
    BuildTerrainMesh(terrain, mesh);
}

}  // namespace zq
