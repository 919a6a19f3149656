#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "editing/Clearance.h"
#include "editing/TerrainTools.h"
#include "exchange/ExportAs.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "picture/AppPath.h"
#include "render/Textures.h"
#include "render/modOpenGL.h"
#include "render/modRender.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"
#include "shell/FirstFrameProbe.h"
#include "shell/QtKeys.h"
#include "shell/ToolbarIcons.h"
#include "shell/frmAbout.h"
#include "shell/frmAsk.h"
#include "shell/frmHelp.h"
#include "shell/frmHistory.h"
#include "shell/frmKeyboardShortcuts.h"
#include "shell/frmOptions.h"
#include "shell/frmRecover.h"
#include "shell/frmSplash.h"
#include "shell/frmTrackProfile.h"
#include "shell/RideCamera.h"
#include "ui/GLView.h"
#include "ui/frm3DSExport.h"
#include "ui/frmAdjustHeight.h"
#include "ui/frmCustomTexture.h"
#include "ui/frmErode.h"
#include "ui/frmExportHeights.h"
#include "ui/frmFilter.h"
#include "ui/frmFitTerrain.h"
#include "ui/frmGenerate.h"
#include "ui/frmImportHeights.h"
#include "ui/frmImportPicture.h"
#include "ui/frmImportTerragen.h"
#include "ui/frmPlaceTrees.h"
#include "ui/frmTeraSettings.h"
#include "workflow/HeightImport.h"
#include "workflow/RecentFiles.h"
#include "workflow/Recovery.h"
#include "workflow/SettingsFile.h"
#include "workflow/TerrainFiles.h"
#include "workflow/mCamera.h"

namespace zq {

namespace {

// The step timers are meant to tick at 1 ms on a timer service of about 64
// ticks a second, and every speed is per tick: 16 ms keeps those speeds.
constexpr int kStepTimerMs = 16;
// The 3D view never gets smaller than 1920 layout units of 1/1440 inch.
constexpr double kMinViewTwips = 1920.0;
// How long a passing message stays in the status area.
constexpr int kStatusMessageMs = 5000;

constexpr const char* kContinueLine = "Are you sure you wish to continue?";

// Translates the one button that was pressed or released. Buttons without a counterpart give 0.
int16_t ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return MouseLeft;
        case Qt::RightButton:
            return MouseRight;
        case Qt::MiddleButton:
            return MouseMiddle;
        default:
            return 0;
    }
}

// Translates the set of buttons held during a move into a mask: left and right together give
// MouseLeft | MouseRight. Other buttons are dropped.
int16_t ButtonsOf(Qt::MouseButtons b) {
    int16_t out = 0;
    if (b & Qt::LeftButton) out |= MouseLeft;
    if (b & Qt::RightButton) out |= MouseRight;
    if (b & Qt::MiddleButton) out |= MouseMiddle;
    return out;
}

}  // namespace

// ------------------------------------------------------------ compass

CompassBox::CompassBox(const float& yaw, QWidget* parent) : QWidget(parent), yaw_(yaw) {
    setObjectName("pbCompass");
    setFixedSize(28, 28);
}

// Draws one line from the centre of the box to the point CompassNeedle computes from the yaw and
// the box size. The colours come from the palette, so the compass follows the desktop theme.
void CompassBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const NeedleEnd end = CompassNeedle(yaw_, w, h);
    p.setPen(QPen(palette().color(QPalette::ButtonText), 1.5));
    p.drawLine(QPointF(w / 2, h / 2), QPointF(end.x, end.y));
}

// ------------------------------------------------------------ title

std::string MainWindowTitle(const DocumentState& doc) {
    std::string title = "ZyntraQuarrex";
    // A terrain file's name only while its terrain is there: after Delete
    // Terrain nothing is loaded.
    if (doc.TrackLoaded || (doc.TerrainPresent && !doc.TerrainPath.empty())) {
        // The file name: after the last separator (Windows or ours), every
        // extension of its kind removed whatever its case.
        title += " - " + DocumentName(doc);
    } else if (doc.TerrainPresent) {
        title += " - [Terrain]";
    }
    return title;
}

// ------------------------------------------------------------ construction

frmMain::frmMain(Editor& editor, bool withGLView, QWidget* parent)
    : QMainWindow(parent), editor_(editor), glView_(withGLView) {
    setObjectName("frmMain");
    setWindowTitle("ZyntraQuarrex");

    auto* central = new QWidget(this);
    central->setObjectName("frmMainClient");
    setCentralWidget(central);

    BuildActions();
    BuildToolbar();

    // The 3D view: the GL widget, or a plain black widget for tests.
    if (glView_) {
        auto* view = new GLView(central);
        view->onInitialize = [this, view] {
            StartRenderer(editor_.render, *view, static_cast<float>(view->width()), static_cast<float>(view->height()),
                          editor_.settings.view.NoLights);
            // A track opened before the context gets its textures now, before
            // the view's first frame.
            if (editor_.scene.doc.TerrainPresent)
                zq::LoadTerrainTextures(editor_.render.Textures, editor_.scene.terrain, editor_.scene.doc.AppFolder,
                                        editor_.image, editor_.platform);
            MarkStartupPhase("context");
        };
        view->onPaint = [this] {
            RenderInputs in = editor_.FrameInputs();
            zq::RenderScene(editor_.render, in);
        };
        view->onShown = [this] {
            if (loaded_ && splash_ && !splash_->isVisible())
                QTimer::singleShot(0, splash_.data(), [s = splash_.data()] { s->show(); });
            if (loaded_ && !firstFrameDrawn_) {
                firstFrameDrawn_ = true;  // the rest runs after this frame is on screen
                QTimer::singleShot(0, this, &frmMain::FirstFrameDrawn);
            }
        };
        view->onResize = [](int w, int h) { ResizeGLScene(w, h, kFarPlane); };
        // The start-up report, when asked for: the first frame the window
        // puts on screen once the command line's track is open.
        if (FirstFrameReportAsked()) {
            connect(view, &QOpenGLWidget::aboutToCompose, this, [this] {
                if (trackOpened_) MarkStartupPhase("drawn");
            });
            connect(view, &QOpenGLWidget::frameSwapped, this, [this, view] {
                if (trackOpened_) ReportFirstFrameAndExit(view->width(), view->height());
            });
        }
        pbOpenGL = view;
    } else {
        pbOpenGL = new QWidget(central);
        pbOpenGL->setObjectName("pbOpenGL");
        pbOpenGL->setAutoFillBackground(true);
        QPalette dark = pbOpenGL->palette();
        dark.setColor(QPalette::Window, Qt::black);
        pbOpenGL->setPalette(dark);
    }
    pbOpenGL->setFocusPolicy(Qt::StrongFocus);
    pbOpenGL->setMouseTracking(true);
    pbOpenGL->installEventFilter(this);

    // Drawn over the view by the widget, never into a rendered frame.
    lblCaptureHint = new QLabel("Right-click or Esc to release", pbOpenGL);
    lblCaptureHint->setObjectName("lblCaptureHint");
    lblCaptureHint->setStyleSheet("QLabel { color: white; background: rgba(0, 0, 0, 150); padding: 3px 6px; }");
    lblCaptureHint->adjustSize();
    lblCaptureHint->move(8, 8);
    lblCaptureHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblCaptureHint->hide();

    pbExporter = new QLabel(central);
    pbExporter->setObjectName("pbExporter");
    pbExporter->hide();
    imgLogo = new QLabel(central);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setPixmap(ProductLogo());
    imgLogo->hide();

    tmrKeyboard = new QTimer(this);
    tmrKeyboard->setObjectName("tmrKeyboard");
    tmrKeyboard->setInterval(kStepTimerMs);
    connect(tmrKeyboard, &QTimer::timeout, this, &frmMain::tmrKeyboard_Timer);
    tmrMouseMove = new QTimer(this);
    tmrMouseMove->setObjectName("tmrMouseMove");
    tmrMouseMove->setInterval(kStepTimerMs);
    connect(tmrMouseMove, &QTimer::timeout, this, &frmMain::tmrMouseMove_Timer);
    tmrRecovery = new QTimer(this);
    tmrRecovery->setObjectName("tmrRecovery");
    tmrRecovery->setSingleShot(true);
    connect(tmrRecovery, &QTimer::timeout, this, &frmMain::WriteRecoveryCopy);

    // Key events reach the window wherever the focus is inside it.
    qApp->installEventFilter(this);
    // Every change to the document is told to this window.
    editor_.observer = this;

    // The status area: passing messages (saves, refused moves).
    statusBar()->setObjectName("sbStatus");
    statusBar()->setSizeGripEnabled(true);
    rideCamera = new RideCamera(statusBar(), editor_.camera, [this] {
        UpdatePositionDisplay();
        RenderScene();
    }, this);

    SetMinimumWindowSize();
    // The first size fits the screen's free area, room left for a frame.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1200, 800);
    // Wide enough for the whole toolbar strip in one row where the screen allows.
    const QSize wanted(std::max(1200, fmeToolbar->sizeHint().width()), 800);
    resize(FirstWindowSize(wanted, available, QSize(16, 48), minimumSizeHint()));
    LayoutView();
}

