#include "document/DocumentChanges.h"

#include <utility>

namespace zq {
namespace {

void Tell(const DocumentDoor& door, uint32_t what) {
    if (door.observer) door.observer->DocumentChanged(what);
}

}  // namespace

void DocumentModified(const DocumentDoor& door, uint32_t what) {
    door.doc.TerrainModified = true;
    Tell(door, what);
}

void DocumentSaved(const DocumentDoor& door) {
    door.doc.TerrainModified = false;
    Tell(door, ChangeModified);
}

void EditHeights(const DocumentDoor& door, const std::function<void(Terrain&, TerrainMesh&)>& edit) {
    if (!door.doc.TerrainPresent) return;
    PushUndo(door.history, door.terrain, door.doc);
    edit(door.terrain, door.mesh);
    DocumentModified(door, ChangeHeights | ChangeHistory);
}

bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::function<bool(Terrain&)>& work) {
    if (!door.doc.TerrainPresent) return false;
    Terrain copy = door.terrain;
    if (!work(copy)) return false;
    EditHeights(door, [&](Terrain& terrain, TerrainMesh& mesh) {
        terrain.Heights = std::move(copy.Heights);
        BuildTerrainMesh(terrain, mesh);
    });
    return true;
}

void BeginStroke(const DocumentDoor& door) {
    if (!door.doc.TerrainPresent) return;
    PushUndo(door.history, door.terrain, door.doc);
    DocumentModified(door, ChangeHistory);
}

void SculptStep(const DocumentDoor& door, const SculptSettings& sculpt, const Vector3D& cursor, float delta) {
    if (!door.doc.TerrainPresent) return;
    SculptAtCursor(door.terrain, door.mesh, sculpt, cursor, delta);
    DocumentModified(door, ChangeHeights);
}

void UndoChange(const DocumentDoor& door) {
    if (!door.history.CanUndo) return;
    UndoLast(door.history, door.terrain, door.mesh);
    DocumentModified(door, ChangeHeights | ChangeHistory);
}

void RedoChange(const DocumentDoor& door) {
    if (!door.history.CanRedo) return;
    RedoLast(door.history, door.terrain, door.mesh, door.doc);
    DocumentModified(door, ChangeHeights | ChangeHistory);
}

bool ReplaceTerrain(const DocumentDoor& door, const std::function<bool(Terrain&)>& fill, ReplaceKind kind) {
    // Built on a copy: a fill that gives up leaves the document as it was.
    Terrain next = door.terrain;
    if (!fill(next)) return false;
    ResetHistory(door.history, door.doc);
    door.terrain = std::move(next);
    BuildTerrainMesh(door.terrain, door.mesh);
    door.doc.TerrainPresent = true;
    const uint32_t what = ChangeTerrain | ChangeTextures | ChangeHistory;
    if (kind == ReplaceKind::FreshDocument) {
        door.doc.TerrainModified = false;
        Tell(door, what | ChangeModified);
    } else {
        DocumentModified(door, what);
    }
    return true;
}

void ChangeTerrainTextures(const DocumentDoor& door, const std::function<void(Terrain&)>& change, bool rebuildMesh) {
    change(door.terrain);
    if (rebuildMesh) BuildTerrainMesh(door.terrain, door.mesh);
    DocumentModified(door, ChangeTextures);
}

void RemoveTerrain(const DocumentDoor& door) {
    if (!door.doc.TerrainPresent) return;
    door.doc.TerrainPresent = false;
    ResetHistory(door.history, door.doc);
    DocumentModified(door, ChangeTerrain | ChangeHistory);
}

void TreesChanged(const DocumentDoor& door) { DocumentModified(door, ChangeTrees); }

void TrackMoved(const DocumentDoor& door) { DocumentModified(door, ChangeTrack); }

void RemoveTrackData(const DocumentDoor& door) {
    if (!door.doc.TrackLoaded) return;
    door.doc.TrackLoaded = false;
    DocumentModified(door, ChangeTrack | ChangeTrees);
}

}  // namespace zq
