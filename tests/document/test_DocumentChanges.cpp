// The document door: each kind of change is one step of the history (a
// fresh document starts a new one), keeps the mesh in step, marks the
// document and tells the observer what changed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CountingObserver.h"
#include "document/DocumentChanges.h"
#include "editing/EditFixture.h"
#include "editing/Erosion.h"
#include "editing/TerrainTools.h"

namespace zq {
namespace {

struct DoorFixture {
    Terrain terrain = test::MakeTerrain(8, 6, 5.0f);
    TerrainMesh mesh;
    DocumentState doc;
    std::unique_ptr<UndoHistory> history = std::make_unique<UndoHistory>();
    TrackData track;
    TrackTrace trace;
    fixture::CountingObserver observer;

    DoorFixture() {
        doc.TerrainPresent = true;
        doc.TrackLoaded = true;
        StartHistory(*history, false);
        BuildTerrainMesh(terrain, mesh);
    }
    DocumentDoor Door() { return DocumentDoor{terrain, mesh, doc, *history, &observer, &track, &trace}; }
};

struct ChangeCase {
    const char* name;
    std::function<void(DoorFixture&)> change;
    bool modified;
    int undoLevels;  // after the change
    uint32_t told;   // bits the observer must have been told
};

class DoorChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DoorChanges, MarkTheDocumentAndTellTheObserver) {
    const ChangeCase& c = GetParam();
    DoorFixture f;
    c.change(f);
    EXPECT_EQ(f.doc.TerrainModified, c.modified);
    EXPECT_EQ(static_cast<int>(f.history->undo.size()), c.undoLevels);
    EXPECT_EQ(f.observer.all & c.told, c.told);
    EXPECT_GE(f.observer.changes, 1);
    // The cached mesh always matches the grid it was told about.
    if (f.doc.TerrainPresent) {
        EXPECT_EQ(f.mesh.PointsX, f.terrain.PointsX);
        EXPECT_EQ(f.mesh.PointsZ, f.terrain.PointsZ);
    }
}

void Raise(Terrain& t, TerrainMesh& m) {
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) t.Heights(z, x) += 1.0f;
    BuildTerrainMesh(t, m);
}