void frmMain::ShowStatus(const QString& text) { statusBar()->showMessage(text, kStatusMessageMs); }

frmMain::~frmMain() {
    // Cleared only if it still points here, so an observer registered later by someone else is
    // kept.
    if (editor_.observer == this) editor_.observer = nullptr;
    qApp->removeEventFilter(this);
    ReleaseMouse(mouse_, *this);
    // A window destroyed without being closed still hands back its GL objects.
    WithContext([this] { StopRenderer(editor_.render); });
}

// ------------------------------------------------------------ layout

int frmMain::MinimumViewSide() const { return static_cast<int>(std::lround(kMinViewTwips * logicalDpiX() / 1440.0)); }

// At 96 dots per inch the least side of the view is 1920 * 96 / 1440 = 128 pixels. The height is
// computed from the final width, because a narrower strip wraps into more rows.
void frmMain::SetMinimumWindowSize() {
    // As narrow as the widest toolbar group (the strip wraps below that),
    // with the tallest strip that width gives above a 3D view of its least.
    const int side = MinimumViewSide();
    const int width = std::max(fmeToolbar->minimumSizeHint().width(), side);
    centralWidget()->setMinimumSize(width, fmeToolbar->heightForWidth(width) + side);
}

void frmMain::LayoutView() {
    QWidget* client = centralWidget();
    // Resize events can arrive before the constructor has made these widgets.
    if (!client || !fmeToolbar || !pbOpenGL) return;
    const int minimum = MinimumViewSide();
    const int w = std::max(client->width(), minimum);
    const int toolbarHeight = fmeToolbar->heightForWidth(w);
    // The view takes what the toolbar leaves: with a client area 700 high and a strip of 60 it
    // gets 640. It is not made smaller than the minimum, even if it then reaches past the client
    // area.
    const int h = std::max(client->height() - toolbarHeight, minimum);
    fmeToolbar->setGeometry(0, 0, w, toolbarHeight);
    pbOpenGL->setGeometry(0, toolbarHeight, w, h);
}

// Shrinks the wanted size to the free area less the frame, then grows it to the minimum, which
// wins if the two conflict. With 1200 x 800 wanted on 1024 x 768 and a frame of 16 x 48, the
// result is 1008 x 720 unless the minimum is larger.
QSize FirstWindowSize(const QSize& wanted, const QRect& available, const QSize& frame, const QSize& minimum) {
    return wanted.boundedTo(available.size() - frame).expandedTo(minimum);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) return;
    // Without a window manager nothing holds the window to its minimum; a
    // smaller size forced on it is put right at once.
    const QSize least = minimumSize().expandedTo(minimumSizeHint());
    if (event->size().width() < least.width() || event->size().height() < least.height()) {
        // The correction waits for the event loop rather than resizing inside a resize event. The
        // size is tested again then, because another resize may have come in between.
        QTimer::singleShot(0, this, [this, least] {
            if (width() < least.width() || height() < least.height()) resize(size().expandedTo(least));
        });
    }
    LayoutView();
    RenderScene();
}

// ------------------------------------------------------------ start-up and shut-down

bool frmMain::CreateRenderContext() {
    if (!glView_) return true;  // the plain view has no context to fail
    // Qt makes the widget's context when the window is first shown; the
    // view's initialisation then runs StartRenderer.
    if (!isVisible()) show();
    auto* view = static_cast<GLView*>(pbOpenGL);
    // Pumps events for at most 50 rounds so that the show and the view's initialisation can
    // happen. If GLReady is still unset after that, the caller gets false.
    for (int i = 0; i < 50 && !editor_.render.GLReady; ++i) {
        QApplication::processEvents();
        // A visible view without a context is made to render off screen, which creates the context
        // without waiting for a paint event.
        if (!editor_.render.GLReady && view->context() == nullptr && view->isVisible()) view->grabFramebuffer();
    }
    return editor_.render.GLReady;
}

// Makes the view's context current around `work`. Without a ready renderer the work is skipped
// silently, so nothing a caller relies on afterwards should be computed only inside it.
void frmMain::WithContext(const std::function<void()>& work) {
    if (!glView_ || !editor_.render.GLReady) return;
    auto* view = static_cast<GLView*>(pbOpenGL);
    view->makeCurrent();
    work();
    view->doneCurrent();
}

frmSplash* frmMain::Splash() const { return splash_.data(); }

// The text goes to the splash if there is one and out as a signal in either case.
void frmMain::SetStatus(const char* text) {
    if (splash_) splash_->SetStatus(text);
    emit StatusShown(QString::fromLatin1(text));
}

