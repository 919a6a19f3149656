#include "document/DocumentChanges.h"

#include <algorithm>
#include <utility>

namespace zq {
namespace {

constexpr uint32_t kStepMade = ChangeHistory | ChangeModified;

// The modified state follows the history: the current state against the saved one.
void FollowSavedPoint(const DocumentDoor& door) { door.doc.TerrainModified = !door.history.AtSaved(); }

void Tell(const DocumentDoor& door, uint32_t what, const ChangeRegion& where = ChangeRegion::All()) {
    FollowSavedPoint(door);
    if (door.observer) door.observer->DocumentChangedIn(what, where);
}

// Brings the mesh in step with heights changed inside `region` only.
void FollowHeights(const Terrain& terrain, TerrainMesh& mesh, const ChangeRegion& region) {
    if (region.Everything ||
        mesh.PointsX != std::min<int32_t>(terrain.PointsX, static_cast<int32_t>(terrain.Heights.StorageCols()) - 1) ||
        mesh.PointsZ != std::min<int32_t>(terrain.PointsZ, static_cast<int32_t>(terrain.Heights.StorageRows()) - 1)) {
        BuildTerrainMesh(terrain, mesh);
        return;
    }
    const int32_t left = std::max(region.Left, 0), right = std::min(region.Right, mesh.PointsX - 1);
    const int32_t top = std::max(region.Top, 0), bottom = std::min(region.Bottom, mesh.PointsZ - 1);
    if (left > right || top > bottom) return;
    for (int32_t z = top; z <= bottom; ++z) {
        const float* row = terrain.Heights.Row(static_cast<std::size_t>(z));
        for (int32_t x = left; x <= right; ++x) mesh.Vertex(x, z).y = row[x];
    }
    UpdateTerrainNormalCells(mesh, left, right + 1, top - 1, bottom);
}

// Applies a step taken back or again: the mesh, the trace and the notice.
void AfterStep(const DocumentDoor& door, const AppliedStep& a) {
    uint32_t what = kStepMade | ChangeUndone;
    ChangeRegion where = ChangeRegion::All();
    if (a.Terrain || a.Textures) {
        BuildTerrainMesh(door.terrain, door.mesh);
        what |= a.Terrain ? (ChangeTerrain | ChangeTextures) : ChangeTextures;
    } else if (a.Heights) {
        FollowHeights(door.terrain, door.mesh, a.Region);
        where = a.Region;
    }
    if (a.Heights || a.Terrain) what |= ChangeHeights;
    if (a.Flags) what |= ChangeTerrain | ChangeTrack | ChangeTrees;
    if (a.Trees) what |= ChangeTrees;
    if (a.Track) {
        if (door.track && door.trace) TraceTrack(*door.track, *door.trace);
        what |= ChangeTrack;
    }
    if (what & ~(kStepMade | ChangeUndone | ChangeHeights)) where = ChangeRegion::All();
    Tell(door, what, where);
}

HistoryDocument PartsOf(const DocumentDoor& door) { return HistoryDocument{door.terrain, door.doc, door.track}; }

}  // namespace

ChangeRegion EffectRegion(const Terrain& terrain, const Vector3D& cursor, int32_t radius) {
    const EffectWindow w = EffectAreaWindow(terrain, cursor.x, cursor.z, radius, CentreClamp::PointCount);
    return ChangeRegion::Points(w.Left - 1, w.Right + 1, w.Top - 1, w.Bottom + 1);
}

void StartDocumentHistory(const DocumentDoor& door, bool modified) {
    StartHistory(door.history, modified);
    Tell(door, kStepMade);
}

void DocumentSaved(const DocumentDoor& door) {
    MarkSaved(door.history);
    Tell(door, ChangeModified);
}

void EditHeights(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                 const std::function<void(Terrain&, TerrainMesh&)>& edit) {
    if (!door.doc.TerrainPresent) return;
    OpenStep(door.history, name);
    TouchHeights(door.history, door.terrain, region);
    edit(door.terrain, door.mesh);
    CloseStep(door.history);
    Tell(door, ChangeHeights | kStepMade, region);
}

void EditHeights(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                 const std::function<void(Terrain&)>& edit) {
    EditHeights(door, name, region, [&](Terrain& terrain, TerrainMesh& mesh) {
        edit(terrain);
        FollowHeights(terrain, mesh, region);
    });
}

bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::string& name,
                              const std::function<bool(Terrain&)>& work) {
    return EditHeightsUnlessStopped(door, name, ChangeRegion::All(), work);
}

