// End to end under a real X server: keys pressed the way `xdotool key`
// presses them (press and release at once) and the pointer moved the way a
// person moves it. A quick F tap flips and a quick F2 tap saves; W held while
// a menu opens and released inside it leaves the camera still once the menu
// closes; Escape leaves the capture and the pointer then moves freely; the
// window cannot be made smaller than its minimum, and its toolbar then wraps.
//
// The outer test starts this program under xvfb-run (xcb) to run one inner
// test, which builds the editor as main() does and drives it through xdotool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "Fixture.h"
#include "HillyTrack.h"
#include "RunProcess.h"
#include "ui/QtPlatform.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"
#include "shell/frmMain.h"
#include "workflow/Editor.h"

namespace zq {
namespace {

constexpr int32_t kPoints = 40;
constexpr const char* kXdotool = "/usr/bin/xdotool";

const char* Dir() { return std::getenv("ZQ_KEYS_E2E"); }

bool CanRunDisplay() { return fixture::CanRunUnderXvfb() && FileExists(kXdotool); }

void RunInside(const std::string& name, const std::string& dir) {
    ZQ_EXPECT_INNER_PASSED(fixture::RunInnerTestUnderXvfb("KeysEndToEnd." + name,
                                                          {"ZQ_KEYS_E2E=" + dir, "XDG_STATE_HOME=" + dir + "/state"}));
}

// xdotool with `args`, then the events it caused are handled.
void Xdotool(const std::vector<std::string>& args, int settleMs = 150) {
    const fixture::ProcessResult r = fixture::RunProcess(kXdotool, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    QTest::qWait(settleMs);
}

std::string Num(int v) { return std::to_string(v); }

// The editor as main() builds it, on the track in `dir`, with the keyboard.
struct LiveEditor {
    QtPlatform platform;
    Editor editor{platform};
    frmMain window{editor, true};
    QTimer dismiss;

    explicit LiveEditor(const std::vector<std::string>& arguments) {
        platform.SetOwner(&window);
        // A box that opens (a texture the sample terrain names is missing)
        // is dismissed so the run goes on.
        QObject::connect(&dismiss, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        dismiss.start(50);
        window.show();
        loaded = window.Form_Load(arguments);
        editor.sculpt = SculptSettings{};
        editor.settings.StayAbove = false;
        window.RefreshUI();
        exposed = QTest::qWaitForWindowExposed(&window);
        window.activateWindow();
        QTest::qWait(300);
    }
    bool loaded = false;
    bool exposed = false;
};

TEST(KeysEndToEnd, QuickTapsHeldKeysMenusAndEscape) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!CanRunDisplay()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    const std::string dir = fixture::TempDir("keys_e2e");
    TrackData hilly = test::HillyTrack(kPoints);
    FileBuffer bytes;
    ASSERT_TRUE(EncodeTrack(hilly, bytes));
    const std::string path = fixture::WriteFile(dir + "/Ride.zytrack", bytes);
    RunInside("InsideKeys", dir);

    // The quick F tap flipped the ground and the quick F2 tap saved it.
    TrackData saved;
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(path), saved));
    TrackData original;
    ASSERT_TRUE(DecodeTrack(bytes, original));
    int changed = 0;
    for (int32_t z = 0; z < kPoints; ++z)
        for (int32_t x = 0; x < kPoints; ++x) changed += saved.Terra.Heights(z, x) != original.Terra.Heights(z, x);
    EXPECT_GT(changed, 0);
}

TEST(KeysEndToEnd, InsideKeys) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({dir + "/Ride.zytrack"});
    ASSERT_TRUE(e.loaded);
    ASSERT_TRUE(e.exposed);
    ASSERT_TRUE(e.editor.scene.doc.TerrainPresent);
    frmMain& w = e.window;
    Editor& ed = e.editor;
    // The cursor on a slope, with the largest preset area.
    ed.CursorPos = {0.0f, 0.0f, 0.0f};
    ed.sculpt.SculptSize = 5;
    const QPoint centre = w.pbOpenGL->mapToGlobal(w.pbOpenGL->rect().center());
    Xdotool({"mousemove", Num(centre.x()), Num(centre.y())});

    // F: pressed and released at once, faster than a tick.
    Xdotool({"key", "--delay", "0", "f"});
    EXPECT_EQ(ed.history.undo.size(), 1u);
    EXPECT_TRUE(ed.scene.doc.TerrainModified);
    // F2 the same way: saved.
    Xdotool({"key", "--delay", "0", "F2"}, 300);
    EXPECT_FALSE(ed.scene.doc.TerrainModified);
    EXPECT_FALSE(w.isWindowModified());

