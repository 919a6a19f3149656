// The splash, layout minimum, key numbering and the small windows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <optional>
#include <vector>

#include "Fixture.h"
#include "MainWindowFixture.h"
#include "shell/QtKeys.h"
#include "shell/StartupReadAhead.h"
#include "shell/frmAbout.h"
#include "shell/frmKeyboardShortcuts.h"
#include "shell/frmSplash.h"

namespace zq {
namespace {

// The codes name keys, not characters: both Enter keys give 13, and an exclamation mark gives 49
// just as the 1 does. A key without a code gives -1.
TEST(EditorKeyCodes, OneTableForTheKeyNumbers) {
    const std::pair<int, int32_t> cases[] = {
        {Qt::Key_Shift, 16},  {Qt::Key_Control, 17}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},     {Qt::Key_Right, 39},   {Qt::Key_Down, 40},   {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
        {Qt::Key_Space, 32},  {Qt::Key_1, 49},       {Qt::Key_6, 54},      {Qt::Key_Exclam, 49},   {Qt::Key_A, 65},
        {Qt::Key_W, 87},      {Qt::Key_Z, 90},       {Qt::Key_F2, 113},    {Qt::Key_F5, 116},      {Qt::Key_F12, 123},
        {Qt::Key_unknown, -1}};
    for (const auto& [qt, code] : cases) EXPECT_EQ(EditorKeyCode(qt), code) << std::hex << qt;
}

TEST(MainWindowLayout, ViewNeverBelowTheMinimum) {
    test::MainWindowFixture f;
    // Far below the minimum on purpose; the layout has to hold the view at its least size anyway.
    f.window->resize(60, 60);
    f.window->show();
    QApplication::processEvents();
    // The minimum grows with the screen's resolution: at 96 dpi it is 1920 * 96 / 1440 = 128
    // pixels.
    const int minimum = static_cast<int>(std::lround(1920.0 * f.window->logicalDpiX() / 1440.0));
    EXPECT_GE(f.window->pbOpenGL->width(), minimum);
    EXPECT_GE(f.window->pbOpenGL->height(), minimum);
    f.window->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(f.window->pbOpenGL->width(), f.window->centralWidget()->width());
    // Together with the line below, this says that the view starts right under the toolbar and
    // ends at the bottom of the central widget, with no gap and no overlap.
    EXPECT_EQ(f.window->pbOpenGL->y(), f.window->fmeToolbar->height());
    EXPECT_EQ(f.window->pbOpenGL->y() + f.window->pbOpenGL->height(), f.window->centralWidget()->height());
}

// The size is the wanted one, cut to the free area less the frame and then raised to the minimum.
// For 1024 x 740 that is 1024 - 16 = 1008 by 740 - 48 = 692. For 1280 x 700 the width stays 1240,
// as 1264 would fit, and only the height drops to 652. For 300 x 300 the cut gives 284 x 252, and
// the minimum wins.
TEST(MainWindowLayout, FirstSizeFitsTheScreensFreeArea) {
    const QSize frame(16, 48);
    const QSize least(320, 360);
    const struct {
        QRect available;
        QSize expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1050), QSize(1240, 800)},  // room enough: as wanted
        {QRect(0, 0, 1024, 740), QSize(1008, 692)},   // a small screen: its free area less a frame
        {QRect(0, 30, 1280, 700), QSize(1240, 652)},  // a panel takes height
        {QRect(0, 0, 300, 300), QSize(320, 360)},     // never below the minimum
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstWindowSize(QSize(1240, 800), c.available, frame, least), c.expected) << c.available.width();

    // The window itself starts within the screen it is on.
    test::MainWindowFixture f;
    const QRect available = f.window->screen()->availableGeometry();
    EXPECT_LE(f.window->width(), available.width());
    EXPECT_LE(f.window->height(), available.height());
    EXPECT_GE(f.window->width(), f.window->minimumSizeHint().width());
}

TEST(MainWindowStartUp, SplashSaysReadyAndClosesLater) {
    test::MainWindowFixture f;
    QStringList statuses;
    // Connected before Form_Load, because the statuses are sent while it runs.
    QObject::connect(f.window.get(), &frmMain::StatusShown, [&](const QString& s) { statuses << s; });
    ASSERT_TRUE(f.window->Form_Load({}));
    // The whole list is compared: without a file on the command line there must be no status about
    // opening a track.
    EXPECT_EQ(statuses, QStringList({"Initializing Settings...", "Initializing OpenGL...", "Ready."}));
    frmSplash* splash = f.window->Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lblStatus->text(), "Ready.");
    EXPECT_EQ(splash->tmrSplash->interval(), 750);
    EXPECT_TRUE(splash->tmrSplash->isActive());
    // Runs the event loop until the 750 ms timer has closed the splash, for 3 seconds at most.
    // From here on the window no longer has a splash, so the pointer taken above is not used
    // again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->Splash() == nullptr; }, 3000));
    // Setting up the scene at the start must not leave a step that the user could undo.
    EXPECT_FALSE(f.editor.history.CanUndo);
    EXPECT_EQ(f.editor.camera.CameraPos.y, 10.0f);
}

TEST(MainWindowStartUp, WorkPutOffUntilTheFirstFrameRunsOnceAfterStartUp) {
    test::MainWindowFixture f;  // no 3D view: the first frame is the end of Form_Load
    std::vector<int> ran;
    f.window->AfterFirstFrame([&] { ran.push_back(1); });
    f.window->AfterFirstFrame([&] { ran.push_back(2); });
    QApplication::processEvents();
    EXPECT_TRUE(ran.empty());  // not before start-up
    ASSERT_TRUE(f.window->Form_Load({}));
    EXPECT_TRUE(ran.empty());  // nor within it
    QApplication::processEvents();
    EXPECT_EQ(ran, std::vector<int>({1, 2}));
    f.window->AfterFirstFrame([&] { ran.push_back(3); });  // later work runs at once
    QApplication::processEvents();
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));
}