bool frmMain::Form_Load(const std::vector<std::string>& arguments) {
    Scene& sc = editor_.scene;
    // The splash comes up beside the first frame, not before it: showing a
    // second window first would hold the 3D view back by tens of ms.
    splash_ = new frmSplash(imgLogo->pixmap(), this);

    SetStatus("Initializing Settings...");
    SetAppFolders(sc.doc, FindAppFolder(QApplication::applicationDirPath().toStdString()));
    LoadSettings(SettingsReadPath(sc.doc.AppFolder), SettingsPartsOf(editor_));
    editor_.ApplyHistoryBudget();

    editor_.camera.CameraPos.y = 10.0f;
    editor_.camera.CameraPos.z = 0.0f;
    editor_.camera.CameraPitch = 0.0f;

    sc.doc.TerrainPresent = false;
    sc.doc.TrackLoaded = false;
    const std::string path = CommandLineTrackPath(arguments);
    if (readAhead_) {
        editor_.trackReadAhead = readAhead_->Take();
        readAhead_ = nullptr;
    }
    // A track read ahead opens before the GL context is made, so the view's
    // first frame shows it; its textures are loaded when the context is there.
    // Without one the track opens once the context is made.
    const bool openFirst = !path.empty() && editor_.trackReadAhead.has_value();
    if (openFirst) OpenCommandLineTrack(path);

    SetStatus("Initializing OpenGL...");
    if (!CreateRenderContext()) {
        editor_.platform.ShowMessage("Error - Could Not Initialize OpenGL Render Context!", "OpenGL Error",
                                     MessageIcon::Stop, MessageButtons::Ok);
        if (splash_) splash_->close();
        return false;
    }
    RefreshUI();
    if (!openFirst && !path.empty()) OpenCommandLineTrack(path);
    trackOpened_ = true;
    editor_.trackReadAhead.reset();
    StartDocumentHistory(editor_.Door(), false);
    recovery_ = std::make_unique<RecoveryWriter>(RecoveryFolder());
    ShowRecoveryFailures(*recovery_, this, [this](const QString& text) { ShowStatus(text); });
    OfferRecovery();
    loaded_ = true;
    SetStatus("Ready.");
    if (splash_) splash_->CloseMe();
    if (!glView_ && !firstFrameDrawn_) {
        firstFrameDrawn_ = true;
        QTimer::singleShot(0, this, &frmMain::FirstFrameDrawn);
    }
    return true;
}

void frmMain::OpenCommandLineTrack(const std::string& path) {
    SetStatus("Opening Track...");
    OpenTrack(editor_, *this, path);
    trackOpened_ = true;
    MarkStartupPhase("opened");
}

void frmMain::AfterFirstFrame(std::function<void()> work) {
    if (!work) return;
    if (firstFrameDrawn_ && afterFirstFrame_.empty()) {
        work();
        return;
    }
    afterFirstFrame_.push_back(std::move(work));
}

void frmMain::FirstFrameDrawn() {
    std::vector<std::function<void()>> work;
    work.swap(afterFirstFrame_);
    for (const std::function<void()>& w : work) w();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!MayCloseDocument(editor_, *this)) {
        event->ignore();
        return;
    }
    if (!loaded_) {
        ReleaseMouse(mouse_, *this);
        event->accept();
        return;
    }
    std::string error;
    const std::string settingsPath = SettingsFilePath(editor_.scene.doc.AppFolder);
    if (const Status saved = SaveSettings(settingsPath, editor_.settings, editor_.sculpt, editor_.RecentFiles); !saved)
        editor_.platform.ShowMessage(SettingsSaveFailedMessage(settingsPath, saved.Message()), "Warning",
                                     MessageIcon::Exclamation, MessageButtons::Ok);
    ReleaseMouse(mouse_, *this);
    tmrKeyboard->stop();
    tmrMouseMove->stop();
    // A clean exit: whatever was unsaved was saved or discarded.
    tmrRecovery->stop();
    if (recovery_) {
        recovery_->Remove();
        LogRecoveryFailures(*recovery_);
    }
    WithContext([this] { StopRenderer(editor_.render); });
    event->accept();
}

// ------------------------------------------------------------ drawing and read-out

void frmMain::RenderScene() {
    ++framesDrawn_;
    if (glView_)
        static_cast<GLView*>(pbOpenGL)->RequestFrame();
    else if (pbOpenGL)
        pbOpenGL->update();
}

void frmMain::ResetCamera() {
    zq::ResetCamera(editor_.camera, editor_.scene.terrain, editor_.scene.doc);
    UpdatePositionDisplay();
}

void frmMain::ViewNewTerrain() {
    PlaceCameraOverTerrain(editor_.camera, editor_.scene.terrain);
    UpdatePositionDisplay();
    RenderScene();
}

void frmMain::LoadTerrainTextures() {
    // Creating textures needs the context to be current, and this is called outside a paint. The
    // member function hides the free one of the same name, hence the zq:: prefix.
    WithContext([this] {
        zq::LoadTerrainTextures(editor_.render.Textures, editor_.scene.terrain, editor_.scene.doc.AppFolder,
                                editor_.image, editor_.platform);
    });
    RenderScene();
}

void frmMain::UpdatePositionDisplay() {
    const Vector3D& c = editor_.camera.CameraPos;
    // The cursor stands on the ground as it is now (as the frame draws it),
    // not as it was at the last frame: a track opened or the ground raised
    // under it shows at once.
    const Terrain& terrain = editor_.scene.terrain;
    if (editor_.scene.doc.TerrainPresent && terrain.PointsX > 0 && terrain.PointsZ > 0) {
        const EffectWindow w =
            EffectAreaWindow(terrain, editor_.CursorPos.x, editor_.CursorPos.z, editor_.sculpt.SculptSize);
        editor_.CursorPos.y = terrain.Heights(static_cast<std::size_t>(w.Cz), static_cast<std::size_t>(w.Cx));
    }
    const Vector3D& k = editor_.CursorPos;
    const float cam[3] = {c.x, c.y, c.z};
    const float cur[3] = {k.x, k.y, k.z};
    for (std::size_t i = 0; i < 3; ++i) {
        lblCameraPos[i]->setText(QString::fromStdString(FormatPosition(cam[i])));
        lblCursorPos[i]->setText(QString::fromStdString(FormatPosition(cur[i])));
    }
    pbCompass->update();
}

// ------------------------------------------------------------ keyboard

void frmMain::Form_KeyDown(int32_t keyCode) {
    if (keyCode < 0 || keyCode > 255) return;
    if (keyCode == KeyEscape) {
        if (rideCamera->Active()) {
            rideCamera->Stop();
            mnuRideCamera->setChecked(false);
        }
        ReleaseCapture();
        return;
    }
    // Held keys move the camera tick by tick; the others act on the press
    // (and again on each auto-repeated press while held).
    if (IsOneShotKey(keyCode)) {
        if (!tmrKeyboard->isActive()) tmrKeyboard->start();
        RunOneShotKey(keyCode);
        return;
    }
    editor_.keys[static_cast<std::size_t>(keyCode)] = true;
    if (!tmrKeyboard->isActive()) tmrKeyboard->start();
}

