// End to end: the editor inside a virtual X display with the Pointer option
// on points at the ground: hovering over the terrain puts the cursor on the
// point under the pointer (the read-out shows it), and a left-drag raises the
// ground there as one step; with the option off the free mouse does what it
// always did (nothing).
//
// The outer test starts this same program under xvfb-run with the xcb
// platform, running only the inner test, which builds the editor as main()
// does and drives it with window events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "Fixture.h"
#include "HillyTrack.h"
#include "RunProcess.h"
#include "scene/ChunkIO.h"
#include "scene/TrackFile.h"
#include "shell/frmMain.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "workflow/Editor.h"
#include "workflow/TerrainPick.h"

namespace zq {
namespace {

constexpr int32_t kPoints = 64;

TEST(PointerEndToEnd, HoverAndDragUnderARealDisplay) {
    if (std::getenv("ZQ_E2E_POINTER_TRACK")) GTEST_SKIP() << "the inner run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    TrackData hilly = test::HillyTrack(kPoints);
    FileBuffer bytes;
    ASSERT_TRUE(EncodeTrack(hilly, bytes));
    const std::string dir = fixture::TempDir("pointer_e2e");
    const std::string path = fixture::WriteFile(dir + "/Ride.zytrack", bytes);
    const fixture::ProcessResult run =
        fixture::RunInnerTestUnderXvfb("PointerEndToEnd.InsideTheEditor", {"ZQ_E2E_POINTER_TRACK=" + path});
    ZQ_EXPECT_INNER_PASSED(run);
}

// A movement of the pointer over the view, with `buttons` held.
void MoveOver(QWidget* view, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

double ReadOut(const frmMain& window, int axis) {
    return window.findChild<QLabel*>(QString("lblCursorPos%1").arg(axis))->text().toDouble();
}

TEST(PointerEndToEnd, InsideTheEditor) {
    const char* track = std::getenv("ZQ_E2E_POINTER_TRACK");
    if (!track) GTEST_SKIP() << "runs inside the display the outer test starts";

    QtPlatform platform;
    Editor editor(platform);
    frmMain window(editor, true);
    platform.SetOwner(&window);
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    dismiss.start(50);
    window.show();
    ASSERT_TRUE(window.Form_Load({std::string("\"") + track + "\""}));
    ASSERT_TRUE(editor.scene.doc.TerrainPresent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Whatever a settings file beside the test program says: the default tools, Pointer off.
    editor.sculpt = SculptSettings{};
    editor.sculpt.SculptSize = 2;
    editor.settings.Pointer = false;
    window.RefreshUI();
    QTest::qWait(100);

    const Terrain& terrain = editor.scene.terrain;
    const double spacing = terrain.SpacingX;
    const double span = (kPoints - 1) * spacing;
    // Above the terrain, south of its middle, looking north and down.
    editor.camera.CameraPos = {0.0f, static_cast<float>(span * 0.45), static_cast<float>(span * 0.55)};
    editor.camera.CameraPitch = -42.0f;
    editor.camera.CameraYaw = 0.0f;
    window.RenderScene();

    QWidget* view = window.pbOpenGL;
    QTest::mouseClick(window.optMode[1], Qt::LeftButton);
    ASSERT_EQ(editor.EditMode, TerrainEditMode);

    // Pointer off: the free mouse moves nothing and paints nothing.
    const QPointF point(view->width() * 0.55, view->height() * 0.6);
    const Vector3D cursorBefore = editor.CursorPos;
    const std::size_t stepsBefore = editor.history.undo.size();
    const std::vector<float> heightsBefore(terrain.Heights.Row(0),
                                           terrain.Heights.Row(0) + terrain.Heights.StorageRows() *
                                                                        terrain.Heights.StorageCols());
    MoveOver(view, point, Qt::NoButton);
    QTest::mousePress(view, Qt::LeftButton, {}, point.toPoint());
    MoveOver(view, point + QPointF(40, -10), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, (point + QPointF(40, -10)).toPoint());
    EXPECT_EQ(editor.CursorPos, cursorBefore);
    EXPECT_EQ(editor.history.undo.size(), stepsBefore);
    EXPECT_TRUE(std::equal(heightsBefore.begin(), heightsBefore.end(), terrain.Heights.Row(0)));
    EXPECT_FALSE(window.mouse().Captured);

    // Pointer on, by its toolbar button.
    ASSERT_NE(window.optPointer, nullptr);
    QTest::mouseClick(window.optPointer, Qt::LeftButton);
    ASSERT_TRUE(editor.settings.Pointer);
    ASSERT_TRUE(window.actPointer->isChecked());

    // Hovering: the read-out shows the point under the pointer, as the ray
    // the test casts itself meets the drawn ground.
    for (const QPointF at : {point, QPointF(view->width() * 0.3, view->height() * 0.75)}) {
        MoveOver(view, at, Qt::NoButton);
        QTest::qWait(20);
        const TerrainHit hit =
            PickTerrain(editor.mesh, DrawnCellRange(terrain, editor.settings.view.ClipTerrain),
                        PointerRay(editor.camera, at.x(), at.y(), view->width(), view->height()), 1e9);
        ASSERT_TRUE(hit.Hit);
        EXPECT_LE(std::abs(ReadOut(window, 0) - hit.Point[0]), spacing) << "X";
        EXPECT_LE(std::abs(ReadOut(window, 2) - hit.Point[2]), spacing) << "Z";
        EXPECT_FALSE(window.mouse().Captured);
    }

    // A left-drag raises the ground under it, as one step.
    MoveOver(view, point, Qt::NoButton);
    const Vector3D start = editor.CursorPos;
    const int32_t c = WorldToControlPoint(start.x, terrain.SpacingX), r = WorldToControlPoint(start.z, terrain.SpacingZ);
    const float before = terrain.Heights(r, c);
    QTest::mousePress(view, Qt::LeftButton, {}, point.toPoint());
    for (int k = 1; k <= 5; ++k) MoveOver(view, point + QPointF(8.0 * k, 0), Qt::LeftButton);
    QTest::mouseRelease(view, Qt::LeftButton, {}, (point + QPointF(40, 0)).toPoint());
    EXPECT_GT(terrain.Heights(r, c), before);
    EXPECT_EQ(editor.history.undo.size(), stepsBefore + 1);
    EXPECT_EQ(editor.history.undo.back().Name, "Raise/Lower Stroke");
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_FALSE(window.mouse().Captured);

    // A brush by its key: the menu and the strip follow.
    QTest::keyClick(&window, Qt::Key_H);
    EXPECT_EQ(editor.brushes.brush.Kind, BrushKind::Smooth);
    EXPECT_TRUE(window.actBrush[1]->isChecked());
    EXPECT_GT(window.FramesDrawn(), 0);
}

}  // namespace
}  // namespace zq
