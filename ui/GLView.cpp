#include "ui/GLView.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace zq {

GLView::GLView(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName("pbOpenGL");
    // The frame last drawn stays in the framebuffer until the next is drawn.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

void GLView::SetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);  // 3.0 or more without deprecated functions would be a core context: blank
    format.setProfile(QSurfaceFormat::NoProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);  // the deepest Mesa offers
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

int32_t GLView::CreateContext() {
    QOpenGLContext* ctx = context();
    if (!ctx) return -1;
    if (!ctx->isValid()) return -3;
    return 1;
}

bool GLView::MakeCurrent(int32_t handle) {
    if (handle < 1 || !context()) return false;
    makeCurrent();
    return QOpenGLContext::currentContext() == context();
}

bool GLView::DeleteContext(int32_t handle) {
    if (handle < 1) return false;
    doneCurrent();  // Qt releases the context with the widget
    return true;
}

void GLView::SwapBuffers() {
    if (!painting_) RequestFrame();  // inside paintGL Qt presents the frame itself
}

void GLView::RequestFrame() {
    frameWanted_ = true;
    update();
}

void GLView::initializeGL() {
    frameWanted_ = true;
    if (onInitialize) onInitialize();
}

void GLView::paintGL() {
    if (frameWanted_) {
        frameWanted_ = false;  // a frame asked for while it is drawn is drawn again
        painting_ = true;
        if (onPaint) onPaint();
        painting_ = false;
        ++painted_;
    }
    if (onShown) onShown();
}

void GLView::resizeGL(int width, int height) {
    frameWanted_ = true;
    if (onResize) onResize(width, height);
}

}  // namespace zq
