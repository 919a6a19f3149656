#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <functional>

#include "editing/TerrainTools.h"
#include "editing/frmAdjustHeight.h"
#include "editing/frmFilter.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "exchange/frm3DSExport.h"
#include "exchange/frmImportPicture.h"
#include "exchange/frmImportTerragen.h"
#include "generators/frmCustomTexture.h"
#include "generators/frmGenerate.h"
#include "generators/frmPlaceTrees.h"
#include "generators/frmTeraSettings.h"
#include "platform/qt/GLView.h"
#include "render/Textures.h"
#include "render/modOpenGL.h"
#include "render/modRender.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"
#include "shell/QtKeys.h"
#include "workflow/RecentFiles.h"
#include "workflow/Recovery.h"
#include "workflow/SettingsFile.h"
#include "workflow/TerrainFiles.h"
#include "shell/ToolbarIcons.h"
#include "shell/frmAbout.h"
#include "shell/frmAsk.h"
#include "shell/frmKeyboardShortcuts.h"
#include "shell/frmOptions.h"
#include "shell/frmRecover.h"
#include "shell/frmSplash.h"
#include "workflow/mCamera.h"

namespace zq {

namespace {

// The step timers are meant to tick at 1 ms on a timer service of about 64
// ticks a second, and every speed is per tick: 16 ms keeps those speeds.
constexpr int kStepTimerMs = 16;
constexpr int kToolbarIconSide = 20;
// The 3D view never gets smaller than 1920 layout units of 1/1440 inch.
constexpr double kMinViewTwips = 1920.0;

constexpr const char* kContinueLine = "Are you sure you wish to continue?";

const char* const kToolbarTips[15] = {"New Terrain Structure",
                                      "Open Existing Track File",
                                      "Save Current Track and Terrain",
                                      "Undo Last Action",
                                      "Redo Last Undo",
                                      "Copy Terrain Effect Area",
                                      "Paste Terrain Effect Area",
                                      "Flip North to South",
                                      "Mirror West to East",
                                      "Invert",
                                      "Flatten to Ground Level",
                                      "Flatten to Water Level",
                                      "Apply Filter to Terrain",
                                      "Ride Track in Simulator",
                                      "Flatten Terrain"};
const char* const kModeTips[3] = {"Camera Move Mode", "Terrain Edit Mode", "Track Move Mode"};
const char* const kMoveTips[2] = {"Terraform Relative Heights", "Terraform Absolute Heights"};
const char* const kSizeNames[7] = {"Tiny", "Small", "Medium", "Large", "Huge", "Gigantic", "Custom"};
const char* const kViewNames[8] = {"Terrain",    "SkyBox",   "Trees", "Track",
                                   "Guidelines", "Supports", "Water", "Textures"};

// The View menu's items in menu order.
bool* ViewFlag(Settings& s, int index) {
    ViewOptions& v = s.view;
    bool* const flags[8] = {&v.ViewTerrain,    &v.ViewSkybox,   &v.ViewTrees, &v.ViewTrack,
                            &v.ViewGuidelines, &v.ViewSupports, &v.ViewWater, &v.ViewTextures};
    return flags[index];
}

QToolButton* PictureButton(QWidget* parent, const QString& name, const QIcon& icon, const char* tip, bool checkable) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(kToolbarIconSide, kToolbarIconSide));
    b->setToolTip(QString::fromLatin1(tip));
    b->setCheckable(checkable);
    b->setAutoExclusive(checkable);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// One exclusive group of picture option buttons (prefix0, prefix1, ...) in a
// frame of its own; the first starts checked.
template <std::size_t N>
QWidget* OptionGroup(QWidget* parent, const char* frameName, const char* prefix, std::array<QToolButton*, N>& group,
                     const std::function<QIcon(int)>& icon, const std::function<QString(int)>& tip,
                     const std::function<void(int)>& click);

QWidget* Frame(QWidget* parent, const char* name) {
    auto* f = new QWidget(parent);
    f->setObjectName(name);
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(2, 0, 2, 0);
    l->setSpacing(1);
    return f;
}

template <std::size_t N>
QWidget* OptionGroup(QWidget* parent, const char* frameName, const char* prefix, std::array<QToolButton*, N>& group,
                     const std::function<QIcon(int)>& icon, const std::function<QString(int)>& tip,
                     const std::function<void(int)>& click) {
    QWidget* frame = Frame(parent, frameName);
    for (std::size_t i = 0; i < N; ++i) {
        const int index = static_cast<int>(i);
        QToolButton* b = PictureButton(frame, QString("%1%2").arg(prefix).arg(index), icon(index), "", true);
        b->setToolTip(tip(index));
        QObject::connect(b, &QToolButton::clicked, frame, [click, index] { click(index); });
        frame->layout()->addWidget(b);
        group[i] = b;
    }
    group[0]->setChecked(true);
    return frame;
}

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
    if (doc.TrackLoaded || !doc.TerrainPath.empty()) {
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

    BuildMenus();
    BuildToolbar();

    // The 3D view: the GL widget, or a plain black widget for tests.
    if (glView_) {
        auto* view = new GLView(central);
        view->onInitialize = [this, view] {
            StartRenderer(editor_.render, *view, static_cast<float>(view->width()), static_cast<float>(view->height()),
                          editor_.settings.view.NoLights);
        };
        view->onPaint = [this] {
            RenderInputs in = editor_.FrameInputs();
            zq::RenderScene(editor_.render, in);
        };
        view->onResize = [](int w, int h) { ResizeGLScene(w, h, kFarPlane); };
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

    resize(1200, 800);
    LayoutView();
}

frmMain::~frmMain() {
    if (editor_.observer == this) editor_.observer = nullptr;
    qApp->removeEventFilter(this);
    ReleaseMouse(mouse_, *this);
    // A window destroyed without being closed still hands back its GL objects.
    WithContext([this] { StopRenderer(editor_.render); });
}

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](QMenu* parentMenu, const char* caption, const char* name) {
        QMenu* m = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    // Captions carry their one-key shortcut after a tab: shown beside the
    // caption, bound by the keyboard timer only, so nothing acts twice.
    auto item = [&](QMenu* m, const QString& caption, const QString& name, auto slot) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    auto check = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };

