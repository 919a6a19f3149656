#include "platform/qt/GLDriverWarmUp.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImageReader>
#include <QOpenGLWidget>

// Xlib's macros (None, Bool, ...) after every Qt header.
#include <GL/glx.h>

namespace zq {

void GLDriverWarmUp::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    display_ = x11 ? x11->display() : nullptr;
    if (!display_) return;

    // The accessibility bridge connects to the session bus the first time a
    // button gets its text, which starts Qt's D-Bus thread (and, were D-Bus
    // to start a bus, would fork: done now, no thread of ours is at work).
    QAccessible::isActive();
    // Making an OpenGL widget loads Qt's GLX integration plugin.
    { QOpenGLWidget probe; }
    // Reading a picture of no known kind loads every image plugin, as the
    // menu bar's extension arrow does (the style's icon).
    QImageReader(QStringLiteral(":/org.zyntraquarrex.ZyntraQuarrex.unknown")).canRead();
}

void GLDriverWarmUp::Start() {
    Prepare();
    if (!display_ || thread_.joinable()) return;

    // Asking for the display's GLX extensions sets GLX up on it: the GL
    // vendor library, the driver and its screen. Qt calls XInitThreads
    // before it opens the display, so Xlib may be used from here.
    thread_ = std::thread([display = static_cast<Display*>(display_)] {
        glXQueryExtensionsString(display, DefaultScreen(display));
        // The driver's first context pays for what every later one shares
        // (its code generator, for one). A context made and dropped here
        // pays it while Qt is on its way to its own.
        const int attributes[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
        if (!configs) return;
        if (count > 0)
            if (GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True))
                glXDestroyContext(display, context);
        XFree(configs);
    });
}

void GLDriverWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace zq
