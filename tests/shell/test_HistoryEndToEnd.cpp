// End to end: undo anything. The outer test starts this program under
// xvfb-run (xcb) to run the inner test, which builds the editor as main()
// does and drives it with real windows and dialogs: trees placed and the
// track dragged in Track Move Mode come back with Undo, a terrain imported
// from a terrain file comes back whole (heights, settings, textures), the
// History dock lists the steps and going to its first line brings back the
// opened file, which Save then writes byte for byte; the title's "*"
// follows all the way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <functional>

#include "Fixture.h"
#include "HillyTrack.h"
#include "RunProcess.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "shell/frmHistory.h"
#include "shell/frmMain.h"
#include "ui/QtPlatform.h"
#include "ui/frmPlaceTrees.h"
#include "workflow/Editor.h"

namespace zq {
namespace {

const char* Dir() { return std::getenv("ZQ_HISTORY_E2E"); }

struct LiveEditor {
    QtPlatform platform;
    Editor editor{platform};
    frmMain window{editor, true};

    explicit LiveEditor(const std::vector<std::string>& arguments) {
        platform.SetOwner(&window);
        window.show();
        loaded = window.Form_Load(arguments);
        editor.sculpt = SculptSettings{};
        editor.settings.AskLoadTrackTerrain = AskAlways;
        editor.settings.AskImportOverwrite = AskFirstChoice;  // no question before the import
        exposed = QTest::qWaitForWindowExposed(&window);
        QTest::qWait(100);
    }
    bool loaded = false;
    bool exposed = false;
};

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

// What the user sees of the document, compared whole.
struct Seen {
    Terrain terrain;
    std::vector<Tree> trees;
    std::vector<BezierVertex> vertices;
    bool modified = false;

    explicit Seen(LiveEditor& e)
        : terrain(e.editor.scene.terrain),
          trees(e.editor.scene.track.Trees),
          vertices(e.editor.scene.track.Vertices),
          modified(e.window.isWindowModified()) {}
};

bool SameTerrain(const Terrain& a, const Terrain& b) {
    return a.PointsX == b.PointsX && a.PointsZ == b.PointsZ && a.SpacingX == b.SpacingX &&
           a.GroundTexture == b.GroundTexture && a.DetailTexture == b.DetailTexture &&
           a.WaterEnabled == b.WaterEnabled && a.WaterTexture == b.WaterTexture && a.Heights == b.Heights;
}

bool SameVertices(const std::vector<BezierVertex>& a, const std::vector<BezierVertex>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].Position == b[i].Position) || !(a[i].HandleIn == b[i].HandleIn)) return false;
    return true;
}

bool SameTrees(const std::vector<Tree>& a, const std::vector<Tree>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].Position == b[i].Position) || a[i].Kind != b[i].Kind) return false;
    return true;
}

void Undo(LiveEditor& e) { e.window.btnToolbar[3]->click(); }
void Redo(LiveEditor& e) { e.window.btnToolbar[4]->click(); }

