#pragma once

// The document's one history: a list of named steps, each holding only what
// its change touched (the old heights of the 32 x 32 tiles it wrote, the old
// terrain it replaced, the old trees, the track's old positions, the old
// document flags). Stepping back or forward swaps what a step holds with
// the document, so the same step then holds the other side and moves to the
// other stack. No Qt, no GL.
//
// The states form one sequence: undo[0] (the oldest) ... undo.back(), the
// current state, redo.back() ... redo[0]. A state's place in it (0 is the
// oldest kept) is what the saved point names: the document is modified
// exactly when the current state (place undo.size()) is not the saved one.
//
// Height edits keep the undo rules the editor always had: Undo makes the
// current heights the newest redo level, Redo the newest undo level, and a
// new edit does not empty the redo stack (Redo after Undo and a fresh edit
// still brings back the state the Undo left). For that the newest redo step
// also takes, the first time a new step touches something, the value it had
// before: it then holds its state against the new current one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scene/SceneModel.h"

namespace zq {

constexpr int32_t kHistoryTileSide = 32;
constexpr int32_t kHistoryKeptSteps = 20;                                      // kept whatever the memory budget
constexpr std::size_t kDefaultHistoryBudget = std::size_t{256} * 1024 * 1024;  // the UndoMemoryMB setting's default

// Control points Left..Right, Top..Bottom (inclusive), or everything.
struct ChangeRegion {
    bool Everything = false;
    int32_t Left = 0;
    int32_t Right = -1;
    int32_t Top = 0;
    int32_t Bottom = -1;

    bool Empty() const { return !Everything && (Left > Right || Top > Bottom); }
    static ChangeRegion All() {
        ChangeRegion r;
        r.Everything = true;
        return r;
    }
    static ChangeRegion Points(int32_t left, int32_t right, int32_t top, int32_t bottom) {
        ChangeRegion r;
        r.Left = left;
        r.Right = right;
        r.Top = top;
        r.Bottom = bottom;
        return r;
    }
    void Add(const ChangeRegion& other);
};

// What a track move changes.
struct TrackGeometry {
    std::vector<BezierVertex> Vertices;
    std::vector<Foundation> Foundations;
    std::vector<FreeNode> FreeNodes;
};

// The document flags a step may change.
struct DocumentFlags {
    bool TrackLoaded = false;
    bool TerrainPresent = false;
    std::string TerrainPath;
};

// What a step holds of the state on its other side; only what it changed.
struct HistoryStep {
    std::string Name;
    // Heights by tile (row-major tile index over the grid's storage, spare
    // column and row included), each tile's points row by row.
    std::map<int32_t, std::vector<float>> Tiles;
    std::size_t GridCols = 0;  // the storage the tiles were cut from
    std::size_t GridRows = 0;
    // The points the tiles may differ in (what the edits said they write):
    // swapping the tiles changes nothing outside it, so the mesh follows
    // only there.
    ChangeRegion Touched;
    std::optional<Terrain> WholeTerrain;  // a replacement: every field and height
    std::optional<Terrain> Fields;        // textures and water: every field, no heights
    std::optional<std::vector<Tree>> Trees;
    std::optional<TrackGeometry> Track;
    std::optional<DocumentFlags> Flags;
    std::size_t Bytes = 0;  // what it holds, as the budget counts it
};

struct UndoHistory {
    std::vector<HistoryStep> undo;  // oldest first
    std::vector<HistoryStep> redo;  // oldest first: redo.back() is the next Redo
    bool CanUndo = false;
    bool CanRedo = false;
    // The newest undo step still takes changes (a stroke between press and
    // release, a track dragged while the pointer is held).
    bool Open = false;
    int64_t Saved = 0;  // the saved state's place; -1 when no kept state is saved
    std::size_t BudgetBytes = kDefaultHistoryBudget;
    std::size_t Bytes = 0;

    int64_t Current() const { return static_cast<int64_t>(undo.size()); }
    int64_t StateCount() const { return static_cast<int64_t>(undo.size() + redo.size()) + 1; }
    bool AtSaved() const { return Saved == Current(); }
};

// The document pieces a step swaps with.
struct HistoryDocument {
    Terrain& terrain;
    DocumentState& doc;
    TrackData* track = nullptr;  // null where no track can change (trees, moves)
};

// What applying a step changed, for the observer and the mesh.
struct AppliedStep {
    bool Heights = false;   // tiles only: the region says where
    bool Terrain = false;   // the whole terrain (or its structure)
    bool Textures = false;  // fields: textures, repeats, water
    bool Trees = false;
    bool Track = false;
    bool Flags = false;
    ChangeRegion Region;
};

// A fresh history: no steps; the current state is the saved one unless
// `modified` (then none is).
void StartHistory(UndoHistory& history, bool modified);

// Sets the budget; drops the oldest steps at once when over it.
void SetHistoryBudget(UndoHistory& history, std::size_t bytes);

// A new step after the current state (the open one is closed first); it is
// open, so the budget never drops it while it records, until CloseStep.
HistoryStep& OpenStep(UndoHistory& history, std::string name);

// Closes the open step (a change done, a stroke released) and applies the
// budget.
void CloseStep(UndoHistory& history);

// Recounts the newest undo step after the caller filled it in itself.
void RecountNewestStep(UndoHistory& history);

// Takes back a step opened but left without a change.
void DiscardNewestStep(UndoHistory& history);

// Record, before changing it, the current value of what the newest step is
// about to change (each only the first time within a step).
void TouchHeights(UndoHistory& history, const Terrain& terrain, const ChangeRegion& region);
void TouchTerrain(UndoHistory& history, const Terrain& terrain, const DocumentState& doc);
void TouchFields(UndoHistory& history, const Terrain& terrain);
void TouchTrees(UndoHistory& history, const std::vector<Tree>& trees);
void TouchTrack(UndoHistory& history, const TrackData& track);
void TouchFlags(UndoHistory& history, const DocumentState& doc);

// Swaps the newest undo step with the document and moves it to the redo
// stack (Redo: the mirror image). False when there is none.
bool StepBack(UndoHistory& history, HistoryDocument document, AppliedStep& applied);
bool StepForward(UndoHistory& history, HistoryDocument document, AppliedStep& applied);

// The current state becomes the saved one.
void MarkSaved(UndoHistory& history);

// The names as a list would show them: the state at place i (i >= 1) is
// reached by the step named names[i - 1]; place 0 is the oldest kept state.
std::vector<std::string> HistoryStepNames(const UndoHistory& history);

// The step Undo (Redo) would take; empty when none.
std::string UndoName(const UndoHistory& history);
std::string RedoName(const UndoHistory& history);

}  // namespace zq