    mnuFile = menu(nullptr, "&File", "mnuFile");
    mnuNew = item(mnuFile, "New", "mnuNew", &frmMain::mnuNew_Click);
    mnuOpen = item(mnuFile, "Open Track...", "mnuOpen", &frmMain::mnuOpen_Click);
    mnuFile->addSeparator();
    mnuSave = item(mnuFile, "Save Track\tF2", "mnuSave", &frmMain::mnuSave_Click);
    mnuSaveAs = item(mnuFile, "Save Track As...\tF12", "mnuSaveAs", &frmMain::mnuSaveAs_Click);
    mnuFile->addSeparator();
    mnuImport = menu(mnuFile, "Import", "mnuImport");
    mnuImportTerrain = item(mnuImport, "From Terrain File...", "mnuImportTerrain", &frmMain::mnuImportTerrain_Click);
    mnuImportTrack = item(mnuImport, "From Track File...", "mnuImportTrack", &frmMain::mnuImportTrack_Click);
    mnuImportBMP = item(mnuImport, "From Height Map BMP...", "mnuImportBMP", &frmMain::mnuImportBMP_Click);
    mnuImportPicture = item(mnuImport, "From Picture...", "mnuImportPicture", &frmMain::mnuImportPicture_Click);
    mnuImportTerragen = item(mnuImport, "From Terragen...", "mnuImportTerragen", &frmMain::mnuImportTerragen_Click);
    mnuExport = menu(mnuFile, "Export", "mnuExport");
    mnuExportTerrain = item(mnuExport, "To Terrain File...", "mnuExportTerrain", &frmMain::mnuExportTerrain_Click);
    mnuExportBMP = item(mnuExport, "To Height Map BMP...", "mnuExportBMP", &frmMain::mnuExportBMP_Click);
    mnuExportPicture = item(mnuExport, "To Picture...", "mnuExportPicture", &frmMain::mnuExportPicture_Click);
    mnuExportTerragen = mnuExport->addAction("To Terragen...");
    mnuExportTerragen->setObjectName("mnuExportTerragen");
    mnuExportTerragen->setVisible(false);
    mnuExport3Dobj = item(mnuExport, "To 3D OBJect...", "mnuExport3Dobj", &frmMain::mnuExport3Dobj_Click);
    mnuExport3DSmax = item(mnuExport, "To 3DS Object...", "mnuExport3DSmax", &frmMain::mnuExport3DSmax_Click);
    mnuFile->addSeparator();
    mnuRecentFiles = menu(mnuFile, "Recent Files", "mnuRecentFiles");
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* a = mnuRecentFiles->addAction(QString());
        a->setObjectName(QString("mnuRecentFile%1").arg(i));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { mnuRecentFile_Click(i); });
        mnuRecentFile[static_cast<std::size_t>(i)] = a;
    }
    mnuRecentFiles->addSeparator();
    mnuClearRecentFiles =
        item(mnuRecentFiles, "Clear List", "mnuClearRecentFiles", &frmMain::mnuClearRecentFiles_Click);
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "Exit", "mnuExit", &frmMain::mnuExit_Click);

    mnuEdit = menu(nullptr, "&Edit", "mnuEdit");
    mnuUndo = item(mnuEdit, "Undo\tZ", "mnuUndo", &frmMain::mnuUndo_Click);
    mnuRedo = item(mnuEdit, "Redo\tX", "mnuRedo", &frmMain::mnuRedo_Click);
    mnuEdit->addSeparator();
    mnuCopy = item(mnuEdit, "Copy\tC", "mnuCopy", &frmMain::mnuCopy_Click);
    mnuPaste = item(mnuEdit, "Paste\tV", "mnuPaste", &frmMain::mnuPaste_Click);

    mnuView = menu(nullptr, "&View", "mnuView");
    mnuViewAboveGround =
        check(item(mnuView, "Keep Camera Above Ground", "mnuViewAboveGround", &frmMain::mnuViewAboveGround_Click));
    mnuClipTerrain =
        check(item(mnuView, "Clip Terrain to ZY Scene Area", "mnuClipTerrain", &frmMain::mnuClipTerrain_Click));
    mnuView->addSeparator();
    for (int i = 0; i < 8; ++i) {
        QAction* a = check(mnuView->addAction(kViewNames[i]));
        a->setObjectName(QString("mnuViewThis%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuViewThis_Click(i); });
        mnuViewThis[static_cast<std::size_t>(i)] = a;
    }
    mnuViewThis[1]->setVisible(false);  // no sky is drawn

    mnuSculpt = menu(nullptr, "&Sculpt", "mnuSculpt");
    const char* const tools[3] = {"Square Tool", "Pyramid Tool", "Curve Tool"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = check(mnuSculpt->addAction(tools[i]));
        a->setObjectName(QString("mnuSculptTool%1").arg(i));
        a->setVisible(false);  // the tools have no shape of their own
        connect(a, &QAction::triggered, this, [this, i] { mnuSculptTool_Click(i); });
        mnuSculptTool[static_cast<std::size_t>(i)] = a;
    }
    mnuSculptToolSeparator = mnuSculpt->addSeparator();
    mnuSculptToolSeparator->setVisible(false);
    const char* const modes[2] = {"Relational", "Absolute"};
    for (int i = 0; i < 2; ++i) {
        QAction* a = check(mnuSculpt->addAction(modes[i]));
        a->setObjectName(QString("mnuSculptMode%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuSculptMode_Click(i); });
        mnuSculptMode[static_cast<std::size_t>(i)] = a;
    }
    mnuSculpt->addSeparator();
    for (int i = 0; i < 7; ++i) {
        const QString caption = i < 6 ? QString("%1\t%2").arg(kSizeNames[i]).arg(i + 1) : QString(kSizeNames[i]);
        QAction* a = check(mnuSculpt->addAction(caption));
        a->setObjectName(QString("mnuSculptSize%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuSculptSize_Click(i); });
        mnuSculptSize[static_cast<std::size_t>(i)] = a;
    }

    mnuTools = menu(nullptr, "&Tools", "mnuTools");
    mnuFlip = item(mnuTools, "Flip\tF", "mnuFlip", &frmMain::mnuFlip_Click);
    mnuMirror = item(mnuTools, "Mirror\tM", "mnuMirror", &frmMain::mnuMirror_Click);
    mnuInvert = item(mnuTools, "Invert\tI", "mnuInvert", &frmMain::mnuInvert_Click);
    mnuTools->addSeparator();
    mnuFlattenToGround = item(mnuTools, "Flatten to Ground", "mnuFlattenToGround", &frmMain::mnuFlattenToGround_Click);
    mnuFlattenToWater = item(mnuTools, "Flatten to Water", "mnuFlattenToWater", &frmMain::mnuFlattenToWater_Click);
    mnuFlatten = item(mnuTools, "Flatten", "mnuFlatten", &frmMain::mnuFlatten_Click);
    mnuTools->addSeparator();
    mnuAdjustHeight = item(mnuTools, "Adjust Height...", "mnuAdjustHeight", &frmMain::mnuAdjustHeight_Click);
    mnuTools->addSeparator();
    mnuFilter = item(mnuTools, "Filter...", "mnuFilter", &frmMain::mnuFilter_Click);

    mnuTerrain = menu(nullptr, "Te&rrain", "mnuTerrain");
    mnuTeraSettings = item(mnuTerrain, "Settings...", "mnuTeraSettings", &frmMain::mnuTeraSettings_Click);
    mnuTerrain->addSeparator();
    mnuAutoGenerate = item(mnuTerrain, "Auto-Generate...", "mnuAutoGenerate", &frmMain::mnuAutoGenerate_Click);
    mnuPlaceTrees = item(mnuTerrain, "Place Trees...", "mnuPlaceTrees", &frmMain::mnuPlaceTrees_Click);
    mnuCustomTexture =
        item(mnuTerrain, "Create Custom Texture...", "mnuCustomTexture", &frmMain::mnuCustomTexture_Click);
    mnuTerrain->addSeparator();
    mnuReset = item(mnuTerrain, "Reset...", "mnuReset", &frmMain::mnuReset_Click);
    mnuTerrain->addSeparator();
    mnuDelete = item(mnuTerrain, "Delete Terrain...", "mnuDelete", &frmMain::mnuDelete_Click);
    mnuDeleteTrackData =
        item(mnuTerrain, "Delete Track Data...", "mnuDeleteTrackData", &frmMain::mnuDeleteTrackData_Click);

    mnuOptions = menu(nullptr, "&Options", "mnuOptions");
    mnuSetOptions = item(mnuOptions, "Options...", "mnuSetOptions", &frmMain::mnuSetOptions_Click);

    mnuHelp = menu(nullptr, "Help", "mnuHelp");
    mnuHelpIndex = item(mnuHelp, "Index...", "mnuHelpIndex", &frmMain::mnuHelpIndex_Click);
    mnuHelp->addSeparator();
    mnuHelpShortcuts = item(mnuHelp, "Keyboard Shortcuts...", "mnuHelpShortcuts", &frmMain::mnuHelpShortcuts_Click);
    mnuHelp->addSeparator();
    mnuHelpAbout = item(mnuHelp, "About ZyntraQuarrex...", "mnuHelpAbout", &frmMain::mnuHelpAbout_Click);

    // The check marks at start; the first RefreshUI shows the settings.
    mnuViewAboveGround->setChecked(true);
    for (QAction* a : mnuViewThis) a->setChecked(true);
    mnuSculptTool[0]->setChecked(true);
    mnuSculptMode[0]->setChecked(true);
    mnuSculptSize[0]->setChecked(true);
}

void frmMain::BuildToolbar() {
    fmeToolbar = new QWidget(centralWidget());
    fmeToolbar->setObjectName("fmeToolbar");
    auto* row = new QHBoxLayout(fmeToolbar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);

    for (int i = 0; i < 15; ++i) {
        QToolButton* b =
            PictureButton(fmeToolbar, QString("btnToolbar%1").arg(i), ToolbarIcon(i), kToolbarTips[i], false);
        connect(b, &QToolButton::clicked, this, [this, i] { btnToolbar_Click(i); });
        btnToolbar[static_cast<std::size_t>(i)] = b;
    }
    // Files, history and clipboard, tools, ride: the strip in groups.
    const int groups[] = {0, 3, 5, 7, 10, 13, 15};
    const int order[15] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 13};
    int next = 0;
    for (std::size_t g = 0; g + 1 < std::size(groups); ++g) {
        for (int k = groups[g]; k < groups[g + 1]; ++k)
            row->addWidget(btnToolbar[static_cast<std::size_t>(order[next++])]);
        row->addSpacing(6);
    }

    row->addWidget(OptionGroup(
        fmeToolbar, "Frame4", "optMode", optMode, ModeIcon, [](int i) { return QString::fromLatin1(kModeTips[i]); },
        [this](int i) { optMode_Click(i); }));
    row->addWidget(OptionGroup(
        fmeToolbar, "Frame2", "optMove", optMove, MoveIcon, [](int i) { return QString::fromLatin1(kMoveTips[i]); },
        [this](int i) { optMove_Click(i); }));
    QWidget* frame3 = OptionGroup(
        fmeToolbar, "Frame3", "optSize", optSize, SizeIcon,
        [](int i) { return QString("Effect Area: %1").arg(kSizeNames[i]); }, [this](int i) { optSize_Click(i); });
    hsSculptSize = new QScrollBar(Qt::Horizontal, frame3);
    hsSculptSize->setObjectName("hsSculptSize");
    hsSculptSize->setRange(0, kMaxSculptSize);
    hsSculptSize->setSingleStep(1);
    hsSculptSize->setPageStep(1);
    hsSculptSize->setValue(1);
    hsSculptSize->setFixedWidth(64);
    hsSculptSize->setFocusPolicy(Qt::NoFocus);
    connect(hsSculptSize, &QScrollBar::valueChanged, this, &frmMain::hsSculptSize_Change);
    frame3->layout()->addWidget(hsSculptSize);
    lblSculptSize = new QLabel("1", frame3);
    lblSculptSize->setObjectName("lblSculptSize");
    lblSculptSize->setMinimumWidth(26);  // two digits with room to spare
    frame3->layout()->addWidget(lblSculptSize);
    row->addWidget(frame3);

    row->addStretch();
    auto* compassGrid = new QVBoxLayout;
    compassGrid->setSpacing(0);
    auto* north = new QLabel("N", fmeToolbar);
    north->setAlignment(Qt::AlignCenter);
    auto* south = new QLabel("S", fmeToolbar);
    south->setAlignment(Qt::AlignCenter);
    auto* middle = new QHBoxLayout;
    pbCompass = new CompassBox(editor_.camera.CameraYaw, fmeToolbar);
    middle->addWidget(new QLabel("W", fmeToolbar));
    middle->addWidget(pbCompass);
    middle->addWidget(new QLabel("E", fmeToolbar));
    compassGrid->addWidget(north);
    compassGrid->addLayout(middle);
    compassGrid->addWidget(south);
    row->addLayout(compassGrid);

    auto* readout = new QVBoxLayout;
    readout->setSpacing(0);
    auto positionRow = [&](const char* caption, std::array<QLabel*, 3>& labels, const char* name) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, fmeToolbar));
        const char* const axes[3] = {"X:", "Y:", "Z:"};
        for (int i = 0; i < 3; ++i) {
            line->addWidget(new QLabel(axes[i], fmeToolbar));
            auto* l = new QLabel("-000.00", fmeToolbar);
            l->setObjectName(QString("%1%2").arg(name).arg(i));
            l->setMinimumWidth(l->fontMetrics().horizontalAdvance("-0000.00"));
            line->addWidget(l);
            labels[static_cast<std::size_t>(i)] = l;
        }
        readout->addLayout(line);
    };
    positionRow("Camera:", lblCameraPos, "lblCameraPos");
    positionRow("Cursor:", lblCursorPos, "lblCursorPos");
    row->addLayout(readout);
}

// ------------------------------------------------------------ layout

void frmMain::LayoutView() {
    QWidget* client = centralWidget();
    if (!client || !fmeToolbar || !pbOpenGL) return;
    const double minPx = kMinViewTwips * logicalDpiX() / 1440.0;
    const int minimum = static_cast<int>(std::lround(minPx));
    const int toolbarHeight = fmeToolbar->sizeHint().height();
    const int w = std::max(client->width(), minimum);
    const int h = std::max(client->height() - toolbarHeight, minimum);
    fmeToolbar->setGeometry(0, 0, w, toolbarHeight);
    pbOpenGL->setGeometry(0, toolbarHeight, w, h);
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized()) return;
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
    for (int i = 0; i < 50 && !editor_.render.GLReady; ++i) {
        QApplication::processEvents();
        if (!editor_.render.GLReady && view->context() == nullptr && view->isVisible()) view->grabFramebuffer();
    }
    return editor_.render.GLReady;
}

