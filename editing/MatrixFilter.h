#pragma once

// The 3 x 3 matrix filter over the heights, its presets, and the text rules
// of its dialog (frmFilter calls these; it holds no arithmetic of its own).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

// m[k] weighs the neighbour at column offset (k mod 3) - 1, row offset (k div 3) - 1.
using FilterMatrix = std::array<int32_t, 9>;

struct FilterPreset {
    const char* Name;
    FilterMatrix Matrix;
    int32_t Factor;
};

constexpr int32_t kFilterPresetCount = 6;

// "Soften Sharp Edges", "Smooth Features", "Soft Flowing Features",
// "Raise Features", "Lower Features", "Enhance Roughness!", in list order.
const std::array<FilterPreset, kFilterPresetCount>& FilterPresets();

// The preset at list index `index`; all zeros (factor 0) when none is selected
// (index out of 0..5).
FilterPreset FilterPresetAt(int32_t index);

// Filters the heights in place, rows then columns in increasing order, so
// already filtered points feed the ones after them; single-precision sums in
// matrix order, each result limited to -10..150 (NaN becomes -10). With
// effectAreaOnly, only the effect area of radius sculptSize around the cursor
// changes (its neighbours outside are read as they are). Rebuilds the mesh.
// No-op unless doc.TerrainPresent. The caller takes the undo level.
void ApplyMatrixFilter(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const FilterMatrix& m,
                       float factor, bool effectAreaOnly, const Vector3D& cursor, int32_t sculptSize);
// The same on the terrain alone, writing inside MatrixFilterWindow only: the
// document door brings the mesh in step there.
void ApplyMatrixFilter(Terrain& terrain, const DocumentState& doc, const FilterMatrix& m, float factor,
                       bool effectAreaOnly, const Vector3D& cursor, int32_t sculptSize);
// The points a filter writes: the effect area, or every point.
EffectWindow MatrixFilterWindow(const Terrain& terrain, bool effectAreaOnly, const Vector3D& cursor,
                                int32_t sculptSize);

// The leading decimal number of a text ("." as the separator; leading blanks
// skipped; optional sign, fraction and exponent), 0 when the text does not
// start with one. "-" alone, "abc" and "" give 0; "12abc" gives 12.
double LeadingNumber(std::string_view text);

// A matrix entry or the factor as typed: the leading number rounded to the
// nearest 32-bit integer, ties to even.
int32_t FilterEntryValue(std::string_view text);

// The Auto factor: the nine boxes' leading numbers summed into a 16-bit
// integer, rounded (ties to even) after each addition. Saturates at the 16-bit
// limits instead of overflowing.
int16_t AutoFactor(const std::array<std::string, 9>& boxes);

// A matrix box accepts only the digits, '-' and backspace (8).
inline bool AcceptMatrixKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == U'-' || key == 8; }

}  // namespace zq
