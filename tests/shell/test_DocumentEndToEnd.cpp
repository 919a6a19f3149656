// End to end: nothing a user does is lost. Each outer test starts this
// program under xvfb-run (xcb) to run one inner test, which builds the editor
// as main() does and drives it with real windows, boxes and dialogs: a
// failed open keeps the open track, unsaved trees are asked about at exit,
// Save from that question writes the file, a terrain from File > New is
// saved as a terrain file and loads again, and a recovery copy written after
// a sculpt survives kill -9 and is restored on the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Fixture.h"
#include "HillyTrack.h"
#include "RunProcess.h"
#include "ui/frmPlaceTrees.h"
#include "ui/frmTeraSettings.h"
#include "ui/QtPlatform.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "workflow/Editor.h"
#include "workflow/Recovery.h"
#include "shell/frmMain.h"
#include "shell/frmRecover.h"

namespace zq {
namespace {

constexpr int32_t kPoints = 40;

const char* Dir() { return std::getenv("ZQ_DOC_E2E"); }

// A track with a 40 x 40 terrain of gentle hills and two trees.
std::string WriteRideTrack(const std::string& dir) {
    TrackData decoded = test::HillyTrack(kPoints);
    FileBuffer bytes;
    EXPECT_TRUE(EncodeTrack(decoded, bytes));
    return fixture::WriteFile(dir + "/Ride.zytrack", bytes);
}

// Runs the inner test `name` under a virtual X display with `dir` as its
// folder and recovery state; returns its exit code (non-zero when killed).
fixture::ProcessResult RunInside(const std::string& name, const std::string& dir) {
    return fixture::RunInnerTestUnderXvfb("DocumentEndToEnd." + name,
                                          {"ZQ_DOC_E2E=" + dir, "XDG_STATE_HOME=" + dir + "/state"});
}

// The editor as main() builds it, on `arguments`.
struct LiveEditor {
    QtPlatform platform;
    Editor editor{platform};
    frmMain window{editor, true};

    explicit LiveEditor(const std::vector<std::string>& arguments) {
        platform.SetOwner(&window);
        window.show();
        loaded = window.Form_Load(arguments);
        // Whatever a settings file beside the test program says.
        editor.sculpt = SculptSettings{};
        editor.settings.AskLoadTrackTerrain = AskAlways;
        exposed = QTest::qWaitForWindowExposed(&window);
        QTest::qWait(100);
    }
    bool loaded = false;
    bool exposed = false;
};

// Answers every modal widget that opens while `run` runs with `answer`
// (which returns true once it has answered the one it was waiting for).
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void Answering(const std::function<bool(QWidget*)>& answer, const std::function<void()>& run) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) answer(modal);
    });
    poll.start();
    run();
    poll.stop();
}

QAbstractButton* BoxButton(QWidget* modal, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? box->button(which) : nullptr;
}

// A left-button drag upward in Terrain Edit Mode raises the ground at the
// cursor: the height before and the point it is at.
struct Sculpted {
    int32_t row = 0, col = 0;
    float before = 0.0f;
};

Sculpted SculptUp(LiveEditor& e) {
    frmMain& window = e.window;
    QWidget* view = window.pbOpenGL;
    const QPoint centre = view->rect().center();
    QTest::mouseClick(window.optMode[1], Qt::LeftButton);
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    QTest::qWait(200);
    if (window.mouse().MouseState == MouseTerrainWait) QTest::mouseMove(view, centre);
    Sculpted s;
    const Terrain& t = e.editor.scene.terrain;
    s.col = std::clamp(WorldToControlPoint(e.editor.CursorPos.x, t.SpacingX), 0, t.PointsX - 1);
    s.row = std::clamp(WorldToControlPoint(e.editor.CursorPos.z, t.SpacingZ), 0, t.PointsZ - 1);
    s.before = t.Heights(static_cast<std::size_t>(s.row), static_cast<std::size_t>(s.col));
    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    const QPointF up(centre.x(), centre.y() - 10);
    QMouseEvent drag(QEvent::MouseMove, up, view->mapToGlobal(up), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::qWait(100);
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre);
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    return s;
}

// ---------------------------------------------------------------- a failed open

