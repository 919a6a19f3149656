// ZyntraQuarrex: the terrain editor.
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "picture/AppPath.h"
#include "platform/qt/GLDriverWarmUp.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "platform/qt/SessionBus.h"
#include "shell/FirstFrameProbe.h"
#include "shell/HeapWarmUp.h"
#include "shell/StartupReadAhead.h"
#include "shell/frmMain.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"
#include "workflow/SettingsFile.h"

int main(int argc, char** argv) {
    // A thread puts in place the heap pages the first frame will write while
    // the application is made.
    zq::HeapWarmUp heapWarmUp;
    heapWarmUp.Start();
    // Mouse look pins the pointer to the window's centre, which a native
    // Wayland client may not do: run through XWayland there unless the user
    // chose a platform.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);

    // A compatibility context for the fixed-function pipeline, chosen before
    // the application exists.
    zq::GLView::SetDefaultSurfaceFormat();
    // No D-Bus daemon started for a session that has no bus.
    zq::KeepDBusFromStartingABus();

    QApplication app(argc, argv);
    zq::MarkStartupPhase("application");
    // The desktop entry and icon are installed under the application's id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zyntraquarrex.ZyntraQuarrex"));
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    std::optional<zq::StartupReadAhead> readAhead;  // outlives the window, which holds it until Form_Load

    // The GL driver is loaded while the window is built. What the window
    // would load or start on the way comes first, before any thread of ours
    // (D-Bus, were it to start a bus, would fork: safest with no other thread
    // of ours at work).
    zq::GLDriverWarmUp driverWarmUp;
    heapWarmUp.Finish();  // long done: the pages go back to the allocator
    driverWarmUp.Prepare();
    // What the first frame needs and no window does, read while the window
    // is built and the GL context is made. Started before the driver's
    // loading, which would hold a new thread's start up.
    zq::DocumentState folders;
    zq::SetAppFolders(folders, zq::FindAppFolder(QApplication::applicationDirPath().toStdString()));
    readAhead.emplace(zq::CommandLineTrackPath(arguments), folders.AppFolder);
    driverWarmUp.Start();

    zq::QtPlatform platform;
    zq::Editor editor(platform);
    zq::frmMain window(editor, true);
    zq::MarkStartupPhase("window");
    platform.SetOwner(&window);
    window.SetStartupReadAhead(&*readAhead);
    // Looking the icon up in the theme and drawing it costs the first frame
    // a few ms; the built-in icon serves a copy run from its build or
    // unpacked folder.
    window.AfterFirstFrame([] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zyntraquarrex.ZyntraQuarrex"),
                                                     QIcon(QStringLiteral(":/org.zyntraquarrex.ZyntraQuarrex.svg"))));
    });
    const bool loaded = window.Form_Load(arguments);
    driverWarmUp.Finish();  // long done: the window's context needed the driver
    if (!loaded) return 1;
    return app.exec();
}
