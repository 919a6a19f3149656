/*
 * Applies sculpt strokes to small terrains and compares the heights, and the mesh built from them,
 * with worked results. A stroke moves the points of a square window around the cursor: absolute
 * mode adds the same delta to each, relational mode moves each toward the window's highest or
 * lowest point. Heights stop at 150 when raised and at 0, or -10 with water, when lowered. The
 * mesh is built before the first stroke, and each stroke then updates it along with the heights.
 */
#include <gtest/gtest.h>

#include "EditFixture.h"
#include "editing/Sculpt.h"

namespace zq {
namespace {

using test::CursorAt;

struct SculptCase {
    const char* name;
    std::vector<float> before;  // one row, the whole window
    int16_t mode;
    float delta;
    bool water;
    std::vector<double> after;
};

class SculptWorkedExample : public ::testing::TestWithParam<SculptCase> {};

TEST_P(SculptWorkedExample, OneStepGivesTheWorkedHeights) {
    const SculptCase& c = GetParam();
    Terrain t = test::TerrainFromRows({c.before}, c.water);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 20;  // the window covers the whole row
    s.SculptMode = static_cast<SculptModes>(c.mode);
    SculptAtCursor(t, mesh, s, CursorAt(0, 0), c.delta);
    for (std::size_t x = 0; x < c.after.size(); ++x) {
        EXPECT_FLOAT_EQ(t.Heights(0, x), static_cast<float>(c.after[x])) << "column " << x;
        EXPECT_EQ(mesh.Vertex(static_cast<int32_t>(x), 0).y, t.Heights(0, x)) << "vertex Y follows the grid";
    }
}

// At delta 1 relational raising adds a tenth of the gap to the highest point plus 0.1: 10 gains
// 1.0 + 0.1, 12 gains 0.8 + 0.1, and 20 is already the top and stays. Lowering mirrors this toward
// the lowest point: 10 over 0.5 loses 0.95 + 0.1. A flat window has no gap and moves by 0.2 as a
// whole. RaiseHasNoFloor starts below the dry floor of 0 and ends at -4.4, so raising does not
// lift heights to the floor.
INSTANTIATE_TEST_SUITE_P(
    Worked, SculptWorkedExample,
    ::testing::Values(
        SculptCase{"RaiseTowardHighest", {10, 12, 20}, SculptRelational, 1.0f, false, {11.1, 12.9, 20}},
        SculptCase{"FlatWindowRises", {5, 5, 5}, SculptRelational, 1.0f, false, {5.2, 5.2, 5.2}},
        SculptCase{"AbsoluteCeiling", {149.5f, 100}, SculptAbsolute, 1.0f, false, {150, 101}},
        SculptCase{"LowerTowardLowest", {0.5f, 3, 10}, SculptRelational, -1.0f, false, {0.5, 2.65, 8.95}},
        SculptCase{"FlatWindowNeverAboveCeiling", {149.9f, 149.9f}, SculptRelational, 1.0f, false, {150, 150}},
        SculptCase{"FlatWindowLowers", {5, 5}, SculptRelational, -1.0f, false, {4.8, 4.8}},
        SculptCase{"RelationalFloorDry", {0.1f, 0.1f}, SculptRelational, -1.0f, false, {0, 0}},
        SculptCase{"RelationalFloorWater", {-9.9f, -9.9f}, SculptRelational, -1.0f, true, {-10, -10}},
        SculptCase{"AbsoluteFloorDry", {0.5f, 3}, SculptAbsolute, -2.0f, false, {0, 1}},
        SculptCase{"AbsoluteFloorWater", {-9.5f, 3}, SculptAbsolute, -2.0f, true, {-10, 1}},
        SculptCase{"RaiseHasNoFloor", {-5, 0}, SculptRelational, 1.0f, false, {-4.4, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SculptAtCursor, RadiusZeroChangesExactlyOnePoint) {
    Terrain t = test::NumberedTerrain(5, 4);
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 0;
    s.SculptMode = SculptAbsolute;
    SculptAtCursor(t, mesh, s, CursorAt(3, 2), 1.0f);
    EXPECT_EQ(test::CountChanged(before, t), 1);
    EXPECT_EQ(t.Heights(2, 3), before.Heights(2, 3) + 1.0f);
}

TEST(SculptAtCursor, EastEdgeChangesOnlyTheLastColumnsAndNeverTheSpares) {
    // Also aims past the east edge and south-east corner: the centre clamps to the last point.
    const struct {
        Vector3D cursor;
        int32_t firstRow;
    } aims[] = {{CursorAt(11, 3), 0}, {CursorAt(40, 3), 0}, {CursorAt(11, 60), 1}};
    // With 12 columns and radius 5 the centre ends on column 11, so columns 6..11 change. Row 3
    // reaches over all seven rows; row 60 clamps to 6, which leaves rows 1..6.
    for (const auto& [cursor, firstRow] : aims) {
        Terrain t = test::MakeTerrain(12, 7, 1.0f);
        // The storage has a spare row and column behind the grid; the marks there show a write
        // past the edge.
        test::MarkSpare(t);
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        SculptSettings s;
        s.SculptSize = 5;
        s.SculptMode = SculptAbsolute;
        SculptAtCursor(t, mesh, s, cursor, 2.0f);
        for (int32_t z = 0; z < 7; ++z)
            for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(t.Heights(z, x), x >= 6 && z >= firstRow ? 3.0f : 1.0f) << x << "," << z;
        EXPECT_TRUE(test::SpareIntact(t));
    }
}

TEST(SculptAtCursor, KeepsTheCachedMeshEqualToAFullRebuild) {
    Terrain t = test::NumberedTerrain(9, 6);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    const struct {
        int32_t col, row;
        int16_t size, mode;
        float delta;
    } strokes[] = {{0, 0, 1, 0, 3.0f}, {8, 5, 2, 1, -4.0f}, {4, 0, 0, 1, 7.0f}, {2, 3, 3, 0, -1.5f}, {8, 0, 1, 0, 2.0f}};
    // Strokes pile up on one terrain, and the full rebuild after each shows at once a vertex or
    // normal that a stroke left stale.
    for (const auto& stroke : strokes) {
        s.SculptSize = stroke.size;
        s.SculptMode = static_cast<SculptModes>(stroke.mode);
        SculptAtCursor(t, mesh, s, CursorAt(stroke.col, stroke.row), stroke.delta);
        TerrainMesh rebuilt;
        BuildTerrainMesh(t, rebuilt);
        ASSERT_EQ(mesh.TerrainVertices.size(), rebuilt.TerrainVertices.size());
        for (std::size_t i = 0; i < mesh.TerrainVertices.size(); ++i)
            ASSERT_EQ(mesh.TerrainVertices[i], rebuilt.TerrainVertices[i]) << "vertex " << i;
        for (std::size_t i = 0; i < mesh.TerrainNormals.size(); ++i)
            ASSERT_EQ(mesh.TerrainNormals[i], rebuilt.TerrainNormals[i]) << "normal " << i;
    }
}

TEST(SculptAtCursor, FalloffToolsShapeTheCentreAndRefreshNormals) {
    for (SculptTools tool : {SculptPyramid, SculptCurve}) {
        Terrain t = test::NumberedTerrain(6, 5);
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        // A normal the stroke fails to refresh would keep this value and differ from the rebuilt
        // one below.
        for (Vector3D& n : mesh.TerrainNormals) n = {9.0f, 9.0f, 9.0f};
        const Terrain before = t;
        SculptSettings s;
        s.SculptTool = tool;
        s.SculptSize = 1;
        s.SculptMode = SculptAbsolute;
        SculptAtCursor(t, mesh, s, CursorAt(2, 2), 5.0f);
        EXPECT_EQ(t.Heights(2, 2), before.Heights(2, 2) + 5.0f) << "full weight at the centre";
        EXPECT_EQ(t.Heights(4, 4), before.Heights(4, 4)) << "outside the window";
        TerrainMesh rebuilt;
        BuildTerrainMesh(t, rebuilt);
        // Cells 1..4 by 0..3 lie within one cell of the window around (2, 2).
        for (int32_t z = 0; z <= 3; ++z)
            for (int32_t x = 1; x <= 4; ++x)
                for (int32_t tri = 0; tri < 2; ++tri) EXPECT_EQ(mesh.Normal(x, z, tri), rebuilt.Normal(x, z, tri));
    }
}

// Each step shrinks a gap g to 0.9 * g - 0.1, so 0 goes to 0.9 and 4 to 4.5 on the first step. The
// gap of 8 closes after 21 steps, well inside the limit of 40.
TEST(SculptAtCursor, RepeatedRaisingLevelsTheWindowUpToItsTop) {
    Terrain t = test::TerrainFromRows({{0, 4, 8}});
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 2;
    // Never past the top while uneven; once flat the window would rise as a whole.
    for (int i = 0; i < 40 && !(t.Heights(0, 0) == 8.0f && t.Heights(0, 1) == 8.0f); ++i) {
        SculptAtCursor(t, mesh, s, CursorAt(1, 0), 1.0f);
        for (int32_t x = 0; x < 3; ++x) ASSERT_LE(t.Heights(0, x), 8.0f);
    }
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(t.Heights(0, x), 8.0f);
}

TEST(SculptSettings, SizeShownAsPresetOrCustom) {
    const struct {
        int16_t size;
        int32_t index;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {20, 6}};
    // Sizes 6 and 20 share index 6, so the index alone cannot give the size back.
    for (const auto& c : cases) EXPECT_EQ(SculptSizeIndex(c.size), c.index) << c.size;
    EXPECT_EQ(SculptSizeForIndex(4, 17), 4);
    // Index 6 is the custom entry: it keeps the size passed as the second argument, while an index
    // such as 4 replaces it.
    EXPECT_EQ(SculptSizeForIndex(6, 2), 2);
    EXPECT_EQ(SculptSizeIndex(SculptSizeForIndex(6, 2)), 2);  // "Custom" at 2 shows "Medium"
    const SculptSettings defaults;
    EXPECT_EQ(defaults.SculptSize, 1);
    EXPECT_EQ(defaults.SculptMode, SculptRelational);
    EXPECT_EQ(defaults.SculptTool, SculptSquare);
}

}  // namespace
}  // namespace zq
