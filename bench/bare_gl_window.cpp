// The start-up benchmark's reference: the least a Qt program can do to show
// an OpenGL picture. One window holding a QOpenGLWidget with the editor's
// context format (ui/GLView.cpp), at the size of the editor's 3D
// view (the arguments); it links nothing but Qt. When its first frame is on
// screen (swapped to the window) it prints
//   first-frame <steady clock nanoseconds>
// and exits, as the editor does with ZQ_REPORT_FIRST_FRAME set; before it,
//   phase application|context|drawn <steady clock nanoseconds>
// for the moments the application and the GL context were made and the
// frame was drawn, before the window composed it.

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

long long Now() {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

long long applicationMade = 0, contextMade = 0, frameDrawn = 0;

class BareView : public QOpenGLWidget {
public:
    BareView() {
        connect(this, &QOpenGLWidget::aboutToCompose, [] { frameDrawn = Now(); });
        connect(this, &QOpenGLWidget::frameSwapped, [] {
            const long long now = Now();
            std::printf("phase application %lld\nphase context %lld\nphase drawn %lld\nfirst-frame %lld\n",
                        applicationMade, contextMade, frameDrawn, now);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

protected:
    void initializeGL() override { contextMade = Now(); }
    void paintGL() override {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0.2f, 0.3f, 0.5f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QSurfaceFormat format;  // as the editor asks for its context
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::NoProfile);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(8);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    applicationMade = Now();
    BareView view;
    view.resize(std::atoi(argc > 1 ? argv[1] : "1024"), std::atoi(argc > 2 ? argv[2] : "768"));
    view.show();
    return app.exec();
}