void frmMain::Form_KeyUp(int32_t keyCode) {
    if (keyCode < 0 || keyCode > 255) return;
    editor_.keys[static_cast<std::size_t>(keyCode)] = false;
}

void frmMain::ReleaseCapture() { EscapeCapture(mouse_, *this); }

// Clears the whole table and stops the timer, so the camera does not go on moving for a key whose
// release went to another window.
void frmMain::ForgetHeldKeys() {
    editor_.keys.fill(false);
    tmrKeyboard->stop();
}

void frmMain::tmrKeyboard_Timer() { KeyboardStep(); }

// One tick: moves the camera by the held keys, applies HoldCamera with the StayAbove setting, then
// runs any one-shot keys left in the table.
void frmMain::KeyboardStep() {
    Editor& e = editor_;
    if (StepCameraKeys(e.keys, e.camera)) {
        HoldCamera(e.camera, e.scene.terrain, e.scene.doc, e.settings.StayAbove);
        // While the fly timer runs, MouseFlyStep updates the read-out and redraws on its own
        // ticks, so another request here would be wasted.
        if (!mouse_.LookFlag && !tmrMouseMove->isActive()) {
            UpdatePositionDisplay();
            RenderScene();
        }
    }
    // One-shot keys act on their press; one recorded some other way acts here.
    for (int32_t code : TakeOneShotKeys(e.keys)) RunOneShotKey(code);
    if (TakeKey(e.keys, KeyR)) RunOneShotKey(KeyR);
    // The timer runs only as long as something is held; the next press starts it again.
    if (!AnyKeyDown(e.keys)) tmrKeyboard->stop();
}

void frmMain::SelectMode(int index) {
    // The action has to be checked first, because optMode_Click reads the checked action and
    // ignores the index it is given.
    actMode[static_cast<std::size_t>(index)]->setChecked(true);
    optMode_Click(index);
}

void frmMain::RunOneShotKey(int32_t code) {
    Editor& e = editor_;
    switch (code) {
        case KeySpace:
            // Space enters terrain editing only from camera mode and with terrain present. In
            // every other case, track moving included, it goes to camera mode.
            if (e.EditMode == CameraMoveMode && e.scene.doc.TerrainPresent) {
                SelectMode(TerrainEditMode);
                // A state of 0 is left alone. A positive one becomes the waiting state of the new
                // mode, so that the mouse code and the edit mode agree.
                if (mouse_.MouseState > 0) mouse_.MouseState = MouseTerrainWait;
            } else {
                SelectMode(CameraMoveMode);
                if (mouse_.MouseState > 0) mouse_.MouseState = MouseLookWait;
            }
            return;
        case KeyEnter:
            if (e.scene.doc.TerrainPresent) {
                MoveCursorIntoView(e.CursorPos, e.camera, e.scene.terrain);
                RenderScene();
            }
            return;
        case KeyR:  // the sculpt-mode toggle the shortcuts window lists
            // The argument is the mode to change to: 1 when the sculpt mode is relational now,
            // otherwise 0.
            mnuSculptMode_Click(e.sculpt.SculptMode == SculptRelational ? 1 : 0);
            return;
        default:
            break;
    }
    // Every other key runs the command of the action table it is bound to.
    for (const ActionRow& row : actions_)
        if (row.key == code && row.run) {
            // The first matching row with a command ends the search, so a key bound twice runs
            // once.
            row.run();
            return;
        }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const int32_t code = EditorKeyCode(key->key());
        // Keys typed into a menu, the menu bar or another window are theirs
        // (Left and Right move between menus); a release seen there still
        // lets go of the key here.
        const bool elsewhere = !widget || widget->window() != this || QApplication::activePopupWidget() ||
                               qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget);
        // Alt combinations belong to the menu bar's access keys.
        const bool menuKey = (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt;
        if (elsewhere || menuKey) {
            if (type == QEvent::KeyRelease && !key->isAutoRepeat()) Form_KeyUp(code);
            return QMainWindow::eventFilter(watched, event);
        }
        if (type == QEvent::KeyPress) {
            Form_KeyDown(code);
        } else if (!key->isAutoRepeat()) {
            Form_KeyUp(code);
        }
        return true;
    }
    // A key released while another window has the keyboard would never be
    // seen: whatever is held is let go when this window loses it.
    if (watched == this && type == QEvent::WindowDeactivate) ForgetHeldKeys();
    // The view fills what the docks (Track Profile, History) leave of the
    // client area, whenever they come, go or are resized.
    if (watched == centralWidget() && type == QEvent::Resize) LayoutView();
    if (watched == pbOpenGL) {
        switch (type) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(event);
                MouseDown(mouse_, editor_, *this, ButtonOf(m->button()), static_cast<float>(m->position().x()),
                          static_cast<float>(m->position().y()));
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* m = static_cast<QMouseEvent*>(event);
                MouseUp(mouse_, editor_, *this, ButtonOf(m->button()));
                return true;
            }
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(event);
                MouseMove(mouse_, editor_, *this, ButtonsOf(m->buttons()), static_cast<float>(m->position().x()),
                          static_cast<float>(m->position().y()));
                return true;
            }
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ mouse

void frmMain::GrabPointer() {
    // While grabbed, the view receives mouse events even when the pointer leaves it.
    pbOpenGL->grabMouse();
    // Override cursors form a stack, so each call here needs exactly one UngrabPointer, or the
    // pointer stays hidden or a cursor set by other code is taken off.
    QApplication::setOverrideCursor(Qt::BlankCursor);
    lblCaptureHint->show();
    lblCaptureHint->raise();
}

void frmMain::UngrabPointer() {
    pbOpenGL->releaseMouse();
    QApplication::restoreOverrideCursor();
    lblCaptureHint->hide();
}

void frmMain::Recentre() {
    const QRect frame = frameGeometry();
    // Screen coordinates of the middle of the window, frame included: a frame at (100, 50) of 1200
    // x 800 puts the pointer at (700, 450).
    QCursor::setPos(screen(), frame.left() + frame.width() / 2, frame.top() + frame.height() / 2);
}

bool frmMain::MouseFlyRunning() const { return tmrMouseMove->isActive(); }

void frmMain::SetMouseFly(bool running) {
    if (running) {
        tmrMouseMove->start();
    } else {
        tmrMouseMove->stop();
    }
}

void frmMain::DrawMovement() {
    UpdatePositionDisplay();
    RenderScene();
    // Lets the requested repaint happen now, while a drag is still being handled. Other events may
    // run in here as well, so callers must expect the editor's state to have changed when this
    // returns.
    QApplication::processEvents();
}

void frmMain::TrackMoveRefused(const std::string& message) { ShowStatus(QString::fromStdString(message)); }

void frmMain::tmrMouseMove_Timer() { MouseFlyStep(); }