TEST(DocumentEndToEnd, FailedOpenKeepsTheOpenTrack) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("doc_e2e_open");
    WriteRideTrack(dir);
    fixture::Bytes damaged = fixture::SampleTrack();
    damaged.resize(damaged.size() / 2);
    fixture::WriteFile(dir + "/Damaged.zytrack", damaged);
    ZQ_EXPECT_INNER_PASSED(RunInside("InsideFailedOpen", dir));
}

TEST(DocumentEndToEnd, InsideFailedOpen) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({dir + "/Ride.zytrack"});
    ASSERT_TRUE(e.loaded);
    ASSERT_TRUE(e.editor.scene.doc.TrackLoaded);
    const QString title = e.window.windowTitle();
    const std::size_t trees = e.editor.scene.track.Trees.size();
    const std::size_t vertices = e.editor.scene.track.Vertices.size();
    ASSERT_GT(trees, 0u);

    QString text, details;
    Answering(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return false;
            text = box->text();
            details = box->informativeText();
            box->button(QMessageBox::Ok)->click();
            return true;
        },
        [&] { OpenTrack(e.editor, e.window, dir + "/Damaged.zytrack"); });

    EXPECT_EQ(text, "Invalid Track File.");
    EXPECT_TRUE(details.startsWith("Damaged.zytrack: ")) << details.toStdString();
    EXPECT_EQ(e.window.windowTitle(), title);
    EXPECT_EQ(e.window.windowTitle(), "ZyntraQuarrex - Ride[*]");
    EXPECT_TRUE(e.editor.scene.doc.TrackLoaded);
    EXPECT_EQ(e.editor.scene.doc.TrackPath, dir + "/Ride.zytrack");
    EXPECT_EQ(e.editor.scene.track.Trees.size(), trees);
    EXPECT_EQ(e.editor.scene.track.Vertices.size(), vertices);
    EXPECT_TRUE(e.editor.scene.doc.TerrainPresent);
    e.window.close();
}

// ---------------------------------------------------------------- unsaved trees at exit

TEST(DocumentEndToEnd, UnsavedTreesAreAskedAboutAndSaveWritesThem) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("doc_e2e_trees");
    const std::string path = WriteRideTrack(dir);
    TrackData before;
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(path), before));
    ZQ_EXPECT_INNER_PASSED(RunInside("InsideTreesAndExit", dir));

    // Save in the exit question wrote the trees the dialog placed.
    TrackData after;
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(path), after));
    std::size_t placed = 0;
    std::ifstream(dir + "/trees.txt") >> placed;
    EXPECT_EQ(after.Trees.size(), placed);
    EXPECT_NE(after.Trees.size(), before.Trees.size());
}

TEST(DocumentEndToEnd, InsideTreesAndExit) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({dir + "/Ride.zytrack"});
    ASSERT_TRUE(e.loaded);
    EXPECT_FALSE(e.window.isWindowModified());

    Answering(
        [](QWidget* modal) {
            auto* trees = qobject_cast<frmPlaceTrees*>(modal);
            if (!trees) return false;
            trees->btnOkay->click();
            return true;
        },
        [&] { e.window.mnuPlaceTrees_Click(); });
    EXPECT_TRUE(e.editor.scene.doc.TerrainModified);
    EXPECT_TRUE(e.window.isWindowModified());
    std::ofstream(dir + "/trees.txt") << e.editor.scene.track.Trees.size();

    // Exit asks; Cancel keeps the editor open with the trees.
    QString question;
    Answering(
        [&](QWidget* modal) {
            QAbstractButton* cancel = BoxButton(modal, QMessageBox::Cancel);
            if (!cancel) return false;
            question = qobject_cast<QMessageBox*>(modal)->text();
            EXPECT_NE(BoxButton(modal, QMessageBox::Save), nullptr);
            EXPECT_NE(BoxButton(modal, QMessageBox::Discard), nullptr);
            EXPECT_EQ(qobject_cast<QMessageBox*>(modal)->defaultButton(), BoxButton(modal, QMessageBox::Save));
            cancel->click();
            return true;
        },
        [&] { EXPECT_FALSE(e.window.close()); });
    EXPECT_EQ(question, "Save changes to Ride before closing?");
    EXPECT_TRUE(e.window.isVisible());
    EXPECT_TRUE(e.editor.scene.doc.TerrainModified);

    // Save in the question writes the file and lets the editor close.
    Answering(
        [&](QWidget* modal) {
            QAbstractButton* save = BoxButton(modal, QMessageBox::Save);
            if (!save) return false;
            save->click();
            return true;
        },
        [&] { EXPECT_TRUE(e.window.close()); });
    EXPECT_FALSE(e.editor.scene.doc.TerrainModified);
}