    // W held, the File menu opened with the mouse, W released inside it.
    const Vector3D start = ed.camera.CameraPos;
    Xdotool({"keydown", "w"}, 200);
    EXPECT_NE(ed.camera.CameraPos.z, start.z);  // it flies while held
    const QRect item = w.menuBar()->actionGeometry(w.mnuFile->menuAction());
    const QPoint file = w.menuBar()->mapToGlobal(item.center());
    Xdotool({"mousemove", Num(file.x()), Num(file.y()), "click", "1"}, 300);
    EXPECT_TRUE(w.mnuFile->isVisible());
    Xdotool({"keyup", "w"});
    // Right moves to the next menu: the key is the menu's, not the camera's.
    const float yaw = ed.camera.CameraYaw;
    Xdotool({"key", "Right"});
    EXPECT_TRUE(w.mnuEdit->isVisible());
    EXPECT_FLOAT_EQ(ed.camera.CameraYaw, yaw);
    Xdotool({"key", "Escape", "Escape", "Escape"}, 300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    const Vector3D still = ed.camera.CameraPos;
    QTest::qWait(300);
    EXPECT_FLOAT_EQ(ed.camera.CameraPos.x, still.x);
    EXPECT_FLOAT_EQ(ed.camera.CameraPos.z, still.z);
    EXPECT_FALSE(w.tmrKeyboard->isActive());

    // W held while a dialog opens (F12: Save As) and released inside it.
    // The dialog runs its own loop, so the release and the close come from a
    // timer while it is open.
    e.dismiss.stop();
    bool dialogSeen = false;
    QTimer inDialog;
    inDialog.setSingleShot(true);
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        dialogSeen = dialog != nullptr;
        Xdotool({"keyup", "w"}, 200);
        if (dialog) dialog->close();
    });
    Xdotool({"keydown", "w"}, 200);
    inDialog.start(600);
    Xdotool({"key", "--delay", "0", "F12"}, 1200);
    EXPECT_TRUE(dialogSeen);
    QTest::qWait(200);
    const Vector3D after = ed.camera.CameraPos;
    QTest::qWait(300);
    EXPECT_FLOAT_EQ(ed.camera.CameraPos.z, after.z);
    EXPECT_FALSE(w.tmrKeyboard->isActive());
    e.dismiss.start(50);

    // A right click captures: the pointer is pinned to the window's centre.
    Xdotool({"mousemove", Num(centre.x()), Num(centre.y()), "click", "3"}, 300);
    ASSERT_TRUE(w.mouse().Captured);
    EXPECT_FALSE(w.lblCaptureHint->isHidden());
    // Escape releases it: the pointer then goes where it is moved.
    Xdotool({"key", "Escape"});
    EXPECT_FALSE(w.mouse().Captured);
    EXPECT_EQ(w.mouse().MouseState, MouseFree);
    EXPECT_TRUE(w.lblCaptureHint->isHidden());
    const QPoint away(centre.x() - 150, centre.y() + 120);
    Xdotool({"mousemove", Num(away.x()), Num(away.y())}, 300);
    EXPECT_EQ(QCursor::pos(), away);

    // The window cannot be made smaller than its minimum, nor the 3D view
    // smaller than 128 x 128.
    const QSize least = w.minimumSize();
    ASSERT_GT(least.width(), 100);
    Xdotool({"windowsize", Num(static_cast<int>(w.winId())), "100", "100"}, 500);
    EXPECT_GE(w.width(), least.width());
    EXPECT_GE(w.height(), least.height());
    EXPECT_GE(w.pbOpenGL->width(), 128);
    EXPECT_GE(w.pbOpenGL->height(), 128);
    // Nothing of the toolbar strip lies outside it, however it wraps.
    const QRect strip = w.fmeToolbar->rect();
    for (QWidget* control : {static_cast<QWidget*>(w.btnToolbar[14]), static_cast<QWidget*>(w.lblCursorPos[2]),
                             static_cast<QWidget*>(w.lblSculptSize)})
        EXPECT_TRUE(strip.contains(QRect(control->mapTo(w.fmeToolbar, QPoint(0, 0)), control->size())));
    w.close();
}

}  // namespace
}  // namespace zq
