#pragma once

// The undo/redo history (20 + 20 levels of heights) and the private
// effect-area clipboard. Memory only.

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"
#include "scene/World.h"

namespace zq {

constexpr int32_t kHistoryLevels = 20;
constexpr int32_t kHistorySide = kMaxPointsPerSide + 1;  // a level holds the largest grid and its spare row and column

// One saved state of the heights: Heights(row, col) of the editable points is
// at heights[row * kHistorySide + col].
struct HistoryLevel {
    std::vector<float> heights;  // kHistorySide x kHistorySide once allocated
    int32_t PointsX = 0;
    int32_t PointsZ = 0;
};

// Slot 0 is the oldest level, slot count - 1 the newest.
struct HistoryStack {
    std::array<HistoryLevel, kHistoryLevels> levels;
    int32_t count = 0;
};

struct UndoHistory {
    HistoryStack undo;
    HistoryStack redo;
    bool CanUndo = false;
    bool CanRedo = false;
};

// The copied block: heights[j * (2h + 1) + i] is column offset i, row offset j
// from the block's north-west corner (lowest column, lowest row).
struct EffectClipboard {
    std::vector<float> heights;
    int32_t HalfSizeX = 0;
    int32_t HalfSizeZ = 0;
    bool valid = false;

    float At(int32_t i, int32_t j) const {
        return heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(2 * HalfSizeX + 1) +
                       static_cast<std::size_t>(i)];
    }
};

// True when a terrain of this size fits into a history level.
inline bool FitsHistory(const Terrain& terrain) {
    return terrain.PointsX <= kHistorySide && terrain.PointsZ <= kHistorySide;
}

// Empties both stacks; CanUndo, CanRedo and TerrainModified false. Slots take
// their memory when first pushed and keep it (and their contents) afterwards.
// Call at start-up and whenever the terrain is replaced or restructured.
void ResetHistory(UndoHistory& history, DocumentState& doc);

// Saves the current heights as the newest undo level (dropping the oldest when
// 20 are held); CanUndo and TerrainModified true. Call immediately before
// every undoable action. A terrain with more than 513 points per side cannot
// be kept: both stacks are emptied instead (CanUndo/CanRedo false), the action
// goes ahead unprotected, TerrainModified is still set, and false is returned.
bool PushUndo(UndoHistory& history, const Terrain& terrain, DocumentState& doc);

// The same on the redo stack; sets CanRedo, leaves TerrainModified alone.
bool PushRedo(UndoHistory& history, const Terrain& terrain);

// Walks back one level: the current heights become the newest redo level, the
// newest undo level is copied into the grid, the mesh is rebuilt. A level taken
// on a larger grid is copied only as far as the current grid reaches; the
// terrain's own counts never change. No-op while !CanUndo.
void UndoLast(UndoHistory& history, Terrain& terrain, TerrainMesh& mesh);

// The mirror image (takes an undo level first, which sets TerrainModified).
// A new edit does not empty the redo stack.
void RedoLast(UndoHistory& history, Terrain& terrain, TerrainMesh& mesh, DocumentState& doc);

// Copies the effect area of radius `sculptSize` around the cursor into the
// clipboard, anchored at the window's north-west corner; cells beyond the grid
// stay 0. No-op unless doc.TerrainPresent.
void CopyEffectArea(EffectClipboard& clipboard, const Terrain& terrain, const DocumentState& doc,
                    const Vector3D& cursor, int32_t sculptSize);

// Writes the block back around the cursor, anchored at the north-west corner of
// the window cut to the grid, heights exactly as stored; rebuilds the mesh.
// No-op unless doc.TerrainPresent and the clipboard is valid. The caller takes
// the undo level (PushUndo) first.
void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc,
                     const Vector3D& cursor);

}  // namespace zq
