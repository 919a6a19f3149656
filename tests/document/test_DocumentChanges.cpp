// The document door: each kind of change is one step of the history (a
// fresh document starts a new one), keeps the mesh in step, marks the
// document and tells the observer what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "CountingObserver.h"
#include "document/DocumentChanges.h"
#include "editing/EditFixture.h"
#include "editing/Erosion.h"
#include "editing/FitTerrain.h"
#include "editing/History.h"
#include "editing/MatrixFilter.h"
#include "editing/TerrainTools.h"
#include "editing/TraceFixture.h"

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

// The edits of the terrain alone through the door with the region they
// write: the heights are those of the same edit on the grid and the mesh,
// bit for bit; the mesh the door kept in step is the one built afresh; the
// notice names the region (not everything where the edit has an area); Undo
// brings the old heights back.
struct RegionObserver final : DocumentObserver {
    ChangeRegion where;
    void DocumentChanged(uint32_t) override {}
    void DocumentChangedIn(uint32_t, const ChangeRegion& region) override { where = region; }
};

Terrain Hills() {
    Terrain t = test::MakeTerrain(48, 40);
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) =
                10.0f + 6.0f * std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(z)) +
                static_cast<float>((x * 7 + z * 13) % 5);
    return t;
}

// A straight track across row 20, cols 6..40, a metre over the ground's mean.
TrackTrace Straight(const Terrain& t) {
    std::vector<Vector3D> points;
    for (int32_t col = 6; col <= 40; ++col) points.push_back({ControlPointX(t, col), 11.0f, ControlPointZ(t, 20)});
    return test::TraceOf({points});
}

struct RegionCase {
    const char* name;
    bool area;  // the notice names a region, not everything
    // Runs the edit through the door (terrain alone) ...
    std::function<void(const DocumentDoor&)> alone;
    // ... and the same edit on the grid and the mesh.
    std::function<void(Terrain&, TerrainMesh&, const DocumentState&)> withMesh;
};

const Vector3D kCursor = test::CursorAt(30, 14);
constexpr int32_t kRadius = 5;

EffectClipboard Block() {
    EffectClipboard clip;
    Terrain source = test::NumberedTerrain(20, 20);
    CopyEffectArea(clip, source, test::WithTerrain(), test::CursorAt(9, 9), 4);
    return clip;
}

ErosionRequest AreaErosion(ErosionProcess process) {
    ErosionRequest r;
    r.Process = process;
    r.EffectAreaOnly = true;
    r.Thermal.Iterations = 20;
    r.Hydraulic.Droplets = 3000;
    r.Hydraulic.Seed = 7;
    return r;
}

void Erode(const DocumentDoor& d, ErosionProcess process) {
    const ErosionRequest r = AreaErosion(process);
    ASSERT_TRUE(EditHeightsUnlessStopped(d, "Erode", WindowRegion(ErosionArea(d.terrain, r, kCursor, kRadius)),
                                         [&](Terrain& t) { return RunErosion(t, r, kCursor, kRadius); }));
}

void ErodeWithMesh(Terrain& t, TerrainMesh& m, ErosionProcess process) {
    ASSERT_TRUE(RunErosion(t, AreaErosion(process), kCursor, kRadius));
    BuildTerrainMesh(t, m);
}

const FilterPreset kSoften = FilterPresetAt(0);

