// The track-clearance overlay on a small scene: a 9 x 9 grid 2 m apart
// (points at -8..8) and a straight track along z = 0 at y = 1.5.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "editing/TraceFixture.h"
#include "render/ClearanceDraw.h"

namespace zq {
namespace {

using test::OffscreenFrame;
using test::Rgb;
using test::ToRgb;

Terrain SmallGround() {
    Terrain t;
    t.PointsX = t.PointsZ = 9;
    t.SpacingX = t.SpacingZ = 2.0f;
    t.GroundRepeats = t.WaterRepeats = 1.0f;
    t.Heights.Allocate(9, 9);
    return t;
}

TrackTrace StraightTrack() {
    TrackTrace trace;
    TracedSegment s;
    for (float x = -8.0f; x <= 8.0f; x += 0.5f) {
        TracePoint p;
        p.Position = {x, 1.5f, 0.0f};
        s.Points.push_back(p);
    }
    s.PointCount = static_cast<int32_t>(s.Points.size());
    trace.Segments.push_back(s);
    return trace;
}

void SetUpScene(OffscreenFrame& f, const Terrain& ground) {
    f.SetTerrain(ground);
    f.trace = StraightTrack();
    f.track.Segments.Segments.resize(1);
    f.doc.TrackLoaded = true;
    f.view.ViewTextures = false;
    f.view.ViewWater = false;
    f.view.NoLights = true;
    f.LookDown(40.0f);
    f.cursor = {500.0f, 0.0f, 500.0f};  // the cursor far off the scene
}

TEST(ClearanceOverlay, DotsExactlyThePointsTooCloseWithinReach) {
    OffscreenFrame f(200, 200);
    ZQ_START_OR_SKIP(f, true);
    SetUpScene(f, SmallGround());
    f.view.ViewClearance = true;
    f.Draw();
    const Rgb red = ToRgb(f.view.ClearanceColour);
    // Rows z = -4..4 lie within 4 m of the track and 1.5 m below it.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 9; ++col) {
            const Vector3D p{-8.0f + 2.0f * col, 0.25f, -8.0f + 2.0f * row};
            const bool close = row >= 2 && row <= 6;
            EXPECT_EQ(f.AtWorld(p).Near(red, 2), close) << col << "," << row;
        }
    // Between the points the ground shows.
    EXPECT_FALSE(f.AtWorld({-5.0f, 0.0f, -1.0f}).Near(red, 2));
}

TEST(ClearanceOverlay, TunnelStretchesShowThroughTheGround) {
    OffscreenFrame f(200, 200);
    ZQ_START_OR_SKIP(f, true);
    Terrain ground = SmallGround();
    for (int row = 0; row < 9; ++row)
        for (int col = 6; col < 9; ++col) ground.Heights(row, col) = 5.0f;  // x = 4..8
    SetUpScene(f, ground);
    f.view.ViewClearance = true;
    f.view.ClearanceThreshold = -100.0f;  // no dots: only the tunnel
    f.Draw();
    const Rgb cyan = ToRgb(f.view.TunnelColour);
    EXPECT_TRUE(f.AtWorld({6.0f, 1.5f, 0.0f}).Near(cyan, 2));
    EXPECT_TRUE(f.AtWorld({4.5f, 1.5f, 0.0f}).Near(cyan, 2));
    EXPECT_FALSE(f.AtWorld({-4.0f, 1.5f, 0.0f}).Near(cyan, 2)) << "open ground: no tunnel";
    EXPECT_FALSE(f.AtWorld({6.0f, 5.0f, 3.0f}).Near(cyan, 2)) << "beside the track";
}

TEST(ClearanceOverlay, OffOrNothingCloseChangesNoPixel) {
    OffscreenFrame f(160, 120);
    ZQ_START_OR_SKIP(f, true);
    Terrain ground = SmallGround();
    ground.Heights(4, 7) = 6.0f;
    SetUpScene(f, ground);
    const std::vector<uint8_t> plain = f.Draw();
    // Off, whatever the overlay's settings.
    f.view.ClearanceThreshold = 100.0f;
    f.view.ClearanceColour = {0.1f, 0.2f, 0.3f};
    f.view.TunnelColour = {0.3f, 0.2f, 0.1f};
    EXPECT_EQ(f.Draw(), plain);
    // On, over a track that clears everything.
    f.view.ViewClearance = true;
    f.view.ClearanceThreshold = 2.0f;
    f.trace = StraightTrack();
    for (TracePoint& p : f.trace.Segments[0].Points) p.Position.y = 50.0f;
    EXPECT_EQ(f.Draw(), plain);
    // And it does draw when something is close.
    f.view.ClearanceThreshold = 100.0f;
    EXPECT_NE(f.Draw(), plain);
}

TEST(ClearanceOverlay, NeedsTrackAndTerrain) {
    OffscreenFrame f(80, 60);
    ZQ_START_OR_SKIP(f, true);
    SetUpScene(f, SmallGround());
    f.doc.TrackLoaded = false;
    const std::vector<uint8_t> plain = f.Draw();
    f.view.ViewClearance = true;
    EXPECT_EQ(f.Draw(), plain);
}

TEST(ClearanceOverlay, MarksWhereOnlyTheBankedEnvelopeComesClose) {
    OffscreenFrame f(200, 200);
    ZQ_START_OR_SKIP(f, true);
    SetUpScene(f, SmallGround());
    // 2.3 m over the ground, banked by 60 degrees: the rails clear it, the
    // envelope's low edge (0.69 m lower) does not.
    for (TracePoint& p : f.trace.Segments[0].Points) p.Position.y = 2.3f;
    test::FrameAlong(f.trace, 1.0472f);
    f.view.ViewClearance = true;
    f.Draw();
    const Rgb orange = ToRgb(f.view.EnvelopeColour), red = ToRgb(f.view.ClearanceColour);
    EXPECT_TRUE(f.AtWorld({-3.25f, 2.3f, 0.0f}).Near(orange, 2));
    EXPECT_TRUE(f.AtWorld({4.75f, 2.3f, 0.0f}).Near(orange, 2));
    EXPECT_FALSE(f.AtWorld({-4.0f, 0.25f, -4.0f}).Near(red, 2)) << "no dots: the centre line clears";
    // Upright, the envelope clears as the rails do: nothing is marked.
    test::FrameAlong(f.trace, 0.0f);
    f.Draw();
    EXPECT_FALSE(f.AtWorld({-3.25f, 2.3f, 0.0f}).Near(orange, 2));
}

TEST(ClearanceOverlay, FramesThePortalsOfATunnel) {
    OffscreenFrame f(200, 200);
    ZQ_START_OR_SKIP(f, true);
    Terrain ground = SmallGround();
    for (int row = 0; row < 9; ++row)
        for (int col = 3; col <= 5; ++col) ground.Heights(row, col) = 12.0f;  // x = -2..2
    SetUpScene(f, ground);
    test::FrameAlong(f.trace, 0.0f);
    f.view.ViewClearance = true;
    f.view.ClearanceThreshold = -100.0f;  // no dots
    f.Draw();
    const Rgb yellow = ToRgb(f.view.PortalColour);
    // The ground first stands 2.2 + 3 m over the track at x = -2.5 and last
    // at 2.5: the envelope's outline stands there, across the track.
    for (const float x : {-2.5f, 2.5f}) {
        EXPECT_TRUE(f.AtWorld({x, 3.7f, 0.5f}).Near(yellow, 2)) << x;
        EXPECT_TRUE(f.AtWorld({x, 3.7f, -0.5f}).Near(yellow, 2)) << x;
    }
    EXPECT_FALSE(f.AtWorld({0.0f, 3.7f, 0.5f}).Near(yellow, 2)) << "inside the tunnel";
    EXPECT_FALSE(f.AtWorld({-5.0f, 3.7f, 0.5f}).Near(yellow, 2)) << "open ground";
}

}  // namespace
}  // namespace zq