void frmMain::MouseFlyStep() {
    // In other mouse states a tick does nothing, but the timer is left running until SetMouseFly
    // stops it.
    if (mouse_.MouseState != MouseLook && mouse_.MouseState != MouseLookWait) return;
    Editor& e = editor_;
    zq::MouseFlyStep(e.keys, mouse_.PressButton, e.camera, e.scene.terrain, e.scene.doc, e.settings.StayAbove);
    UpdatePositionDisplay();
    RenderScene();
    QApplication::processEvents();
}

// ------------------------------------------------------------ toolbar and options

void frmMain::btnToolbar_Click(int index) {
    pbOpenGL->setFocus();
    // Goes through the button's action instead of calling a handler, so a click and other uses of
    // that action take the same path.
    btnToolbar[static_cast<std::size_t>(index)]->defaultAction()->trigger();
}

void frmMain::optMode_Click(int index) {
    pbOpenGL->setFocus();
    (void)index;
    // The mode follows from which action is checked. Positions 0 to 2 are cast straight to
    // EditModes, so the order of the actions must match the enum.
    for (int i = 0; i < 3; ++i)
        if (actMode[static_cast<std::size_t>(i)]->isChecked()) editor_.EditMode = static_cast<EditModes>(i);
}

void frmMain::optMove_Click(int index) {
    pbOpenGL->setFocus();
    mnuSculptMode_Click(index);
}

void frmMain::optSize_Click(int index) {
    pbOpenGL->setFocus();
    mnuSculptSize_Click(index);
}

void frmMain::hsSculptSize_Change() {
    // The slider value becomes the sculpt size directly, so this path yields sizes between the
    // presets.
    editor_.sculpt.SculptSize = static_cast<int16_t>(hsSculptSize->value());
    lblSculptSize->setText(QString::number(editor_.sculpt.SculptSize));
    RefreshUI();
    RenderScene();
}

// The check marks, option buttons, slider and size label follow from the
// settings in RefreshUI, whichever way the choice was made.
void frmMain::mnuSculptTool_Click(int index) {
    editor_.sculpt.SculptTool = static_cast<SculptTools>(index);
    RefreshUI();
}

void frmMain::mnuSculptMode_Click(int index) {
    editor_.sculpt.SculptMode = static_cast<SculptModes>(index);
    RefreshUI();
}

void frmMain::mnuSculptSize_Click(int index) {
    // Every index from the custom one upward means custom, for which the slider's current value is
    // handed along.
    if (index >= kCustomSizeIndex) index = kCustomSizeIndex;
    editor_.sculpt.SculptSize = SculptSizeForIndex(index, static_cast<int16_t>(hsSculptSize->value()));
    RefreshUI();
    RenderScene();
}

// ------------------------------------------------------------ File

void frmMain::mnuNew_Click() { NewTerrain(editor_, *this); }
void frmMain::mnuOpen_Click() { OpenTrack(editor_, *this, std::string()); }
void frmMain::mnuSave_Click() {
    if (SaveDocument(editor_, *this)) ShowSaved();
}
void frmMain::mnuSaveAs_Click() {
    if (SaveDocumentAs(editor_, *this)) ShowSaved();
}
void frmMain::ShowSaved() {
    const DocumentState& doc = editor_.scene.doc;
    // With neither track nor terrain there is nothing to name, so no message appears.
    if (doc.TrackLoaded || doc.TerrainPresent) ShowStatus("Saved " + QString::fromLocal8Bit(DocumentName(doc).c_str()));
}
void frmMain::RideTrack() { zq::RideTrack(editor_, *this, DefaultSimulatorRunner()); }

// The status bar says what an import or export did: the file and the grid.
QString frmMain::GridText() const {
    return QString("%1 \u00d7 %2 points").arg(editor_.scene.terrain.PointsX).arg(editor_.scene.terrain.PointsZ);
}

void frmMain::ShowImported(const std::string& path, int replacedBefore) {
    if (terrainsReplaced_ == replacedBefore || path.empty() || !editor_.scene.doc.TerrainPresent) return;
    ShowStatus("Imported " + QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + ": " + GridText());
}

void frmMain::ShowExported(const std::string& path) {
    if (path.empty()) return;
    ShowStatus("Exported " + QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName() + ": " + GridText());
}

void frmMain::mnuImportTerrain_Click() {
    const int before = terrainsReplaced_;
    std::string path;
    ImportTerrainFile(editor_, *this, &path);
    ShowImported(path, before);
}
void frmMain::mnuImportTrack_Click() {
    const int before = terrainsReplaced_;
    std::string path;
    ImportTerrainFromTrack(editor_, *this, &path);
    ShowImported(path, before);
}
ImportTarget frmMain::MakeImportTarget() {
    return ImportTarget{editor_.Door(), [this] {
                            ViewNewTerrain();
                            RefreshUI();
                        }};
}

void frmMain::mnuImportBMP_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    const std::string path = AskImportPicture(PictureImportKind::HeightMapBmp, editor_.platform);
    if (path.empty() || !LoadImportPicture(path, editor_.image, editor_.platform)) return;
    const int before = terrainsReplaced_;
    ReplaceTerrain(
        editor_.Door(),
        [this](Terrain& terrain) {
            if (!HeightMapToTerrain(editor_.image, terrain)) return false;
            ApplyDefaultTextures(terrain);
            return true;
        },
        ReplaceKind::Edit, "Import Height Map");
    RenderScene();
    ShowImported(path, before);
}

void frmMain::mnuImportPicture_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    const std::string path = AskImportPicture(PictureImportKind::Picture, editor_.platform);
    if (path.empty() || !LoadImportPicture(path, editor_.image, editor_.platform)) return;
    ImportGrid grid;
    PictureToImportGrid(editor_.image, grid);
    const int before = terrainsReplaced_;
    frmImportPicture dialog(std::move(grid), MakeImportTarget(), this);
    dialog.exec();
    ShowImported(path, before);
}

void frmMain::mnuImportTerragen_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    ImportGrid grid;
    std::string path;
    if (!AskAndReadTerragen(grid, editor_.platform, &path)) return;
    const int before = terrainsReplaced_;
    frmImportTerragen dialog(std::move(grid), MakeImportTarget(), this);
    dialog.exec();
    ShowImported(path, before);
}

void frmMain::mnuImportHeights_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    std::unique_ptr<HeightSource> source;
    std::string path;
    if (!AskHeightDataSource(editor_.platform, source, path)) return;
    const int before = terrainsReplaced_;
    frmImportHeights dialog(std::move(source), path, MakeImportTarget(), editor_.platform, this);
    dialog.exec();
    ShowImported(path, before);
}

void frmMain::mnuExportTerrain_Click() {
    std::string written;
    ExportTerrainFile(editor_, &written);
    ShowExported(written);
}

void frmMain::mnuExportBMP_Click() {
    std::string written;
    ExportHeightMapBmp(editor_.scene.terrain, editor_.scene.doc, editor_.image, editor_.platform, &written);
    ShowExported(written);
}

