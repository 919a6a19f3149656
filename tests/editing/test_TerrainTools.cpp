#include <gtest/gtest.h>

#include <memory>

#include "EditFixture.h"
#include "editing/TerrainTools.h"

namespace zq {
namespace {

using test::CursorAt;

TEST(FlipEffectArea, ReversesTheWindowRowsAndTwiceRestores) {
    Terrain t = test::TerrainFromRows({{10, 10, 10, 10}, {20, 20, 20, 20}, {30, 30, 30, 30}});
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const DocumentState doc = test::WithTerrain();
    FlipEffectArea(t, mesh, doc, CursorAt(1, 1), 1);
    for (int32_t x = 0; x < 4; ++x) {
        // Columns 0..2 lie in the window and swap rows 0 and 2, the middle row stays, and column 3
        // is outside.
        const float expected[3] = {x <= 2 ? 30.0f : 10.0f, 20.0f, x <= 2 ? 10.0f : 30.0f};
        for (int32_t z = 0; z < 3; ++z) EXPECT_EQ(t.Heights(z, x), expected[z]) << x << "," << z;
    }
    EXPECT_EQ(mesh.Vertex(0, 0).y, 30.0f);

    Terrain n = test::NumberedTerrain(7, 5);
    const Terrain before = n;
    // The window shrinks to columns 4..6 and rows 0..2. Rows are swapped within that cut window,
    // so a second flip undoes the first.
    for (int i = 0; i < 2; ++i) FlipEffectArea(n, mesh, doc, CursorAt(6, 0), 2);  // a window cut by two edges
    EXPECT_EQ(n.Heights, before.Heights);
}

TEST(MirrorEffectArea, AtTheWestEdgeReversesOnlyTheColumnsInside) {
    Terrain t = test::NumberedTerrain(9, 8);
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    MirrorEffectArea(t, mesh, test::WithTerrain(), CursorAt(1, 4), 3);
    for (int32_t z = 0; z < 8; ++z)
        for (int32_t x = 0; x < 9; ++x) {
            // The window -2..4 is cut to columns 0..4 and mirrored about its own middle, column 2,
            // not about the cursor's column 1: hence 4 - x.
            const float expected = x <= 4 && z >= 1 && z <= 7 ? before.Heights(z, 4 - x) : before.Heights(z, x);
            EXPECT_EQ(t.Heights(z, x), expected) << x << "," << z;
        }
}

// Each height becomes lowest + highest - height, so 5 turns into 2 + 9 - 5 = 6 and the two
// extremes change places.
TEST(InvertEffectArea, TurnsTheWindowUpsideDownBetweenItsExtremes) {
    Terrain t = test::TerrainFromRows({{2, 5, 9}});
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    InvertEffectArea(t, mesh, test::WithTerrain(), CursorAt(1, 0), 1);
    EXPECT_EQ(t.Heights(0, 0), 9.0f);
    EXPECT_EQ(t.Heights(0, 1), 6.0f);
    EXPECT_EQ(t.Heights(0, 2), 2.0f);
}

struct FlattenCase {
    const char* name;
    int16_t mode;
    float expected;
};

class Flatten : public ::testing::TestWithParam<FlattenCase> {};

// Relational takes the midpoint of the extremes, (2 + 9) / 2 = 5.5, not the average of the four
// heights, which would be 4.25. Absolute takes the lowest, 2.
TEST_P(Flatten, SetsTheWindowToItsMiddleOrLowest) {
    Terrain t = test::TerrainFromRows({{2, 9, 4}, {3, 3, 3}});
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 1;
    s.SculptMode = static_cast<SculptModes>(GetParam().mode);
    // Aims at (0, 0): window columns 0..1, rows 0..1 holds 2, 9, 3, 3.
    FlattenEffectArea(t, mesh, test::WithTerrain(), CursorAt(0, 0), s);
    for (int32_t z = 0; z < 2; ++z)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(t.Heights(z, x), GetParam().expected);
    EXPECT_EQ(t.Heights(0, 2), 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, Flatten,
                         ::testing::Values(FlattenCase{"Relational", SculptRelational, 5.5f},
                                           FlattenCase{"Absolute", SculptAbsolute, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetEffectAreaHeight, GroundAndWaterLevelsFollowTheWater) {
    // Dry land has both levels at 0; with water the ground lies at 0.5 and the water level at the
    // floor of -10.
    const struct {
        bool water;
        float ground, waterLevel;
    } cases[] = {{false, 0.0f, 0.0f}, {true, 0.5f, -10.0f}};
    for (const auto& c : cases) {
        Terrain t = test::MakeTerrain(5, 4, 7.0f, c.water);
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        SetEffectAreaHeight(t, mesh, test::WithTerrain(), CursorAt(2, 2), 0, WaterLevel(t));
        EXPECT_EQ(t.Heights(2, 2), c.waterLevel);
        SetEffectAreaHeight(t, mesh, test::WithTerrain(), CursorAt(2, 2), 0, GroundLevel(t));
        EXPECT_EQ(t.Heights(2, 2), c.ground);
        EXPECT_EQ(mesh.Vertex(2, 2).y, c.ground);
        EXPECT_EQ(test::CountChanged(test::MakeTerrain(5, 4, 7.0f), t), 1);
    }
}

TEST(EffectAreaTools, ACursorPastTheEastEdgeNarrowsTheWindow) {
    // The tools clamp the centre to PointsX, one past the last point, so the
    // window keeps only the columns within the radius of that phantom column.
    Terrain t = test::MakeTerrain(6, 4, 1.0f);
    test::MarkSpare(t);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    // The centre becomes column 6, so the window spans columns 5..7 and only column 5 exists; row
    // 1 with radius 1 gives rows 0..2. A sculpt stroke clamps to the last column instead and would
    // reach column 4 as well.
    SetEffectAreaHeight(t, mesh, test::WithTerrain(), CursorAt(30, 1), 1, 5.0f);
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(t.Heights(z, x), x == 5 && z <= 2 ? 5.0f : 1.0f) << x << "," << z;
    EXPECT_TRUE(test::SpareIntact(t));
}

TEST(EffectAreaTools, NothingWithoutATerrain) {
    Terrain t = test::NumberedTerrain(5, 4);
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    // A default DocumentState has no terrain. The calls below otherwise get usable input, so the
    // state alone must stop them.
    const DocumentState none;
    SculptSettings s;
    FlipEffectArea(t, mesh, none, CursorAt(2, 2), 1);
    MirrorEffectArea(t, mesh, none, CursorAt(2, 2), 1);
    InvertEffectArea(t, mesh, none, CursorAt(2, 2), 1);
    FlattenEffectArea(t, mesh, none, CursorAt(2, 2), s);
    SetEffectAreaHeight(t, mesh, none, CursorAt(2, 2), 1, 3.0f);
    AdjustTerrainHeight(t, mesh, none, 5.0f, AdjustRaise);
    ResetTerrain(t, mesh, none);
    EXPECT_EQ(t.Heights, before.Heights);
}

TEST(EffectAreaTools, KeepTheCachedMeshEqualToAFullRebuild) {
    Terrain t = test::NumberedTerrain(8, 6);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const DocumentState doc = test::WithTerrain();
    FlipEffectArea(t, mesh, doc, CursorAt(0, 5), 2);
    MirrorEffectArea(t, mesh, doc, CursorAt(7, 0), 2);
    InvertEffectArea(t, mesh, doc, CursorAt(3, 3), 1);
    // The cursor lies one past the last column and row, so the window is columns 5..7 and rows
    // 3..5.
    SetEffectAreaHeight(t, mesh, doc, CursorAt(8, 6), 3, 12.0f);
    TerrainMesh rebuilt;
    BuildTerrainMesh(t, rebuilt);
    for (std::size_t i = 0; i < mesh.TerrainVertices.size(); ++i)
        ASSERT_EQ(mesh.TerrainVertices[i], rebuilt.TerrainVertices[i]) << i;
    for (std::size_t i = 0; i < mesh.TerrainNormals.size(); ++i)
        ASSERT_EQ(mesh.TerrainNormals[i], rebuilt.TerrainNormals[i]) << i;
}

// ------------------------------------------------------------ whole terrain

struct AdjustCase {
    const char* name;
    float start;
    const char* text;
    int32_t mode;
    bool water;
    float expected;
};

class AdjustHeight : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(AdjustHeight, EveryPointOfANonSquareGridWithinTheLimits) {
    const AdjustCase& c = GetParam();
    for (const auto& [cols, rows] : {std::pair{5, 4}, std::pair{3, 7}}) {
        Terrain t = test::MakeTerrain(cols, rows, c.start, c.water);
        test::MarkSpare(t);
        TerrainMesh mesh;
        // The mesh is still empty at this point, so the vertex read below exists only if the call
        // rebuilt it.
        AdjustTerrainHeight(t, mesh, test::WithTerrain(), AdjustAmountFromText(c.text), c.mode);
        for (int32_t z = 0; z < rows; ++z)
            for (int32_t x = 0; x < cols; ++x) ASSERT_EQ(t.Heights(z, x), c.expected) << x << "," << z;
        EXPECT_TRUE(test::SpareIntact(t));
        EXPECT_EQ(mesh.Vertex(cols - 1, rows - 1).y, c.expected);  // rebuilt
    }
}

// A raise of 200 from 10 stops at 150. The floor is -10 with or without water, unlike sculpting,
// which stops at 0 on dry land. Text counts up to the first character that does not fit, so
// "2.25m" adds 2.25; without a leading number the amount is 0, which still applies the limits: 200
// falls to 150.
INSTANTIATE_TEST_SUITE_P(
    Worked, AdjustHeight,
    ::testing::Values(AdjustCase{"RaiseToCeiling", 10.0f, "200", AdjustRaise, false, 150.0f},
                      AdjustCase{"SetToFloor", 10.0f, "-50", AdjustSet, false, -10.0f},
                      AdjustCase{"LowerBelowZeroWithoutWater", 3.0f, "5.5", AdjustLower, false, -2.5f},
                      AdjustCase{"LowerToFloorWithWater", 3.0f, "20", AdjustLower, true, -10.0f},
                      AdjustCase{"Raise", 1.0f, "2.25m", AdjustRaise, false, 3.25f},
                      AdjustCase{"NotANumberRaisesByNothingButLimits", 200.0f, "abc", AdjustRaise, false, 150.0f},
                      AdjustCase{"NotANumberSetsZero", 7.0f, "x1", AdjustSet, false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResetTerrain, FlattensToGroundLevel) {
    for (bool water : {false, true}) {
        Terrain t = test::NumberedTerrain(5, 4);
        t.WaterEnabled = water;
        TerrainMesh mesh;
        ResetTerrain(t, mesh, test::WithTerrain());
        for (int32_t z = 0; z < 4; ++z)
            for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(t.Heights(z, x), water ? 0.5f : 0.0f);
    }
}

}  // namespace
}  // namespace zq
