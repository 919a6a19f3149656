/*
 * Checks ground heights, clearance reports, track profiles and warning flags on grids and traces
 * small enough to work out by hand. The table tests pair one fixed two-segment trace with a
 * different terrain and threshold per case and compare the whole report. TrackProfile is then fed
 * such a report, so its test depends on MeasureClearance as well. An empty terrain is tried with
 * each kind of measurement, since having no ground is a valid result and not an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TraceFixture.h"
#include "editing/Clearance.h"

namespace zq {
namespace {

using test::CentredTerrain;
using test::Line;
using test::TraceOf;

// 5 x 5 points 10 m apart: columns and rows at -20, -10, 0, 10, 20.
Terrain Grid5(float fill) { return CentredTerrain(5, 10.0f, fill); }

// Heights takes the row first, so (2, 3) is x = 10, z = 0. At (2.5, 7.5) the row at z = 0 gives 8
// * 0.75 + 4 * 0.25 = 7, the row at z = 10 gives 3, and 7 * 0.25 + 3 * 0.75 = 4. The outermost
// corners still count as inside.
TEST(GroundHeightAt, InterpolatesBetweenTheFourControlPointsAround) {
    Terrain t = Grid5(0.0f);
    t.Heights(2, 2) = 8.0f;   // (0, 0)
    t.Heights(2, 3) = 4.0f;   // (10, 0)
    t.Heights(3, 2) = 0.0f;   // (0, 10)
    t.Heights(3, 3) = 12.0f;  // (10, 10)
    const struct {
        double x, z, ground;
    } cases[] = {{0, 0, 8}, {10, 0, 4}, {5, 0, 6}, {0, 5, 4}, {5, 5, 6}, {2.5, 7.5, (8 * 0.75 + 4 * 0.25) * 0.25 + (0 * 0.75 + 12 * 0.25) * 0.75},
                 {-20, -20, 0}, {20, 20, 0}};
    for (const auto& c : cases) {
        double h = -1.0;
        ASSERT_TRUE(GroundHeightAt(t, c.x, c.z, h)) << c.x << "," << c.z;
        EXPECT_NEAR(h, c.ground, 1e-9) << c.x << "," << c.z;
    }
}

TEST(GroundHeightAt, OutsideTheGridThereIsNoGround) {
    const Terrain t = Grid5(3.0f);
    double h = 0.0;
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{-20.01, 0}, {20.01, 0}, {0, -20.5}, {0, 21}})
        EXPECT_FALSE(GroundHeightAt(t, x, z, h)) << x << "," << z;
    EXPECT_FALSE(GroundHeightAt(Terrain{}, 0.0, 0.0, h)) << "no grid";
}

// Allocate takes the columns first, whereas Heights takes the row first; a square grid would not
// show a mix-up. At z = 0, midway between the rows at -5 and 5, the result is (6 + 0) / 2 = 3.
TEST(GroundHeightAt, KeepsColumnsAndRowsApartOnAnOblongGrid) {
    Terrain t = CentredTerrain(3, 10.0f, 0.0f);  // then made 3 wide, 2 deep
    t.PointsZ = 2;
    t.Heights.Allocate(3, 2);
    t.Heights(0, 2) = 6.0f;  // column 2 (x = 10), row 0 (z = -5)
    double h = 0.0;
    ASSERT_TRUE(GroundHeightAt(t, 10.0, -5.0, h));
    EXPECT_EQ(h, 6.0);
    ASSERT_TRUE(GroundHeightAt(t, 10.0, 0.0, h));
    EXPECT_EQ(h, 3.0);
    EXPECT_FALSE(GroundHeightAt(t, 0.0, 6.0, h)) << "rows end at z = 5";
}

struct ClearanceCase {
    const char* name;
    // A factory rather than a terrain, so the grid is built when the test runs, not when the table
    // is set up.
    std::function<Terrain()> terrain;
    float threshold;
    // points counts only trace points with ground beneath them, so it can be less than the 18
    // samples.
    int32_t points, below;
    bool hasMin;
    float minClearance;
    std::vector<ClearanceRange> ranges;  // segment, first, last, from, to, min, tunnel
};

class ClearanceTable : public ::testing::TestWithParam<ClearanceCase> {};

// Two segments at y = 5 along z = 0: x -20..0 and 0..20, a point every 2.5 m.
TrackTrace TwoSegments() { return TraceOf({Line(-20, 0, 2.5f, 5), Line(0, 20, 2.5f, 5)}); }

TEST_P(ClearanceTable, MatchesTheHandComputedResult) {
    const ClearanceCase& c = GetParam();
    const ClearanceReport r = MeasureClearance(c.terrain(), TwoSegments(), c.threshold);
    EXPECT_EQ(r.Threshold, c.threshold);
    EXPECT_EQ(r.Points, c.points);
    EXPECT_EQ(r.PointsBelow, c.below);
    EXPECT_EQ(r.HasMin, c.hasMin);
    if (c.hasMin) {
        EXPECT_FLOAT_EQ(r.MinClearance, c.minClearance);
    }
    ASSERT_EQ(r.Ranges.size(), c.ranges.size());
    for (std::size_t i = 0; i < c.ranges.size(); ++i) {
        const ClearanceRange &got = r.Ranges[i], &want = c.ranges[i];
        EXPECT_EQ(got.Segment, want.Segment) << i;
        EXPECT_EQ(got.FirstPoint, want.FirstPoint) << i;
        EXPECT_EQ(got.LastPoint, want.LastPoint) << i;
        EXPECT_FLOAT_EQ(got.From, want.From) << i;
        EXPECT_FLOAT_EQ(got.To, want.To) << i;
        EXPECT_FLOAT_EQ(got.MinClearance, want.MinClearance) << i;
        EXPECT_EQ(got.Tunnel, want.Tunnel) << i;
    }
    EXPECT_EQ(r.Samples.size(), 18u);
}

// A ridge under the second segment: column x = 10 at 8, so along the track the
// ground runs 0, 2, 4, 6, 8, 6, 4, 2, 0 from x = 0 to 20 and the clearance
// 5, 3, 1, -1, -3, -1, 1, 3, 5.
Terrain Ridge() {
    Terrain t = Grid5(0.0f);
    for (int32_t z = 0; z < 5; ++z) t.Heights(z, 3) = 8.0f;
    return t;
}

// Only x -5..5 lies over the grid: 3 x 3 points 5 m apart.
Terrain SmallGrid() { return CentredTerrain(3, 5.0f, 1.0f); }

// On the ridge with threshold 2, points 2 to 6 of the second segment have clearances 1, -1, -3,
// -1, 1: five below, from 5 to 15 m along it, and a tunnel because the ground rises above the
// track. With threshold 1 the two points at exactly 1 drop out. A range ends with its segment:
// 'Raised' gives two, each measured from its own segment's start.
INSTANTIATE_TEST_SUITE_P(
    Tracks, ClearanceTable,
    ::testing::Values(
        ClearanceCase{"Flat", [] { return Grid5(0.0f); }, 2.0f, 18, 0, true, 5.0f, {}},
        ClearanceCase{"Raised", [] { return Grid5(4.0f); }, 2.0f, 18, 18, true, 1.0f,
                      {{0, 0, 8, 0, 20, 1, false}, {1, 0, 8, 0, 20, 1, false}}},
        ClearanceCase{"HillUnderOneSegment", Ridge, 2.0f, 18, 5, true, -3.0f, {{1, 2, 6, 5, 15, -3, true}}},
        ClearanceCase{"ThresholdIsStrict", Ridge, 1.0f, 18, 3, true, -3.0f, {{1, 3, 5, 7.5f, 12.5f, -3, true}}},
        ClearanceCase{"ThroughAHill", [] { return Grid5(10.0f); }, 2.0f, 18, 18, true, -5.0f,
                      {{0, 0, 8, 0, 20, -5, true}, {1, 0, 8, 0, 20, -5, true}}},
        ClearanceCase{"PartlyOffTheGrid", SmallGrid, 5.0f, 6, 6, true, 4.0f,
                      {{0, 6, 8, 15, 20, 4, false}, {1, 0, 2, 0, 5, 4, false}}},
        ClearanceCase{"NoGroundAtAll", [] { return Terrain{}; }, 2.0f, 0, 0, false, 0.0f, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Entry 13 is point 4 of the second segment: 20 + 4 * 2.5 = 30, at x = 10 on the ridge, where the
// clearance is 5 - 8 = -3.
TEST(TrackProfile, DistancesRunOnAcrossSegments) {
    const ClearanceReport r = MeasureClearance(Ridge(), TwoSegments(), 2.0f);
    const std::vector<ProfilePoint> profile = TrackProfile(r);
    ASSERT_EQ(profile.size(), 18u);
    EXPECT_EQ(profile[0].Along, 0.0);
    EXPECT_EQ(profile[8].Along, 20.0);
    EXPECT_EQ(profile[9].Along, 20.0) << "the second segment starts where the first ended";
    EXPECT_EQ(profile[13].Along, 30.0);
    EXPECT_FLOAT_EQ(profile[13].Point.Ground, 8.0f);
    EXPECT_FLOAT_EQ(profile[13].Point.Clearance, -3.0f);
    EXPECT_EQ(profile[17].Along, 40.0);
    EXPECT_TRUE(TrackProfile(ClearanceReport{}).empty());
}

// Flags are stored row by row at row * 5 + column, so the two expected are 12 and 14. The point at
// (4, 4) has a clearance of only 1 and is left out purely for its distance.
TEST(ClearanceWarningPoints, FlagsPointsWithinReachThatComeTooClose) {
    // One trace point at (0, 5, 0) over a 5 x 5 grid 2 m apart (points at -4..4).
    Terrain t = CentredTerrain(5, 2.0f, 0.0f);
    t.Heights(2, 2) = 3.5f;  // under the point: clearance 1.5 < 2
    t.Heights(2, 4) = 3.5f;  // (4, 0): exactly at the reach, clearance 1.5
    t.Heights(4, 4) = 4.0f;  // (4, 4): 5.66 m away, too far to count
    t.Heights(0, 1) = 3.0f;  // (-2, -4): 4.47 m away
    t.Heights(1, 1) = 2.99f; // (-2, -2): clearance 2.01, clear
    const auto flags = ClearanceWarningPoints(t, TraceOf({{{0.0f, 5.0f, 0.0f}}}), 2.0f);
    ASSERT_EQ(flags.size(), 25u);
    std::vector<int> flagged;
    for (int i = 0; i < 25; ++i)
        if (flags[static_cast<std::size_t>(i)]) flagged.push_back(i);
    EXPECT_EQ(flagged, (std::vector<int>{2 * 5 + 2, 2 * 5 + 4}));
}

TEST(ClearanceWarningPoints, GroundAboveTheTrackCountsAndNoGridGivesNothing) {
    Terrain t = CentredTerrain(3, 1.0f, 9.0f);
    const auto flags = ClearanceWarningPoints(t, TraceOf({{{0.0f, 5.0f, 0.0f}}}), 2.0f);
    EXPECT_EQ(flags, std::vector<uint8_t>(9, 1));
    EXPECT_TRUE(ClearanceWarningPoints(Terrain{}, TraceOf({{{0.0f, 5.0f, 0.0f}}}), 2.0f).empty());
}

}  // namespace
}  // namespace zq