void frmMain::WithContext(const std::function<void()>& work) {
    if (!glView_ || !editor_.render.GLReady) return;
    auto* view = static_cast<GLView*>(pbOpenGL);
    view->makeCurrent();
    work();
    view->doneCurrent();
}

frmSplash* frmMain::Splash() const { return splash_.data(); }

void frmMain::SetStatus(const char* text) {
    if (splash_) splash_->SetStatus(text);
    emit StatusShown(QString::fromLatin1(text));
}

bool frmMain::Form_Load(const std::vector<std::string>& arguments) {
    Scene& sc = editor_.scene;
    splash_ = new frmSplash(imgLogo->pixmap(), this);
    splash_->show();
    QApplication::processEvents();

    SetStatus("Initializing Settings...");
    SetAppFolders(sc.doc, QApplication::applicationDirPath().toStdString());
    LoadSettings(SettingsReadPath(sc.doc.AppFolder), SettingsPartsOf(editor_));

    editor_.camera.CameraPos.y = 10.0f;
    editor_.camera.CameraPos.z = 0.0f;
    editor_.camera.CameraPitch = 0.0f;
    QApplication::processEvents();

    SetStatus("Initializing OpenGL...");
    if (!CreateRenderContext()) {
        editor_.platform.ShowMessage("Error - Could Not Initialize OpenGL Render Context!", "OpenGL Error",
                                     MessageIcon::Stop, MessageButtons::Ok);
        if (splash_) splash_->close();
        return false;
    }
    sc.doc.TerrainPresent = false;
    sc.doc.TrackLoaded = false;
    RefreshUI();

    const std::string path = CommandLineTrackPath(arguments);
    if (!path.empty()) {
        SetStatus("Opening Track...");
        OpenTrack(editor_, *this, path);
    }
    ResetHistory(editor_.history, sc.doc);
    recovery_ = std::make_unique<RecoveryWriter>(RecoveryFolder());
    OfferRecovery();
    loaded_ = true;
    SetStatus("Ready.");
    if (splash_) splash_->CloseMe();
    return true;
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
    if (!SaveSettings(settingsPath, editor_.settings, editor_.sculpt, editor_.RecentFiles, &error))
        editor_.platform.ShowMessage(SettingsSaveFailedMessage(settingsPath, error), "Warning",
                                     MessageIcon::Exclamation, MessageButtons::Ok);
    ReleaseMouse(mouse_, *this);
    tmrKeyboard->stop();
    tmrMouseMove->stop();
    // A clean exit: whatever was unsaved was saved or discarded.
    tmrRecovery->stop();
    if (recovery_) recovery_->Remove();
    WithContext([this] { StopRenderer(editor_.render); });
    event->accept();
}

