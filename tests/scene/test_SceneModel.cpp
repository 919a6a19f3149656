/*
 * Checks the arithmetic that places terrain control points in the world, and the starting state of
 * the height grid and the scene. The parameterised cases send a world coordinate and a spacing
 * through WorldToControlPoint, which rounds once before dividing and once after. The other tests
 * build their own objects and call the helpers directly, so they share no state and can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/SceneModel.h"

namespace zq {
namespace {

struct LookupCase {
    float world;
    float spacing;
    int32_t expected;
};

class WorldToControlPointTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(WorldToControlPointTest, RoundsTwiceTiesToEven) {
    const LookupCase c = GetParam();
    EXPECT_EQ(WorldToControlPoint(c.world, c.spacing), c.expected) << c.world << " / " << c.spacing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToControlPointTest,
    ::testing::Values(LookupCase{-512.0f, 1024.0f / 205, 0},      // west edge is column 0
                      LookupCase{512.0f, 1024.0f / 205, 205},     // east edge is one past: callers clamp
                      LookupCase{0.0f, 4.0f, 128},                // the origin is mid-grid
                      LookupCase{-511.5f, 4.0f, 0},               // 0.5 -> 0 (even) before dividing
                      LookupCase{-510.5f, 4.0f, 0},               // 1.5 -> 2, 2 / 4 = 0.5 -> 0
                      LookupCase{-509.5f, 4.0f, 0},               // 2.5 -> 2, 2 / 4 = 0.5 -> 0
                      LookupCase{-508.5f, 4.0f, 1},               // 3.5 -> 4, 4 / 4 = 1
                      LookupCase{-506.0f, 4.0f, 2},               // 6 / 4 = 1.5 -> 2
                      LookupCase{-502.0f, 4.0f, 2}));             // 10 / 4 = 2.5 -> 2

TEST(GridGeometry, CornerOfA205GridSitsNearMinus509_5) {
    Terrain t;
    t.PointsX = t.PointsZ = 205;
    t.SpacingX = t.SpacingZ = 1024.0f / 205;
    // With 205 points the middle index is 102, so column 0 lies 102 spacings west of the origin.
    // That is 102 x 1024 / 205, about 509.5, and not the 512 of the world edge.
    EXPECT_NEAR(ControlPointX(t, 0), -102.0 * 1024.0 / 205.0, 1e-3);
    EXPECT_NEAR(ControlPointZ(t, 0), -509.5, 0.05);
    EXPECT_NEAR(ControlPointX(t, 204), 102.0 * 1024.0 / 205.0, 1e-3);
    EXPECT_NEAR(ControlPointX(t, 102), 0.0, 1e-4);  // centred on the origin
}

TEST(GridGeometry, NonSquareGridKeepsColumnsAndRowsApart) {
    Terrain t;
    t.PointsX = 4;
    t.PointsZ = 2;
    t.SpacingX = 10.0f;
    t.SpacingZ = 100.0f;
    // Four columns 10 apart span 30, so the first is at -15. Two rows 100 apart span 100, so they
    // are at -50 and 50.
    EXPECT_FLOAT_EQ(ControlPointX(t, 0), -15.0f);
    EXPECT_FLOAT_EQ(ControlPointZ(t, 0), -50.0f);
    EXPECT_FLOAT_EQ(ControlPointZ(t, 1), 50.0f);
}

TEST(HeightGrid, HasSpareRowAndColumnZeroedOnAllocation) {
    HeightGrid g;
    EXPECT_EQ(g.StorageCols(), 1u);
    EXPECT_EQ(g.StorageRows(), 1u);
    // Dirties the only cell of the empty grid, so the zero check below also proves that Allocate
    // clears old content.
    g(0, 0) = 3.0f;
    g.Allocate(4, 2);
    EXPECT_EQ(g.StorageCols(), 5u);
    EXPECT_EQ(g.StorageRows(), 3u);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(g(r, c), 0.0f);
    g(1, 3) = 7.0f;  // columns fastest: row 1 starts after one padded row
    EXPECT_EQ(g.Row(1)[3], 7.0f);
    // Index 5 + 3 from row 0 reaches row 1, column 3 only while rows are contiguous and
    // StorageCols apart.
    EXPECT_EQ(g.Row(0)[5 + 3], 7.0f);
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
    // NaN and values beyond int32_t have no valid integer conversion, so they need fixed results:
    // 0 and the nearest limit.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(1e30), INT32_MAX);
}

TEST(SceneStart, EverythingEmptyAndFlagsClear) {
    Scene s;
    EXPECT_FALSE(s.doc.TrackLoaded);
    EXPECT_FALSE(s.doc.TerrainPresent);
    EXPECT_FALSE(s.doc.TerrainModified);
    EXPECT_EQ(s.terrain.PointsX, 0);
    EXPECT_EQ(s.terrain.Heights.StorageCols(), 1u);
    EXPECT_FALSE(s.track.Terra.Present);
    EXPECT_TRUE(s.track.Segments.Segments.empty());
}

}  // namespace
}  // namespace zq