// ---------------------------------------------------------------- a new terrain saved alone

TEST(DocumentEndToEnd, NewTerrainIsSavedAsATerrainFileThatLoadsAgain) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("doc_e2e_new");
    ZQ_EXPECT_INNER_PASSED(RunInside("InsideNewTerrain", dir));

    TerrainChunk chunk;
    ASSERT_TRUE(ReadTerrainFileBytes(fixture::ReadFile(dir + "/NewLand.zytera"), chunk));
    EXPECT_EQ(chunk.PointsX, 205);
    EXPECT_EQ(chunk.PointsZ, 205);
    // The second save (plain Save, no dialog) wrote the flattened ground.
    EXPECT_LT(chunk.Heights(100, 100), 7.0f);
    EXPECT_EQ(chunk.Heights(100, 100), chunk.Heights(3, 4));
}

TEST(DocumentEndToEnd, InsideNewTerrain) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({});
    ASSERT_TRUE(e.loaded);
    e.window.mnuNew_Click();
    // The terrain settings window is modeless: OK builds the default grid.
    frmTeraSettings* settings = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmTeraSettings*>(w); s && s->isVisible()) settings = s;
    ASSERT_NE(settings, nullptr);
    settings->btnMain[0]->click();
    QTest::qWait(50);
    ASSERT_TRUE(e.editor.scene.doc.TerrainPresent);
    EXPECT_FALSE(e.window.isWindowModified());  // a fresh document
    EXPECT_TRUE(e.window.mnuSave->isEnabled());

    // Raise it all, then save through the dialog Save As opens.
    EditHeights(e.editor.Door(), "Edit", [](Terrain& t, TerrainMesh& m) {
        for (int32_t z = 0; z < t.PointsZ; ++z)
            for (int32_t x = 0; x < t.PointsX; ++x) t.Heights(z, x) = 7.0f;
        BuildTerrainMesh(t, m);
    });
    EXPECT_TRUE(e.window.isWindowModified());
    const std::string path = dir + "/NewLand.zytera";
    Answering(
        [&](QWidget* modal) {
            auto* files = qobject_cast<QFileDialog*>(modal);
            if (!files) return false;
            files->selectFile(QString::fromStdString(path));
            // selectFile leaves the name box alone while it has the focus,
            // which it gets as soon as the window does: type the name in.
            if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QString::fromStdString(FileNameOf(path)));
            QMetaObject::invokeMethod(files, "accept");
            return true;
        },
        [&] { e.window.mnuSaveAs_Click(); });
    ASSERT_TRUE(FileExists(path));
    EXPECT_FALSE(e.window.isWindowModified());
    EXPECT_EQ(e.window.windowTitle(), "ZyntraQuarrex - NewLand[*]");

    // It loads again, and plain Save now writes to it without asking.
    TerrainChunk reread;
    ASSERT_TRUE(ReadTerrainFileBytes(fixture::ReadFile(path), reread));
    EXPECT_EQ(reread.Heights(10, 10), 7.0f);
    Answering(
        [](QWidget* modal) {
            QAbstractButton* yes = BoxButton(modal, QMessageBox::Yes);
            if (!yes) return false;
            yes->click();
            return true;
        },
        [&] { e.window.mnuReset_Click(); });
    EXPECT_TRUE(e.window.isWindowModified());
    bool dialogShown = false;
    Answering(
        [&](QWidget* modal) {
            dialogShown = true;
            modal->close();
            return true;
        },
        [&] { e.window.mnuSave_Click(); });
    EXPECT_FALSE(dialogShown);
    EXPECT_FALSE(e.window.isWindowModified());
    e.window.close();
}

