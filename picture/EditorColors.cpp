/*
 * Fills the editor's colour table with defaults and computes the dimmed segment colours from the
 * full ones.
 */
#include "picture/EditorColors.h"

namespace zq {

void DeriveHalfColors(EditorColorTable& colors) {
    for (std::size_t i = 0; i < 5; ++i) {
        const EditorColor& c = colors[i];
        // Station (1, 0.5, 0) at index 1 becomes (0.5, 0.25, 0) at index 12.
        colors[kHalfColorBase + i] = {c.r / 2.0f, c.g / 2.0f, c.b / 2.0f};
    }
}

EditorColorTable DefaultEditorColors() {
    EditorColorTable colors{};
    colors[ColorNormal] = {0.0f, 0.0f, 1.0f};
    colors[ColorStation] = {1.0f, 0.5f, 0.0f};
    colors[ColorLift] = {0.0f, 1.0f, 0.0f};
    colors[ColorTransport] = {1.0f, 1.0f, 0.0f};
    colors[ColorBrake] = {1.0f, 0.0f, 0.0f};
    colors[ColorSupports] = {0.75f, 0.75f, 0.75f};
    colors[ColorTrees] = {0.0f, 0.5f, 0.0f};
    colors[ColorEffectArea] = {1.0f, 0.0f, 1.0f};
    colors[ColorTerrainCursor] = {0.5f, 0.5f, 0.5f};
    colors[ColorGround] = {0.3f, 0.5f, 0.3f};
    colors[ColorWater] = {0.2f, 0.4f, 0.5f};
    // Must follow the segment colour assignments; run earlier, it would halve zeros and leave
    // entries 11..15 black.
    DeriveHalfColors(colors);
    return colors;
}

}  // namespace zq
