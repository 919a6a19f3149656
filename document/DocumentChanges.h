#pragma once

// The one door for changes to the document: everything a save writes (the
// terrain's heights, structure and textures, the trees, the track). Each
// function records the change as one named step of the document's history
// (document/History.h) before making it, keeps the cached mesh in step,
// keeps the modified state (the current state against the saved point) and
// tells the observer (the window) what changed and where; the window decides
// what to redraw. Forms and commands call these and never string the steps
// together themselves, so one place knows that the document changed. No Qt.

#include <cstdint>
#include <functional>
#include <string>

#include "document/History.h"
#include "editing/History.h"
#include "editing/Sculpt.h"
#include "geometry/TrackTrace.h"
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
    ChangeUndone = 1u << 7,    // the change is a step of the history taken back or again
};

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void DocumentChanged(uint32_t what) = 0;
    // The same with the control points it concerns (everything unless only
    // heights changed); an observer that redraws by region takes this one.
    virtual void DocumentChangedIn(uint32_t what, const ChangeRegion& where) {
        (void)where;
        DocumentChanged(what);
    }
};

// The pieces a change touches. Forms' targets derive from it, so the door
// is handed on with them. The track and its trace are there where trees or
// the track can change (the editor's door); without them those changes and
// their steps do nothing.
struct DocumentDoor {
    Terrain& terrain;
    TerrainMesh& mesh;
    DocumentState& doc;
    UndoHistory& history;
    DocumentObserver* observer = nullptr;
    TrackData* track = nullptr;
    TrackTrace* trace = nullptr;
};

// A new history for the document just opened or made: the current state is
// its saved point unless `modified` (a recovered copy, a terrain taken from
// a track that still holds another). Tells ChangeHistory | ChangeModified.
void StartDocumentHistory(const DocumentDoor& door, bool modified);

// The current state is saved (a save succeeded).
void DocumentSaved(const DocumentDoor& door);

// Heights changed in place as one step named `name`: the old heights of the
// tiles `region` covers are kept, then `edit` changes the grid and the mesh.
// Nothing while no terrain is present.
void EditHeights(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                 const std::function<void(Terrain&, TerrainMesh&)>& edit);
inline void EditHeights(const DocumentDoor& door, const std::string& name,
                        const std::function<void(Terrain&, TerrainMesh&)>& edit) {
    EditHeights(door, name, ChangeRegion::All(), edit);
}

// The same for an edit of the terrain alone, which writes inside `region`
// only: the door then brings the mesh in step there.
void EditHeights(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                 const std::function<void(Terrain&)>& edit);

// The control points of a window an edit writes, exactly.
inline ChangeRegion WindowRegion(const EffectWindow& w) {
    return ChangeRegion::Points(w.Left, w.Right, w.Top, w.Bottom);
}

// The control points an effect-area tool of radius `radius` around the
// cursor may write (either clamp of the cursor's point, one point more).
ChangeRegion EffectRegion(const Terrain& terrain, const Vector3D& cursor, int32_t radius);

// Heights changed by long work the user may stop: `work` changes a copy of
// the terrain and returns false when it was stopped. Only finished work
// becomes the heights, as one step, with the mesh rebuilt; stopped work
// leaves everything as it was and records nothing. False when stopped or no
// terrain is present.
bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::string& name,
                              const std::function<bool(Terrain&)>& work);
// The same for work that writes inside `region` only (erosion of the effect
// area): the step keeps the old heights there, and the mesh follows there.
bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                              const std::function<bool(Terrain&)>& work);

// A sculpt stroke is one step from press to release: the press opens it
// (a press without movement is a step that changes nothing), every step
// keeps the tiles it is about to touch for the first time, the release
// closes it.
void BeginStroke(const DocumentDoor& door);
void SculptStep(const DocumentDoor& door, const SculptSettings& sculpt, const Vector3D& cursor, float delta);
void EndStroke(const DocumentDoor& door);
// The same for a brush's stroke, its step named for the brush ("Smooth
// Stroke"): StrokeStep keeps the tiles of `region` it is about to touch for
// the first time, then `edit` changes the grid and the mesh inside it.
void BeginStroke(const DocumentDoor& door, const std::string& name);
void StrokeStep(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                const std::function<void(Terrain&, TerrainMesh&)>& edit);

// Undo and Redo walk the history by one step; GoToHistoryState walks to the
// state at `place` (0 the oldest kept, HistoryStepNames' numbering).
void UndoChange(const DocumentDoor& door);
void RedoChange(const DocumentDoor& door);
void GoToHistoryState(const DocumentDoor& door, int64_t place);

// How a replaced terrain counts.
enum class ReplaceKind {
    Edit,          // work the user made (import, generator, settings): one step
    FreshDocument  // a blank terrain of a document with no track (File > New): a new history
};

// Replaces the whole terrain: `fill` works on a copy of the current terrain
// (false: it could not, and nothing changes); on success the copy becomes
// the terrain, the mesh is built, TerrainPresent is set and the observer is
// told ChangeTerrain. The old terrain, settings and textures included, is
// kept in the step, so an import, the generator or new terrain settings can
// be taken back like any edit (where the editor once emptied its history
// for them, since its levels belonged to the old grid).
bool ReplaceTerrain(const DocumentDoor& door, const std::function<bool(Terrain&)>& fill,
                    ReplaceKind kind = ReplaceKind::Edit, const std::string& name = "Replace Terrain");

// The terrain's textures or water settings changed (`change` does it); the
// mesh is rebuilt when `rebuildMesh` (water settings change its colours).
void ChangeTerrainTextures(const DocumentDoor& door, const std::function<void(Terrain&)>& change,
                           bool rebuildMesh = false, const std::string& name = "Change Textures");

// The terrain is removed from the document (Delete Terrain), as a step.
void RemoveTerrain(const DocumentDoor& door);

// The trees change (`change` replaces them), as a step; `trees` is the
// track's list (the door's track, where it has one).
void ReplaceTrees(const DocumentDoor& door, std::vector<Tree>& trees,
                  const std::function<void(std::vector<Tree>&)>& change, const std::string& name = "Place Trees");

// The track moves: `move` shifts it and retraces (false: it refused, and
// nothing is recorded). Moves in a row, until EndTrackMove, are one step.
bool MoveTrackThroughDoor(const DocumentDoor& door, const std::function<bool(TrackData&, TrackTrace&)>& move);
void EndTrackMove(const DocumentDoor& door);

// The track is removed from the document (Delete Track Data), as a step.
void RemoveTrackData(const DocumentDoor& door);

// Opening a track kept the editor's terrain (`name` says which choice): the
// file's own state comes first in the new history, as its saved point, and
// keeping is the step after it. `fileTerrain` is the track's terrain
// (null when the file has none).
void KeepEditorTerrain(const DocumentDoor& door, const std::string& name, const Terrain* fileTerrain);

}  // namespace zq