void frmMain::mnuExportPicture_Click() {
    std::string written;
    ExportPicture(editor_.scene.terrain, editor_.scene.doc, editor_.image, editor_.platform, &written);
    ShowExported(written);
}

void frmMain::mnuExport3Dobj_Click() {
    std::string written;
    ExportObj(editor_.scene.terrain, editor_.mesh, editor_.scene.doc, editor_.platform, LocaleThousandsSeparator(),
              &written);
    ShowExported(written);
}

void frmMain::mnuExportTerragen_Click() {
    std::string written;
    ExportTerrainAs(editor_.scene.terrain, editor_.scene.doc, editor_.platform, "Export Terragen...", {".ter"}, {},
                    &written);
    ShowExported(written);
}

void frmMain::mnuExportHeights_Click() {
    if (!editor_.scene.doc.TerrainPresent) return;
    // The grid size first: a game engine's 513 or 1025, or the terrain's own.
    frmExportHeights size(editor_.scene.terrain.PointsX, editor_.scene.terrain.PointsZ, this);
    if (size.exec() != QDialog::Accepted) return;
    TerrainWriteOptions o;
    o.Points = size.ChosenPoints();
    std::string written;
    ExportTerrainAs(editor_.scene.terrain, editor_.scene.doc, editor_.platform, "Export Height Data...",
                    HeightFormatExtensions(FormatUse::Write), o, &written);
    ShowExported(written);
}

void frmMain::mnuExport3DobjTextured_Click() {
    TerrainWriteOptions o;
    o.Textured = true;
    o.AppFolder = editor_.scene.doc.AppFolder;
    o.Pictures = &editor_.platform;
    std::string written;
    ExportTerrainAs(editor_.scene.terrain, editor_.scene.doc, editor_.platform, "Export Textured 3D Object...",
                    {".obj"}, o, &written);
    ShowExported(written);
}

void frmMain::mnuExportGltf_Click() {
    GltfRails rails;
    rails.Track = &editor_.scene.track;
    rails.Trace = &editor_.trace;
    rails.Colors = editor_.settings.colors;
    TerrainWriteOptions o;
    o.AppFolder = editor_.scene.doc.AppFolder;
    o.Pictures = &editor_.platform;
    if (editor_.scene.doc.TrackLoaded) o.Rails = &rails;
    std::string written;
    ExportTerrainAs(editor_.scene.terrain, editor_.scene.doc, editor_.platform, "Export glTF Binary...", {".glb"}, o,
                    &written);
    ShowExported(written);
}

