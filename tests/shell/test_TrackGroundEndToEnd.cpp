// End to end under a real X display: the demo track opens, View > Track
// Clearance is switched on, Terrain > Fit Terrain to Track... embanks the
// ground up to 6 m below the track, the overlay's red dots show in the 3D
// view, Track Profile charts the result and F2 saves it; the saved track then
// runs about 6 m over its ground wherever it is not in a tunnel, and nowhere
// closer.
//
// The outer test starts this same program under xvfb-run with the xcb
// platform, running only the inner test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "Fixture.h"
#include "RunProcess.h"
#include "editing/Clearance.h"
#include "ui/frmFitTerrain.h"
#include "ui/QtPlatform.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"
#include "shell/frmMain.h"
#include "shell/frmTrackProfile.h"
#include "workflow/Editor.h"

namespace zq {
namespace {

TEST(TrackGroundEndToEnd, EmbankFromTheMenusThenSave) {
    if (std::getenv("ZQ_E2E_TRACK")) GTEST_SKIP() << "the inner run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("track_ground_e2e");
    const std::string path =
        fixture::WriteFile(dir + "/Demo.zytrack", fixture::ReadFile(std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack"));
    const fixture::ProcessResult run =
        fixture::RunInnerTestUnderXvfb("TrackGroundEndToEnd.InsideTheEditor", {"ZQ_E2E_TRACK=" + path});
    ZQ_EXPECT_INNER_PASSED(run);
    if (HasFailure()) return;

    TrackData saved;
    FileBuffer buffer;
    ASSERT_TRUE(LoadTrack(path, saved, buffer));
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(saved, trace));
    TrackData original;
    ASSERT_TRUE(LoadTrack(std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack", original, buffer));
    const ClearanceReport before = MeasureClearance(original.Terra, trace, 6.0f);
    const ClearanceReport after = MeasureClearance(saved.Terra, trace, 6.0f);
    ASSERT_EQ(before.Samples.size(), after.Samples.size());
    // The ground came up to 6 m under the track and no higher: most of the
    // track runs within a tenth of that, none closer.
    std::size_t open = 0, within = 0;
    for (std::size_t i = 0; i < after.Samples.size(); ++i) {
        if (before.Samples[i].HasGround && before.Samples[i].Clearance >= 0.0f) {
            ++open;
            within += after.Samples[i].Clearance < 6.1f;
            EXPECT_GE(after.Samples[i].Clearance, std::min(6.0f, before.Samples[i].Clearance) - 0.001f)
                << "trace point " << i;
        }
    }
    EXPECT_GT(within, open * 2 / 3);
    EXPECT_NE(saved.Terra.Heights, original.Terra.Heights);
}

TEST(TrackGroundEndToEnd, InsideTheEditor) {
    const char* track = std::getenv("ZQ_E2E_TRACK");
    if (!track) GTEST_SKIP() << "runs inside the display the outer test starts";

    QtPlatform platform;
    Editor editor(platform);
    frmMain window(editor, true);
    platform.SetOwner(&window);
    window.show();
    ASSERT_TRUE(window.Form_Load({std::string("\"") + track + "\""}));
    ASSERT_TRUE(editor.scene.doc.TrackLoaded && editor.scene.doc.TerrainPresent);
    editor.settings.view.ViewClearance = false;
    editor.settings.view.ClearanceThreshold = 2.0f;
    window.RefreshUI();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    window.mnuViewClearance->trigger();
    ASSERT_TRUE(editor.settings.view.ViewClearance);

    // The dialog is modal: answered from a timer once it is up.
    QTimer answer;
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* f = qobject_cast<frmFitTerrain*>(QApplication::activeModalWidget());
        if (!f || answered) return;
        answered = true;
        f->optMode[1]->setChecked(true);
        f->txtClearance->setText("6");
        QTest::mouseClick(f->btnOkay, Qt::LeftButton);
    });
    answer.start(20);
    window.mnuFitTerrain->trigger();
    answer.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(editor.settings.view.ClearanceThreshold, 6.0f);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);

    // At 6 m the embankment's edge comes closer than the threshold: red dots.
    editor.camera.CameraPos = {95.0f, 32.0f, 235.0f};
    editor.camera.CameraPitch = -8.0f;
    editor.camera.CameraYaw = 36.0f;
    window.RenderScene();
    QTest::qWait(100);
    auto* view = qobject_cast<QOpenGLWidget*>(window.pbOpenGL);
    ASSERT_NE(view, nullptr);
    const QImage picture = view->grabFramebuffer();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) red += picture.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 20) << "the overlay's dots";

    window.mnuTrackProfile->trigger();
    auto* profile = window.findChild<frmTrackProfile*>("frmTrackProfile");
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isVisible());
    EXPECT_GT(profile->pbProfile->Profile().size(), 1000u);
    profile->close();

    QTest::keyPress(&window, Qt::Key_F2);
    QTest::qWait(150);
    QTest::keyRelease(&window, Qt::Key_F2);
    QTest::qWait(100);
    EXPECT_FALSE(editor.scene.doc.TerrainModified);
}

}  // namespace
}  // namespace zq
