#pragma once

// The one door for changes to the document: everything a save writes (the
// terrain's heights, structure and textures, the trees, the track). Each
// function takes the undo level where one is due, applies the change, keeps
// the cached mesh in step, marks the document modified and tells the
// observer (the window) what changed; the window decides what to redraw.
// Forms and commands call these and never string the steps together
// themselves, so one place knows that the document changed. No Qt here.

#include <cstdint>
#include <functional>

#include "editing/History.h"
#include "editing/Sculpt.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

// What changed, as bits: the observer may be told several at once.
enum DocumentChangeFlags : uint32_t {
    ChangeHeights = 1u << 0,   // heights in place (the mesh already follows)
    ChangeTerrain = 1u << 1,   // the whole terrain replaced or removed: textures, camera, menus
    ChangeTextures = 1u << 2,  // texture names, repeats or water settings
    ChangeTrees = 1u << 3,
    ChangeTrack = 1u << 4,     // the track moved or was removed
    ChangeHistory = 1u << 5,   // what Undo and Redo offer
    ChangeModified = 1u << 6,  // only the modified state (a save, a fresh document)
};

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void DocumentChanged(uint32_t what) = 0;
};

// The pieces a change touches. Forms' targets derive from it, so the door
// is handed on with them.
struct DocumentDoor {
    Terrain& terrain;
    TerrainMesh& mesh;
    DocumentState& doc;
    UndoHistory& history;
    DocumentObserver* observer = nullptr;
};

// Marks the document modified and tells the observer `what`.
void DocumentModified(const DocumentDoor& door, uint32_t what);

// The modified state after a successful save, or for a fresh document.
void DocumentSaved(const DocumentDoor& door);

// Heights changed in place under one new undo level: PushUndo, `edit` (which
// changes the grid and the mesh), modified, ChangeHeights | ChangeHistory.
// Nothing while no terrain is present.
void EditHeights(const DocumentDoor& door, const std::function<void(Terrain&, TerrainMesh&)>& edit);

// Heights changed by long work the user may stop: `work` changes a copy of
// the terrain and returns false when it was stopped. Only finished work
// becomes the heights, under one new undo level, with the mesh rebuilt and
// the document marked (as EditHeights); stopped work leaves everything as it
// was and takes no level. False when stopped or no terrain is present.
bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::function<bool(Terrain&)>& work);

// A sculpt stroke: the press takes the undo level, every step sculpts under it.
void BeginStroke(const DocumentDoor& door);
void SculptStep(const DocumentDoor& door, const SculptSettings& sculpt, const Vector3D& cursor, float delta);

// Undo and redo bring other heights: the document no longer matches its file.
void UndoChange(const DocumentDoor& door);
void RedoChange(const DocumentDoor& door);

// How a replaced terrain counts.
enum class ReplaceKind {
    Edit,          // work the user made (import, generator, new grid into a track): modified
    FreshDocument  // a blank terrain of a document with no track (File > New): not modified
};

// Replaces the whole terrain: `fill` works on a copy of the current terrain
// (false: it could not, and nothing changes); on success the history is
// emptied (its levels belong to the old grid), the copy becomes the terrain,
// the mesh is built, TerrainPresent is set, the document is marked as `kind`
// says and the observer is told ChangeTerrain.
bool ReplaceTerrain(const DocumentDoor& door, const std::function<bool(Terrain&)>& fill,
                    ReplaceKind kind = ReplaceKind::Edit);

// The terrain's textures or water settings changed (`change` does it); the
// mesh is rebuilt when `rebuildMesh` (water settings change its colours).
void ChangeTerrainTextures(const DocumentDoor& door, const std::function<void(Terrain&)>& change,
                           bool rebuildMesh = false);

// The terrain is removed from the document (its history with it).
void RemoveTerrain(const DocumentDoor& door);

// Trees were placed: they are saved with the track.
void TreesChanged(const DocumentDoor& door);

// The track moved (the caller's move has retraced it) or was removed.
void TrackMoved(const DocumentDoor& door);
void RemoveTrackData(const DocumentDoor& door);

}  // namespace zq
