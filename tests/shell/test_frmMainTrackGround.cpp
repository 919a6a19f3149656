// The main window's items for the track and its ground: View > Track
// Clearance and Terrain > Fit Terrain to Track...
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <QApplication>
#include <QTest>

#include "MainWindowFixture.h"
#include "platform/qt/ProfileChart.h"
#include "shell/frmTrackProfile.h"
#include "editing/TraceFixture.h"
#include "editing/Clearance.h"
#include "ui/frmFitTerrain.h"

namespace zq {
namespace {

// Heights takes z before x, while SetVertexHeight takes x first. Both are written so that the
// terrain grid and its mesh keep the same height. Nothing here checks the range, and a negative
// index would turn into a huge one in the cast, so callers stay within PointsX and PointsZ.
void StoreHeightForTest(Terrain& t, TerrainMesh& m, int32_t x, int32_t z, float h) {
    t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = h;
    SetVertexHeight(m, x, z, h);
}

struct TrackGroundTest : ::testing::Test, test::MainWindowFixture {};

TEST_F(TrackGroundTest, TrackClearanceIsAViewOptionTheMenuToggles) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuViewClearance, nullptr);
    EXPECT_EQ(w.mnuViewClearance->text(), "Track Clearance");
    EXPECT_TRUE(w.mnuViewClearance->isCheckable());
    EXPECT_FALSE(w.mnuViewClearance->isChecked());
    // Triggering the action runs what a click in the menu would, so the stored setting and the
    // check mark are both tested against one event.
    w.mnuViewClearance->trigger();
    EXPECT_TRUE(editor.settings.view.ViewClearance);
    EXPECT_TRUE(w.mnuViewClearance->isChecked());
    w.mnuViewClearance->trigger();
    EXPECT_FALSE(editor.settings.view.ViewClearance);
}

TEST_F(TrackGroundTest, ExactTerrainIsAViewOptionTheMenuToggles) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuExactTerrain, nullptr);
    EXPECT_EQ(w.mnuExactTerrain->text(), "Exact Terrain");
    EXPECT_TRUE(w.mnuExactTerrain->isCheckable());
    // Read before the first trigger, since the checks below count on starting from off.
    EXPECT_FALSE(w.mnuExactTerrain->isChecked());  // distant ground simplified by default
    w.mnuExactTerrain->trigger();
    EXPECT_TRUE(editor.settings.view.ExactTerrain);
    EXPECT_TRUE(w.mnuExactTerrain->isChecked());
    w.mnuExactTerrain->trigger();
    EXPECT_FALSE(editor.settings.view.ExactTerrain);
}

TEST_F(TrackGroundTest, FitTerrainNeedsTrackAndTerrainAndCarvesThroughItsDialog) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuFitTerrain, nullptr);
    EXPECT_EQ(w.mnuFitTerrain->text(), "Fit Terrain to Track...");
    EXPECT_FALSE(w.mnuFitTerrain->isEnabled());
    GiveTerrain(20.0f);
    // Terrain alone is not enough. No RefreshUI call stands between these checks, so the item's
    // state has to be current once the fixture's Give calls return.
    EXPECT_FALSE(w.mnuFitTerrain->isEnabled()) << "no track";
    GiveTrack();
    EXPECT_TRUE(w.mnuFitTerrain->isEnabled());

    // A track 5 m up over the middle of the 100 x 100 grid (spacing 10).
    std::vector<Vector3D> line;
    // The step of 0.5 is exact in binary, so x reaches 40 without drift and the line has 161
    // points.
    for (float x = -40.0f; x <= 40.0f; x += 0.5f) line.push_back({x, 5.0f, 5.0f});
    editor.trace = test::TraceOf({line});
    // The first function opens the dialog and the second works it while it is up.
    test::WithModal([&] { w.mnuFitTerrain->trigger(); },
                    [](QWidget* modal) {
                        auto* f = qobject_cast<frmFitTerrain*>(modal);
                        // A failed ASSERT returns from this lambda only, not from the test around
                        // it.
                        ASSERT_NE(f, nullptr);
                        f->txtClearance->setText("2.5");
                        f->btnOkay->click();
                    });
    double ground = 0.0;
    ASSERT_TRUE(GroundHeightAt(editor.scene.terrain, 0.0, 5.0, ground));
    // Under the line at x = 0, z = 5 the ground drops from 20 to the track's height less the typed
    // clearance: 5 - 2.5 = 2.5.
    EXPECT_NEAR(ground, 2.5, 1e-5);
    // The clearance typed in the dialog also becomes the view's threshold.
    EXPECT_EQ(editor.settings.view.ClearanceThreshold, 2.5f);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_TRUE(editor.history.CanUndo);
}

