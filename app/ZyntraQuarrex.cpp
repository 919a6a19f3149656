// ZyntraQuarrex: the terrain editor.
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "shell/FirstFrameProbe.h"
#include "shell/StartupReadAhead.h"
#include "shell/frmMain.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"

int main(int argc, char** argv) {
    // Mouse look pins the pointer to the window's centre, which a native
    // Wayland client may not do: run through XWayland there unless the user
    // chose a platform.
    if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM") && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);

    // A compatibility context for the fixed-function pipeline, chosen before
    // the application exists.
    zq::GLView::SetDefaultSurfaceFormat();

    QApplication app(argc, argv);
    zq::MarkStartupPhase("application");
    // The desktop entry and icon are installed under the application's id.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zyntraquarrex.ZyntraQuarrex"));
    std::vector<std::string> arguments;  // what Qt left of the command line
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // The track named on the command line is read while the window and its
    // GL context are made; the window takes it in Form_Load.
    zq::StartupReadAhead readAhead(zq::CommandLineTrackPath(arguments));

    zq::QtPlatform platform;
    zq::Editor editor(platform);
    zq::frmMain window(editor, true);
    zq::MarkStartupPhase("window");
    platform.SetOwner(&window);
    window.SetStartupReadAhead(&readAhead);
    // Looking the icon up in the theme and drawing it costs the first frame
    // a few ms; the built-in icon serves a copy run from its build or
    // unpacked folder.
    window.AfterFirstFrame([] {
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.zyntraquarrex.ZyntraQuarrex"),
                                                     QIcon(QStringLiteral(":/org.zyntraquarrex.ZyntraQuarrex.svg"))));
    });
    if (!window.Form_Load(arguments)) return 1;
    return app.exec();
}