// ------------------------------------------------------------ RefreshUI

void frmMain::RefreshUI() {
    Editor& e = editor_;
    const DocumentState& doc = e.scene.doc;
    const bool track = doc.TrackLoaded;
    const bool terrain = doc.TerrainPresent;

    // A terrain without a track is saved as a terrain file.
    mnuSave->setEnabled(track || terrain);
    mnuSaveAs->setEnabled(track || terrain);
    btnToolbar[2]->setEnabled(track || terrain);
    mnuExport->menuAction()->setEnabled(terrain);

    for (std::size_t i = 0; i < mnuRecentFile.size(); ++i) {
        const std::string& name = e.RecentFiles[i].Name;
        mnuRecentFile[i]->setText(QString::fromLocal8Bit(name.c_str()));
        mnuRecentFile[i]->setVisible(!name.empty());
    }

    mnuUndo->setEnabled(e.history.CanUndo);
    mnuRedo->setEnabled(e.history.CanRedo);
    mnuCopy->setEnabled(terrain);
    mnuPaste->setEnabled(e.clipboard.valid);
    btnToolbar[3]->setEnabled(e.history.CanUndo);
    btnToolbar[4]->setEnabled(e.history.CanRedo);
    btnToolbar[5]->setEnabled(terrain);
    btnToolbar[6]->setEnabled(e.clipboard.valid);

    mnuViewAboveGround->setChecked(e.settings.StayAbove);
    mnuClipTerrain->setChecked(e.settings.view.ClipTerrain);
    for (int i = 0; i < 8; ++i) mnuViewThis[static_cast<std::size_t>(i)]->setChecked(*ViewFlag(e.settings, i));

    const int mode = std::clamp<int>(e.sculpt.SculptMode, 0, 1);
    for (int i = 0; i < 2; ++i) mnuSculptMode[static_cast<std::size_t>(i)]->setChecked(i == mode);
    optMove[static_cast<std::size_t>(mode)]->setChecked(true);
    const int sizeIndex = std::clamp<int>(SculptSizeIndex(e.sculpt.SculptSize), 0, kCustomSizeIndex);
    for (int i = 0; i < 7; ++i) mnuSculptSize[static_cast<std::size_t>(i)]->setChecked(i == sizeIndex);
    optSize[static_cast<std::size_t>(sizeIndex)]->setChecked(true);
    {
        // The slider shows the radius; its change handler is for the user's moves.
        const QSignalBlocker quiet(hsSculptSize);
        hsSculptSize->setValue(e.sculpt.SculptSize);
    }
    lblSculptSize->setText(QString::number(e.sculpt.SculptSize));
    const int tool = std::clamp<int>(e.sculpt.SculptTool, 0, 2);
    for (int i = 0; i < 3; ++i) mnuSculptTool[static_cast<std::size_t>(i)]->setChecked(i == tool);

    for (QAction* a :
         {mnuFlip, mnuMirror, mnuInvert, mnuFlattenToGround, mnuFlattenToWater, mnuFlatten, mnuAdjustHeight, mnuFilter})
        a->setEnabled(terrain);
    for (int i : {7, 8, 9, 10, 11, 12, 14}) btnToolbar[static_cast<std::size_t>(i)]->setEnabled(terrain);

    mnuPlaceTrees->setEnabled(track);
    mnuCustomTexture->setEnabled(terrain);
    mnuReset->setEnabled(terrain);
    mnuDelete->setEnabled(terrain);
    mnuDeleteTrackData->setEnabled(track);

    if ((e.EditMode == TrackMoveMode && !track) || (e.EditMode == TerrainEditMode && !terrain))
        e.EditMode = CameraMoveMode;
    optMode[static_cast<std::size_t>(std::clamp<int>(e.EditMode, 0, 2))]->setChecked(true);
    optMode[2]->setEnabled(track);
    optMode[1]->setEnabled(terrain);
    btnToolbar[13]->setEnabled(track);

    // "[*]" shows as "*" while the document has unsaved changes.
    setWindowTitle(QString::fromLocal8Bit(MainWindowTitle(doc).c_str()) + "[*]");
    setWindowModified(doc.TerrainModified);
}