bool NewGrid(Terrain& t) {
    t = test::MakeTerrain(12, 10, 2.0f);
    return true;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DoorChanges,
    ::testing::Values(
        ChangeCase{"EditHeights", [](DoorFixture& f) { EditHeights(f.Door(), "Raise", Raise); }, true, 1,
                   ChangeHeights | ChangeHistory},
        ChangeCase{"FinishedWork",
                   [](DoorFixture& f) {
                       EditHeightsUnlessStopped(f.Door(), "Erode", [](Terrain& t) {
                           t.Heights(1, 1) = 9.0f;
                           return true;
                       });
                   },
                   true, 1, ChangeHeights | ChangeHistory},
        ChangeCase{"Stroke",
                   [](DoorFixture& f) {
                       BeginStroke(f.Door());
                       SculptSettings s;
                       SculptStep(f.Door(), s, Vector3D{-510.0f, 0.0f, -510.0f}, 0.5f);
                   },
                   true, 1, ChangeHeights | ChangeHistory},
        ChangeCase{"Replace", [](DoorFixture& f) { ReplaceTerrain(f.Door(), NewGrid); }, true, 1,
                   ChangeTerrain | ChangeHistory},
        ChangeCase{"ReplaceFresh",
                   [](DoorFixture& f) {
                       f.doc.TerrainModified = true;
                       ReplaceTerrain(f.Door(), NewGrid, ReplaceKind::FreshDocument);
                   },
                   false, 0, ChangeTerrain | ChangeModified},
        ChangeCase{"Textures",
                   [](DoorFixture& f) {
                       ChangeTerrainTextures(f.Door(), [](Terrain& t) { t.GroundTexture = "teratextures\\x.jpg"; });
                   },
                   true, 1, ChangeTextures},
        ChangeCase{"RemoveTerrain", [](DoorFixture& f) { RemoveTerrain(f.Door()); }, true, 1, ChangeTerrain},
        ChangeCase{
            "Trees",
            [](DoorFixture& f) { ReplaceTrees(f.Door(), f.track.Trees, [](std::vector<Tree>& t) { t.resize(3); }); },
            true, 1, ChangeTrees},
        ChangeCase{"TrackMoved",
                   [](DoorFixture& f) { MoveTrackThroughDoor(f.Door(), [](TrackData&, TrackTrace&) { return true; }); },
                   true, 1, ChangeTrack},
        ChangeCase{"RemoveTrack", [](DoorFixture& f) { RemoveTrackData(f.Door()); }, true, 1, ChangeTrack},
        ChangeCase{"Saved",
                   [](DoorFixture& f) {
                       EditHeights(f.Door(), "Raise", Raise);
                       DocumentSaved(f.Door());
                   },
                   false, 1, ChangeModified}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(DocumentDoor, ReplaceThatGivesUpChangesNothing) {
    DoorFixture f;
    EditHeights(f.Door(), "Raise", Raise);
    DocumentSaved(f.Door());
    const int told = f.observer.changes;
    EXPECT_FALSE(ReplaceTerrain(f.Door(), [](Terrain& t) {
        t.PointsX = 99;  // half-done work on the copy
        return false;
    }));
    EXPECT_EQ(f.terrain.PointsX, 8);
    EXPECT_FALSE(f.doc.TerrainModified);
    EXPECT_EQ(f.history->undo.size(), 1u);
    EXPECT_EQ(f.observer.changes, told);
}

TEST(DocumentDoor, FinishedWorkIsOneUndoLevelWithTheMeshInStep) {
    DoorFixture f;
    ErosionRequest r;
    r.Process = ErosionProcess::Thermal;
    f.terrain.Heights(3, 3) = 40.0f;  // a spike to slide down
    BuildTerrainMesh(f.terrain, f.mesh);
    const Terrain before = f.terrain;
    ASSERT_TRUE(EditHeightsUnlessStopped(f.Door(), "Erode", [&](Terrain& t) { return RunErosion(t, r, {}, 0); }));
    EXPECT_GT(test::CountChanged(before, f.terrain), 4);
    for (int32_t z = 0; z < f.terrain.PointsZ; ++z)
        for (int32_t x = 0; x < f.terrain.PointsX; ++x) ASSERT_EQ(f.mesh.Vertex(x, z).y, f.terrain.Heights(z, x));
    EXPECT_EQ(f.history->undo.size(), 1u);
    UndoChange(f.Door());
    EXPECT_EQ(test::CountChanged(before, f.terrain), 0);
}

TEST(DocumentDoor, StoppedWorkLeavesEverythingAsItWas) {
    // Erosion stopped part way (the Cancel of its progress dialog) has
    // already changed its copy; the document must not see any of it.
    for (ErosionProcess process : {ErosionProcess::Thermal, ErosionProcess::Hydraulic}) {
        DoorFixture f;
        f.terrain = test::MakeTerrain(40, 40);
        for (int32_t z = 0; z < 40; ++z)
            for (int32_t x = 0; x < 40; ++x) f.terrain.Heights(z, x) = static_cast<float>((x * 7 + z * 13) % 50);
        BuildTerrainMesh(f.terrain, f.mesh);
        const Terrain before = f.terrain;
        ErosionRequest r;
        r.Process = process;
        r.Thermal.Iterations = 100;
        r.Hydraulic.Droplets = 50000;
        int calls = 0;
        bool copyChanged = false;
        EXPECT_FALSE(EditHeightsUnlessStopped(f.Door(), "Erode", [&](Terrain& t) {
            const bool done = RunErosion(t, r, {}, 0, [&](double) { return ++calls < 3; });
            copyChanged = test::CountChanged(before, t) > 0;
            return done;
        }));
        // Thermal keeps its half-done work to itself; droplets work on the copy.
        EXPECT_TRUE(copyChanged || process == ErosionProcess::Thermal);
        EXPECT_TRUE(f.terrain.Heights == before.Heights);
        EXPECT_EQ(f.mesh.Vertex(5, 5).y, before.Heights(5, 5));
        EXPECT_FALSE(f.doc.TerrainModified);
        EXPECT_EQ(f.history->undo.size(), 0u);
        EXPECT_EQ(f.observer.changes, 0);
    }
}

TEST(DocumentDoor, ResetIsAStepUndoRestores) {
    DoorFixture f;
    f.terrain = test::NumberedTerrain(5, 4);
    BuildTerrainMesh(f.terrain, f.mesh);
    const HeightGrid before = f.terrain.Heights;
    EditHeights(f.Door(), "Reset", [&](Terrain& t, TerrainMesh& m) { ResetTerrain(t, m, f.doc); });
    EXPECT_NE(f.terrain.Heights, before);
    UndoChange(f.Door());
    EXPECT_EQ(f.terrain.Heights, before);
}

TEST(DocumentDoor, DeletingTheTerrainKeepsItsGridAndTheTrack) {
    DoorFixture f;
    RemoveTerrain(f.Door());
    EXPECT_FALSE(f.doc.TerrainPresent);
    EXPECT_TRUE(f.doc.TrackLoaded);
    EXPECT_EQ(f.terrain.PointsX, 8);  // the grid stays until a new terrain replaces it
    EXPECT_EQ(UndoName(*f.history), "Delete Terrain");
    RemoveTrackData(f.Door());
    EXPECT_FALSE(f.doc.TrackLoaded);
    UndoChange(f.Door());
    UndoChange(f.Door());
    EXPECT_TRUE(f.doc.TerrainPresent && f.doc.TrackLoaded);
    EXPECT_FALSE(f.doc.TerrainModified);
}

TEST(DocumentDoor, UndoAfterASaveMakesTheDocumentModifiedAgain) {
    DoorFixture f;
    EditHeights(f.Door(), "Raise", Raise);
    DocumentSaved(f.Door());
    UndoChange(f.Door());
    EXPECT_TRUE(f.doc.TerrainModified);
    EXPECT_FLOAT_EQ(f.terrain.Heights(2, 2), 5.0f);
    DocumentSaved(f.Door());
    RedoChange(f.Door());
    EXPECT_TRUE(f.doc.TerrainModified);
    EXPECT_FLOAT_EQ(f.terrain.Heights(2, 2), 6.0f);
}

TEST(DocumentDoor, NothingToUndoOrEditChangesNothing) {
    DoorFixture f;
    UndoChange(f.Door());
    RedoChange(f.Door());
    f.doc.TerrainPresent = false;
    EditHeights(f.Door(), "Raise", Raise);
    EXPECT_FALSE(EditHeightsUnlessStopped(f.Door(), "Erode", [](Terrain&) { return true; }));
    EXPECT_FALSE(f.doc.TerrainModified);
    EXPECT_EQ(f.observer.changes, 0);
}

}  // namespace
}  // namespace zq
