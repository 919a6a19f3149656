#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/RidePath.h"
#include "geometry/TrackTrace.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

constexpr double kG = 9.81;

// A trace point at `p` heading by yaw and pitch (radians), banked by `bank`,
// built the way the tracer builds frames: yaw, then pitch, then the bank.
TracePoint PointAt(Vector3D p, double yaw, double pitch, double bank) {
    Matrix3D f, r;
    MatrixIdentity(f);
    MatrixRotateY(r, static_cast<float>(yaw));
    MatrixMultiply(f, f, r);
    MatrixRotateX(r, static_cast<float>(pitch));
    MatrixMultiply(f, f, r);
    MatrixRotateZ(r, static_cast<float>(bank));
    MatrixMultiply(f, f, r);
    TracePoint tp;
    tp.Frame = f;
    MatrixTranslate(r, p.x, p.y, p.z);
    MatrixMultiply(tp.Transform, r, f);
    tp.Position = p;
    tp.Bank = static_cast<float>(bank);
    return tp;
}

// One segment of the given points, with the rails of style 0 (half a metre
// either side of the centre line) built from their frames.
TrackTrace TraceWithRails(const std::vector<TracePoint>& points, bool closed = false) {
    TrackTrace trace;
    TracedSegment s;
    s.Points = points;
    s.PointCount = static_cast<int32_t>(points.size());
    trace.Segments.push_back(s);
    TrackData track;
    track.Track.Style = 0;
    track.Segments.ClosedCircuit = closed;
    track.Segments.Segments.resize(1);
    BuildRailSamples(track, trace);
    return trace;
}

// Straight along -Z, level at `y`, from z = 0 to z = -length, a point every half metre.
std::vector<TracePoint> LevelStraight(float y, float length) {
    std::vector<TracePoint> points;
    for (float z = 0.0f; z <= length + 1e-4f; z += 0.5f) points.push_back(PointAt({0.0f, y, -z}, 0.0, 0.0, 0.0));
    return points;
}

TEST(RidePath, EyeRidesAboveTheRailsCentreLine) {
    // Rails 1.2 m over flat ground at 0: the eye 2.4 m over it everywhere.
    const RidePath ride(TraceWithRails(LevelStraight(1.2f, 40.0f)));
    ASSERT_NEAR(ride.Length(), 40.0, 1e-4);
    for (double s = 0.0; s <= ride.Length(); s += 0.37) {
        const RidePose p = ride.PoseAt(s);
        EXPECT_NEAR(p.Eye.y, 2.4f, 1e-5f) << s;
        EXPECT_NEAR(p.Eye.x, 0.0f, 1e-5f) << s;
        EXPECT_NEAR(p.Eye.z, -s, 1e-4) << s;
        EXPECT_NEAR(p.Pitch, 0.0f, 1e-4f);
        EXPECT_NEAR(p.Yaw, 0.0f, 1e-4f);
        EXPECT_NEAR(p.Roll, 0.0f, 1e-4f);
        EXPECT_NEAR(p.Height, 1.2, 1e-6);
    }
    // Beyond the ends the camera waits at them.
    EXPECT_NEAR(ride.PoseAt(-5.0).Eye.z, 0.0f, 1e-6f);
    EXPECT_NEAR(ride.PoseAt(99.0).Eye.z, -40.0f, 1e-4f);
}

TEST(RidePath, TracedOutAndBackTrackKeepsTheEyeAtRiderHeight) {
    // A real traced track: vertices along -Z at 1.2 m, the last segment back to the start.
    TrackData track;
    track.Track.Style = 3;  // rails 0.6 m either side, the spine below
    for (int i = 0; i < 3; ++i) {
        BezierVertex v;
        v.Position = {0.0f, 1.2f, -10.0f * i};
        v.HandleIn = {0.0f, 1.2f, -10.0f * i + 10.0f / 3};
        v.HandleOut = {0.0f, 1.2f, -10.0f * i - 10.0f / 3};
        track.Vertices.push_back(v);
        track.Segments.Segments.push_back(Segment{});
    }
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    const RidePath ride(trace);
    ASSERT_GT(ride.Length(), 40.0);
    for (double s = 0.0; s <= ride.Length(); s += 0.29) EXPECT_NEAR(ride.PoseAt(s).Eye.y, 2.4f, 1e-4f) << s;
}