// ------------------------------------------------------------ drawing and read-out

void frmMain::RenderScene() {
    ++framesDrawn_;
    if (pbOpenGL) pbOpenGL->update();
}

void frmMain::ResetCamera() {
    zq::ResetCamera(editor_.camera, editor_.scene.terrain, editor_.scene.doc);
    UpdatePositionDisplay();
}

void frmMain::LoadTerrainTextures() {
    WithContext([this] {
        zq::LoadTerrainTextures(editor_.render.Textures, editor_.scene.terrain, editor_.scene.doc.AppFolder,
                                editor_.image, editor_.platform);
    });
    RenderScene();
}

void frmMain::UpdatePositionDisplay() {
    const Vector3D& c = editor_.camera.CameraPos;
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
    editor_.keys[static_cast<std::size_t>(keyCode)] = true;
    if (!tmrKeyboard->isActive()) tmrKeyboard->start();
}

void frmMain::Form_KeyUp(int32_t keyCode) {
    if (keyCode < 0 || keyCode > 255) return;
    editor_.keys[static_cast<std::size_t>(keyCode)] = false;
}

void frmMain::tmrKeyboard_Timer() { KeyboardStep(); }

void frmMain::KeyboardStep() {
    Editor& e = editor_;
    if (StepCameraKeys(e.keys, e.camera)) {
        HoldCamera(e.camera, e.scene.terrain, e.scene.doc, e.settings.StayAbove);
        if (!mouse_.LookFlag && !tmrMouseMove->isActive()) {
            UpdatePositionDisplay();
            RenderScene();
        }
    }
    for (int32_t code : TakeOneShotKeys(e.keys)) RunOneShotKey(code);
    // R toggles the sculpt mode (the shortcuts window lists it).
    if (TakeKey(e.keys, KeyR)) mnuSculptMode_Click(e.sculpt.SculptMode == SculptRelational ? 1 : 0);
    if (!AnyKeyDown(e.keys)) tmrKeyboard->stop();
}

