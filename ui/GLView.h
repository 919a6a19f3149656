#pragma once

// The 3D view's picture area: a QOpenGLWidget that is the drawing surface of
// the view's context. Qt makes the context when the widget is first shown;
// frames are drawn inside paintGL (Qt presents them), so a frame asked for
// elsewhere becomes a repaint request. A paint Qt makes for reasons of its
// own (the window shown, uncovered or composed again) shows the frame last
// drawn when no new one was asked for since: the view keeps its picture
// between paints rather than draw the same scene twice.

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
    std::function<void()> onShown;           // after every paint, the frame drawn now or before
    std::function<void(int, int)> onResize;  // ResizeGLScene and a frame

    int32_t CreateContext() override;
    bool MakeCurrent(int32_t handle) override;
    bool DeleteContext(int32_t handle) override;
    void SwapBuffers() override;
    // Asks for a new frame, drawn at the next paint.
    void RequestFrame();
    // Frames drawn so far (paints that only showed the last frame again not counted).
    int PaintedFrames() const { return painted_; }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int width, int height) override;

private:
    bool painting_ = false;
    bool frameWanted_ = true;  // the picture held is not the scene as it stands
    int painted_ = 0;
};

}  // namespace zq
