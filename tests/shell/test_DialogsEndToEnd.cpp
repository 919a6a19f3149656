// End to end: the dialogs and the view tell the truth under a real X display
// without a window manager (where nothing activates the main window again
// after a dialog). The outer test starts this program under xvfb-run (xcb)
// to run the inner test, which builds the editor as main() does: with
// "Never Import The New Terrain" standing, an import over a modified
// terrain opens no dialog (not even the save question) and changes
// nothing; after Erode's OK the 3D view draws a new frame by itself and its
// pixels show the eroded ground.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "Fixture.h"
#include "HillyTrack.h"
#include "MainWindowFixture.h"
#include "RunProcess.h"
#include "document/DocumentChanges.h"
#include "scene/TrackFile.h"
#include "shell/frmMain.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "ui/frmErode.h"
#include "workflow/Editor.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

const char* Track() { return std::getenv("ZQ_DIALOGS_E2E"); }

// Runs `run` while every modal window that opens is handed to `answer`.
void Answering(const std::function<void(QWidget*)>& answer, const std::function<void()>& run) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) answer(modal);
    });
    poll.start();
    run();
    poll.stop();
}

// How many pixels differ between two pictures of one size.
int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) different += a.pixel(x, y) != b.pixel(x, y);
    return different;
}

TEST(DialogsEndToEnd, NeverImportRefusesAndErodeRedrawsWithoutActivation) {
    if (Track()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("dialogs_e2e");
    TrackData ride = test::HillyTrack(40);
    FileBuffer bytes;
    ASSERT_TRUE(EncodeTrack(ride, bytes));
    const std::string track = fixture::WriteFile(dir + "/Ride.zytrack", bytes);
    ZQ_EXPECT_INNER_PASSED(
        fixture::RunInnerTestUnderXvfb("DialogsEndToEnd.InsideTheEditor", {"ZQ_DIALOGS_E2E=" + track}));
}

TEST(DialogsEndToEnd, InsideTheEditor) {
    if (!Track()) GTEST_SKIP() << "runs inside the display the outer test starts";
    QtPlatform platform;
    Editor editor(platform);
    frmMain window(editor, true);
    platform.SetOwner(&window);
    window.show();
    ASSERT_TRUE(window.Form_Load({Track()}));
    ASSERT_TRUE(editor.scene.doc.TerrainPresent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* view = static_cast<GLView*>(window.pbOpenGL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->PaintedFrames() > 0; }, 5000));
    QTest::qWait(200);

    // A modified terrain and a standing "never": no question, no file
    // dialog, no import, from any of the import commands.
    EditHeights(editor.Door(), "Raise", [](Terrain& t, TerrainMesh&) { t.Heights(5, 5) += 3.0f; });
    ASSERT_TRUE(editor.scene.doc.TerrainModified);
    editor.settings.AskImportOverwrite = AskSecondChoice;
    const Terrain before = editor.scene.terrain;
    QStringList opened;
    const auto refuse = [&](QWidget* modal) {
        opened << modal->metaObject()->className();
        modal->close();
    };
    for (const std::function<void()>& import : std::vector<std::function<void()>>{
             [&] { window.mnuImportTerrain_Click(); }, [&] { window.mnuImportTrack_Click(); },
             [&] { window.mnuImportBMP_Click(); }, [&] { window.mnuImportPicture_Click(); },
             [&] { window.mnuImportTerragen_Click(); }, [&] { window.mnuImportHeights_Click(); }})
        Answering(refuse, import);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    EXPECT_TRUE(editor.scene.terrain.Heights == before.Heights);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);

    // Erode through its dialog; afterwards nothing but the change itself
    // may bring the new frame.
    const int framesBefore = view->PaintedFrames();
    const QImage pictureBefore = view->grabFramebuffer();
    bool eroding = false;
    Answering(
        [&](QWidget* modal) {
            auto* erode = qobject_cast<frmErode*>(modal);
            if (!erode || eroding) return;
            eroding = true;
            erode->optProcess[0]->setChecked(true);  // thermal: quick and strong on these hills
            erode->txtStrength->setValue(200);
            erode->txtTalus->setValue(1.0);
            erode->btnMain[0]->click();
        },
        [&] { window.mnuErode_Click(); });
    ASSERT_TRUE(eroding);
    ASSERT_FALSE(editor.scene.terrain.Heights == before.Heights);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->PaintedFrames() > framesBefore; }, 3000))
        << "no frame was drawn after Erode";
    EXPECT_GT(DifferentPixels(pictureBefore, view->grabFramebuffer()), 100);
}

// Offscreen: the position read-out and the frame follow the document's
// change notice, whoever made the change; the cursor's height is the ground
// under it now, not at the last frame.
TEST(DialogsEndToEnd, CursorReadoutAndFrameFollowEveryChange) {
    test::MainWindowFixture f;
    f.GiveTerrain(20.0f);
    f.editor.CursorPos = {0.0f, 0.0f, 0.0f};
    f.window->UpdatePositionDisplay();
    EXPECT_EQ(f.window->lblCursorPos[1]->text().toStdString(), FormatPosition(20.0f));

    const int frames = f.window->FramesDrawn();
    EditHeights(f.editor.Door(), "Raise", [](Terrain& t, TerrainMesh&) {
        for (int32_t z = 0; z < t.PointsZ; ++z)
            for (int32_t x = 0; x < t.PointsX; ++x) t.Heights(z, x) += 5.0f;
    });
    EXPECT_GT(f.window->FramesDrawn(), frames);
    EXPECT_EQ(f.window->lblCursorPos[1]->text().toStdString(), FormatPosition(25.0f));
}

}  // namespace
}  // namespace zq