void frmMain::SelectMode(int index) {
    optMode[static_cast<std::size_t>(index)]->setChecked(true);
    optMode_Click(index);
}

void frmMain::RunOneShotKey(int32_t code) {
    Editor& e = editor_;
    switch (code) {
        case KeySpace:
            if (e.EditMode == CameraMoveMode && e.scene.doc.TerrainPresent) {
                SelectMode(TerrainEditMode);
                if (mouse_.MouseState > 0) mouse_.MouseState = MouseTerrainWait;
            } else {
                SelectMode(CameraMoveMode);
                if (mouse_.MouseState > 0) mouse_.MouseState = MouseLookWait;
            }
            break;
        case KeyEnter:
            if (e.scene.doc.TerrainPresent) {
                MoveCursorIntoView(e.CursorPos, e.camera, e.scene.terrain);
                RenderScene();
            }
            break;
        case KeyZ:
            mnuUndo_Click();
            break;
        case KeyX:
            mnuRedo_Click();
            break;
        case KeyC:
            mnuCopy_Click();
            break;
        case KeyV:
            mnuPaste_Click();
            break;
        case KeyF:
            mnuFlip_Click();
            break;
        case KeyM:
            mnuMirror_Click();
            break;
        case KeyI:
            mnuInvert_Click();
            break;
        case KeyF5:
            RideTrack();
            break;
        case KeyF2:
            mnuSave_Click();
            break;
        case KeyF12:
            mnuSaveAs_Click();
            break;
        default:
            if (code >= Key1 && code <= Key6) {
                const int i = code - Key1;
                optSize[static_cast<std::size_t>(i)]->setChecked(true);
                optSize_Click(i);
            }
            break;
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt combinations belong to the menu bar's access keys.
        if ((key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt)
            return QMainWindow::eventFilter(watched, event);
        const int32_t code = EditorKeyCode(key->key());
        if (type == QEvent::KeyPress) {
            Form_KeyDown(code);
        } else if (!key->isAutoRepeat()) {
            Form_KeyUp(code);
        }
        return true;
    }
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
    pbOpenGL->grabMouse();
    QApplication::setOverrideCursor(Qt::BlankCursor);
}

void frmMain::UngrabPointer() {
    pbOpenGL->releaseMouse();
    QApplication::restoreOverrideCursor();
}

void frmMain::Recentre() {
    const QRect frame = frameGeometry();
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
    QApplication::processEvents();
}

void frmMain::tmrMouseMove_Timer() { MouseFlyStep(); }

void frmMain::MouseFlyStep() {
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
    switch (index) {
        case 0:
            mnuNew_Click();
            break;
        case 1:
            mnuOpen_Click();
            break;
        case 2:
            mnuSave_Click();
            break;
        case 3:
            mnuUndo_Click();
            break;
        case 4:
            mnuRedo_Click();
            break;
        case 5:
            mnuCopy_Click();
            break;
        case 6:
            mnuPaste_Click();
            break;
        case 7:
            mnuFlip_Click();
            break;
        case 8:
            mnuMirror_Click();
            break;
        case 9:
            mnuInvert_Click();
            break;
        case 10:
            mnuFlattenToGround_Click();
            break;
        case 11:
            mnuFlattenToWater_Click();
            break;
        case 12:
            mnuFilter_Click();
            break;
        case 13:
            RideTrack();
            break;
        case 14:
            mnuFlatten_Click();
            break;
        default:
            break;
    }
}

void frmMain::optMode_Click(int index) {
    pbOpenGL->setFocus();
    (void)index;
    for (int i = 0; i < 3; ++i)
        if (optMode[static_cast<std::size_t>(i)]->isChecked()) editor_.EditMode = static_cast<int16_t>(i);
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
    editor_.sculpt.SculptSize = static_cast<int16_t>(hsSculptSize->value());
    lblSculptSize->setText(QString::number(editor_.sculpt.SculptSize));
    RefreshUI();
    RenderScene();
}

void frmMain::mnuSculptTool_Click(int index) {
    for (QAction* a : mnuSculptTool) a->setChecked(false);
    editor_.sculpt.SculptTool = static_cast<int16_t>(index);
    mnuSculptTool[static_cast<std::size_t>(index)]->setChecked(true);
}

void frmMain::mnuSculptMode_Click(int index) {
    for (QAction* a : mnuSculptMode) a->setChecked(false);
    editor_.sculpt.SculptMode = static_cast<int16_t>(index);
    mnuSculptMode[static_cast<std::size_t>(index)]->setChecked(true);
    optMove[static_cast<std::size_t>(index)]->setChecked(true);
}

void frmMain::mnuSculptSize_Click(int index) {
    for (QAction* a : mnuSculptSize) a->setChecked(false);
    if (index >= kCustomSizeIndex) index = kCustomSizeIndex;
    editor_.sculpt.SculptSize = SculptSizeForIndex(index, static_cast<int16_t>(hsSculptSize->value()));
    mnuSculptSize[static_cast<std::size_t>(index)]->setChecked(true);
    optSize[static_cast<std::size_t>(index)]->setChecked(true);
    RenderScene();
}

// ------------------------------------------------------------ File

void frmMain::mnuNew_Click() { NewTerrain(editor_, *this); }
void frmMain::mnuOpen_Click() { OpenTrack(editor_, *this, std::string()); }
void frmMain::mnuSave_Click() { SaveDocument(editor_, *this); }
void frmMain::mnuSaveAs_Click() { SaveDocumentAs(editor_, *this); }
void frmMain::RideTrack() { zq::RideTrack(editor_, *this, DefaultSimulatorRunner()); }

void frmMain::mnuImportTerrain_Click() { ImportTerrainFile(editor_, *this); }
void frmMain::mnuImportTrack_Click() { ImportTerrainFromTrack(editor_, *this); }
ImportTarget frmMain::MakeImportTarget() {
    return ImportTarget{editor_.Door(), [this] {
                            ResetCamera();
                            RefreshUI();
                        }};
}

void frmMain::mnuImportBMP_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    const std::string path = AskImportPicture(PictureImportKind::HeightMapBmp, editor_.platform);
    if (path.empty() || !LoadImportPicture(path, editor_.image, editor_.platform)) return;
    ReplaceTerrain(editor_.Door(), [this](Terrain& terrain) {
        if (!HeightMapToTerrain(editor_.image, terrain)) return false;
        ApplyDefaultTextures(terrain);
        return true;
    });
    RenderScene();
}

