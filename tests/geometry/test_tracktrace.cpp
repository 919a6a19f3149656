/*
 * Traces small hand-made tracks and checks the points, frames, banks and rail positions that come
 * out. The helpers build a TrackData from vertices; TraceTrack turns it into traced segments of
 * points about half a metre apart, plus one flat list of rail samples in segment order. Segment i
 * runs from vertex i to the next one, the last wrapping round to vertex 0, and is banked towards
 * the roll of its end vertex. Bank and frame carry over from one segment to the next, so several
 * tests look at the neighbours of the segment they change. Refused tracks must leave an earlier
 * trace as it was.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <numeric>

#include "Fixture.h"
#include "geometry/TrackTrace.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

// A vertex on a straight line: handles a third of `reach` before and after.
BezierVertex StraightVertex(Vector3D at, Vector3D reach, float roll = 0.0f, bool relative = false) {
    BezierVertex v;
    v.Position = at;
    // With vertices exactly `reach` apart, the control points sit at 0, 1/3, 2/3 and 1 of the
    // line, so position is linear in t and distances are easy to predict. A zero reach puts both
    // handles on the vertex.
    v.HandleIn = {at.x - reach.x / 3, at.y - reach.y / 3, at.z - reach.z / 3};
    v.HandleOut = {at.x + reach.x / 3, at.y + reach.y / 3, at.z + reach.z / 3};
    v.Roll = roll;
    v.VertexFlagC = relative;
    return v;
}

// Makes one segment per vertex, the count TraceTrack needs. Types cycle through 0 to 4, so in
// short tracks a rail sample's type tells which segment it came from.
TrackData MakeTrack(std::vector<BezierVertex> vertices, bool closed = false, int32_t style = 0) {
    TrackData t;
    t.Track.Style = style;
    t.Segments.ClosedCircuit = closed;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Segment s;
        s.SegmentType = static_cast<int32_t>(i % 5);
        t.Segments.Segments.push_back(s);
    }
    t.Vertices = std::move(vertices);
    return t;
}

// Vertices every 10 m along -Z; the last segment comes back to the start.
TrackData StraightTrack(int n, std::vector<float> rolls = {}, std::vector<bool> relative = {}) {
    // Rolls or flags missing at the end of the lists count as 0 and absolute. Since a vertex's
    // roll is reached at the end of the segment before it, rolls[1] sets the final bank of segment
    // 0.
    std::vector<BezierVertex> v;
    for (int i = 0; i < n; ++i) {
        const float roll = i < static_cast<int>(rolls.size()) ? rolls[static_cast<std::size_t>(i)] : 0.0f;
        const bool rel = i < static_cast<int>(relative.size()) && relative[static_cast<std::size_t>(i)];
        v.push_back(StraightVertex({0, 0, -10.0f * i}, {0, 0, -10}, roll, rel));
    }
    return MakeTrack(v);
}

// Brings an angle into the range -pi to pi by way of its sine and cosine, so that it can be
// compared with a stored bank: Wrap(-6) is about 0.283.
double Wrap(double a) { return Atan2(std::sin(a), std::cos(a)); }

bool Finite(const Matrix3D& m) {
    for (float f : m.m)
        if (!std::isfinite(f)) return false;
    return true;
}

TEST(BezierLength, StraightLineMeasuresItsLength) {
    EXPECT_NEAR(BezierLength({0, 0, 0}, {0, 0, -10 / 3.0f}, {0, 0, -10}, {0, 0, -20 / 3.0f}), 10.0f, 1e-3f);
    // A quarter circle of radius 10 (handles 0.5523 r): about 15.708.
    const float k = 10 * 0.5523f;
    // Arguments run start, start handle, end, end handle, as for BezierPoint. The exact arc is 10
    // * pi / 2 = 15.708; the tolerance covers both the cubic's deviation from a circle and the
    // numeric estimate.
    EXPECT_NEAR(BezierLength({10, 0, 0}, {10, 0, k}, {0, 0, 10}, {k, 0, 10}), 15.708f, 0.01f);
    EXPECT_EQ(BezierLength({1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}), 0.0f);
}

// Steps of at least 0.5 and less than 0.65 m bound the count on 10 m: at most 10 / 0.5 + 1 = 21
// points, and no fewer than 16. The last point may stop short of the end vertex, so its distance
// need only pass 9.4 m.
TEST(TraceSegment, StraightLevelSegmentHasHalfMetrePointsAndIdentityFrames) {
    TrackData track = StraightTrack(3);
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const TracedSegment& seg = trace.Segments[0];
    EXPECT_NEAR(seg.Length, 10.0f, 1e-3f);
    ASSERT_EQ(seg.PointCount, static_cast<int32_t>(seg.Points.size()));
    EXPECT_GE(seg.PointCount, 16);
    EXPECT_LE(seg.PointCount, 21);
    Matrix3D identity;
    MatrixIdentity(identity);
    for (int32_t j = 0; j < seg.PointCount; ++j) {
        SCOPED_TRACE(j);
        const TracePoint& p = seg.Points[static_cast<std::size_t>(j)];
        // Heading -Z is the direction of the identity frame, so a level, unbanked run must
        // reproduce it exactly, without rounding drift from point to point.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(p.Frame.m[k], identity.m[k]) << "element " << k;
        EXPECT_EQ(p.Bank, 0.0f);
        EXPECT_EQ(p.Position.x, 0.0f);
        EXPECT_EQ(p.Position.y, 0.0f);
        EXPECT_EQ(p.Transform.m[11], p.Position.z);
        EXPECT_NEAR(p.Distance, -p.Position.z, 1e-3f);
        if (j == 0) {
            EXPECT_EQ(p.T, 0.0f);
            EXPECT_EQ(p.Distance, 0.0f);
            // The first point has no predecessor to measure a step from.
            continue;
        }
        const TracePoint& q = seg.Points[static_cast<std::size_t>(j - 1)];
        EXPECT_GT(p.T, q.T);
        EXPECT_GE(p.Distance - q.Distance, 0.5f - 1e-4f);
        EXPECT_LT(p.Distance - q.Distance, 0.65f);
    }
    EXPECT_GT(seg.Points.back().T, 0.94f);
    EXPECT_LE(seg.Points.back().T, 1.0f);
    EXPECT_GT(seg.Points.back().Distance, 9.4f);
    EXPECT_LE(seg.Points.back().Distance, 10.0f);
}

// The handle offset is (10/3, 10/3, 0), which normalises to (0.7071, 0.7071, 0), the value held in
// h.
TEST(TraceSegment, FirstFrameFacesAlongTheFirstHandle) {
    // Heading +X climbing at 45 degrees.
    TrackData track = MakeTrack({StraightVertex({0, 0, 0}, {10, 10, 0}), StraightVertex({10, 10, 0}, {10, 10, 0})});
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const TracePoint& p = trace.Segments[0].Points[0];
    Vector3D forward, up;
    TransformPoint(forward, p.Frame, {0, 0, -1});
    TransformPoint(up, p.Frame, {0, 1, 0});
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(forward.x, h, 1e-6f);
    EXPECT_NEAR(forward.y, h, 1e-6f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);
    EXPECT_NEAR(up.z, 0.0f, 1e-6f);  // unbanked: up stays in the vertical plane of travel
    EXPECT_GT(up.y, 0.0f);
}

TEST(TraceSegment, FrameFollowsACurveWithoutTwisting) {
    // A level quarter circle from heading -Z to heading -X.
    const float r = 20, k = r * 0.5523f;
    BezierVertex a, b;
    a.Position = {0, 5, 0};
    a.HandleOut = {0, 5, -k};
    b.Position = {-r, 5, -r};
    b.HandleIn = {-r + k, 5, -r};
    b.HandleOut = {-r - k, 5, -r};
    a.HandleIn = {0, 5, k};
    TrackData track = MakeTrack({a, b});
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const TracedSegment& seg = trace.Segments[0];
    for (const TracePoint& p : seg.Points) {
        Vector3D up;
        TransformPoint(up, p.Frame, {0, 1, 0});
        EXPECT_NEAR(up.y, 1.0f, 1e-5f);
        EXPECT_NEAR(p.Position.y, 5.0f, 1e-5f);
    }
    Vector3D forward;
    TransformPoint(forward, seg.Points.back().Frame, {0, 0, -1});
    // The last point can lie about half a metre before the end, which on a 20 m radius is some
    // 0.025 rad of heading. That hardly changes x but shows directly in z, hence the looser
    // tolerance there.
    EXPECT_NEAR(forward.x, -1.0f, 0.01f);
    EXPECT_NEAR(forward.z, 0.0f, 0.1f);
}

TEST(BankCorrection, RelativeRollAddsToTheInheritedBank) {
    // The flag on vertex 2 makes its roll an amount to add: segment 1 goes from 0.5 to 0.5 + pi/2,
    // about 2.07. Read as absolute, it would end at 1.57.
    const float half = static_cast<float>(kPi / 2);
    // Segment 0 ends at absolute bank 0.5; segment 1 adds pi/2 on top.
    TrackData track = StraightTrack(3, {0.0f, 0.5f, half}, {false, false, true});
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const TracedSegment& s0 = trace.Segments[0];
    const TracedSegment& s1 = trace.Segments[1];
    EXPECT_NEAR(s0.Points.back().Bank, 0.5f, 1e-5f);
    EXPECT_NEAR(s1.Points.front().Bank, 0.5f, 1e-5f);
    EXPECT_NEAR(s1.Points.back().Bank - s1.Points.front().Bank, half, 1e-5f);
    // Linear in the point index.
    const int32_t m = s1.PointCount - 1;
    for (int32_t j = 0; j <= m; ++j)
        EXPECT_NEAR(s1.Points[static_cast<std::size_t>(j)].Bank, 0.5 + half * j / m, 1e-5) << j;
    // The segment after starts from the banked frame.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(trace.Segments[2].Points[0].Frame.m[k], s1.Points.back().Frame.m[k]);
}

// The cases follow from two candidates, a = target - current and b = a - 2 pi, of which the one
// smaller in size wins. From -3 to 3, a is 6 and b is -0.283, so b is taken. From 3 to -3, a is -6
// and b is -12.28, so a is taken and the track turns the long way.
TEST(BankCorrection, AbsoluteTurnChoice) {
    struct Case {
        double current, target, want;
    };
    const Case cases[] = {
        {3.0, -3.0, -6.0},                                                                // a: |a| < |b|
        {-3.0, 3.0, 6.0 - kTwoPi},                                                        // b
        {0.0, 0.0, 0.0},           {0.0, 3.0, 3.0}, {0.0, -1.0, -1.0}, {kPi, 0.0, -kPi},  // |a| < |b|
        {-kPi, 0.0, kPi - kTwoPi},                                                        // a tie goes to b
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AbsoluteBankDelta(c.current, c.target), c.want, 1e-12) << c.current << " -> " << c.target;
}

TEST(BankCorrection, AbsoluteRollTurnsTheSegmentAsChosen) {
    struct Case {
        float first, second;
        double turn;
    };
    // The first pair rolls back through level, from 3 down to -3. The second turns by -0.283 and
    // passes -pi, so the expected bank has to be wrapped before comparing: -3.283 reads as 3.
    const Case cases[] = {{3.0f, -3.0f, -6.0}, {-3.0f, 3.0f, 6.0 - kTwoPi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TrackData track = StraightTrack(3, {0.0f, c.first, c.second});
        TrackTrace trace;
        ASSERT_TRUE(TraceTrack(track, trace));
        EXPECT_NEAR(trace.Segments[0].Points.back().Bank, c.first, 1e-5f);
        const TracedSegment& s1 = trace.Segments[1];
        const int32_t m = s1.PointCount - 1;
        for (int32_t j = 0; j <= m; ++j)
            EXPECT_NEAR(s1.Points[static_cast<std::size_t>(j)].Bank, Wrap(c.first + c.turn * j / m), 1e-4) << j;
        EXPECT_NEAR(s1.Points.back().Bank, c.second, 1e-4f);
    }
}

// Absolute rolls of 0 on a level track ask for a turn of 0, and the banks must then be exactly 0,
// not merely close.
TEST(BankCorrection, UnneededCorrectionLeavesBanksZero) {
    TrackData track = StraightTrack(3);
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    for (const TracePoint& p : trace.Segments[1].Points) EXPECT_EQ(p.Bank, 0.0f);
}

TEST(BankCorrection, SinglePointSegmentKeepsItsFrameAndSparesTheRest) {
    // Segment 1 has all four control points equal; its end vertex asks for a
    // relative roll, which would divide by zero over one point.
    std::vector<BezierVertex> v = {
        StraightVertex({0, 0, 0}, {0, 0, -10}, 0.0f), StraightVertex({0, 0, -10}, {0, 0, -10}, 0.3f),
        StraightVertex({0, 0, -10}, {0, 0, 0}, 1.0f, true), StraightVertex({0, 0, -20}, {0, 0, -10}, 0.0f, true)};
    // Vertex 1 was built with its outgoing handle at z = -13.33. Pulling it onto the vertex makes
    // the four control points of segment 1 coincide, which gives it zero length.
    v[1].HandleOut = v[1].Position;
    v[2].HandleIn = v[2].Position;
    TrackData track = MakeTrack(v);
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const TracedSegment& degenerate = trace.Segments[1];
    // The checks below index Points[0] and compare it with the end of segment 0, so the test stops
    // here if the count differs.
    ASSERT_EQ(degenerate.PointCount, 1);
    EXPECT_EQ(degenerate.Length, 0.0f);
    EXPECT_TRUE(Finite(degenerate.Points[0].Frame));
    // The lone point reports no bank although its frame, checked next, is the one inherited from
    // segment 0. The relative roll of 1.0 is dropped and does not reach segment 2 either.
    EXPECT_EQ(degenerate.Points[0].Bank, 0.0f);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(degenerate.Points[0].Frame.m[k], trace.Segments[0].Points.back().Frame.m[k]);
    for (const TracedSegment& s : trace.Segments)
        for (const TracePoint& p : s.Points) {
            EXPECT_TRUE(Finite(p.Frame));
            EXPECT_TRUE(Finite(p.Transform));
        }
    // One sum covers all three coordinates, since a NaN or infinity in any of them keeps the sum
    // from being finite.
    for (const RailSample& r : trace.RailSamples)
        for (const Vector3D& slot : r.Slots) EXPECT_TRUE(std::isfinite(slot.x + slot.y + slot.z));
    // The segment after it still carries segment 0's bank (a relative roll of 0).
    for (const TracePoint& p : trace.Segments[2].Points) EXPECT_NEAR(p.Bank, 0.3f, 1e-6f);
}

TEST(TraceTrack, OverflowingLengthEndsTheSegmentInsteadOfLoopingForever) {
    // The estimated length overflows to infinity, so the step is 0 and t
    // would never advance.
    std::vector<BezierVertex> v = {StraightVertex({-3e38f, 0, 0}, {0, 0, 0}), StraightVertex({3e38f, 0, 0}, {0, 0, 0})};
    TrackData track = MakeTrack(v);
    TrackTrace trace;
    // TraceSegment is called directly and writes its result into an existing element, so the list
    // is sized first. Going through TraceTrack would not reach this case, because it refuses
    // endless lengths.
    trace.Segments.assign(2, TracedSegment{});
    // The ends are 6e38 apart while a float holds at most about 3.4e38, so the length becomes
    // infinite although both positions are finite.
    TraceSegment(track, trace, 0);
    EXPECT_TRUE(std::isinf(trace.Segments[0].Length));
    EXPECT_EQ(trace.Segments[0].PointCount, 1);
}

TEST(TraceTrack, RefusesTracksTooLongToBeACoaster) {
    // 1000 km of straight track would be two million trace points; a file
    // holding it is damaged, not a coaster.
    for (float reach : {1e6f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        // NaN needs its own case because comparisons with it are false, so a plain "length >
        // limit" test would let it through. The infinite reach also yields NaN handles, from -inf
        // + inf.
        std::vector<BezierVertex> v = {StraightVertex({0, 0, 0}, {0, 0, -reach}),
                                       StraightVertex({0, 0, -reach}, {0, 0, -reach})};
        TrackData track = MakeTrack(v);
        TrackTrace trace;
        EXPECT_FALSE(TraceTrack(track, trace)) << reach;
        // The trace was empty before the call, so a refusal must not leave half-built segments in
        // it.
        EXPECT_TRUE(trace.Segments.empty());
    }
    // A long but real track (2 x 20 km) is still traced.
    std::vector<BezierVertex> v = {StraightVertex({0, 0, 0}, {0, 0, -20000}),
                                   StraightVertex({0, 0, -20000}, {0, 0, -20000})};
    TrackData track = MakeTrack(v);
    TrackTrace trace;
    EXPECT_TRUE(TraceTrack(track, trace));
}

TEST(TraceTrack, LastSegmentJoinsTheLastVertexToTheFirst) {
    // A square of four straight sides, 20 m each.
    std::vector<BezierVertex> v = {StraightVertex({0, 0, 0}, {0, 0, -20}), StraightVertex({0, 0, -20}, {0, 0, -20}),
                                   StraightVertex({20, 0, -20}, {20, 0, 0}), StraightVertex({20, 0, 0}, {0, 0, 20})};
    // StraightVertex aims both handles along one direction, which would bend the sides at the
    // corners. These lines put the handles at 20/3 and 40/3 of the sides, so that all four are
    // straight and 20 m long.
    v[1].HandleOut = {20 / 3.0f, 0, -20};
    v[2].HandleIn = {40 / 3.0f, 0, -20};
    v[2].HandleOut = {20, 0, -40 / 3.0f};
    v[3].HandleIn = {20, 0, -20 / 3.0f};
    v[3].HandleOut = {40 / 3.0f, 0, 0};
    v[0].HandleIn = {20 / 3.0f, 0, 0};
    TrackData track = MakeTrack(v, true);
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    ASSERT_EQ(trace.Segments.size(), 4u);
    const TracedSegment& last = trace.Segments[3];
    EXPECT_EQ(last.Points.front().Position, v[3].Position);
    // Segment 3 runs from (20, 0, 0) back to vertex 0. Its last point may stop short by up to one
    // step, so x gets 0.6 m of slack, while z stays on the line.
    EXPECT_NEAR(last.Points.back().Position.x, 0.0f, 0.6f);
    EXPECT_NEAR(last.Points.back().Position.z, 0.0f, 1e-4f);
    EXPECT_NEAR(last.Length, 20.0f, 1e-3f);
}

// The extra sample belongs to the flat list alone: the segments hold the same points either way,
// which is why the expected size is their sum plus one.
TEST(TraceTrack, ClosedCircuitEndsWithACopyOfTheFirstSample) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        TrackData track = StraightTrack(3);
        track.Segments.ClosedCircuit = closed;
        TrackTrace trace;
        ASSERT_TRUE(TraceTrack(track, trace));
        std::size_t points = 0;
        for (const TracedSegment& s : trace.Segments) points += s.Points.size();
        ASSERT_EQ(trace.RailSamples.size(), points + (closed ? 1 : 0));
        // Samples follow the segments in order, carrying their types.
        EXPECT_EQ(trace.RailSamples[trace.Segments[0].Points.size()].SegmentType, 1);
        const RailSample& first = trace.RailSamples.front();
        const RailSample& end = trace.RailSamples.back();
        if (closed) {
            EXPECT_EQ(end.SegmentType, first.SegmentType);
            for (int k = 0; k < kRailSlots; ++k) EXPECT_EQ(end.Slots[k], first.Slots[k]);
        } else {
            // The last of three segments has type 2, so an open track ends with its own last
            // sample and not with the first one repeated.
            EXPECT_EQ(end.SegmentType, 2);
        }
    }
}

TEST(TraceTrack, RefusesTracksItCannotTraceAndKeepsThePreviousTrace) {
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(StraightTrack(3), trace));
    // The sample count and one position are kept to compare after the refusals. A trace that had
    // been cleared or partly rewritten would differ in one of them.
    const std::size_t samples = trace.RailSamples.size();
    const float z = trace.Segments[1].Points[3].Position.z;

    TrackData one = StraightTrack(1);
    EXPECT_FALSE(TraceTrack(one, trace));
    TrackData none;
    EXPECT_FALSE(TraceTrack(none, trace));
    TrackData shortOfVertices = StraightTrack(3);
    // Three segments with two vertices: the counts must match, otherwise the last segment would
    // read past the end of the vertices.
    shortOfVertices.Vertices.pop_back();
    EXPECT_FALSE(TraceTrack(shortOfVertices, trace));

    ASSERT_EQ(trace.Segments.size(), 3u);
    EXPECT_EQ(trace.RailSamples.size(), samples);
    EXPECT_EQ(trace.Segments[1].Points[3].Position.z, z);
}

// Going from four segments to two shows that old segments and rail samples are dropped. The
// comparison with a trace made from scratch catches leftovers that a look at the new part alone
// would miss.
TEST(TraceTrack, RetracingReplacesTheWholeTrace) {
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(StraightTrack(4), trace));
    TrackData track = StraightTrack(2);
    ASSERT_TRUE(TraceTrack(track, trace));
    TrackTrace fresh;
    ASSERT_TRUE(TraceTrack(track, fresh));
    ASSERT_EQ(trace.Segments.size(), 2u);
    ASSERT_EQ(trace.RailSamples.size(), fresh.RailSamples.size());
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(trace.Segments[i].PointCount, fresh.Segments[i].PointCount);
}

TEST(RailSamples, SlotsFollowTheStyleTable) {
    struct Case {
        int32_t style;
        int used;
        std::array<RailOffset, kRailSlots> offsets;
    };
    using Row = std::array<RailOffset, kRailSlots>;
    const Row narrow = {{{0, -0.3f}, {0.5f, 0}, {-0.5f, 0}}};
    const Row boxBelow = {{{0, -0.6f}, {0.6f, 0}, {-0.6f, 0}, {0.6f, -0.6f}, {-0.6f, -0.6f}}};
    const Row boxAbove = {{{0, 0.6f}, {0.6f, 0}, {-0.6f, 0}, {0.6f, 0.6f}, {-0.6f, 0.6f}}};
    const Row spineBelow = {{{0, -0.3f}, {0.6f, 0}, {-0.6f, 0}, {0.2f, -0.3f}, {-0.2f, -0.3f}}};
    const Row spineAbove = {{{0, 0.3f}, {0.6f, 0}, {-0.6f, 0}, {0.2f, 0.3f}, {-0.2f, 0.3f}}};
    const Row deep = {{{0, -1.0f}, {0.5f, 0}, {-0.5f, 0}}};
    const Row seven = {{{0, -0.2f}, {0.3f, 0}, {-0.3f, 0}, {0.3f, -0.2f}, {-0.3f, -0.2f}, {0.5f, 0}, {-0.5f, 0}}};
    // Styles 3 and 6 to 8 share one row, as do 9 to 12. The values 13 and -1 lie on either side of
    // the table and must give no slots and a connector depth of 0.
    const Case cases[] = {
        {0, 3, narrow}, {1, 5, boxBelow},   {2, 5, boxAbove},   {3, 5, spineBelow}, {4, 5, spineAbove},
        {5, 3, deep},   {6, 5, spineBelow}, {7, 5, spineBelow}, {8, 5, spineBelow}, {9, 7, seven},
        {10, 7, seven}, {11, 7, seven},     {12, 7, seven},     {13, 0, {}},        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TrackData track = StraightTrack(2);
        track.Track.Style = c.style;
        TrackTrace trace;
        ASSERT_TRUE(TraceTrack(track, trace));
        EXPECT_EQ(ConnectorDepth(c.style), c.offsets[0].y);
        // Point 4 of segment 0: identity frame on the -Z axis.
        const TracePoint& p = trace.Segments[0].Points[4];
        // Segment 0 comes first in the flat list, so sample 4 belongs to point 4. With the
        // identity frame an offset is simply added to the position: slot 3 of style 1 is (0.6,
        // -0.6, z).
        const RailSample& r = trace.RailSamples[4];
        for (int s = 0; s < kRailSlots; ++s) {
            // Unused slots are the zero vector, not the track centre, so z is 0 there as well.
            const Vector3D want = s < c.used ? Vector3D{c.offsets[s].x, c.offsets[s].y, p.Position.z} : Vector3D{};
            EXPECT_EQ(r.Slots[s], want) << "slot " << s;
        }
    }
}

TEST(RailSamples, SlotsTurnWithTheBank) {
    // A relative roll of pi/2: at the end the right rail lies above the centre.
    TrackData track = StraightTrack(2, {0.0f, static_cast<float>(kPi / 2)}, {false, true});
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    // Rail samples of segment 0 have the same indices as its points, so this index serves both
    // lists.
    const std::size_t last = trace.Segments[0].Points.size() - 1;
    const Vector3D at = trace.Segments[0].Points[last].Position;
    const RailSample& r = trace.RailSamples[last];
    EXPECT_NEAR(r.Slots[1].x - at.x, 0.0f, 1e-6f);
    // A quarter turn about the direction of travel takes the offset (0.5, 0) to (0, 0.5), and the
    // spine's (0, -0.3) to (0.3, 0).
    EXPECT_NEAR(r.Slots[1].y - at.y, 0.5f, 1e-6f);
    EXPECT_NEAR(r.Slots[0].x - at.x, 0.3f, 1e-6f);  // the spine 0.3 below, turned to the right
    EXPECT_NEAR(r.Slots[0].y - at.y, 0.0f, 1e-6f);
}

TEST(TraceTrack, SampleTrackFile) {
    FileBuffer bytes = fixture::SampleTrack();
    TrackData track;
    ASSERT_TRUE(DecodeTrack(bytes, track));
    ASSERT_EQ(track.Segments.Segments.size(), 5u);
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    ASSERT_EQ(trace.Segments.size(), 5u);
    std::size_t points = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TracedSegment& s = trace.Segments[i];
        ASSERT_EQ(s.PointCount, static_cast<int32_t>(s.Points.size()));
        EXPECT_EQ(s.Points.front().Position, track.Vertices[i].Position);
        // The remainder takes the last segment's end back to vertex 0.
        const Vector3D& end = track.Vertices[(i + 1) % 5].Position;
        EXPECT_NEAR(s.Points.back().Position.x, end.x, 0.8f);
        EXPECT_NEAR(s.Points.back().Position.z, end.z, 0.8f);
        // A point once half a metre is run, plus the overshoot of the last step.
        EXPECT_LE(s.PointCount, s.Length * 2.0f + 1);
        // At least 1.5 points per metre means an average spacing of no more than about 0.67 m.
        EXPECT_GE(s.PointCount, s.Length * 1.5f);
        EXPECT_NEAR(s.Points.back().Distance, s.Length, 0.8f);
        for (const TracePoint& p : s.Points) {
            EXPECT_TRUE(Finite(p.Frame));
            EXPECT_TRUE(Finite(p.Transform));
        }
        points += s.Points.size();
    }
    // Vertex 0 has the relative flag and roll 0; vertex 1..4 absolute rolls 0.1 i.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(trace.Segments[i].Points.back().Bank, 0.1f * (i + 1), 1e-4f) << i;
    // Segment 4 is left out of the loop above because it ends at vertex 0, whose relative roll of
    // 0 keeps the bank it arrives with.
    EXPECT_TRUE(track.Segments.ClosedCircuit);
    EXPECT_EQ(trace.RailSamples.size(), points + 1);
    EXPECT_EQ(track.Track.Style, 4);
    // Style 4 uses five slots, so slot 4 is the last one filled and slot 5 stays zero.
    EXPECT_EQ(trace.RailSamples[0].Slots[5], Vector3D{});
    EXPECT_NE(trace.RailSamples[0].Slots[4], Vector3D{});
}

}  // namespace
}  // namespace zq
