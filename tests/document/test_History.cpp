// The document's one history through its door: the undo rules height edits
// always had, every other kind of change as a step, the memory budget and
// the saved point.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CountingObserver.h"
#include "document/DocumentChanges.h"
#include "editing/EditFixture.h"

namespace zq {
namespace {

using test::CursorAt;

struct Doc {
    Terrain terrain = test::NumberedTerrain(100, 90);
    TerrainMesh mesh;
    DocumentState doc = test::WithTerrain();
    TrackData track;
    TrackTrace trace;
    UndoHistory history;
    fixture::CountingObserver observer;

    Doc() {
        StartHistory(history, false);
        BuildTerrainMesh(terrain, mesh);
    }
    DocumentDoor Door() { return DocumentDoor{terrain, mesh, doc, history, &observer, &track, &trace}; }

    // An undoable action every point sees.
    void Edit(float add) {
        EditHeights(Door(), "Raise", [add](Terrain& t, TerrainMesh& m) {
            for (int32_t z = 0; z < t.PointsZ; ++z)
                for (int32_t x = 0; x < t.PointsX; ++x) t.Heights(z, x) += add;
            BuildTerrainMesh(t, m);
        });
    }
    // An action on a few points only (its own tiles).
    void EditAt(int32_t x, int32_t z, float value) {
        EditHeights(Door(), "Set", ChangeRegion::Points(x, x, z, z), [=](Terrain& t, TerrainMesh& m) {
            t.Heights(z, x) = value;
            SetVertexHeight(m, x, z, value);
        });
    }
    void Undo() { UndoChange(Door()); }
    void Redo() { RedoChange(Door()); }
    bool MeshFollows() const {
        for (int32_t z = 0; z < terrain.PointsZ; ++z)
            for (int32_t x = 0; x < terrain.PointsX; ++x)
                if (mesh.Vertex(x, z).y != terrain.Heights(z, x)) return false;
        return true;
    }
};

// ------------------------------------------------------------ the design's height rules

TEST(History, WithTheSmallestBudgetTwentyLevelsAreKeptAsTheDesignHasThem) {
    Doc d;
    SetHistoryBudget(d.history, 0);
    d.Edit(1.0f);
    const HeightGrid afterFirst = d.terrain.Heights;
    for (int i = 2; i <= 21; ++i) d.Edit(static_cast<float>(i));
    EXPECT_EQ(d.history.undo.size(), 20u);
    for (int i = 0; i < 20; ++i) d.Undo();
    EXPECT_EQ(d.terrain.Heights, afterFirst);
    EXPECT_FALSE(d.history.CanUndo);
    d.Undo();  // the 21st does nothing
    EXPECT_EQ(d.terrain.Heights, afterFirst);
    EXPECT_EQ(d.history.redo.size(), 20u);
    EXPECT_TRUE(d.MeshFollows());
}

TEST(History, WithinTheBudgetEveryStepIsKept) {
    Doc d;
    const HeightGrid start = d.terrain.Heights;
    for (int i = 1; i <= 30; ++i) d.Edit(static_cast<float>(i));
    for (int i = 0; i < 30; ++i) d.Undo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_FALSE(d.doc.TerrainModified);  // back at the saved state
}

TEST(History, UndoThenRedoReturnsTheHeightsExactly) {
    Doc d;
    const HeightGrid start = d.terrain.Heights;
    d.Edit(0.3f);
    const HeightGrid edited = d.terrain.Heights;
    EXPECT_TRUE(d.doc.TerrainModified);
    d.Undo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_TRUE(d.history.CanRedo);
    EXPECT_FALSE(d.history.CanUndo);
    d.Redo();
    EXPECT_EQ(d.terrain.Heights, edited);
    EXPECT_TRUE(d.doc.TerrainModified);
    EXPECT_TRUE(d.history.CanUndo);
    EXPECT_FALSE(d.history.CanRedo);
    EXPECT_TRUE(d.MeshFollows());
}

TEST(History, UndoAndRedoOnEmptyStacksAreSilent) {
    Doc d;
    const HeightGrid start = d.terrain.Heights;
    d.Undo();
    d.Redo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_FALSE(d.history.CanUndo || d.history.CanRedo || d.doc.TerrainModified);
    EXPECT_EQ(d.observer.changes, 0);
}

// After Undo and a fresh edit, Redo brings back the state the Undo left,
// even where the fresh edit touched other tiles than the undone one.
TEST(History, ANewEditDoesNotEmptyTheRedoStack) {
    for (const bool sameTile : {true, false}) {
        Doc d;
        const HeightGrid s0 = d.terrain.Heights;
        d.EditAt(3, 3, 50.0f);
        const HeightGrid s1 = d.terrain.Heights;
        d.Undo();  // back at s0; Redo offers s1
        d.EditAt(sameTile ? 4 : 80, sameTile ? 4 : 70, -7.0f);
        const HeightGrid s2 = d.terrain.Heights;
        ASSERT_TRUE(d.history.CanRedo);
        d.Redo();
        EXPECT_EQ(d.terrain.Heights, s1) << sameTile;
        d.Undo();
        EXPECT_EQ(d.terrain.Heights, s2) << sameTile;
        d.Undo();
        EXPECT_EQ(d.terrain.Heights, s0) << sameTile;
        EXPECT_TRUE(d.MeshFollows());
    }
}

TEST(History, APressWithoutMovementIsAStepThatRestoresAnUnchangedGrid) {
    Doc d;
    const HeightGrid start = d.terrain.Heights;
    BeginStroke(d.Door());
    EndStroke(d.Door());
    EXPECT_TRUE(d.history.CanUndo);
    EXPECT_EQ(UndoName(d.history), "Sculpt Stroke");
    d.Undo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_FALSE(d.history.CanUndo);
    EXPECT_TRUE(d.history.CanRedo);
}

// ------------------------------------------------------------ steps hold what they touched

TEST(History, AStrokeIsOneStepHoldingOnlyTheTilesItTouched) {
    Doc d;
    d.terrain = test::NumberedTerrain(512, 512);
    BuildTerrainMesh(d.terrain, d.mesh);
    const HeightGrid start = d.terrain.Heights;
    SculptSettings brush;
    brush.SculptSize = 20;
    BeginStroke(d.Door());
    for (int i = 0; i < 30; ++i) SculptStep(d.Door(), brush, CursorAt(200 + i, 300), 0.5f);
    EndStroke(d.Door());
    EXPECT_EQ(d.history.undo.size(), 1u);
    const HistoryStep& step = d.history.undo.back();
    EXPECT_FALSE(step.WholeTerrain);
    EXPECT_LE(step.Tiles.size(), 9u);
    EXPECT_LT(step.Bytes, 64u * 1024);
    const HeightGrid stroked = d.terrain.Heights;
    d.Undo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_TRUE(d.MeshFollows());
    d.Redo();
    EXPECT_EQ(d.terrain.Heights, stroked);
}

// The tiles cover the grid's storage, spare column and row included, and a
// grid too large for the old fixed levels is kept like any other.
TEST(History, EdgeTilesAndLargeGridsComeBackExactly) {
    Doc d;
    d.terrain = test::NumberedTerrain(600, 33);
    test::MarkSpare(d.terrain);
    BuildTerrainMesh(d.terrain, d.mesh);
    const HeightGrid start = d.terrain.Heights;
    d.Edit(2.0f);
    d.EditAt(599, 32, 1.0f);
    d.Undo();
    d.Undo();
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_TRUE(test::SpareIntact(d.terrain));
}

TEST(History, AReplacedTerrainComesBackWholeWithItsSettingsAndTextures) {
    Doc d;
    d.terrain.GroundTexture = "teratextures\\Old.jpg";
    d.terrain.WaterEnabled = true;
    const Terrain before = d.terrain;
    ASSERT_TRUE(ReplaceTerrain(
        d.Door(),
        [](Terrain& t) {
            t = test::MakeTerrain(20, 30, 7.0f);
            t.GroundTexture = "teratextures\\New.jpg";
            return true;
        },
        ReplaceKind::Edit, "Import Terrain File"));
    EXPECT_EQ(UndoName(d.history), "Import Terrain File");
    const Terrain imported = d.terrain;
    d.Undo();
    EXPECT_EQ(d.terrain.PointsX, 100);
    EXPECT_EQ(d.terrain.Heights, before.Heights);
    EXPECT_EQ(d.terrain.GroundTexture, before.GroundTexture);
    EXPECT_TRUE(d.terrain.WaterEnabled);
    EXPECT_EQ(d.mesh.PointsX, 100);
    EXPECT_TRUE(d.MeshFollows());
    EXPECT_TRUE(d.observer.last & ChangeTerrain);
    d.Redo();
    EXPECT_EQ(d.terrain.PointsX, 20);
    EXPECT_EQ(d.terrain.Heights, imported.Heights);
    EXPECT_EQ(d.terrain.GroundTexture, "teratextures\\New.jpg");
}

TEST(History, TexturesTreesTrackAndDeletionsAreSteps) {
    Doc d;
    d.doc.TrackLoaded = true;
    d.track.Trees = {Tree{{1.0f, 2.0f, 3.0f}, 1, 0.5f}};
    d.track.Vertices.resize(2);
    d.track.Vertices[1].Position = {10.0f, 20.0f, 30.0f};
    const TrackData trackBefore = d.track;
    const Terrain terrainBefore = d.terrain;

    ChangeTerrainTextures(
        d.Door(), [](Terrain& t) { t.DetailTexture = "teratextures\\D.jpg"; }, false, "Custom Texture");
    ReplaceTrees(d.Door(), d.track.Trees, [](std::vector<Tree>& trees) { trees.assign(5, Tree{}); });
    for (int i = 0; i < 3; ++i)  // a drag: one step
        MoveTrackThroughDoor(d.Door(), [](TrackData& t, TrackTrace&) {
            for (BezierVertex& v : t.Vertices) v.Position.x += 0.1f;
            return true;
        });
    EXPECT_FALSE(MoveTrackThroughDoor(d.Door(), [](TrackData&, TrackTrace&) { return false; }));  // refused
    EndTrackMove(d.Door());
    RemoveTrackData(d.Door());
    RemoveTerrain(d.Door());
    EXPECT_EQ(HistoryStepNames(d.history), (std::vector<std::string>{"Custom Texture", "Place Trees", "Move Track",
                                                                     "Delete Track Data", "Delete Terrain"}));
    EXPECT_FALSE(d.doc.TerrainPresent || d.doc.TrackLoaded);

    for (int i = 0; i < 5; ++i) d.Undo();
    EXPECT_TRUE(d.doc.TerrainPresent && d.doc.TrackLoaded);
    EXPECT_EQ(d.track.Trees.size(), 1u);
    EXPECT_EQ(d.track.Vertices[1].Position.x, trackBefore.Vertices[1].Position.x);  // the bits, not a sum back
    EXPECT_EQ(d.terrain.DetailTexture, terrainBefore.DetailTexture);
    EXPECT_FALSE(d.doc.TerrainModified);
    for (int i = 0; i < 5; ++i) d.Redo();
    EXPECT_FALSE(d.doc.TerrainPresent || d.doc.TrackLoaded);
    EXPECT_EQ(d.track.Trees.size(), 5u);
    EXPECT_EQ(d.terrain.DetailTexture, "teratextures\\D.jpg");
}

// ------------------------------------------------------------ budget and saved point

TEST(History, OverBudgetTheOldestGoFirstAndTwentyAlwaysRemain) {
    Doc d;
    // Each whole-grid edit holds about 36 kB; a budget of 0.5 MB keeps about 14.
    SetHistoryBudget(d.history, 512 * 1024);
    for (int i = 1; i <= 40; ++i) d.Edit(static_cast<float>(i));
    EXPECT_EQ(d.history.undo.size(), 20u);
    EXPECT_GT(d.history.Bytes, d.history.BudgetBytes);
    // The ones kept are the newest: undoing all of them leaves the 20 oldest done.
    HeightGrid expected = test::NumberedTerrain(100, 90).Heights;
    for (int32_t z = 0; z < 90; ++z)
        for (int32_t x = 0; x < 100; ++x) expected(z, x) += 210.0f;  // 1 + ... + 20
    for (int i = 0; i < 20; ++i) d.Undo();
    EXPECT_EQ(d.terrain.Heights, expected);
    // The saved state was dropped: no kept state is saved.
    EXPECT_EQ(d.history.Saved, -1);
    EXPECT_TRUE(d.doc.TerrainModified);
    // A large budget keeps everything; shrinking it drops at once.
    SetHistoryBudget(d.history, 0);
    EXPECT_EQ(d.history.undo.size() + d.history.redo.size(), 20u);
}

TEST(History, TheModifiedStateFollowsTheSavedPoint) {
    Doc d;
    d.Edit(1.0f);
    d.Edit(2.0f);
    DocumentSaved(d.Door());
    EXPECT_FALSE(d.doc.TerrainModified);
    d.Undo();
    EXPECT_TRUE(d.doc.TerrainModified);
    d.Redo();
    EXPECT_FALSE(d.doc.TerrainModified);  // back at the saved state
    d.Edit(3.0f);
    EXPECT_TRUE(d.doc.TerrainModified);
    d.Undo();
    EXPECT_FALSE(d.doc.TerrainModified);
    // Undo, then a fresh edit: the saved state stays on the redo side, and
    // Redo brings it back (the state the Undo left).
    d.Undo();
    d.Edit(4.0f);
    EXPECT_TRUE(d.doc.TerrainModified);
    d.Redo();
    EXPECT_FALSE(d.doc.TerrainModified);
    EXPECT_TRUE(d.observer.all & ChangeModified);
}

TEST(History, GoingToAStateWalksTheStepsBetween) {
    Doc d;
    const HeightGrid start = d.terrain.Heights;
    d.Edit(1.0f);
    const HeightGrid one = d.terrain.Heights;
    d.EditAt(5, 5, 9.0f);
    d.Edit(2.0f);
    const HeightGrid last = d.terrain.Heights;
    EXPECT_EQ(HistoryStepNames(d.history), (std::vector<std::string>{"Raise", "Set", "Raise"}));
    GoToHistoryState(d.Door(), 0);
    EXPECT_EQ(d.terrain.Heights, start);
    EXPECT_FALSE(d.doc.TerrainModified);
    EXPECT_EQ(HistoryStepNames(d.history).size(), 3u);  // the list stays, the place moves
    GoToHistoryState(d.Door(), 1);
    EXPECT_EQ(d.terrain.Heights, one);
    GoToHistoryState(d.Door(), 3);
    EXPECT_EQ(d.terrain.Heights, last);
    EXPECT_TRUE(d.MeshFollows());
    GoToHistoryState(d.Door(), 7);  // no such state
    EXPECT_EQ(d.terrain.Heights, last);
}

TEST(History, KeepingTheEditorsTerrainFollowsTheFilesState) {
    Doc d;
    d.doc.TrackLoaded = true;
    Terrain fileTerrain = test::MakeTerrain(10, 10, 3.0f);
    KeepEditorTerrain(d.Door(), "Merge Track with Current Terrain", &fileTerrain);
    EXPECT_TRUE(d.doc.TerrainModified);
    EXPECT_EQ(d.terrain.PointsX, 100);
    d.Undo();
    EXPECT_FALSE(d.doc.TerrainModified);
    EXPECT_EQ(d.terrain.PointsX, 10);
    EXPECT_EQ(d.terrain.Heights, fileTerrain.Heights);
    d.Redo();
    EXPECT_EQ(d.terrain.PointsX, 100);

    Doc k;
    k.doc.TrackLoaded = true;
    KeepEditorTerrain(k.Door(), "Keep Terrain", nullptr);
    k.Undo();
    EXPECT_FALSE(k.doc.TerrainPresent);  // the file has none
    EXPECT_FALSE(k.doc.TerrainModified);
}

TEST(History, StepsAreTold) {
    Doc d;
    d.EditAt(40, 50, 1.0f);
    EXPECT_TRUE(d.observer.last & ChangeHeights);
    EXPECT_TRUE(d.observer.last & ChangeHistory);
    d.Undo();
    EXPECT_TRUE(d.observer.last & ChangeUndone);
    EXPECT_TRUE(d.observer.last & ChangeHeights);
}

}  // namespace
}  // namespace zq
