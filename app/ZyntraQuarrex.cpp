// ZyntraQuarrex: the terrain editor.
#include <QApplication>
#include <QSurfaceFormat>

#include "shell/frmMain.h"

int main(int argc, char** argv) {
    // The fixed-function pipeline needs a compatibility context: ask for 2.1
    // before the application exists, with the deepest common depth buffer.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication app(argc, argv);
    zq::frmMain window;
    window.show();
    return app.exec();
}