// ---------------------------------------------------------------- crash recovery

TEST(DocumentEndToEnd, RecoveryCopySurvivesKillAndIsRestored) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("doc_e2e_recovery");
    const std::string path = WriteRideTrack(dir);
    const fixture::Bytes original = fixture::ReadFile(path);

    const fixture::ProcessResult killed = RunInside("InsideSculptThenDie", dir);
    EXPECT_NE(killed.exitCode, 0) << killed.out << killed.err;
    EXPECT_EQ(fixture::ReadFile(path), original);  // nothing was saved
    const std::vector<RecoveryEntry> left = FindRecoverable(dir + "/state/ZyntraQuarrex/recovery/");
    ASSERT_EQ(left.size(), 1u) << killed.out << killed.err;
    EXPECT_EQ(left[0].originalPath, path);

    ZQ_EXPECT_INNER_PASSED(RunInside("InsideRestore", dir));
    // The restored document was saved to the original file; no copy is left.
    TrackData saved;
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(path), saved));
    std::ifstream expected(dir + "/sculpted.txt");
    int32_t row = 0, col = 0;
    float height = 0.0f;
    expected >> row >> col >> height;
    EXPECT_FLOAT_EQ(saved.Terra.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)), height);
    EXPECT_TRUE(FindRecoverable(dir + "/state/ZyntraQuarrex/recovery/").empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/state/ZyntraQuarrex/recovery"));
}

TEST(DocumentEndToEnd, InsideSculptThenDie) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({dir + "/Ride.zytrack"});
    ASSERT_TRUE(e.loaded);
    e.editor.settings.RecoverySeconds = 1;
    const Sculpted s = SculptUp(e);
    const float after =
        e.editor.scene.terrain.Heights(static_cast<std::size_t>(s.row), static_cast<std::size_t>(s.col));
    ASSERT_GT(after, s.before);
    ASSERT_TRUE(e.window.isWindowModified());
    std::ofstream(dir + "/sculpted.txt") << s.row << " " << s.col << " " << after;

    ASSERT_NE(e.window.Recovery(), nullptr);
    const std::string copy = RecoveryFolder() + e.window.Recovery()->Name() + ".zytrack";
    for (int i = 0; i < 100 && !FileExists(copy); ++i) QTest::qWait(50);
    e.window.Recovery()->WaitIdle();
    ASSERT_TRUE(FileExists(copy));
    std::raise(SIGKILL);  // no clean exit: the copy stays
}

TEST(DocumentEndToEnd, InsideRestore) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    QString title;
    std::unique_ptr<LiveEditor> e;
    Answering(
        [&](QWidget* modal) {
            auto* recover = qobject_cast<frmRecover*>(modal);
            if (!recover) return false;
            title = recover->windowTitle();
            EXPECT_TRUE(recover->lblMessage->text().contains("Ride"));
            recover->btnRestore->click();
            return true;
        },
        [&] { e = std::make_unique<LiveEditor>(std::vector<std::string>{}); });
    ASSERT_TRUE(e->loaded);
    EXPECT_EQ(title, "Recover Unsaved Work");
    const DocumentState& doc = e->editor.scene.doc;
    ASSERT_TRUE(doc.TrackLoaded);
    EXPECT_EQ(doc.TrackPath, dir + "/Ride.zytrack");
    EXPECT_TRUE(doc.TerrainModified);
    EXPECT_TRUE(e->window.isWindowModified());
    std::ifstream expected(dir + "/sculpted.txt");
    int32_t row = 0, col = 0;
    float height = 0.0f;
    expected >> row >> col >> height;
    EXPECT_FLOAT_EQ(e->editor.scene.terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)),
                    height);

    // F2 saves it where it belongs and the copy goes.
    QTest::keyPress(&e->window, Qt::Key_F2);
    QTest::qWait(150);
    QTest::keyRelease(&e->window, Qt::Key_F2);
    QTest::qWait(100);
    EXPECT_FALSE(e->window.isWindowModified());
    EXPECT_TRUE(e->window.close());
}

}  // namespace
}  // namespace zq