void frmMain::mnuImportPicture_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    const std::string path = AskImportPicture(PictureImportKind::Picture, editor_.platform);
    if (path.empty() || !LoadImportPicture(path, editor_.image, editor_.platform)) return;
    ImportGrid grid;
    PictureToImportGrid(editor_.image, grid);
    frmImportPicture dialog(std::move(grid), MakeImportTarget(), this);
    dialog.exec();
}

void frmMain::mnuImportTerragen_Click() {
    if (!MayReplaceTerrain(editor_, *this)) return;
    ImportGrid grid;
    if (!AskAndReadTerragen(grid, editor_.platform)) return;
    frmImportTerragen dialog(std::move(grid), MakeImportTarget(), this);
    dialog.exec();
}

void frmMain::mnuExportTerrain_Click() { ExportTerrainFile(editor_); }

void frmMain::mnuExportBMP_Click() {
    ExportHeightMapBmp(editor_.scene.terrain, editor_.scene.doc, editor_.image, editor_.platform);
}

void frmMain::mnuExportPicture_Click() {
    ExportPicture(editor_.scene.terrain, editor_.scene.doc, editor_.image, editor_.platform);
}

void frmMain::mnuExport3Dobj_Click() {
    ExportObj(editor_.scene.terrain, editor_.mesh, editor_.scene.doc, editor_.platform, LocaleThousandsSeparator());
}