TEST(MainWindowStartUp, QuotedCommandLineTrackIsOpened) {
    const std::string dir = fixture::TempDir("startup_open");
    const std::string path = fixture::WriteFile(dir + "/MyRide.ZYTRACK", fixture::SampleTrack());
    test::MainWindowFixture f;
    QStringList statuses;
    QObject::connect(f.window.get(), &frmMain::StatusShown, [&](const QString& s) { statuses << s; });
    // The path arrives wrapped in double quotes, which have to be removed before the file can be
    // found. The extension is in capitals, so it has to be matched without regard to case.
    ASSERT_TRUE(f.window->Form_Load({"\"" + path + "\""}));
    EXPECT_TRUE(statuses.contains("Opening Track..."));
    EXPECT_TRUE(f.editor.scene.doc.TrackLoaded);
    EXPECT_TRUE(f.editor.scene.doc.TerrainPresent);
    // Terrain that came with the track counts as loaded, not as edited.
    EXPECT_FALSE(f.editor.scene.doc.TerrainModified);
    EXPECT_FALSE(f.editor.history.CanUndo);
    // Qt keeps the [*] in the title text and shows a star in its place only while the window is
    // marked as modified.
    EXPECT_EQ(f.window->windowTitle(), "ZyntraQuarrex - MyRide[*]");
    EXPECT_TRUE(f.window->mnuSave->isEnabled());
}

// A track read ahead opens before the rendering context, so that the
// view's first frame can show it; without one it opens after.
TEST(MainWindowStartUp, ATrackReadAheadOpensBeforeTheRenderingContext) {
    const std::string dir = fixture::TempDir("startup_order");
    const std::string path = fixture::WriteFile(dir + "/MyRide.zytrack", fixture::SampleTrack());
    const struct {
        bool readAhead;
        const char* statuses;
    } cases[] = {
        {true, "Initializing Settings... | Opening Track... | Initializing OpenGL... | Ready."},
        {false, "Initializing Settings... | Initializing OpenGL... | Opening Track... | Ready."},
    };
    for (const auto& c : cases) {
        test::MainWindowFixture f;
        std::optional<StartupReadAhead> ahead;
        if (c.readAhead) {
            ahead.emplace(path);
            f.window->SetStartupReadAhead(&*ahead);
        }
        QStringList statuses;
        QObject::connect(f.window.get(), &frmMain::StatusShown, [&](const QString& s) { statuses << s; });
        ASSERT_TRUE(f.window->Form_Load({path}));
        EXPECT_EQ(statuses.join(" | ").toStdString(), c.statuses);
        EXPECT_TRUE(f.editor.scene.doc.TrackLoaded);
        EXPECT_TRUE(f.editor.scene.doc.TerrainPresent);
        EXPECT_FALSE(f.editor.scene.doc.TerrainModified);
        EXPECT_FALSE(f.editor.history.CanUndo);
        EXPECT_FALSE(f.editor.trackReadAhead.has_value());  // used once, then let go
        EXPECT_EQ(f.window->windowTitle(), "ZyntraQuarrex - MyRide[*]");
    }
}

TEST(SmallWindows, AboutAndShortcuts) {
    frmAbout about(QPixmap(8, 8), nullptr);
    EXPECT_EQ(about.windowTitle(), "About Zyntra Quarrex...");
    bool version = false;
    // The label has no name of its own to look up, so all labels are searched and one with the
    // exact text is enough.
    for (QLabel* l : about.findChildren<QLabel*>()) version |= l->text() == "v1.3.2.0";
    EXPECT_TRUE(version);
    about.btnOkay->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);

    frmKeyboardShortcuts keys(nullptr);
    EXPECT_EQ(keys.windowTitle(), "Keyboard Shortcuts...");
    EXPECT_FALSE(keys.isModal());
    QStringList texts;
    for (QLabel* l : keys.findChildren<QLabel*>()) texts << l->text();
    // One label holds several lines, keys in one and their actions in another. The lines match by
    // position, so both labels must list their entries in the same order.
    EXPECT_TRUE(texts.contains("SpaceBar\nR"));
    EXPECT_TRUE(texts.contains("Toggle Camera/Terrain Mode\nToggle Relational/Absolute Mode"));
    EXPECT_TRUE(texts.contains("F2\nF12"));
    // Up looks up and Down looks down, as the keys do; capture is listed.
    EXPECT_TRUE(texts.contains("Look Up\nLook Down\nLook Left\nLook Right"));
    EXPECT_TRUE(texts.contains("Right-Click\nEsc"));
    EXPECT_TRUE(texts.contains("Capture or Release the Mouse\nRelease the Mouse"));
}

// The window is shown without blocking, so the menu can be chosen again while it is open. The
// second choice must bring back the same window: exactly one child of that type exists afterwards.
TEST(MainWindowHelp, ShortcutsWindowIsModelessAndReused) {
    test::MainWindowFixture f;
    f.window->mnuHelpShortcuts_Click();
    auto* first = f.window->findChild<frmKeyboardShortcuts*>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    f.window->mnuHelpShortcuts_Click();
    EXPECT_EQ(f.window->findChildren<frmKeyboardShortcuts*>().size(), 1);
    first->btnOkay->click();
}

}  // namespace
}  // namespace zq
