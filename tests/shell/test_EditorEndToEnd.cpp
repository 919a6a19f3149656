// End to end: the editor starts on a track named on its command line inside
// a virtual X display, the mouse captures into Terrain Edit Mode and drags
// with the left button, F2 saves; the saved file differs from the opened
// one exactly in the height grid.
//
// The outer test starts this same program under xvfb-run with the xcb
// platform, running only the inner test, which builds the editor as main()
// does and drives it with real window events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <cstring>

#include "Fixture.h"
#include "HillyTrack.h"
#include "RunProcess.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "scene/ChunkIO.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"
#include "workflow/Editor.h"
#include "shell/frmMain.h"

namespace zq {
namespace {

constexpr int32_t kPoints = 40;

// The big-endian bytes of a height grid, rows first, columns fastest.
fixture::Bytes GridBytes(const Terrain& t) {
    fixture::Out o;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) o.f32(t.Heights(z, x));
    return o.b;
}

TEST(EditorEndToEnd, SculptAndSaveChangesOnlyTheHeights) {
    if (std::getenv("ZQ_E2E_TRACK")) GTEST_SKIP() << "the inner run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";

    // The opened file is in the writer's canonical form, so a save that
    // changes nothing but heights is byte-identical elsewhere.
    TrackData decoded = test::HillyTrack(kPoints);
    FileBuffer original;
    ASSERT_TRUE(EncodeTrack(decoded, original));
    const std::string dir = fixture::TempDir("editor_e2e");
    const std::string path = fixture::WriteFile(dir + "/Ride.zytrack", original);

    const fixture::ProcessResult run =
        fixture::RunInnerTestUnderXvfb("EditorEndToEnd.InsideTheEditor", {"ZQ_E2E_TRACK=" + path});
    ZQ_EXPECT_INNER_PASSED(run);
    if (HasFailure()) return;

    const fixture::Bytes saved = fixture::ReadFile(path);
    ASSERT_EQ(saved.size(), original.size());
    const fixture::Bytes grid = GridBytes(decoded.Terra);
    const auto at = std::search(original.begin(), original.end(), grid.begin(), grid.end());
    ASSERT_NE(at, original.end());
    const std::size_t start = static_cast<std::size_t>(at - original.begin());
    std::size_t changedInGrid = 0;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i] == original[i]) continue;
        ASSERT_TRUE(i >= start && i < start + grid.size()) << "byte " << i << " outside the height grid changed";
        ++changedInGrid;
    }
    EXPECT_GT(changedInGrid, 0u);

    TrackData reread;
    ASSERT_TRUE(DecodeTrack(saved, reread));
    int raised = 0;
    for (int32_t z = 0; z < kPoints; ++z)
        for (int32_t x = 0; x < kPoints; ++x) {
            const float before = decoded.Terra.Heights(z, x);
            const float after = reread.Terra.Heights(z, x);
            EXPECT_GE(after, before);
            raised += after > before;
        }
    EXPECT_GT(raised, 0);
}

TEST(EditorEndToEnd, InsideTheEditor) {
    const char* track = std::getenv("ZQ_E2E_TRACK");
    if (!track) GTEST_SKIP() << "runs inside the display the outer test starts";

    QtPlatform platform;
    Editor editor(platform);
    frmMain window(editor, true);
    platform.SetOwner(&window);
    // A box that opens (a texture the sample terrain names is missing) is
    // dismissed so the run goes on.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    dismiss.start(50);

    // Work put off until the first frame runs once that frame is drawn.
    int framesAtWork = -1;
    window.AfterFirstFrame([&] { framesAtWork = static_cast<GLView*>(window.pbOpenGL)->PaintedFrames(); });
    window.show();
    ASSERT_TRUE(window.Form_Load({std::string("\"") + track + "\""}));
    EXPECT_EQ(framesAtWork, -1);
    const int framesAtLoad = static_cast<GLView*>(window.pbOpenGL)->PaintedFrames();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesAtWork != -1; }, 5000));
    EXPECT_GT(framesAtWork, framesAtLoad);  // a frame of the opened track came first
    ASSERT_TRUE(editor.scene.doc.TrackLoaded);
    ASSERT_TRUE(editor.scene.doc.TerrainPresent);
    // Whatever a settings file beside the test program says: the default tools.
    editor.sculpt = SculptSettings{};
    window.RefreshUI();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    QWidget* view = window.pbOpenGL;
    const QPoint centre = view->rect().center();
    QTest::mouseClick(window.optMode[1], Qt::LeftButton);
    ASSERT_EQ(editor.EditMode, TerrainEditMode);
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    ASSERT_TRUE(window.mouse().Captured);
    QTest::qWait(200);  // the movement the re-centring makes, if any
    if (window.mouse().MouseState == MouseTerrainWait) QTest::mouseMove(view, centre);
    ASSERT_EQ(window.mouse().MouseState, MouseTerrain);

    const Vector3D cursor = editor.CursorPos;
    const int32_t c = std::clamp(WorldToControlPoint(cursor.x, editor.scene.terrain.SpacingX), 0, kPoints - 1);
    const int32_t z = std::clamp(WorldToControlPoint(cursor.z, editor.scene.terrain.SpacingZ), 0, kPoints - 1);
    const float before = editor.scene.terrain.Heights(z, c);

    QTest::mousePress(view, Qt::LeftButton, {}, centre);
    EXPECT_EQ(editor.history.undo.size(), 1u);
    const QPointF up(centre.x(), centre.y() - 10);
    QMouseEvent drag(QEvent::MouseMove, up, view->mapToGlobal(up), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::qWait(100);
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre);
    EXPECT_GT(editor.scene.terrain.Heights(z, c), before);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    // The title gains its "*" with the first stroke...
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.windowTitle(), "ZyntraQuarrex - Ride[*]");
    QTest::mouseClick(view, Qt::RightButton, {}, centre);
    EXPECT_FALSE(window.mouse().Captured);

    // A key held as long as a person holds it: the keyboard timer sees it.
    QTest::keyPress(&window, Qt::Key_F2);
    QTest::qWait(150);
    QTest::keyRelease(&window, Qt::Key_F2);
    QTest::qWait(100);
    EXPECT_FALSE(editor.scene.doc.TerrainModified);
    EXPECT_FALSE(window.isWindowModified());  // ...and loses it with F2
    EXPECT_GT(window.FramesDrawn(), 0);
}

}  // namespace
}  // namespace zq