void frmMain::mnuExport3DSmax_Click() {
    // Modeless, owned by this window, discarded when it closes.
    auto* dialog = new frm3DSExport(
        Export3DSTarget{editor_.scene.terrain, editor_.scene.doc, editor_.trace, editor_.platform}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void frmMain::mnuRecentFile_Click(int index) {
    const std::string path = editor_.RecentFiles[static_cast<std::size_t>(index)].Path;
    if (!path.empty()) OpenTrack(editor_, *this, path);
}

void frmMain::mnuClearRecentFiles_Click() {
    ClearRecentFiles(editor_.RecentFiles);
    RefreshUI();
}

void frmMain::mnuExit_Click() { close(); }

int16_t frmMain::Ask(AskKind kind, int16_t& setting) { return ShowAskDialog(kind, setting, this); }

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

void frmMain::DocumentChanged(uint32_t what) {
    const DocumentState& doc = editor_.scene.doc;
    if (what & (ChangeTerrain | ChangeTextures)) LoadTerrainTextures();
    if ((what & ChangeTerrain) && doc.TerrainPresent) ResetCamera();
    if (what & (ChangeTrees | ChangeTrack)) RenderScene();
    // Heights alone change nothing in the menus; the caller draws them.
    if (what & ~static_cast<uint32_t>(ChangeHeights)) {
        RefreshUI();
    } else {
        setWindowModified(doc.TerrainModified);
    }
    DocumentStateChanged();
}

// While the document is modified a recovery copy follows it, at most every
// RecoverySeconds after a change; once it is saved (or a fresh document
// takes its place) the copy goes.
void frmMain::DocumentStateChanged() {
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
    if (!recovery_ || !editor_.scene.doc.TerrainModified) return;
    RecoveryDocument copy;
    if (!DocumentBytes(editor_, copy.bytes, copy.extension)) return;
    const DocumentState& doc = editor_.scene.doc;
    copy.originalPath = doc.TrackLoaded ? TrackSavePath(doc.TrackPath) : doc.TerrainPath;
    copy.displayName = DocumentName(doc);
    recovery_->Write(std::move(copy));
    recoveryOnDisk_ = true;
}

void frmMain::OfferRecovery() {
    if (!recovery_ || recovery_->Folder().empty()) return;
    for (const RecoveryEntry& found : FindRecoverable(recovery_->Folder())) {
        RecoveryEntry mine;
        // Another editor starting now may have taken it first.
        if (!ClaimRecovery(found, mine, recovery_->Pid())) continue;
        switch (ShowRecoverDialog(mine, this)) {
            case RecoverChoice::Restore:
                if (RestoreRecoveredDocument(editor_, mine.copyPath, mine.kind == RecoveryKind::Track,
                                             mine.originalPath)) {
                    // The claimed files are this editor's copy now.
                    recoveryOnDisk_ = true;
                    return;
                }
                editor_.platform.ShowMessage("The recovery copy of " + mine.displayName + " could not be read.",
                                             "Recover Unsaved Work", MessageIcon::Exclamation, MessageButtons::Ok);
                DiscardRecovery(mine);
                break;
            case RecoverChoice::Discard:
                DiscardRecovery(mine);
                break;
            case RecoverChoice::Neither:
                ReleaseRecovery(mine, found);
                break;
        }
    }
}

// ------------------------------------------------------------ Edit

void frmMain::mnuUndo_Click() {
    UndoChange(editor_.Door());
    RefreshUI();
    RenderScene();
}

void frmMain::mnuRedo_Click() {
    RedoChange(editor_.Door());
    RefreshUI();
    RenderScene();
}

void frmMain::mnuCopy_Click() {
    if (!mnuCopy->isEnabled()) return;
    CopyEffectArea(editor_.clipboard, editor_.scene.terrain, editor_.scene.doc, editor_.CursorPos,
                   editor_.sculpt.SculptSize);
    RefreshUI();
}

void frmMain::mnuPaste_Click() {
    if (!mnuPaste->isEnabled()) return;
    EditHeights(editor_.Door(), [this](Terrain& terrain, TerrainMesh& mesh) {
        PasteEffectArea(editor_.clipboard, terrain, mesh, editor_.scene.doc, editor_.CursorPos);
    });
    RenderScene();
    RefreshUI();
}

// ------------------------------------------------------------ View

void frmMain::mnuViewAboveGround_Click() {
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
    bool* flag = ViewFlag(editor_.settings, index);
    *flag = !*flag;
    mnuViewThis[static_cast<std::size_t>(index)]->setChecked(*flag);
    RenderScene();
}

// ------------------------------------------------------------ Tools

namespace {

// The effect-area tools run only while their item is enabled (keys call
// them too), then: undo level, the tool, a frame, RefreshUI.
template <typename Tool>
void RunEffectTool(frmMain& w, QAction* item, bool testItem, Tool tool) {
    if (testItem && !item->isEnabled()) return;
    Editor& e = w.editor();
    EditHeights(e.Door(), [&](Terrain&, TerrainMesh&) { tool(e); });
    w.RenderScene();
    w.RefreshUI();
}

}  // namespace

void frmMain::mnuFlip_Click() {
    RunEffectTool(*this, mnuFlip, true, [](Editor& e) {
        FlipEffectArea(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuMirror_Click() {
    RunEffectTool(*this, mnuMirror, true, [](Editor& e) {
        MirrorEffectArea(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuInvert_Click() {
    RunEffectTool(*this, mnuInvert, true, [](Editor& e) {
        InvertEffectArea(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt.SculptSize);
    });
}

void frmMain::mnuFlattenToGround_Click() {
    RunEffectTool(*this, mnuFlattenToGround, true, [](Editor& e) {
        SetEffectAreaHeight(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt.SculptSize,
                            GroundLevel(e.scene.terrain));
    });
}

void frmMain::mnuFlattenToWater_Click() {
    RunEffectTool(*this, mnuFlattenToWater, true, [](Editor& e) {
        SetEffectAreaHeight(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt.SculptSize,
                            WaterLevel(e.scene.terrain));
    });
}

void frmMain::mnuFlatten_Click() {
    RunEffectTool(*this, mnuFlatten, false,
                  [](Editor& e) { FlattenEffectArea(e.scene.terrain, e.mesh, e.scene.doc, e.CursorPos, e.sculpt); });
}

// The terrain dialogs change the terrain around the cursor; after each change
// the window refreshes and redraws.
TerrainEditTarget frmMain::MakeEditTarget() {
    Scene& sc = editor_.scene;
    (void)sc;
    return TerrainEditTarget{editor_.Door(), editor_.CursorPos, editor_.sculpt.SculptSize};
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

// ------------------------------------------------------------ Terrain

bool frmMain::Confirm(const char* warning) {
    const std::string text = std::string(warning) + "\n" + kContinueLine;
    return editor_.platform.ShowMessage(text, "Warning!", MessageIcon::Question, MessageButtons::YesNoCancel) ==
           MessageResult::Yes;
}

void frmMain::mnuTeraSettings_Click() { OpenTerrainSettings(); }

void frmMain::mnuAutoGenerate_Click() {
    frmGenerate dialog(MakeGeneratorTarget(), this);
    dialog.exec();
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
    EditHeights(editor_.Door(),
                [this](Terrain& terrain, TerrainMesh& mesh) { ResetTerrain(terrain, mesh, editor_.scene.doc); });
    RenderScene();
}

void frmMain::mnuDelete_Click() {
    if (!Confirm("Warning!  This will completely remove the terrain structure!")) return;
    RemoveTerrain(editor_.Door());
    RenderScene();
    RefreshUI();
}

void frmMain::mnuDeleteTrackData_Click() {
    if (!Confirm("Warning!  This will completely remove the track structure from the scene (including tress)!")) return;
    RemoveTrackData(editor_.Door());
    RenderScene();
    RefreshUI();
}

// ------------------------------------------------------------ Options and Help

void frmMain::mnuSetOptions_Click() {
    frmOptions dialog(
        editor_, SettingsFilePath(editor_.scene.doc.AppFolder),
        [this](bool noLights) { WithContext([noLights] { ApplyLighting(noLights); }); }, this);
    dialog.exec();
    RenderScene();
}

void frmMain::mnuHelpIndex_Click() {
    std::string path = editor_.scene.doc.AppFolder + "help\\quarrex\\index.htm";
    std::replace(path.begin(), path.end(), '\\', '/');
    editor_.platform.OpenDocument(path);
}

void frmMain::mnuHelpShortcuts_Click() {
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
