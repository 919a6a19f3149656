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

TEST(GroundHeightAt, InterpolatesBetweenTheFourControlPointsAround) {
    Terrain t = Grid5(0.0f);
    t.Heights(2, 2) = 8.0f;   // (0, 0)
    t.Heights(2, 3) = 4.0f;   // (10, 0)
    t.Heights(3, 2) = 0.0f;   // (0, 10)
    t.Heights(3, 3) = 12.0f;  // (10, 10)
    const struct {
        double x, z, ground;
    } cases[] = {{0, 0, 8},     {10, 0, 4}, {5, 0, 6},
                 {0, 5, 4},     {5, 5, 6},  {2.5, 7.5, (8 * 0.75 + 4 * 0.25) * 0.25 + (0 * 0.75 + 12 * 0.25) * 0.75},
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

INSTANTIATE_TEST_SUITE_P(
    Tracks, ClearanceTable,
    ::testing::Values(
        ClearanceCase{"Flat", [] { return Grid5(0.0f); }, 2.0f, 18, 0, true, 5.0f, {}},
        ClearanceCase{"Raised",
                      [] { return Grid5(4.0f); },
                      2.0f,
                      18,
                      18,
                      true,
                      1.0f,
                      {{0, 0, 8, 0, 20, 1, false}, {1, 0, 8, 0, 20, 1, false}}},
        ClearanceCase{"HillUnderOneSegment", Ridge, 2.0f, 18, 5, true, -3.0f, {{1, 2, 6, 5, 15, -3, true}}},
        ClearanceCase{"ThresholdIsStrict", Ridge, 1.0f, 18, 3, true, -3.0f, {{1, 3, 5, 7.5f, 12.5f, -3, true}}},
        ClearanceCase{"ThroughAHill",
                      [] { return Grid5(10.0f); },
                      2.0f,
                      18,
                      18,
                      true,
                      -5.0f,
                      {{0, 0, 8, 0, 20, -5, true}, {1, 0, 8, 0, 20, -5, true}}},
        ClearanceCase{"PartlyOffTheGrid",
                      SmallGrid,
                      5.0f,
                      6,
                      6,
                      true,
                      4.0f,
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

TEST(ClearanceWarningPoints, FlagsPointsWithinReachThatComeTooClose) {
    // One trace point at (0, 5, 0) over a 5 x 5 grid 2 m apart (points at -4..4).
    Terrain t = CentredTerrain(5, 2.0f, 0.0f);
    t.Heights(2, 2) = 3.5f;   // under the point: clearance 1.5 < 2
    t.Heights(2, 4) = 3.5f;   // (4, 0): exactly at the reach, clearance 1.5
    t.Heights(4, 4) = 4.0f;   // (4, 4): 5.66 m away, too far to count
    t.Heights(0, 1) = 3.0f;   // (-2, -4): 4.47 m away
    t.Heights(1, 1) = 2.99f;  // (-2, -2): clearance 2.01, clear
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

// A plane under a 41 x 41 grid 2 m apart (points at -40..40): bilinear ground
// is the plane itself, so every height is known by hand.
Terrain Plane(double base, double perX, double perZ) {
    Terrain t = CentredTerrain(41, 2.0f, 0.0f);
    for (int32_t z = 0; z < 41; ++z)
        for (int32_t x = 0; x < 41; ++x)
            t.Heights(z, x) = static_cast<float>(base + perX * (2.0 * x - 40.0) + perZ * (2.0 * z - 40.0));
    return t;
}

struct EnvelopeCase {
    const char* name;
    double perX, perZ;  // the ground's slope
    bool turn;          // a half circle; otherwise straight along -Z
    double bankDegrees;
};

class EnvelopeOnSlopes : public ::testing::TestWithParam<EnvelopeCase> {};

// Each point's envelope clearance is the low bottom corner's: it drops by
// W/2 sin(bank) below the rails and sits W/2 cos(bank) to the side, over
// ground the plane gives.
TEST_P(EnvelopeOnSlopes, TheLowEdgeIsMeasuredWhereItIs) {
    const EnvelopeCase& c = GetParam();
    const Terrain t = Plane(1.0, c.perX, c.perZ);
    std::vector<Vector3D> points;
    for (int i = 0; i <= 120; ++i) {
        const double a = i * 3.14159265358979 / 120.0;
        points.push_back(c.turn ? Vector3D{static_cast<float>(20.0 * (std::cos(a) - 1.0) + 10.0), 6.0f,
                                           static_cast<float>(-20.0 * std::sin(a) + 10.0)}
                                : Vector3D{0.0f, 6.0f, static_cast<float>(30.0 - 0.5 * i)});
    }
    TrackTrace trace = TraceOf({points});
    const double bank = c.bankDegrees * 3.14159265358979 / 180.0;
    test::FrameAlong(trace, static_cast<float>(bank));
    const Envelope e;  // 1.6 x 2.2
    const ClearanceReport plain = MeasureClearance(t, trace, 2.0f);
    const ClearanceReport env = MeasureEnvelopeClearance(t, trace, e, 2.0f);
    ASSERT_EQ(env.Samples.size(), plain.Samples.size());
    const auto ground = [&](double x, double z) { return 1.0 + c.perX * x + c.perZ * z; };
    double lowest = 1e30;
    for (std::size_t i = 0; i < env.Samples.size(); ++i) {
        const TracePoint& tp = trace.Segments[0].Points[i];
        // The frame's right axis: (cos b cos h, sin b, -cos b sin h) for heading h.
        const double rx = tp.Frame.m[0], rz = tp.Frame.m[8];
        const double half = e.Width / 2.0, drop = half * std::abs(std::sin(bank));
        const double side = bank >= 0.0 ? -1.0 : 1.0;  // the low side is the left for a bank to the right
        const double lowX = tp.Position.x + side * half * rx, lowZ = tp.Position.z + side * half * rz;
        const double expected = tp.Position.y - drop - ground(lowX, lowZ);
        EXPECT_NEAR(env.Samples[i].Clearance, expected, 2e-4) << i;
        if (c.perX == 0.0 && c.perZ == 0.0) {
            EXPECT_NEAR(plain.Samples[i].Clearance - env.Samples[i].Clearance, drop, 2e-4);
        }
        lowest = std::min(lowest, expected);
    }
    EXPECT_NEAR(env.MinClearance, lowest, 2e-4);
    EXPECT_LT(env.MinClearance, plain.MinClearance);
}

INSTANTIATE_TEST_SUITE_P(Tracks, EnvelopeOnSlopes,
                         ::testing::Values(EnvelopeCase{"BankedTurnOverASlope", 0.1, 0.05, true, 45.0},
                                           EnvelopeCase{"BankedTurnTheOtherWay", -0.08, 0.1, true, -30.0},
                                           EnvelopeCase{"BankedStraightOverASlopeAlongIt", 0.0, 0.2, false, 30.0},
                                           EnvelopeCase{"BankedStraightOverFlatGround", 0.0, 0.0, false, 60.0},
                                           EnvelopeCase{"BankedStraightDownhillSideways", 0.15, 0.0, false, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnvelopeClearance, AnUprightTrainOverFlatGroundClearsAsTheRailsDo) {
    const Terrain t = Plane(2.0, 0.0, 0.0);
    TrackTrace trace = TraceOf({test::Line(-10.0f, 10.0f, 0.5f, 5.0f)});
    test::FrameAlong(trace, 0.0f);
    const ClearanceReport env = MeasureEnvelopeClearance(t, trace, Envelope{}, 4.0f);
    EXPECT_EQ(env.Points, 41);
    EXPECT_NEAR(env.MinClearance, 3.0f, 1e-5f);
    EXPECT_EQ(env.PointsBelow, 41);
    ASSERT_EQ(env.Ranges.size(), 1u);
    // No envelope to measure: nothing has ground.
    EXPECT_FALSE(MeasureEnvelopeClearance(t, trace, Envelope{0.0f, 2.2f}, 2.0f).HasMin);
    EXPECT_FALSE(MeasureEnvelopeClearance(t, trace, Envelope{1.6f, NAN}, 2.0f).HasMin);
}

TEST(EnvelopeClearance, UpsideDownTheRoofIsLowest) {
    // Inverted over flat ground: the roof hangs 2.2 m below the rails.
    const Terrain t = Plane(0.0, 0.0, 0.0);
    TrackTrace trace = TraceOf({test::Line(-10.0f, 10.0f, 0.5f, 8.0f)});
    test::FrameAlong(trace, 3.14159265f);
    EXPECT_NEAR(MeasureEnvelopeClearance(t, trace, Envelope{}, 2.0f).MinClearance, 8.0f - 2.2f, 1e-4f);
}

TEST(EnvelopeValid, SizesMustBeFinitePositiveAndModest) {
    EXPECT_TRUE(EnvelopeValid(Envelope{}));
    EXPECT_TRUE(EnvelopeValid(Envelope{20.0f, 0.01f}));
    for (const Envelope& e : {Envelope{0.0f, 2.2f}, Envelope{1.6f, -1.0f}, Envelope{20.5f, 2.2f},
                              Envelope{INFINITY, 2.2f}, Envelope{1.6f, NAN}})
        EXPECT_FALSE(EnvelopeValid(e)) << e.Width << "x" << e.Height;
}

TEST(LineClearance, FindsTheLowestPointOverTwistedCells) {
    // Rough ground with saddles: the exact answer is never above a dense
    // sampling of the line and never more than the sampling's error below it.
    Terrain t = CentredTerrain(21, 1.5f, 0.0f);
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t x = 0; x < 21; ++x)
            t.Heights(z, x) = static_cast<float>(3.0 * std::sin(1.7 * x) * std::cos(2.3 * z) + ((x * 7 + z * 3) % 5));
    std::vector<GroundPiece> scratch;
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int k = 0; k < 300; ++k) {
        const Vector3D p{static_cast<float>(-11 + 22 * next()), static_cast<float>(2 + 6 * next()),
                         static_cast<float>(-11 + 22 * next())};
        const Vector3D q{static_cast<float>(p.x - 3 + 6 * next()), static_cast<float>(2 + 6 * next()),
                         static_cast<float>(p.z - 3 + 6 * next())};
        double exact = 0.0, g = 0.0;
        ASSERT_TRUE(LineClearance(t, p, q, exact, g, scratch));
        double sampled = 1e30;
        for (int i = 0; i <= 4000; ++i) {
            const double s = i / 4000.0;
            double h = 0.0;
            ASSERT_TRUE(GroundHeightAt(t, p.x + (q.x - p.x) * s, p.z + (q.z - p.z) * s, h));
            sampled = std::min(sampled, p.y + (q.y - p.y) * s - h);
        }
        EXPECT_LE(exact, sampled + 1e-4) << k;
        EXPECT_GE(exact, sampled - 2e-3) << k;
    }
    // Off the grid there is nothing to measure.
    double c = 0.0, g = 0.0;
    EXPECT_FALSE(LineClearance(t, {100, 5, 100}, {101, 5, 101}, c, g, scratch));
}

}  // namespace
}  // namespace zq
