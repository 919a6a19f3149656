#include "editing/History.h"

#include <algorithm>
#include <cstring>

namespace zq {
namespace {

constexpr std::size_t kSlotFloats = static_cast<std::size_t>(kHistorySide) * kHistorySide;

// The editable points the grid really holds (its storage keeps one spare
// column and row beyond them).
int32_t EditableCols(const Terrain& t) {
    return std::clamp<int32_t>(t.PointsX, 0, static_cast<int32_t>(t.Heights.StorageCols()) - 1);
}
int32_t EditableRows(const Terrain& t) {
    return std::clamp<int32_t>(t.PointsZ, 0, static_cast<int32_t>(t.Heights.StorageRows()) - 1);
}

// A level takes its memory (about 1 MB) the first time it is used: a fresh
// history costs nothing, so opening a document does not wait on 40 MB.
void AllocateSlot(HistoryLevel& level) {
    if (level.heights.size() != kSlotFloats) level.heights.resize(kSlotFloats, 0.0f);
}

void Empty(UndoHistory& history) {
    history.undo.count = 0;
    history.redo.count = 0;
    history.CanUndo = false;
    history.CanRedo = false;
}

// Takes a level on `stack`; false when the terrain does not fit a level.
bool Push(UndoHistory& history, HistoryStack& stack, const Terrain& terrain) {
    if (!FitsHistory(terrain)) {
        Empty(history);
        return false;
    }
    if (stack.count >= kHistoryLevels) {
        // Dropping the oldest level moves slots, never their contents.
        std::rotate(stack.levels.begin(), stack.levels.begin() + 1, stack.levels.end());
        stack.count = kHistoryLevels - 1;
    }
    HistoryLevel& level = stack.levels[static_cast<std::size_t>(stack.count)];
    AllocateSlot(level);
    level.PointsX = EditableCols(terrain);
    level.PointsZ = EditableRows(terrain);
    for (int32_t z = 0; z < level.PointsZ; ++z)
        std::memcpy(level.heights.data() + static_cast<std::size_t>(z) * kHistorySide,
                    terrain.Heights.Row(static_cast<std::size_t>(z)), static_cast<std::size_t>(level.PointsX) * sizeof(float));
    ++stack.count;
    return true;
}

// Copies the newest level of `stack` into the grid, as far as the grid reaches.
void PopInto(HistoryStack& stack, Terrain& terrain) {
    --stack.count;
    const HistoryLevel& level = stack.levels[static_cast<std::size_t>(stack.count)];
    const int32_t cols = std::min(level.PointsX, EditableCols(terrain));
    const int32_t rows = std::min(level.PointsZ, EditableRows(terrain));
    for (int32_t z = 0; z < rows; ++z)
        std::memcpy(terrain.Heights.Row(static_cast<std::size_t>(z)),
                    level.heights.data() + static_cast<std::size_t>(z) * kHistorySide,
                    static_cast<std::size_t>(std::max(cols, 0)) * sizeof(float));
}

}  // namespace

void ResetHistory(UndoHistory& history, DocumentState& doc) {
    Empty(history);
    doc.TerrainModified = false;
}

bool PushUndo(UndoHistory& history, const Terrain& terrain, DocumentState& doc) {
    doc.TerrainModified = true;
    if (!Push(history, history.undo, terrain)) return false;
    history.CanUndo = true;
    return true;
}

bool PushRedo(UndoHistory& history, const Terrain& terrain) {
    if (!Push(history, history.redo, terrain)) return false;
    history.CanRedo = true;
    return true;
}

void UndoLast(UndoHistory& history, Terrain& terrain, TerrainMesh& mesh) {
    if (!history.CanUndo || history.undo.count <= 0) return;
    if (!PushRedo(history, terrain)) return;  // the history was emptied: nothing to restore
    PopInto(history.undo, terrain);
    if (history.undo.count == 0) history.CanUndo = false;
    BuildTerrainMesh(terrain, mesh);
}

void RedoLast(UndoHistory& history, Terrain& terrain, TerrainMesh& mesh, DocumentState& doc) {
    if (!history.CanRedo || history.redo.count <= 0) return;
    if (!PushUndo(history, terrain, doc)) return;
    PopInto(history.redo, terrain);
    if (history.redo.count == 0) history.CanRedo = false;
    BuildTerrainMesh(terrain, mesh);
}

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

void PasteEffectArea(const EffectClipboard& clipboard, Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc,
                     const Vector3D& cursor) {
    if (!doc.TerrainPresent || !clipboard.valid) return;
    const EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, clipboard.HalfSizeX, CentreClamp::PointCount);
    // The half sizes are always equal; the rows follow HalfSizeZ all the same.
    const int32_t top = std::max(w.Cz - clipboard.HalfSizeZ, 0);
    const int32_t bottom = std::min(w.Cz + clipboard.HalfSizeZ, terrain.PointsZ - 1);
    for (int32_t j = 0; j <= bottom - top; ++j)
        for (int32_t i = 0; i <= w.Right - w.Left; ++i)
            terrain.Heights(static_cast<std::size_t>(top + j), static_cast<std::size_t>(w.Left + i)) =
                clipboard.At(i, j);
    BuildTerrainMesh(terrain, mesh);
}

}  // namespace zq