TEST_F(TrackGroundTest, TrackProfileChartsTheTrackAndLooksAtADoubleClickedPlace) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuTrackProfile, nullptr);
    EXPECT_EQ(w.mnuTrackProfile->text(), "Track Profile...");
    EXPECT_FALSE(w.mnuTrackProfile->isEnabled());
    GiveTerrain(20.0f);
    GiveTrack();
    ASSERT_TRUE(w.mnuTrackProfile->isEnabled());
    // 5 m up from x = -40 to 40: through the ground (20 m) all the way.
    std::vector<Vector3D> line;
    for (float x = -40.0f; x <= 40.0f; x += 0.5f) line.push_back({x, 5.0f, 5.0f});
    editor.trace = test::TraceOf({line});
    w.show();
    const int viewHeight = w.pbOpenGL->height();
    w.mnuTrackProfile->trigger();
    auto* profile = w.findChild<frmTrackProfile*>("frmTrackProfile");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_FALSE(profile->isModal());
    EXPECT_EQ(profile->windowTitle(), "Track Profile");
    // Docked below the 3D view, which makes room for it: the place a double
    // click looks at is never behind the chart.
    EXPECT_EQ(w.dockWidgetArea(profile), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(profile->isFloating());
    QApplication::processEvents();
    EXPECT_GE(profile->mapTo(&w, QPoint(0, 0)).y(), w.pbOpenGL->mapTo(&w, QPoint(0, w.pbOpenGL->height())).y());
    EXPECT_LE(w.pbOpenGL->height(), viewHeight);
    ProfileChartView* chart = profile->pbProfile;
    ASSERT_EQ(chart->Profile().size(), line.size());
    EXPECT_FLOAT_EQ(chart->Profile()[0].Point.Clearance, -15.0f);
    EXPECT_EQ(ProfilePointText(chart->Profile()[0]),
              "Distance: 0.0 m\nTrack: 5.00 m\nGround: 20.00 m\nClearance: -15.00 m\nEnvelope clearance: -15.00 m");

    // The chart's last column is the track's end: a double click there looks at it.
    const ProfileChartFrame frame = ProfileChartFrameFor(chart->rect(), chart->Profile(), 2.0f);
    const QPoint end(static_cast<int>(frame.plot.right()) - 1, chart->height() / 2);
    EXPECT_EQ(chart->PointAt(end.x()), static_cast<int>(line.size()) - 1);
    QTest::mouseMove(chart, end);
    EXPECT_EQ(chart->Highlight(), static_cast<int>(line.size()) - 1);
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FLOAT_EQ(editor.camera.CameraPos.x, 40.0f);
    EXPECT_FLOAT_EQ(editor.camera.CameraPos.y, 13.0f);
    EXPECT_FLOAT_EQ(editor.camera.CameraPos.z, 25.0f);
    EXPECT_LT(editor.camera.CameraPitch, 0.0f);

    // A carve through the door redraws the profile: the track now clears the ground.
    EditHeights(editor.Door(), "Edit", [](Terrain& t, TerrainMesh& m) {
        for (int32_t z = 0; z < t.PointsZ; ++z)
            for (int32_t x = 0; x < t.PointsX; ++x) StoreHeightForTest(t, m, x, z, 1.0f);
    });
    EXPECT_FLOAT_EQ(chart->Profile()[0].Point.Clearance, 4.0f);
    profile->close();
}

// The chart names what it draws: a legend across its top (the band and the
// envelope's stretches only when there are such), the height axis its unit.
TEST(ProfileChart, HasALegendAndTheHeightAxisHasItsUnit) {
    std::vector<ProfilePoint> profile(50);
    for (std::size_t i = 0; i < profile.size(); ++i) {
        profile[i].Along = static_cast<double>(i);
        profile[i].Point.Position = {static_cast<float>(i), 12.0f, 0.0f};
        profile[i].Point.HasGround = true;
        profile[i].Point.Ground = 8.0f;
        profile[i].Point.Clearance = 4.0f;
    }
    EXPECT_EQ(ProfileLegend(profile, 2.0f), (QStringList{"Track", "Tunnel", "Ground", "Within 2 m of the ground"}));
    EXPECT_EQ(ProfileLegend(profile, 0.0f), (QStringList{"Track", "Tunnel", "Ground"}));
    profile[10].EnvelopeClose = true;
    EXPECT_EQ(ProfileLegend(profile, 2.5f).last(), "Envelope closer than 2.5 m");

    const int width = 600, height = 300;
    const std::vector<uint8_t> rgb = ProfileChartPixels(profile, 2.0f, width, height);
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
        return QColor(rgb[at], rgb[at + 1], rgb[at + 2]);
    };
    const ProfileChartFrame frame = ProfileChartFrameFor(QRect(0, 0, width, height), profile, 2.0f);
    // The legend's track swatch above the plot, in the track's colour.
    int trackInk = 0;
    for (int y = 0; y < static_cast<int>(frame.plot.top()); ++y)
        for (int x = static_cast<int>(frame.plot.left()); x < static_cast<int>(frame.plot.left()) + 20; ++x)
            trackInk += pixel(x, y) == QColor(20, 60, 200);
    EXPECT_GT(trackInk, 5);
    // The axis title up the left edge: dark text left of the numbers.
    int title = 0;
    for (int y = static_cast<int>(frame.plot.top()); y < static_cast<int>(frame.plot.bottom()); ++y)
        for (int x = 0; x < 14; ++x) title += pixel(x, y).lightness() < 128;
    EXPECT_GT(title, 20);
}

}  // namespace
}  // namespace zq
