/*
 * Tests how trees are scattered over a square reaching 220 m from the centre in x and z.
 * PlaceTrees empties the list and then makes candidates, each of which is dropped if it stands too
 * low or too near the track. Three kinds of random source are used: a seeded one to check rules
 * over many trees, a counting one to measure how many draws are spent, and a scripted one to put a
 * single candidate at a chosen spot through TryPlaceTree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedRandom.h"
#include "TerrainBuilder.h"
#include "generators/TreePlacement.h"

namespace zq {
namespace {

using testing_support::CountingRandom;
using testing_support::ScriptedRandom;

// A segment of points half a metre apart from `from` to `to`.
TracedSegment Line(Vector3D from, Vector3D to, int32_t points) {
    TracedSegment seg;
    for (int32_t i = 0; i < points; ++i) {
        // Divides by the gaps, so both ends are reached: 801 points from -200 to 200 lie 0.5
        // apart. A single point has no gap and would divide by zero, so it stays at the start.
        const float t = points > 1 ? static_cast<float>(i) / static_cast<float>(points - 1) : 0.0f;
        TracePoint p;
        p.Position = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
        seg.Points.push_back(p);
    }
    seg.PointCount = points;
    return seg;
}

// 205 x 205 terrain: the eastern half (x > 0) at 5 m, the western half at 0.5 m.
Terrain HalfHighTerrain() {
    Terrain t = test::SpanningTerrain(205, 205);
    // Columns run from 0 to 204, so 102 is the middle one and belongs to the low half.
    test::SetHeights(t, [](int32_t x, int32_t) { return x > 102 ? 5.0f : 0.5f; });
    return t;
}

// Inverse of the placement's draw x 440 - 220: a coordinate of -50 needs a draw of 170 / 440,
// about 0.386.
float DrawFor(float coordinate) { return (coordinate + 220.0f) / 440.0f; }

TEST(TreePlacement, DefaultsKeepClearOfTheTrackAndOffLowGround) {
    TrackTrace trace;
    trace.Segments.push_back(Line({-200, 10, 0}, {200, 10, 0}, 801));
    trace.Segments.push_back(Line({0, 10, -200}, {0, 10, 200}, 801));
    const Terrain terrain = HalfHighTerrain();
    std::vector<Tree> trees(3);  // whatever was there before goes
    SeededRandom random;
    const TreePlacementOptions options;
    PlaceTrees(trees, options, {terrain, true, trace}, random, 1234);
    // 300 is only an upper limit. Rejected candidates use up attempts too, so the number reached
    // depends on the seed.
    ASSERT_GT(trees.size(), 50u);
    ASSERT_LE(trees.size(), 300u);
    for (const Tree& tree : trees) {
        const float x = tree.Position.x, z = tree.Position.z;
        EXPECT_EQ(tree.Position.y, 0.0f);
        EXPECT_LE(std::fabs(x), 220.0f);
        EXPECT_LE(std::fabs(z), 220.0f);
        EXPECT_FLOAT_EQ(std::round(x * 100.0f) / 100.0f, x);
        EXPECT_GE(tree.Kind, 1);
        EXPECT_LE(tree.Kind, 3);
        EXPECT_GE(tree.RandomValue, 0.0f);
        EXPECT_LT(tree.RandomValue, 10.0f);
        EXPECT_GT(x, 0.0f) << "tree on ground below 1 m";
        // Walks the trace as the placement does, at even indices with i + 2 <= PointCount. For 801
        // points the last one looked at is 798; testing others could fail for trees that are
        // allowed.
        for (const TracedSegment& seg : trace.Segments)
            for (int32_t i = 0; i + 2 <= seg.PointCount; i += 2) {
                const Vector3D& p = seg.Points[static_cast<std::size_t>(i)].Position;
                ASSERT_FALSE(std::fabs(p.x - x) < 8.0f && std::fabs(p.z - z) < 8.0f) << x << "," << z;
            }
    }
}

TEST(TreePlacement, AHeightNoGroundReachesUsesTheWholeBudgetAndPlacesNone) {
    const Terrain terrain = HalfHighTerrain();
    TrackTrace trace;
    CountingRandom random;
    TreePlacementOptions options;
    options.MinHeight = 100;
    std::vector<Tree> trees;
    PlaceTrees(trees, options, {terrain, true, trace}, random, 5);
    EXPECT_TRUE(trees.empty());
    // Three hundred trees allow 4 x 300 + 1 = 1201 candidates, and x and z cost one draw each,
    // 2402 in all. Value and kind are drawn only for a candidate that is accepted.
    EXPECT_EQ(random.count, 2u * (4u * 300u + 1u));  // rejected candidates take two draws each
}

TEST(TreePlacement, PerKindPlacesEachKindInTurn) {
    const Terrain terrain;
    TrackTrace trace;
    SeededRandom random;
    TreePlacementOptions options;
    options.RandomKinds = false;
    options.PerKind = {10, 0, 5};
    std::vector<Tree> trees;
    PlaceTrees(trees, options, {terrain, false, trace}, random, 77);
    ASSERT_EQ(trees.size(), 15u);
    // The zero for kind 2 is skipped, so ten trees of kind 1 are followed directly by five of kind
    // 3.
    for (std::size_t i = 0; i < trees.size(); ++i) EXPECT_EQ(trees[i].Kind, i < 10 ? 1 : 3);
}

TEST(TreePlacement, ZeroTreesEmptiesTheList) {
    const Terrain terrain;
    TrackTrace trace;
    CountingRandom random;
    TreePlacementOptions options;
    options.Count = 0;
    std::vector<Tree> trees(4);
    PlaceTrees(trees, options, {terrain, false, trace}, random, 1);
    EXPECT_TRUE(trees.empty());
    // No candidate is even tried, so the random sequence does not advance.
    EXPECT_EQ(random.count, 0u);
}

TEST(TreePlacement, DrawsComeInOrderAndCoordinatesRoundToTwoDecimals) {
    const Terrain terrain;
    TrackTrace trace;
    TreePlacementOptions options;
    std::vector<Tree> trees;
    // x from d1, z from d2, RandomValue from d3, the kind from d4.
    ScriptedRandom random({0.9999999f, 0.25f, 0.5f, 0.7f});
    // Kind -1 asks for a drawn kind: 0.7 falls in the last third, hence 3. For x, 0.9999999 x 440
    // - 220 is just below 220 and rounds up to it.
    ASSERT_TRUE(TryPlaceTree(trees, -1, options, {terrain, false, trace}, random));
    EXPECT_EQ(random.count, 4u);
    EXPECT_EQ(trees[0].Position.x, 220.0f);
    EXPECT_EQ(trees[0].Position.z, -110.0f);
    EXPECT_EQ(trees[0].RandomValue, 5.0f);
    EXPECT_EQ(trees[0].Kind, 3);
    ScriptedRandom fixedKind({0.123456f, 0.5f, 0.1f});
    ASSERT_TRUE(TryPlaceTree(trees, 2, options, {terrain, false, trace}, fixedKind));
    // With the kind given, the fourth draw is not taken.
    EXPECT_EQ(fixedKind.count, 3u);
    EXPECT_EQ(trees[1].Position.x, -165.68f);  // 0.123456 x 440 - 220 = -165.67936
    EXPECT_EQ(trees[1].Kind, 2);
}

TEST(TreePlacement, OnlyEverySecondTracePointButTheLastIsTested) {
    const Terrain terrain;
    TreePlacementOptions options;
    const auto tryAt = [&](const TrackTrace& trace, float x, float z) {
        std::vector<Tree> trees;
        ScriptedRandom random({DrawFor(x), DrawFor(z), 0.0f, 0.0f});
        return TryPlaceTree(trees, 1, options, {terrain, false, trace}, random);
    };
    TrackTrace trace;
    // With four points only indices 0 and 2 are tested. Index 0 stays at 100, 100, far from each
    // spot tried below.
    TracedSegment seg = Line({100, 5, 100}, {100, 5, 100}, 4);  // indices 0..3
    seg.Points[1].Position = {0, 5, 0};                           // odd: not tested
    seg.Points[3].Position = {50, 5, 50};                         // last: not tested
    seg.Points[2].Position = {-50, 5, -50};                       // tested
    trace.Segments.push_back(seg);
    EXPECT_TRUE(tryAt(trace, 0.0f, 0.0f));
    EXPECT_TRUE(tryAt(trace, 50.0f, 50.0f));
    EXPECT_FALSE(tryAt(trace, -50.0f, -50.0f));
    // The offsets are 7 and 6, both below 8, although the straight distance is about 9.2. The area
    // kept clear is a square, not a circle.
    EXPECT_FALSE(tryAt(trace, -43.0f, -56.0f));  // inside the 16 m square, whatever the height
    // The comparison is strict. Rounding to two decimals brings the coordinate back to exactly -42
    // after the division in DrawFor, so the edge really is hit.
    EXPECT_TRUE(tryAt(trace, -42.0f, -50.0f));   // exactly 8 m off is clear
    options.AvoidTrack = false;
    EXPECT_TRUE(tryAt(trace, -50.0f, -50.0f));
}

TEST(TreePlacement, AGridThatDoesNotSpanTheSquareIsReadWithinItsBounds) {
    // Spacing 1 m over 10 points: the scene area lies far beyond the grid.
    const Terrain small = test::BuildTerrain(10, 10, 1.0f, 1.0f, 3.0f);
    TrackTrace trace;
    SeededRandom random;
    TreePlacementOptions options;
    options.Count = 50;
    std::vector<Tree> trees;
    PlaceTrees(trees, options, {small, true, trace}, random, 3);
    // Candidates lie up to 220 m out, while the grid covers only some 10 m. All of them are
    // accepted because the lookup stays on the grid and finds its height of 3, above the 1 m
    // minimum.
    EXPECT_EQ(trees.size(), 50u);
}

}  // namespace
}  // namespace zq