TEST(RidePath, BankedTurnRollsTheCamera) {
    for (const double degrees : {45.0, -45.0, 30.0}) {
        // A circle of radius 30 m turning left, banked into the turn.
        const double bank = degrees * kPi / 180.0, radius = 30.0;
        std::vector<TracePoint> points;
        for (int i = 0; i <= 360; ++i) {
            const double a = i * kPi / 360.0;  // half the circle
            // Heading -Z at a = 0, turning toward -X.
            const Vector3D p{static_cast<float>(radius * (std::cos(a) - 1.0)), 5.0f,
                             static_cast<float>(-radius * std::sin(a))};
            points.push_back(PointAt(p, a, 0.0, bank));
        }
        const RidePath ride(TraceWithRails(points));
        for (double s = 1.0; s < ride.Length(); s += 7.0) {
            const RidePose pose = ride.PoseAt(s);
            EXPECT_NEAR(pose.Roll, degrees, 1.0) << s;
            EXPECT_NEAR(pose.Pitch, 0.0, 1.0) << s;
            // The eye leans with the train: 1.2 m along its up, over the centre line.
            EXPECT_NEAR(pose.Eye.y, 5.0 + 1.2 * std::cos(bank), 1e-3) << s;
        }
    }
}

TEST(RidePath, SpeedFollowsTheDrop) {
    // From rest at 30 m, down a straight slope of 60 m run, then 20 m level.
    std::vector<TracePoint> points;
    const double pitch = -std::atan2(30.0, 60.0);
    for (int i = 0; i <= 120; ++i) points.push_back(PointAt({0.0f, 30.0f - 0.25f * i, -0.5f * i}, 0.0, pitch, 0.0));
    for (int i = 1; i <= 40; ++i) points.push_back(PointAt({0.0f, 0.0f, -60.0f - 0.5f * i}, 0.0, 0.0, 0.0));
    const RidePath ride(TraceWithRails(points));
    const double bottom = std::hypot(30.0, 60.0);
    const double expected = std::sqrt(2.0 * kG * 30.0);
    EXPECT_NEAR(ride.PoseAt(bottom).Speed, expected, 0.1 * expected);
    // Friction takes a little, never more than it gives.
    EXPECT_LT(ride.PoseAt(bottom + 19.0).Speed, ride.PoseAt(bottom).Speed);
    EXPECT_GT(ride.PoseAt(bottom + 19.0).Speed, 0.95 * ride.PoseAt(bottom).Speed);
    // Leaving at rest, the train still moves: the least speed holds.
    EXPECT_NEAR(ride.PoseAt(0.0).Speed, 3.0, 1e-9);
}

TEST(RidePath, LiftsAndFlatsPassAtTheLeastSpeed) {
    // Up a 20 m climb: no energy to climb with, so the lift's 3 m/s.
    std::vector<TracePoint> points;
    const double pitch = std::atan2(20.0, 40.0);
    for (int i = 0; i <= 80; ++i) points.push_back(PointAt({0.0f, 0.25f * i, -0.5f * i}, 0.0, pitch, 0.0));
    const RidePath ride(TraceWithRails(points));
    for (double s = 0.0; s <= ride.Length(); s += 3.0) EXPECT_NEAR(ride.PoseAt(s).Speed, 3.0, 1e-9) << s;
    EXPECT_NEAR(ride.Duration(), ride.Length() / 3.0, 1e-9);
}

