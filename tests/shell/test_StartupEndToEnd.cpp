// End to end under a real X display: started on a track read ahead, the
// editor opens it before its GL context is made, and the 3D view's very
// first frame (drawn while the window is shown) is the track's scene, the
// same picture as a frame drawn later.
//
// The outer test starts this same program under xvfb-run with the xcb
// platform, running only the inner test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <cstdlib>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "scene/FileSystem.h"
#include "shell/StartupReadAhead.h"
#include "shell/frmMain.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "workflow/Editor.h"

namespace zq {
namespace {

TEST(StartupEndToEnd, TheFirstFrameShowsTheTrackReadAhead) {
    if (std::getenv("ZQ_E2E_STARTUP")) GTEST_SKIP() << "the inner run";
    if (!fixture::CanRunUnderXvfb()) GTEST_SKIP() << "xvfb-run missing";
    const std::string dir = fixture::TempDir("startup_e2e");
    const std::string path = fixture::WriteFile(dir + "/Demo.zytrack",
                                                fixture::ReadFile(std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack"));
    ZQ_EXPECT_INNER_PASSED(
        fixture::RunInnerTestUnderXvfb("StartupEndToEnd.InsideTheEditor", {"ZQ_E2E_STARTUP=" + path}));
}

// The view's frame as it stands, without drawing another.
QImage ViewPixels(GLView& view) {
    view.makeCurrent();  // binds the view's framebuffer
    const qreal scale = view.devicePixelRatioF();
    const int w = static_cast<int>(view.width() * scale), h = static_cast<int>(view.height() * scale);
    QImage image(w, h, QImage::Format_RGBA8888);
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    view.doneCurrent();
    return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

TEST(StartupEndToEnd, InsideTheEditor) {
    const char* track = std::getenv("ZQ_E2E_STARTUP");
    if (!track) GTEST_SKIP() << "runs inside the display the outer test starts";

    QtPlatform platform;
    Editor editor(platform);
    frmMain window(editor, true);
    platform.SetOwner(&window);
    StartupReadAhead ahead(track);
    window.SetStartupReadAhead(&ahead);
    QStringList statuses;
    QObject::connect(&window, &frmMain::StatusShown, [&](const QString& s) { statuses << s; });
    ASSERT_TRUE(window.Form_Load({track}));
    EXPECT_EQ(statuses.join(" | ").toStdString(),
              "Initializing Settings... | Opening Track... | Initializing OpenGL... | Ready.");
    ASSERT_TRUE(editor.scene.doc.TrackLoaded && editor.scene.doc.TerrainPresent);

    // Form_Load ran no event loop after showing the window: what the view
    // holds is the frame drawn then.
    auto* view = qobject_cast<GLView*>(window.pbOpenGL);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->PaintedFrames(), 1);
    const QImage first = ViewPixels(*view);
    const int drawn = view->PaintedFrames();
    window.RenderScene();  // a new frame, drawn by the grab
    const QImage later = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(view->PaintedFrames(), drawn + 1);
    ASSERT_EQ(first.size(), later.size());
    int differ = 0, lit = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            differ += first.pixel(x, y) != later.pixel(x, y);
            lit += qGray(first.pixel(x, y)) > 16;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, first.width() * first.height() / 4) << "the ground and the track, not a cleared view";

    // The window shown and composed on screen shows the frame drawn, without
    // drawing the unchanged scene again.
    int composed = 0;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] { ++composed; });
    window.repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return composed > 0; }, 5000));
    EXPECT_EQ(view->PaintedFrames(), drawn + 1);
    EXPECT_EQ(ViewPixels(*view), later);
}

}  // namespace
}  // namespace zq