bool EditHeightsUnlessStopped(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                              const std::function<bool(Terrain&)>& work) {
    if (!door.doc.TerrainPresent) return false;
    Terrain copy = door.terrain;
    if (!work(copy)) return false;
    EditHeights(door, name, region, [&](Terrain& terrain, TerrainMesh& mesh) {
        terrain.Heights = std::move(copy.Heights);
        FollowHeights(terrain, mesh, region);
    });
    return true;
}

void BeginStroke(const DocumentDoor& door) { BeginStroke(door, "Sculpt Stroke"); }

void BeginStroke(const DocumentDoor& door, const std::string& name) {
    if (!door.doc.TerrainPresent) return;
    OpenStep(door.history, name);
    Tell(door, kStepMade);
}

void StrokeStep(const DocumentDoor& door, const std::string& name, const ChangeRegion& region,
                const std::function<void(Terrain&, TerrainMesh&)>& edit) {
    if (!door.doc.TerrainPresent) return;
    // A step without its press is a stroke of its own.
    if (!door.history.Open || door.history.undo.empty() || door.history.undo.back().Name != name)
        OpenStep(door.history, name);
    TouchHeights(door.history, door.terrain, region);
    edit(door.terrain, door.mesh);
    Tell(door, ChangeHeights, region);
}

void SculptStep(const DocumentDoor& door, const SculptSettings& sculpt, const Vector3D& cursor, float delta) {
    if (!door.doc.TerrainPresent) return;
    // A step without its press (keys, scripts) is a stroke of its own.
    if (!door.history.Open || door.history.undo.empty() || door.history.undo.back().Name != "Sculpt Stroke")
        OpenStep(door.history, "Sculpt Stroke");
    const ChangeRegion region = EffectRegion(door.terrain, cursor, sculpt.SculptSize);
    TouchHeights(door.history, door.terrain, region);
    // The step changes the terrain; the mesh follows here, where it wrote.
    SculptAtCursor(door.terrain, sculpt, cursor, delta);
    FollowHeights(door.terrain, door.mesh, region);
    Tell(door, ChangeHeights, region);
}

void EndStroke(const DocumentDoor& door) { CloseStep(door.history); }

void UndoChange(const DocumentDoor& door) {
    AppliedStep applied;
    if (StepBack(door.history, PartsOf(door), applied)) AfterStep(door, applied);
}

void RedoChange(const DocumentDoor& door) {
    AppliedStep applied;
    if (StepForward(door.history, PartsOf(door), applied)) AfterStep(door, applied);
}

void GoToHistoryState(const DocumentDoor& door, int64_t place) {
    if (place < 0 || place >= door.history.StateCount()) return;
    AppliedStep all;
    bool any = false;
    auto gather = [&](const AppliedStep& a) {
        // The mesh and the notice are brought in step once, at the end.
        all.Heights |= a.Heights;
        all.Terrain |= a.Terrain;
        all.Textures |= a.Textures;
        all.Trees |= a.Trees;
        all.Track |= a.Track;
        all.Flags |= a.Flags;
        all.Region.Add(a.Region);
        any = true;
    };
    AppliedStep a;
    while (door.history.Current() > place && StepBack(door.history, PartsOf(door), a)) gather(a);
    while (door.history.Current() < place && StepForward(door.history, PartsOf(door), a)) gather(a);
    if (any) AfterStep(door, all);
}

