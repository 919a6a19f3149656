#include "editing/TerrainTools.h"

#include <vector>

#include "editing/MatrixFilter.h"
#include "editing/WindowEdits.h"

namespace zq {
namespace {

float& At(Terrain& t, int32_t x, int32_t z) {
    return t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
}

EffectWindow ToolWindow(const Terrain& terrain, const Vector3D& cursor, int32_t sculptSize) {
    return EffectAreaWindow(terrain, cursor.x, cursor.z, sculptSize, CentreClamp::PointCount);
}

// A height into the grid, and into the vertex's Y when there is a mesh to
// keep (the document door brings its own mesh in step afterwards).
void Store(Terrain& terrain, TerrainMesh* mesh, int32_t x, int32_t z, double height) {
    if (mesh)
        StoreHeight(terrain, *mesh, x, z, height);
    else
        At(terrain, x, z) = static_cast<float>(height);
}

// Flip and mirror: the window copied aside, then written back with its rows
// (flip) or columns (mirror) reversed within the window.
void ReverseWindow(Terrain& terrain, TerrainMesh* mesh, const EffectWindow& w, bool rows) {
    const int32_t width = w.Right - w.Left + 1;
    const int32_t height = w.Bottom - w.Top + 1;
    if (width <= 0 || height <= 0) return;
    std::vector<float> copy(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto T = [&](int32_t i, int32_t j) -> float& {
        return copy[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
    };
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i) T(i, j) = At(terrain, w.Left + i, w.Top + j);
    for (int32_t j = 0; j < height; ++j)
        for (int32_t i = 0; i < width; ++i)
            Store(terrain, mesh, w.Left + i, w.Top + j, rows ? T(i, height - 1 - j) : T(width - 1 - i, j));
}

// The tools' common frame: nothing without a terrain; `edit` changes the
// tools' window, then the normals around it are brought up to date.
template <class Edit>
void EditToolWindow(Terrain& terrain, TerrainMesh* mesh, const DocumentState& doc, const Vector3D& cursor,
                    int32_t sculptSize, Edit edit) {
    if (!doc.TerrainPresent) return;
    const EffectWindow w = ToolWindow(terrain, cursor, sculptSize);
    edit(w);
    if (mesh) UpdateTerrainNormals(*mesh, w.Cx, w.Cz, sculptSize);
}

void Flip(Terrain& terrain, TerrainMesh* mesh, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize,
          bool rows) {
    EditToolWindow(terrain, mesh, doc, cursor, sculptSize,
                   [&](const EffectWindow& w) { ReverseWindow(terrain, mesh, w, rows); });
}

void Invert(Terrain& terrain, TerrainMesh* mesh, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize) {
    EditToolWindow(terrain, mesh, doc, cursor, sculptSize, [&](const EffectWindow& w) {
        const WindowExtremes e = ScanWindowExtremes(terrain, w);
        for (int32_t z = w.Top; z <= w.Bottom; ++z)
            for (int32_t x = w.Left; x <= w.Right; ++x)
                Store(terrain, mesh, x, z, e.highest - At(terrain, x, z) + e.lowest);
    });
}

void SetHeight(Terrain& terrain, TerrainMesh* mesh, const DocumentState& doc, const Vector3D& cursor,
               int32_t sculptSize, float level) {
    EditToolWindow(terrain, mesh, doc, cursor, sculptSize, [&](const EffectWindow& w) {
        for (int32_t z = w.Top; z <= w.Bottom; ++z)
            for (int32_t x = w.Left; x <= w.Right; ++x) Store(terrain, mesh, x, z, level);
    });
}

void Flatten(Terrain& terrain, TerrainMesh* mesh, const DocumentState& doc, const Vector3D& cursor,
             const SculptSettings& settings) {
    if (!doc.TerrainPresent) return;
    // The scan keeps its centre on the last control point; the write that
    // follows uses the tools' own window.
    const EffectWindow scan =
        EffectAreaWindow(terrain, cursor.x, cursor.z, settings.SculptSize, CentreClamp::LastPoint);
    const WindowExtremes e = ScanWindowExtremes(terrain, scan);
    const double level = settings.SculptMode == SculptRelational ? e.lowest + (e.highest - e.lowest) * 0.5 : e.lowest;
    SetHeight(terrain, mesh, doc, cursor, settings.SculptSize, static_cast<float>(level));
}

}  // namespace

void FlipEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                    int32_t sculptSize) {
    Flip(terrain, &mesh, doc, cursor, sculptSize, true);
}
void FlipEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize) {
    Flip(terrain, nullptr, doc, cursor, sculptSize, true);
}

void MirrorEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                      int32_t sculptSize) {
    Flip(terrain, &mesh, doc, cursor, sculptSize, false);
}
void MirrorEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize) {
    Flip(terrain, nullptr, doc, cursor, sculptSize, false);
}

void InvertEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                      int32_t sculptSize) {
    Invert(terrain, &mesh, doc, cursor, sculptSize);
}
void InvertEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize) {
    Invert(terrain, nullptr, doc, cursor, sculptSize);
}

void FlattenEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                       const SculptSettings& settings) {
    Flatten(terrain, &mesh, doc, cursor, settings);
}
void FlattenEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor,
                       const SculptSettings& settings) {
    Flatten(terrain, nullptr, doc, cursor, settings);
}

void SetEffectAreaHeight(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                         int32_t sculptSize, float level) {
    SetHeight(terrain, &mesh, doc, cursor, sculptSize, level);
}
void SetEffectAreaHeight(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize,
                         float level) {
    SetHeight(terrain, nullptr, doc, cursor, sculptSize, level);
}

void AdjustTerrainHeight(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, float amount, int32_t mode) {
    if (!doc.TerrainPresent) return;
    AdjustTerrainHeight(terrain, doc, amount, mode);
    BuildTerrainMesh(terrain, mesh);
}

void AdjustTerrainHeight(Terrain& terrain, const DocumentState& doc, float amount, int32_t mode) {
    if (!doc.TerrainPresent) return;
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x) {
            float& h = At(terrain, x, z);
            double v = mode == AdjustRaise   ? static_cast<double>(h) + amount
                       : mode == AdjustLower ? static_cast<double>(h) - amount
                                             : static_cast<double>(amount);
            if (v < kHeightFloorWater)
                v = kHeightFloorWater;
            else if (v > kHeightCeiling)
                v = kHeightCeiling;
            h = static_cast<float>(v);
        }
}

// Follows the filter boxes' text rules: "12abc" gives 12 and text without a leading number gives
// 0.
float AdjustAmountFromText(std::string_view text) { return static_cast<float>(LeadingNumber(text)); }

void ResetTerrain(Terrain& terrain, const DocumentState& doc) {
    if (!doc.TerrainPresent) return;
    const float level = GroundLevel(terrain);
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x) At(terrain, x, z) = level;
}

void ResetTerrain(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc) {
    if (!doc.TerrainPresent) return;
    ResetTerrain(terrain, doc);
    BuildTerrainMesh(terrain, mesh);
}

}  // namespace zq
