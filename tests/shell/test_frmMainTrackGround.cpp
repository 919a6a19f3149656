// The main window's items for the track and its ground: View > Track
// Clearance and Terrain > Fit Terrain to Track...
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "editing/TraceFixture.h"
#include "editing/Clearance.h"
#include "editing/frmFitTerrain.h"

namespace zq {
namespace {

struct TrackGroundTest : ::testing::Test, test::MainWindowFixture {};

TEST_F(TrackGroundTest, TrackClearanceIsAViewOptionTheMenuToggles) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuViewClearance, nullptr);
    EXPECT_EQ(w.mnuViewClearance->text(), "Track Clearance");
    EXPECT_TRUE(w.mnuViewClearance->isCheckable());
    EXPECT_FALSE(w.mnuViewClearance->isChecked());
    w.mnuViewClearance->trigger();
    EXPECT_TRUE(editor.settings.view.ViewClearance);
    EXPECT_TRUE(w.mnuViewClearance->isChecked());
    w.mnuViewClearance->trigger();
    EXPECT_FALSE(editor.settings.view.ViewClearance);
}

TEST_F(TrackGroundTest, FitTerrainNeedsTrackAndTerrainAndCarvesThroughItsDialog) {
    frmMain& w = *window;
    w.RefreshUI();
    ASSERT_NE(w.mnuFitTerrain, nullptr);
    EXPECT_EQ(w.mnuFitTerrain->text(), "Fit Terrain to Track...");
    EXPECT_FALSE(w.mnuFitTerrain->isEnabled());
    GiveTerrain(20.0f);
    EXPECT_FALSE(w.mnuFitTerrain->isEnabled()) << "no track";
    GiveTrack();
    EXPECT_TRUE(w.mnuFitTerrain->isEnabled());

    // A track 5 m up over the middle of the 100 x 100 grid (spacing 10).
    std::vector<Vector3D> line;
    for (float x = -40.0f; x <= 40.0f; x += 0.5f) line.push_back({x, 5.0f, 5.0f});
    editor.trace = test::TraceOf({line});
    test::WithModal([&] { w.mnuFitTerrain->trigger(); },
                    [](QWidget* modal) {
                        auto* f = qobject_cast<frmFitTerrain*>(modal);
                        ASSERT_NE(f, nullptr);
                        f->txtClearance->setText("2.5");
                        f->btnOkay->click();
                    });
    double ground = 0.0;
    ASSERT_TRUE(GroundHeightAt(editor.scene.terrain, 0.0, 5.0, ground));
    EXPECT_NEAR(ground, 2.5, 1e-5);
    EXPECT_EQ(editor.settings.view.ClearanceThreshold, 2.5f);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_TRUE(editor.history.CanUndo);
}

}  // namespace
}  // namespace zq
