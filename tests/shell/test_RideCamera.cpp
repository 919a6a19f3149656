// The ride camera: P starts and pauses it, Escape ends it and puts the camera
// back, the status bar shows where the ride is, how fast and how high.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "MainWindowFixture.h"
#include "editing/TraceFixture.h"
#include "shell/RideCamera.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

using test::MainWindowFixture;

// 60 m along +X at 4 m, rails half a metre either side, frames along it.
TrackTrace LevelTrace() {
    TrackTrace trace = test::TraceOf({test::Line(-30.0f, 30.0f, 0.5f, 4.0f)});
    test::FrameAlong(trace, 0.0f);
    TrackData track;
    track.Track.Style = 0;
    track.Segments.Segments.resize(1);
    BuildRailSamples(track, trace);
    return trace;
}

TEST(RideCamera, RidesPausesAndPutsTheCameraBack) {
    QStatusBar bar;
    CameraState camera;
    camera.CameraPos = {7.0f, 80.0f, -3.0f};
    camera.CameraPitch = -20.0f;
    camera.CameraYaw = 135.0f;
    const CameraState before = camera;
    int moves = 0;
    RideCamera ride(
        &bar, camera, [&] { ++moves; }, nullptr);
    EXPECT_FALSE(ride.barRidePosition->isVisibleTo(&bar));

    ASSERT_TRUE(ride.StartOrPause(LevelTrace()));
    EXPECT_TRUE(ride.Active());
    EXPECT_FALSE(ride.Paused());
    EXPECT_TRUE(ride.tmrRide->isActive());
    EXPECT_TRUE(ride.barRidePosition->isVisibleTo(&bar));
    // At the start, at the rider's eye, looking along +X (yaw -90).
    EXPECT_NEAR(camera.CameraPos.x, -30.0f, 1e-4f);
    EXPECT_NEAR(camera.CameraPos.y, 5.2f, 1e-4f);
    EXPECT_NEAR(camera.CameraYaw, -90.0f, 1e-3f);
    EXPECT_EQ(ride.lblRideSpeed->text(), "Speed: 3.0 m/s");
    EXPECT_EQ(ride.lblRideHeight->text(), "Height: 4.0 m");
    EXPECT_EQ(ride.barRidePosition->value(), 0);

    // Level: the least speed, 3 m/s; 10 s is 30 m, half the ride.
    for (int i = 0; i < 40; ++i) ride.Advance(0.25);
    EXPECT_NEAR(ride.Along(), 30.0, 1e-6);
    EXPECT_NEAR(camera.CameraPos.x, 0.0f, 1e-4f);
    EXPECT_EQ(ride.barRidePosition->value(), 500);
    EXPECT_GT(moves, 40);

    // P pauses: time passes, the camera stays. P again goes on.
    ASSERT_TRUE(ride.StartOrPause(LevelTrace()));
    EXPECT_TRUE(ride.Paused());
    EXPECT_FALSE(ride.tmrRide->isActive());
    ride.Advance(0.25);
    EXPECT_NEAR(ride.Along(), 30.0, 1e-6);
    ASSERT_TRUE(ride.StartOrPause(LevelTrace()));
    ride.Advance(0.25);
    EXPECT_NEAR(ride.Along(), 30.75, 1e-6);
    // A long stall moves it by a quarter of a second at most.
    ride.Advance(30.0);
    EXPECT_NEAR(ride.Along(), 31.5, 1e-6);

    // At the end it waits; P rides again from the start.
    for (int i = 0; i < 200; ++i) ride.Advance(0.25);
    EXPECT_NEAR(ride.Along(), 60.0, 1e-4);
    EXPECT_TRUE(ride.Paused());
    ASSERT_TRUE(ride.StartOrPause(LevelTrace()));
    EXPECT_NEAR(ride.Along(), 0.0, 1e-9);
    EXPECT_FALSE(ride.Paused());

    // Escape: the camera is where it was, the read-out goes.
    ride.Stop();
    EXPECT_FALSE(ride.Active());
    EXPECT_FALSE(ride.tmrRide->isActive());
    EXPECT_EQ(camera.CameraPos, before.CameraPos);
    EXPECT_EQ(camera.CameraPitch, before.CameraPitch);
    EXPECT_EQ(camera.CameraYaw, before.CameraYaw);
    EXPECT_EQ(camera.CameraRoll, 0.0f);
    EXPECT_FALSE(ride.barRidePosition->isVisibleTo(&bar));
    EXPECT_FALSE(ride.lblRideSpeed->isVisibleTo(&bar));
}

TEST(RideCamera, NothingToRideStartsNothing) {
    QStatusBar bar;
    CameraState camera;
    const CameraState before = camera;
    RideCamera ride(&bar, camera, nullptr, nullptr);
    EXPECT_FALSE(ride.StartOrPause(TrackTrace{}));
    EXPECT_FALSE(ride.Active());
    EXPECT_EQ(camera.CameraPos, before.CameraPos);
    ride.Stop();  // nothing to stop
    EXPECT_EQ(camera.CameraPos, before.CameraPos);
}

struct RideCameraWindow : ::testing::Test, MainWindowFixture {};

TEST_F(RideCameraWindow, ViewRideCameraIsPAndEscapeStopsIt) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuRideCamera, nullptr);
    EXPECT_TRUE(w.mnuRideCamera->text().startsWith("Ride Camera")) << w.mnuRideCamera->text().toStdString();
    EXPECT_TRUE(w.mnuRideCamera->text().contains("P"));
    EXPECT_FALSE(w.mnuRideCamera->isEnabled()) << "no track";
    GiveTerrain(0.0f);
    GiveTrack();
    editor.trace = LevelTrace();
    ASSERT_TRUE(w.mnuRideCamera->isEnabled());
    editor.camera.CameraPos = {1.0f, 50.0f, 2.0f};
    const CameraState before = editor.camera;

    QTest::keyClick(window.get(), Qt::Key_P);
    ASSERT_TRUE(w.rideCamera->Active());
    EXPECT_TRUE(w.mnuRideCamera->isChecked());
    EXPECT_NEAR(editor.camera.CameraPos.y, 5.2f, 1e-4f);
    EXPECT_TRUE(w.rideCamera->barRidePosition->isVisibleTo(&w));
    // The camera read-out follows the ride.
    w.rideCamera->Advance(0.25);
    EXPECT_EQ(w.lblCameraPos[0]->text().toStdString(), FormatPosition(editor.camera.CameraPos.x));

    QTest::keyClick(window.get(), Qt::Key_P);
    EXPECT_TRUE(w.rideCamera->Paused());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(w.rideCamera->Active());
    EXPECT_FALSE(w.mnuRideCamera->isChecked());
    EXPECT_EQ(editor.camera.CameraPos, before.CameraPos);
    EXPECT_FALSE(w.rideCamera->barRidePosition->isVisibleTo(&w));

    // Closing the track ends a ride.
    w.mnuRideCamera->trigger();
    ASSERT_TRUE(w.rideCamera->Active());
    editor.scene.doc.TrackLoaded = false;
    w.DocumentChanged(ChangeTrack);
    EXPECT_FALSE(w.rideCamera->Active());
    EXPECT_EQ(editor.camera.CameraPos, before.CameraPos);
}

}  // namespace
}  // namespace zq