TEST(RidePath, FramesFollowTheTime) {
    // 40 m at 3 m/s: 13.33 s, so 30 fps gives frames at 0 .. 400/30 s.
    const RidePath ride(TraceWithRails(LevelStraight(1.2f, 40.0f)));
    EXPECT_EQ(ride.FrameCount(30.0), static_cast<int32_t>(std::floor(40.0 / 3.0 * 30.0)) + 1);
    EXPECT_EQ(ride.FrameCount(1.0), 14);
    EXPECT_NEAR(ride.AlongAtFrame(30, 30.0), 3.0, 1e-9);
    EXPECT_NEAR(ride.AlongAtFrame(ride.FrameCount(30.0) - 1, 30.0), 400.0 / 30.0 * 3.0, 1e-6);
    EXPECT_EQ(ride.FrameCount(0.0), 0);
    EXPECT_EQ(RidePath().FrameCount(30.0), 0);
    EXPECT_TRUE(RidePath().Empty());
    EXPECT_EQ(RidePath(TrackTrace{}).Length(), 0.0);
}

TEST(RidePath, ClosedCircuitRunsBackToTheStart) {
    // A square circuit of 4 x 20 m: the closing stretch is ridden too.
    std::vector<TracePoint> points;
    const Vector3D corners[] = {{0, 2, 0}, {0, 2, -20}, {-20, 2, -20}, {-20, 2, 0}};
    for (int side = 0; side < 4; ++side) {
        const Vector3D a = corners[side], b = corners[(side + 1) % 4];
        const double yaw = std::atan2(-(b.x - a.x), -(b.z - a.z));
        for (int i = 0; i < 40; ++i) {
            const float t = i / 40.0f;
            points.push_back(PointAt({a.x + (b.x - a.x) * t, 2.0f, a.z + (b.z - a.z) * t}, yaw, 0.0, 0.0));
        }
    }
    const RidePath ride(TraceWithRails(points, true));
    EXPECT_NEAR(ride.Length(), 80.0, 1e-3);
    EXPECT_NEAR(ride.PoseAt(80.0).Eye.z, 0.0f, 1e-4f);
}

TEST(RidePath, NonFinitePointsAreLeftOut) {
    std::vector<TracePoint> points = LevelStraight(1.0f, 10.0f);
    points[5].Position.x = std::nanf("");
    TrackTrace trace;
    TracedSegment s;
    s.Points = points;
    trace.Segments.push_back(s);  // no rails: the trace's frames
    const RidePath ride(trace);
    EXPECT_NEAR(ride.Length(), 10.0, 1e-4);
    for (double at = 0.0; at <= 10.0; at += 0.5) EXPECT_TRUE(std::isfinite(ride.PoseAt(at).Eye.x));
}

TEST(RidePath, TheDemoRideKeepsItsEnergyAndItsRider) {
    // The demo track: a lift, a 40 m drop, hills and banked turns.
    TrackData demo;
    FileBuffer buffer;
    ASSERT_TRUE(LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", demo, buffer));
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(demo, trace));
    const RidePath ride(trace);
    ASSERT_GT(ride.Length(), 800.0);
    double lowest = 1e30, highest = -1e30, fastest = 0.0;
    for (double s = 0.0; s <= ride.Length(); s += 0.25) {
        const RidePose p = ride.PoseAt(s);
        lowest = std::min(lowest, p.Height);
        highest = std::max(highest, p.Height);
        fastest = std::max(fastest, p.Speed);
        EXPECT_GE(p.Speed, 3.0 - 1e-9) << s;
        // The eye 1.2 m from the rails' centre line, along the rider's up.
        const double up = (p.Eye.y - p.Height) / 1.2;
        EXPECT_NEAR(up, p.Up.y, 1e-3) << s;
        EXPECT_TRUE(std::isfinite(p.Roll) && std::isfinite(p.Pitch) && std::isfinite(p.Yaw)) << s;
    }
    // No more speed than the whole drop gives, from the lift's 3 m/s.
    EXPECT_LE(fastest, std::sqrt(9.0 + 2.0 * kG * (highest - lowest)) + 1e-6);
    EXPECT_GT(fastest, 0.8 * std::sqrt(2.0 * kG * (highest - lowest)));
    // Frames at 30 per second cover the ride's time.
    EXPECT_EQ(ride.FrameCount(30.0), static_cast<int32_t>(std::floor(ride.Duration() * 30.0 + 1e-9)) + 1);
    EXPECT_GT(ride.Duration(), ride.Length() / fastest);
}

}  // namespace
}  // namespace zq
