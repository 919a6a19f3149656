#pragma once

// The drawing colours of the editor: five segment types, supports, trees, the
// effect area, the terrain cursor, untextured ground and water, and the
// half-intensity copies of the segment colours used for cross ties and guide
// lines. Entries 11..15 are never edited: they follow 0..4.

#include <array>
#include <cstddef>

namespace zq {

struct EditorColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    bool operator==(const EditorColor&) const = default;
};

constexpr std::size_t kEditorColorCount = 16;
constexpr std::size_t kUserColorCount = 11;
constexpr std::size_t kHalfColorBase = 11;  // 11 + segment type

enum EditorColorRoles : std::size_t {
    ColorNormal = 0,
    ColorStation = 1,
    ColorLift = 2,
    ColorTransport = 3,
    ColorBrake = 4,
    ColorSupports = 5,
    ColorTrees = 6,
    ColorEffectArea = 7,
    ColorTerrainCursor = 8,
    ColorGround = 9,
    ColorWater = 10,
};

using EditorColorTable = std::array<EditorColor, kEditorColorCount>;

// Sets entries 11..15 to exactly half of entries 0..4. Run after every load
// or edit of the table.
void DeriveHalfColors(EditorColorTable& colors);

// The defaults, half-intensity entries included.
EditorColorTable DefaultEditorColors();

}  // namespace zq