// Track Move Mode, the pointer captured with a right click, moved sideways
// without a button (which drags the track), released with a right click.
void DragTrack(LiveEditor& e) {
    frmMain& window = e.window;
    QWidget* view = window.pbOpenGL;
    const QPoint centre = view->rect().center();
    QTest::mouseClick(window.optMode[2], Qt::LeftButton);
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    QTest::qWait(200);
    for (int i = 0; i < 4; ++i) {
        if (window.mouse().MouseState == MouseTrackWait) QTest::mouseMove(view, centre);
        const QPointF aside(centre.x() + 12, centre.y());
        QMouseEvent move(QEvent::MouseMove, aside, view->mapToGlobal(aside), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::qWait(30);
    }
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    QTest::mouseClick(window.optMode[0], Qt::LeftButton);
}

TEST(HistoryEndToEnd, EveryChangeComesBackAndTheFirstStateSavesAsTheFileWas) {
    if (Dir()) GTEST_SKIP() << "the outer run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("history_e2e");
    FileBuffer bytes;
    TrackData ride = test::HillyTrack(40);
    ASSERT_TRUE(EncodeTrack(ride, bytes));
    const std::string track = fixture::WriteFile(dir + "/Ride.zytrack", bytes);
    // A terrain file of another size and other textures to import.
    TrackData other = test::HillyTrack(24);
    other.Terra.GroundTexture = "teratextures\\SandTerrain.jpg";
    other.Terra.WaterEnabled = !other.Terra.WaterEnabled;
    for (int32_t z = 0; z < other.Terra.PointsZ; ++z)
        for (int32_t x = 0; x < other.Terra.PointsX; ++x) other.Terra.Heights(z, x) += 3.0f;
    FileBuffer tera;
    ASSERT_TRUE(EncodeTerrainFile(other.Terra, tera));
    fixture::WriteFile(dir + "/Other.zytera", tera);

    ZQ_EXPECT_INNER_PASSED(
        // Recovery copies of its own: none from elsewhere is offered on start.
        fixture::RunInnerTestUnderXvfb("HistoryEndToEnd.InsideUndoAnything",
                                       {"ZQ_HISTORY_E2E=" + dir, "XDG_STATE_HOME=" + dir + "/state"}));
    // Saved at the History's first line: the very bytes that were opened.
    EXPECT_TRUE(fixture::ReadFile(track) == bytes);
}

TEST(HistoryEndToEnd, InsideUndoAnything) {
    if (!Dir()) GTEST_SKIP() << "runs inside the display the outer test starts";
    const std::string dir = Dir();
    LiveEditor e({dir + "/Ride.zytrack"});
    ASSERT_TRUE(e.loaded);
    ASSERT_TRUE(e.editor.scene.doc.TrackLoaded);
    const Seen opened(e);
    EXPECT_FALSE(opened.modified);
    EXPECT_EQ(e.window.windowTitle(), "ZyntraQuarrex - Ride[*]");

    // Trees, then the track dragged: each one step, each undone exactly.
    Answering(
        [](QWidget* modal) {
            auto* trees = qobject_cast<frmPlaceTrees*>(modal);
            if (!trees) return false;
            trees->btnOkay->click();
            return true;
        },
        [&] { e.window.mnuPlaceTrees_Click(); });
    ASSERT_FALSE(SameTrees(e.editor.scene.track.Trees, opened.trees));
    const Seen planted(e);
    EXPECT_TRUE(planted.modified);
    DragTrack(e);
    ASSERT_FALSE(SameVertices(e.editor.scene.track.Vertices, opened.vertices)) << "the drag moved nothing";
    const Seen moved(e);
    EXPECT_EQ(HistoryStepNames(e.editor.history), (std::vector<std::string>{"Place Trees", "Move Track"}));
    EXPECT_EQ(e.window.btnToolbar[3]->toolTip(), "Undo Move Track (Z)");

    Undo(e);
    EXPECT_TRUE(SameVertices(e.editor.scene.track.Vertices, planted.vertices));
    EXPECT_TRUE(SameTrees(e.editor.scene.track.Trees, planted.trees));
    Undo(e);
    EXPECT_TRUE(SameTrees(e.editor.scene.track.Trees, opened.trees));
    EXPECT_FALSE(e.window.isWindowModified());  // back at the opened file
    Redo(e);
    Redo(e);
    EXPECT_TRUE(SameVertices(e.editor.scene.track.Vertices, moved.vertices));
    EXPECT_TRUE(e.window.isWindowModified());

    // File > Import > From Terrain File, then Undo: the old terrain whole.
    // The unsaved trees and move are asked about first: Discard goes on
    // (the import is a step like them, nothing is lost).
    Answering(
        [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* discard = box->button(QMessageBox::Discard)) discard->click();
                return true;
            }
            auto* files = qobject_cast<QFileDialog*>(modal);
            if (!files) return false;
            files->selectFile(QString::fromStdString(dir + "/Other.zytera"));
            if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText("Other.zytera");
            QMetaObject::invokeMethod(files, "accept");
            return true;
        },
        [&] { e.window.mnuImportTerrain_Click(); });
    ASSERT_EQ(e.editor.scene.terrain.PointsX, 24);
    EXPECT_EQ(e.editor.scene.terrain.GroundTexture, "teratextures\\SandTerrain.jpg");
    EXPECT_EQ(e.window.mnuUndo->text(), "Undo Import Terrain File\tZ");
    Undo(e);
    EXPECT_TRUE(SameTerrain(e.editor.scene.terrain, opened.terrain));
    EXPECT_EQ(e.editor.mesh.PointsX, opened.terrain.PointsX);
    EXPECT_EQ(e.window.mnuRedo->text(), "Redo Import Terrain File\tX");
    Redo(e);
    EXPECT_EQ(e.editor.scene.terrain.PointsX, 24);

    // The History dock: every step, newest last, the saved state marked.
    e.window.mnuHistory->trigger();
    auto* dock = e.window.findChild<frmHistory*>("frmHistory");
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    QListWidget* list = dock->lstSteps;
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "Start  (saved)");
    EXPECT_EQ(list->item(1)->text(), "Place Trees");
    EXPECT_EQ(list->item(2)->text(), "Move Track");
    EXPECT_EQ(list->item(3)->text(), "Import Terrain File");
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_TRUE(e.window.isWindowModified());

    // Its first line is the opened file; the dock stays open.
    list->setCurrentRow(0);
    QTest::qWait(50);
    EXPECT_TRUE(SameTerrain(e.editor.scene.terrain, opened.terrain));
    EXPECT_TRUE(SameTrees(e.editor.scene.track.Trees, opened.trees));
    EXPECT_TRUE(SameVertices(e.editor.scene.track.Vertices, opened.vertices));
    EXPECT_FALSE(e.window.isWindowModified());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(list->count(), 4);
    list->setCurrentRow(2);
    EXPECT_TRUE(SameVertices(e.editor.scene.track.Vertices, moved.vertices));
    EXPECT_TRUE(e.window.isWindowModified());
    list->setCurrentRow(0);

    // Save writes the opened file's bytes (checked outside).
    e.window.mnuSave_Click();
    EXPECT_FALSE(e.window.isWindowModified());
    EXPECT_TRUE(e.window.close());
}

}  // namespace
}  // namespace zq