void frmMain::mnuExport3DSmax_Click() {
    // Modeless, owned by this window, discarded when it closes.
    auto* dialog = new frm3DSExport(
        Export3DSTarget{editor_.scene.terrain, editor_.scene.doc, editor_.trace, editor_.platform}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void frmMain::mnuRecentFile_Click(int index) { OpenRecentFile(editor_, *this, static_cast<std::size_t>(index)); }

void frmMain::mnuClearRecentFiles_Click() {
    ClearRecentFiles(editor_.RecentFiles);
    RefreshUI();
}

void frmMain::mnuExit_Click() { close(); }

int16_t frmMain::Ask(AskKind kind, AskChoices& setting) { return ShowAskDialog(kind, setting, this); }

void frmMain::OpenTerrainSettings() {
    Scene& sc = editor_.scene;
    // The door tells this window of the new grid or textures.
    frmTeraSettings::Open(TeraSettingsTarget{sc.terrain, sc.doc, editor_.history, editor_.mesh, editor_.terrainSettings,
                                             editor_.platform, editor_.image, nullptr, this},
                          this);
}

GeneratorTarget frmMain::MakeGeneratorTarget() {
    return GeneratorTarget{editor_.Door(), editor_.scene.track, editor_.trace};
}

// Heights changed in place are redrawn where they changed: the view's
// arrays and chunks there are rebuilt at the next frame, nothing else.
void frmMain::DocumentChangedIn(uint32_t what, const ChangeRegion& where) {
    if (what & ChangeHeights) {
        if (where.Everything)
            MarkAllTerrainArrays(editor_.render.Arrays);
        else
            MarkTerrainChanged(editor_.render, where.Left, where.Right, where.Top, where.Bottom);
    }
    DocumentChanged(what);
}

void frmMain::DocumentChanged(uint32_t what) {
    const DocumentState& doc = editor_.scene.doc;
    if (what & (ChangeTerrain | ChangeTextures)) LoadTerrainTextures();
    // A new terrain is shown whole; one a step brought back leaves the camera
    // where the user was looking.
    if ((what & ChangeTerrain) && doc.TerrainPresent && !(what & ChangeUndone)) {
        ++terrainsReplaced_;
        ViewNewTerrain();
    }
    // Whatever a frame shows is drawn again now, whoever made the change: a
    // dialog's OK, a command, a step taken back. Waiting for the caller (or
    // for the window to be activated again, which is all that once redrew
    // after a terrain dialog without a window manager) left the old picture.
    if (what & (ChangeHeights | ChangeTerrain | ChangeTextures | ChangeTrees | ChangeTrack)) {
        UpdatePositionDisplay();
        RenderScene();
    }
    // Heights alone change nothing in the menus.
    if (what & ~static_cast<uint32_t>(ChangeHeights)) {
        RefreshUI();
    } else {
        setWindowModified(doc.TerrainModified && (doc.TrackLoaded || doc.TerrainPresent));
    }
    if (what & (ChangeHeights | ChangeTerrain | ChangeTrack)) RefreshTrackProfile();
    DocumentStateChanged();
}

// While the document is modified a recovery copy follows it, at most every
// RecoverySeconds after a change; once it is saved (or a fresh document
// takes its place) the copy goes.
void frmMain::DocumentStateChanged() {
    if (rideCamera && rideCamera->Active() && !editor_.scene.doc.TrackLoaded) {
        rideCamera->Stop();
        mnuRideCamera->setChecked(false);
    }
    if (!recovery_) return;
    const int seconds = editor_.settings.RecoverySeconds;
    if (editor_.scene.doc.TerrainModified && seconds > 0) {
        if (!tmrRecovery->isActive()) tmrRecovery->start(seconds * 1000);
        return;
    }
    tmrRecovery->stop();
    if (recoveryOnDisk_) recovery_->Remove();
    recoveryOnDisk_ = false;
}

void frmMain::WriteRecoveryCopy() {
    // The document may have been saved since the countdown began, and then no copy is wanted.
    if (!recovery_ || !editor_.scene.doc.TerrainModified) return;
    RecoveryDocument copy;
    // If the document cannot be turned into bytes, nothing is written and an earlier copy stays as
    // it is.
    if (!DocumentBytes(editor_, copy.bytes, copy.extension)) return;
    const DocumentState& doc = editor_.scene.doc;
    // Records where the work belongs, so that a restored document can be given its original path
    // again.
    copy.originalPath = doc.TrackLoaded ? TrackSavePath(doc.TrackPath) : doc.TerrainPath;
    copy.displayName = DocumentName(doc);
    recovery_->Write(std::move(copy));
    recoveryOnDisk_ = true;
}

void frmMain::OfferRecovery() {
    if (!recovery_) return;
    const AskRecover ask = [this](const RecoveryEntry& entry) { return ShowRecoverDialog(entry, this); };
    // A restored copy is this editor's own copy now.
    if (OfferRecoveryCopies(editor_, *recovery_, ask, [this](const QString& text) { ShowStatus(text); }))
        recoveryOnDisk_ = true;
}

// ------------------------------------------------------------ Edit

void frmMain::mnuUndo_Click() {
    const std::string step = UndoName(editor_.history);
    UndoChange(editor_.Door());
    ShowStepTaken("Undid", step);
    RefreshUI();
    RenderScene();
}

void frmMain::mnuRedo_Click() {
    const std::string step = RedoName(editor_.history);
    RedoChange(editor_.Door());
    ShowStepTaken("Redid", step);
    RefreshUI();
    RenderScene();
}

void frmMain::ShowStepTaken(const char* verb, const std::string& step) {
    if (!step.empty()) ShowStatus(QString(verb) + " " + QString::fromStdString(step));
}

void frmMain::mnuHistory_Click() {
    if (!historyDock_) {
        historyDock_ = new frmHistory(this);
        historyDock_->goTo = [this](int64_t place) {
            GoToHistoryState(editor_.Door(), place);
            RefreshUI();
            RenderScene();
        };
        addDockWidget(Qt::RightDockWidgetArea, historyDock_);
    }
    historyDock_->show();
    historyDock_->raise();
    RefreshHistory();
}

void frmMain::RefreshHistory() {
    if (historyDock_ && historyDock_->isVisible()) historyDock_->Show(editor_.history);
}

void frmMain::mnuCopy_Click() {
    // Callers may come here without passing through the menu item, so its enabled state is tested
    // here.
    if (!mnuCopy->isEnabled()) return;
    CopyEffectArea(editor_.clipboard, editor_.scene.terrain, editor_.scene.doc, editor_.CursorPos,
                   editor_.sculpt.SculptSize);
    RefreshUI();
}

void frmMain::mnuPaste_Click() {
    if (!mnuPaste->isEnabled()) return;
    EditHeights(editor_.Door(), "Paste",
                WindowRegion(PasteWindow(editor_.clipboard, editor_.scene.terrain, editor_.CursorPos)),
                [this](Terrain& terrain) {
                    PasteEffectArea(editor_.clipboard, terrain, editor_.scene.doc, editor_.CursorPos);
                });
    RenderScene();
    RefreshUI();
}

// ------------------------------------------------------------ View

void frmMain::mnuViewAboveGround_Click() {
    // The setting holds the truth and the check mark is set from it, so the two cannot drift
    // apart.
    editor_.settings.StayAbove = !editor_.settings.StayAbove;
    mnuViewAboveGround->setChecked(editor_.settings.StayAbove);
}

void frmMain::mnuClipTerrain_Click() {
    bool& clip = editor_.settings.view.ClipTerrain;
    clip = !clip;
    mnuClipTerrain->setChecked(clip);
    RenderScene();
}

void frmMain::mnuViewThis_Click(int index) {
    // ViewOption returns a reference to the flag for this index, so flipping it changes the
    // settings directly.
    bool& flag = ViewOption(editor_.settings, index);
    flag = !flag;
    mnuViewThis[static_cast<std::size_t>(index)]->setChecked(flag);
    RenderScene();
}

// ------------------------------------------------------------ Tools

namespace {

// The effect-area tools run only while their item is enabled (keys call
// them too), then: undo level, the tool, a frame, RefreshUI.
template <typename Tool>
void RunEffectTool(frmMain& w, QAction* item, bool testItem, const char* name, Tool tool) {
    if (testItem && !item->isEnabled()) return;
    Editor& e = w.editor();
    EditHeights(e.Door(), name, EffectRegion(e.scene.terrain, e.CursorPos, e.sculpt.SculptSize),
                [&](Terrain&) { tool(e); });
    w.RenderScene();
    w.RefreshUI();
}

}  // namespace

void frmMain::mnuFlip_Click() {
    RunEffectTool(*this, mnuFlip, true, "Flip", [](Editor& e) {
        FlipEffectArea(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuMirror_Click() {
    RunEffectTool(*this, mnuMirror, true, "Mirror", [](Editor& e) {
        MirrorEffectArea(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuInvert_Click() {
    RunEffectTool(*this, mnuInvert, true, "Invert", [](Editor& e) {
        InvertEffectArea(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuFlattenToGround_Click() {
    RunEffectTool(*this, mnuFlattenToGround, true, "Flatten to Ground", [](Editor& e) {
        SetEffectAreaHeight(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt.SculptSize,
                            GroundLevel(e.scene.terrain));
    });
}

void frmMain::mnuFlattenToWater_Click() {
    RunEffectTool(*this, mnuFlattenToWater, true, "Flatten to Water", [](Editor& e) {
        SetEffectAreaHeight(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt.SculptSize,
                            WaterLevel(e.scene.terrain));
    });
}

void frmMain::mnuFlatten_Click() {
    RunEffectTool(*this, mnuFlatten, false, "Flatten",
                  [](Editor& e) { FlattenEffectArea(e.scene.terrain, e.scene.doc, e.CursorPos, e.sculpt); });
}

// The terrain dialogs change the terrain around the cursor; after each change
// the window refreshes and redraws.
TerrainEditTarget frmMain::MakeEditTarget() {
    Scene& sc = editor_.scene;
    (void)sc;
    return TerrainEditTarget{editor_.Door(), editor_.CursorPos, editor_.sculpt.SculptSize};
}

void frmMain::mnuViewClearance_Click() {
    bool& shown = editor_.settings.view.ViewClearance;
    shown = !shown;
    mnuViewClearance->setChecked(shown);
    RenderScene();
}

// P: the ride starts, pauses or goes on; Escape (Form_KeyDown) ends it.
void frmMain::mnuRideCamera_Click() {
    if (!mnuRideCamera->isEnabled()) return;
    if (!rideCamera->StartOrPause(editor_.trace)) ShowStatus("The track has nothing to ride.");
    mnuRideCamera->setChecked(rideCamera->Active());
}

// Distant ground from fewer control points (the default) or every cell.
void frmMain::mnuExactTerrain_Click() {
    bool& exact = editor_.settings.view.ExactTerrain;
    exact = !exact;
    mnuExactTerrain->setChecked(exact);
    RenderScene();
}

void frmMain::mnuFitTerrain_Click() {
    if (!mnuFitTerrain->isEnabled()) return;
    DialogMemory& last = editor_.settings.dialogs;
    frmFitTerrain dialog(MakeEditTarget(), editor_.trace, editor_.settings.view.ClearanceThreshold, editor_.platform,
                         this, &last.Fit, &last.FitEffectArea);
    dialog.RememberEnvelope(editor_.settings.view.EnvelopeWidth, editor_.settings.view.EnvelopeHeight);
    if (dialog.exec() == QDialog::Accepted) {
        RefreshTrackProfile();  // the threshold and the envelope may have changed
        RenderScene();
        ShowStatus(dialog.Summary());
    }
}

void frmMain::mnuTrackProfile_Click() {
    if (!mnuTrackProfile->isEnabled()) return;
    if (!profile_) {
        // Docked below the view, so the place a double click looks at is
        // never hidden behind the chart; kept (hidden) when closed.
        profile_ = new frmTrackProfile(this);
        profile_->pbProfile->lookAt = [this](const ProfilePoint& p) { LookAtTrackPoint(p.Point.Position); };
        addDockWidget(Qt::BottomDockWidgetArea, profile_);
        connect(profile_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
            if (shown) RefreshTrackProfile();
        });
    }
    profile_->show();
    profile_->raise();
    RefreshTrackProfile();
}

void frmMain::RefreshTrackProfile() {
    if (!profile_ || profile_->isHidden()) return;
    const DocumentState& doc = editor_.scene.doc;
    const float threshold = editor_.settings.view.ClearanceThreshold;
    ClearanceReport report;
    if (doc.TrackLoaded && doc.TerrainPresent)
        report = MeasureClearance(editor_.scene.terrain, editor_.trace, threshold);
    std::vector<ProfilePoint> profile = TrackProfile(report);
    // The chart marks where the train's envelope comes closer than the threshold.
    const Envelope envelope{editor_.settings.view.EnvelopeWidth, editor_.settings.view.EnvelopeHeight};
    if (doc.TrackLoaded && doc.TerrainPresent && EnvelopeValid(envelope))
        MarkEnvelope(profile, MeasureEnvelopeClearance(editor_.scene.terrain, editor_.trace, envelope, threshold));
    profile_->pbProfile->SetProfile(std::move(profile), threshold);
}

void frmMain::LookAtTrackPoint(const Vector3D& place) {
    CameraState& c = editor_.camera;
    // Places the camera 8 above the point and 20 toward +Z: a track point at (0, 5, 0) is seen
    // from (0, 13, 20).
    c.CameraPos = {place.x, place.y + 8.0f, place.z + 20.0f};
    c.CameraPitch = -21.8f;  // down toward the place: atan(8 / 20)
    c.CameraYaw = 0.0f;      // along -Z
    UpdatePositionDisplay();
    RenderScene();
}

void frmMain::mnuAdjustHeight_Click() {
    if (!mnuAdjustHeight->isEnabled()) return;
    frmAdjustHeight dialog(MakeEditTarget(), this);
    dialog.exec();
}

void frmMain::mnuFilter_Click() {
    if (!mnuFilter->isEnabled()) return;
    frmFilter dialog(MakeEditTarget(), this);
    dialog.exec();
}

void frmMain::mnuErode_Click() {
    if (!mnuErode->isEnabled()) return;
    frmErode dialog(MakeEditTarget(), this, &editor_.settings.dialogs.Erode);
    if (dialog.exec() == QDialog::Accepted) ShowStatus(dialog.Summary());
}

// ------------------------------------------------------------ Terrain

bool frmMain::Confirm(const char* warning) {
    // Adds the common question under the warning. Only Yes counts as consent; No, Cancel and a
    // closed box all stop the command.
    const std::string text = std::string(warning) + "\n" + kContinueLine;
    return editor_.platform.ShowMessage(text, "Warning!", MessageIcon::Question, MessageButtons::YesNoCancel) ==
           MessageResult::Yes;
}

void frmMain::mnuTeraSettings_Click() { OpenTerrainSettings(); }

void frmMain::mnuAutoGenerate_Click() {
    frmGenerate dialog(MakeGeneratorTarget(), this, &editor_.settings.dialogs.Generate);
    if (dialog.exec() == QDialog::Accepted)
        ShowStatus(QString("Generated a terrain of %1 \u00d7 %2 points (seed %3)")
                       .arg(editor_.scene.terrain.PointsX)
                       .arg(editor_.scene.terrain.PointsZ)
                       .arg(dialog.Seed()));
}

void frmMain::mnuPlaceTrees_Click() {
    if (!mnuPlaceTrees->isEnabled()) return;
    frmPlaceTrees dialog(MakeGeneratorTarget(), this);
    dialog.exec();
}

void frmMain::mnuCustomTexture_Click() {
    if (!mnuCustomTexture->isEnabled()) return;
    frmCustomTexture dialog(MakeGeneratorTarget(), editor_.platform, this);
    dialog.exec();
}

void frmMain::mnuReset_Click() {
    if (!Confirm("Warning!  This will flatten all the terrain.")) return;
    EditHeights(editor_.Door(), "Reset", ChangeRegion::All(),
                [this](Terrain& terrain) { ResetTerrain(terrain, editor_.scene.doc); });
    RenderScene();
}

void frmMain::mnuDelete_Click() {
    if (!Confirm("Warning!  This will completely remove the terrain structure!")) return;
    RemoveTerrain(editor_.Door());
    RenderScene();
    RefreshUI();
}

void frmMain::mnuDeleteTrackData_Click() {
    if (!Confirm("Warning!  This will completely remove the track structure from the scene (including trees)!")) return;
    RemoveTrackData(editor_.Door());
    RenderScene();
    RefreshUI();
}

// ------------------------------------------------------------ Options and Help

void frmMain::mnuSetOptions_Click() {
    // The dialog can change the lighting while it is open. That is GL work outside a paint, so the
    // callback wraps it in WithContext.
    frmOptions dialog(
        editor_, SettingsFilePath(editor_.scene.doc.AppFolder),
        [this](bool noLights) { WithContext([noLights] { ApplyLighting(noLights); }); }, this);
    dialog.exec();
    RenderScene();
}

void frmMain::mnuHelpIndex_Click() {
    std::string path = editor_.scene.doc.AppFolder + "help\\quarrex\\index.htm";
    std::replace(path.begin(), path.end(), '\\', '/');
    // Unless a browser really opened it (an opener may start and find none),
    // the manual in a window of our own.
    QPointer<frmMain> self(this);
    editor_.platform.OpenDocumentThen(path, [self, path](bool opened) {
        if (!self || opened) return;
        if (!self->help_) {
            self->help_ = new frmHelp(path, self->editor_.platform, self);
            self->help_->setAttribute(Qt::WA_DeleteOnClose);
        }
        self->help_->show();
        self->help_->raise();
    });
}

void frmMain::mnuHelpShortcuts_Click() {
    // Reuses an open window and otherwise builds one; being modeless, it can stay beside the
    // editor while the user works.
    if (!shortcuts_) {
        shortcuts_ = new frmKeyboardShortcuts(this);
        shortcuts_->setAttribute(Qt::WA_DeleteOnClose);
    }
    shortcuts_->show();
    shortcuts_->raise();
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(imgLogo->pixmap(), this);
    about.exec();
}

}  // namespace zq
