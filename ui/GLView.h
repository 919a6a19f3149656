#pragma once

// The 3D view's picture area: a QOpenGLWidget that is the drawing surface of
// the view's context. Qt makes the context when the widget is first shown;
// frames are drawn inside paintGL (Qt presents them), so a frame asked for
// elsewhere becomes a repaint request.

#include <QOpenGLWidget>
#include <functional>

#include "render/modOpenGL.h"

namespace zq {

class GLView : public QOpenGLWidget, public GLSurface {
    Q_OBJECT
public:
    explicit GLView(QWidget* parent = nullptr);

    // The context format that gives every fixed-function call on Mesa: OpenGL
    // 2.1 (a compatibility context), RGBA, 24-bit depth, double-buffered.
    // Call before the QApplication exists.
    static void SetDefaultSurfaceFormat();

    std::function<void()> onInitialize;      // context ready and current: InitGL's work
    std::function<void()> onPaint;           // draw one frame (RenderScene)
    std::function<void(int, int)> onResize;  // ResizeGLScene and a frame

    int32_t CreateContext() override;
    bool MakeCurrent(int32_t handle) override;
    bool DeleteContext(int32_t handle) override;
    void SwapBuffers() override;
    // Frames drawn so far (paintGL calls).
    int PaintedFrames() const { return painted_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;

private:
    bool painting_ = false;
    int painted_ = 0;
};

}  // namespace zq