const RegionCase kRegionCases[] = {
    {"FilterArea", true,
     [](const DocumentDoor& d) {
         EditHeights(d, "Filter", WindowRegion(MatrixFilterWindow(d.terrain, true, kCursor, kRadius)), [&](Terrain& t) {
             ApplyMatrixFilter(t, d.doc, kSoften.Matrix, static_cast<float>(kSoften.Factor), true, kCursor, kRadius);
         });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) {
         ApplyMatrixFilter(t, m, doc, kSoften.Matrix, static_cast<float>(kSoften.Factor), true, kCursor, kRadius);
     }},
    {"FilterWhole", false,
     [](const DocumentDoor& d) {
         EditHeights(d, "Filter", ChangeRegion::All(), [&](Terrain& t) {
             ApplyMatrixFilter(t, d.doc, kSoften.Matrix, static_cast<float>(kSoften.Factor), false, {}, 0);
         });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) {
         ApplyMatrixFilter(t, m, doc, kSoften.Matrix, static_cast<float>(kSoften.Factor), false, {}, 0);
     }},
    {"Paste", true,
     [](const DocumentDoor& d) {
         const EffectClipboard clip = Block();
         EditHeights(d, "Paste", WindowRegion(PasteWindow(clip, d.terrain, kCursor)),
                     [&](Terrain& t) { PasteEffectArea(clip, t, d.doc, kCursor); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) { PasteEffectArea(Block(), t, m, doc, kCursor); }},
    {"PasteAtTheEdge", true,
     [](const DocumentDoor& d) {
         const EffectClipboard clip = Block();
         const Vector3D corner = test::CursorAt(1, 38);
         EditHeights(d, "Paste", WindowRegion(PasteWindow(clip, d.terrain, corner)),
                     [&](Terrain& t) { PasteEffectArea(clip, t, d.doc, corner); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) {
         PasteEffectArea(Block(), t, m, doc, test::CursorAt(1, 38));
     }},
    {"AdjustHeight", false,
     [](const DocumentDoor& d) {
         EditHeights(d, "Adjust Height", ChangeRegion::All(),
                     [&](Terrain& t) { AdjustTerrainHeight(t, d.doc, 2.5f, AdjustRaise); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) { AdjustTerrainHeight(t, m, doc, 2.5f, AdjustRaise); }},
    {"Reset", false,
     [](const DocumentDoor& d) {
         EditHeights(d, "Reset", ChangeRegion::All(), [&](Terrain& t) { ResetTerrain(t, d.doc); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState& doc) { ResetTerrain(t, m, doc); }},
    {"FitInTheArea", true,
     [](const DocumentDoor& d) {
         const TrackTrace trace = Straight(d.terrain);
         const EffectWindow w = EffectAreaWindow(d.terrain, kCursor.x, kCursor.z, kRadius);
         EditHeights(d, "Fit Terrain to Track", WindowRegion(w),
                     [&](Terrain& t) { FitTerrainToTrack(t, trace, FitSettings{}, &w); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState&) {
         const EffectWindow w = EffectAreaWindow(t, kCursor.x, kCursor.z, kRadius);
         FitTerrainToTrack(t, m, Straight(t), FitSettings{}, &w);
     }},
    {"PortalsAndEmbankment", false,
     [](const DocumentDoor& d) {
         const TrackTrace trace = Straight(d.terrain);
         FitSettings fit;
         fit.Mode = FitMode::Embank;
         EditHeights(d, "Fit Terrain to Track", ChangeRegion::All(),
                     [&](Terrain& t) { FitTerrainWithPortals(t, trace, fit, PortalSettings{}); });
     },
     [](Terrain& t, TerrainMesh& m, const DocumentState&) {
         FitSettings fit;
         fit.Mode = FitMode::Embank;
         FitTerrainWithPortals(t, m, Straight(t), fit, PortalSettings{});
     }},
    {"ThermalInTheArea", true, [](const DocumentDoor& d) { Erode(d, ErosionProcess::Thermal); },
     [](Terrain& t, TerrainMesh& m, const DocumentState&) { ErodeWithMesh(t, m, ErosionProcess::Thermal); }},
    {"DropletsInTheArea", true, [](const DocumentDoor& d) { Erode(d, ErosionProcess::Hydraulic); },
     [](Terrain& t, TerrainMesh& m, const DocumentState&) { ErodeWithMesh(t, m, ErosionProcess::Hydraulic); }},
};

bool SameFloats(const std::vector<Vector3D>& a, const std::vector<Vector3D>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Vector3D)) != 0) return false;
    return true;
}

class TerrainAloneEdits : public ::testing::TestWithParam<RegionCase> {};

TEST_P(TerrainAloneEdits, TheDoorKeepsTheMeshInStepWhereTheyWrote) {
    const RegionCase& c = GetParam();
    DoorFixture f;
    f.terrain = Hills();
    BuildTerrainMesh(f.terrain, f.mesh);
    RegionObserver where;
    DocumentDoor door = f.Door();
    door.observer = &where;
    const HeightGrid before = f.terrain.Heights;

    Terrain twin = f.terrain;
    TerrainMesh twinMesh;
    BuildTerrainMesh(twin, twinMesh);
    c.withMesh(twin, twinMesh, f.doc);

    c.alone(door);
    ASSERT_NE(f.terrain.Heights, before) << "the case must change something";
    EXPECT_TRUE(f.terrain.Heights == twin.Heights);
    EXPECT_TRUE(SameFloats(f.mesh.TerrainVertices, twinMesh.TerrainVertices));
    EXPECT_TRUE(SameFloats(f.mesh.TerrainNormals, twinMesh.TerrainNormals));
    EXPECT_EQ(where.where.Everything, !c.area);
    if (c.area) {
        // Nothing outside the named region changed.
        for (int32_t z = 0; z < f.terrain.PointsZ; ++z)
            for (int32_t x = 0; x < f.terrain.PointsX; ++x)
                if (x < where.where.Left || x > where.where.Right || z < where.where.Top || z > where.where.Bottom) {
                    ASSERT_EQ(f.terrain.Heights(z, x), before(z, x)) << x << "," << z;
                }
    }
    EXPECT_EQ(f.history->undo.size(), 1u);
    UndoChange(door);
    EXPECT_TRUE(f.terrain.Heights == before);
}

INSTANTIATE_TEST_SUITE_P(Edits, TerrainAloneEdits, ::testing::ValuesIn(kRegionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zq