bool ReplaceTerrain(const DocumentDoor& door, const std::function<bool(Terrain&)>& fill, ReplaceKind kind,
                    const std::string& name) {
    // Built on a copy: a fill that gives up leaves the document as it was.
    Terrain next = door.terrain;
    if (!fill(next)) return false;
    if (kind == ReplaceKind::Edit) {
        OpenStep(door.history, name);
        TouchTerrain(door.history, door.terrain, door.doc);
    }
    door.terrain = std::move(next);
    BuildTerrainMesh(door.terrain, door.mesh);
    door.doc.TerrainPresent = true;
    if (kind == ReplaceKind::FreshDocument)
        StartHistory(door.history, false);
    else
        CloseStep(door.history);
    Tell(door, ChangeTerrain | ChangeTextures | kStepMade);
    return true;
}

void ChangeTerrainTextures(const DocumentDoor& door, const std::function<void(Terrain&)>& change, bool rebuildMesh,
                           const std::string& name) {
    OpenStep(door.history, name);
    TouchFields(door.history, door.terrain);
    change(door.terrain);
    if (rebuildMesh) BuildTerrainMesh(door.terrain, door.mesh);
    CloseStep(door.history);
    Tell(door, ChangeTextures | kStepMade);
}

void RemoveTerrain(const DocumentDoor& door) {
    if (!door.doc.TerrainPresent) return;
    OpenStep(door.history, "Delete Terrain");
    TouchFlags(door.history, door.doc);
    door.doc.TerrainPresent = false;
    CloseStep(door.history);
    Tell(door, ChangeTerrain | kStepMade);
}

void ReplaceTrees(const DocumentDoor& door, std::vector<Tree>& trees,
                  const std::function<void(std::vector<Tree>&)>& change, const std::string& name) {
    OpenStep(door.history, name);
    TouchTrees(door.history, trees);
    change(trees);
    CloseStep(door.history);
    Tell(door, ChangeTrees | kStepMade);
}

bool MoveTrackThroughDoor(const DocumentDoor& door, const std::function<bool(TrackData&, TrackTrace&)>& move) {
    if (!door.track || !door.trace) return false;
    const bool continuing =
        door.history.Open && !door.history.undo.empty() && door.history.undo.back().Name == "Move Track";
    if (!continuing) OpenStep(door.history, "Move Track");
    TouchTrack(door.history, *door.track);
    if (!move(*door.track, *door.trace)) {
        if (!continuing) DiscardNewestStep(door.history);
        return false;
    }
    Tell(door, ChangeTrack | kStepMade);
    return true;
}

void EndTrackMove(const DocumentDoor& door) {
    if (door.history.Open && !door.history.undo.empty() && door.history.undo.back().Name == "Move Track")
        CloseStep(door.history);
}

void RemoveTrackData(const DocumentDoor& door) {
    if (!door.doc.TrackLoaded) return;
    OpenStep(door.history, "Delete Track Data");
    TouchFlags(door.history, door.doc);
    door.doc.TrackLoaded = false;
    CloseStep(door.history);
    Tell(door, ChangeTrack | ChangeTrees | kStepMade);
}

void KeepEditorTerrain(const DocumentDoor& door, const std::string& name, const Terrain* fileTerrain) {
    StartHistory(door.history, false);
    HistoryStep& step = OpenStep(door.history, name);
    // What the file holds: its terrain, or none.
    DocumentFlags flags{door.doc.TrackLoaded, fileTerrain != nullptr, door.doc.TerrainPath};
    step.Flags = std::move(flags);
    if (fileTerrain) step.WholeTerrain = *fileTerrain;
    RecountNewestStep(door.history);
    CloseStep(door.history);
    Tell(door, ChangeTrack | ChangeTrees | kStepMade);
}

}  // namespace zq
