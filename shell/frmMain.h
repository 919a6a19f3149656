#pragma once

// The editor's main window: menus, the toolbar strip, the 3D view and the
// position read-out; start-up and shut-down; the keyboard and mouse-fly
// timers; RefreshUI. Each handler delegates to the logic that owns it.

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/StartupReadAhead.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"
#include "workflow/mMouse.h"

class QAction;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;

namespace zq {

class frmTrackProfile;
class RideCamera;
class frmHistory;

class frmSplash;
class RecoveryWriter;
class frmKeyboardShortcuts;
class frmHelp;
struct GeneratorTarget;
struct ImportTarget;
struct TerrainEditTarget;

// The square box the compass needle is drawn in.
class CompassBox : public QWidget {
    Q_OBJECT
public:
    explicit CompassBox(const float& yaw, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const float& yaw_;
};

// One row of the main window's action table: a menu, a separator or a
// command (its caption, the key that runs it, its toolbar picture and tip,
// what it does, when it is enabled, checked or shown). Menus, the toolbar and
// RefreshUI are all built from the table, so each state is written once.
struct ActionRow {
    enum Kind { Item, Separator, Menu };
    Kind kind = Item;
    const char* parent = nullptr;  // object name of the menu it goes in; none: the menu bar or no menu
    QString name{};                // object name (the design's name where it has one)
    QString caption{};
    int32_t key = 0;  // editor key code that runs it (0: none); shown after the caption
    QString tip{};    // tool-tip of its toolbar button
    QIcon icon{};     // its button's picture; none: the strip's picture of its name, if any
    std::function<void()> run{};
    std::function<bool()> enabled{};  // empty: always enabled
    std::function<bool()> checked{};  // empty: not checkable
    std::function<bool()> visible{};  // empty: always shown
    std::function<QString()> text{};  // empty: the caption stays
    const char* group = nullptr;      // exclusive choices (radio items) share a group name
    QAction** action = nullptr;       // the member that names the action, if any
    QMenu** menu = nullptr;           // the member that names the menu, if any
    QAction* built = nullptr;         // the action once made (a menu's own action for menus)
};

class frmMain : public QMainWindow, public MouseHost, public DocumentWindow {
    Q_OBJECT
public:
    // withGLView false puts a plain widget where the 3D view goes: for tests
    // on platforms without OpenGL; the window then draws no frames.
    frmMain(Editor& editor, bool withGLView, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: splash, settings, camera, rendering context, RefreshUI, the
    // track named on the command line, empty history, "Ready."; a track read
    // ahead opens before the rendering context, so that the first frame shows
    // it. Shows the window. False when the rendering context could not be
    // made (the caller ends the program).
    bool Form_Load(const std::vector<std::string>& arguments);
    // Work started before the window to be taken by Form_Load (not owned).
    void SetStartupReadAhead(StartupReadAhead* readAhead) { readAhead_ = readAhead; }
    // Work the first frame does not need (the window's icon, say), run once
    // that frame has been drawn; at once when it already has. Without a 3D
    // view, once Form_Load is done.
    void AfterFirstFrame(std::function<void()> work);

    // MouseHost and DocumentWindow, plus the shared routines.
    void RefreshUI() override;
    void RenderScene() override;
    void KeyboardStep() override;
    void ResetCamera() override;
    void LoadTerrainTextures() override;
    int16_t Ask(AskKind kind, AskChoices& setting) override;
    void OpenTerrainSettings() override;
    void DocumentChanged(uint32_t what) override;
    void DocumentChangedIn(uint32_t what, const ChangeRegion& where) override;
    void UpdatePositionDisplay();
    // A new or imported terrain: the camera above it, looking down at it.
    void ViewNewTerrain();
    void MouseFlyStep();
    // Writes a recovery copy of the document now (the timer's work).
    void WriteRecoveryCopy();
    RecoveryWriter* Recovery() const { return recovery_.get(); }
    int FramesDrawn() const { return framesDrawn_; }
    frmSplash* Splash() const;  // null once it has closed

    Editor& editor() { return editor_; }
    MouseMachine& mouse() { return mouse_; }

    // Controls, by their names.
    QWidget* fmeToolbar = nullptr;
    std::array<QToolButton*, 15> btnToolbar{};
    std::array<QAction*, 3> actMode{};  // the actions of the optMode buttons
    QAction* actRideTrack = nullptr;    // toolbar button 13 and F5
    std::array<QToolButton*, 3> optMode{};
    std::array<QToolButton*, 2> optMove{};
    std::array<QToolButton*, 3> optTool{};  // the sculpt tools' option group
    std::array<QToolButton*, 7> optSize{};
    QScrollBar* hsSculptSize = nullptr;
    QLabel* lblSculptSize = nullptr;
    // The brushes (frmMainBrushes.cpp): the Pointer option, the Brush group,
    // the Strength slider and the box of the brush's value.
    QAction* actPointer = nullptr;
    std::array<QAction*, kBrushCount> actBrush{};
    QAction* actChooseStamp = nullptr;
    QMenu* mnuBrush = nullptr;
    QToolButton* optPointer = nullptr;
    std::array<QToolButton*, kBrushCount> optBrush{};
    QSlider* hsStrength = nullptr;
    QLabel* lblStrength = nullptr;
    QLabel* lblBrushValue = nullptr;
    QDoubleSpinBox* txtBrushValue = nullptr;
    CompassBox* pbCompass = nullptr;
    std::array<QLabel*, 3> lblCameraPos{};
    std::array<QLabel*, 3> lblCursorPos{};
    QWidget* pbOpenGL = nullptr;
    QLabel* lblCaptureHint = nullptr;  // shown in a corner of the view while the mouse is captured
    QTimer* tmrKeyboard = nullptr;
    QTimer* tmrMouseMove = nullptr;
    QTimer* tmrRecovery = nullptr;  // the next recovery copy of unsaved work
    QLabel* pbExporter = nullptr;
    QLabel* imgLogo = nullptr;

    QMenu* mnuFile = nullptr;
    QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr;
    QMenu* mnuImport = nullptr;
    QAction *mnuImportTerrain = nullptr, *mnuImportTrack = nullptr, *mnuImportBMP = nullptr,
            *mnuImportPicture = nullptr, *mnuImportTerragen = nullptr, *mnuImportHeights = nullptr;
    QMenu* mnuExport = nullptr;
    QAction *mnuExportTerrain = nullptr, *mnuExportBMP = nullptr, *mnuExportPicture = nullptr,
            *mnuExportTerragen = nullptr, *mnuExport3Dobj = nullptr, *mnuExport3DSmax = nullptr,
            *mnuExportHeights = nullptr, *mnuExport3DobjTextured = nullptr, *mnuExportGltf = nullptr;
    QMenu* mnuRecentFiles = nullptr;
    std::array<QAction*, kRecentFileCount> mnuRecentFile{};
    QAction *mnuClearRecentFiles = nullptr, *mnuExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction *mnuUndo = nullptr, *mnuRedo = nullptr, *mnuCopy = nullptr, *mnuPaste = nullptr;
    QAction* mnuHistory = nullptr;
    QMenu* mnuView = nullptr;
    QAction *mnuViewAboveGround = nullptr, *mnuClipTerrain = nullptr;
    std::array<QAction*, 8> mnuViewThis{};
    QAction* mnuViewClearance = nullptr;
    QAction* mnuExactTerrain = nullptr;
    QAction* mnuRideCamera = nullptr;
    RideCamera* rideCamera = nullptr;  // View > Ride Camera and its read-out in the status bar
    QAction* mnuFitTerrain = nullptr;
    QAction* mnuTrackProfile = nullptr;
    QMenu* mnuSculpt = nullptr;
    std::array<QAction*, 3> mnuSculptTool{};
    QAction* mnuSculptToolSeparator = nullptr;
    std::array<QAction*, 2> mnuSculptMode{};
    std::array<QAction*, 7> mnuSculptSize{};
    QMenu* mnuTools = nullptr;
    QAction *mnuFlip = nullptr, *mnuMirror = nullptr, *mnuInvert = nullptr, *mnuFlattenToGround = nullptr,
            *mnuFlattenToWater = nullptr, *mnuFlatten = nullptr, *mnuAdjustHeight = nullptr, *mnuFilter = nullptr;
    QAction* mnuErode = nullptr;
    QMenu* mnuTerrain = nullptr;
    QAction *mnuTeraSettings = nullptr, *mnuAutoGenerate = nullptr, *mnuPlaceTrees = nullptr,
            *mnuCustomTexture = nullptr, *mnuReset = nullptr, *mnuDelete = nullptr, *mnuDeleteTrackData = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuSetOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction *mnuHelpIndex = nullptr, *mnuHelpShortcuts = nullptr, *mnuHelpAbout = nullptr;

signals:
    // Each start-up status as the splash shows it.
    void StatusShown(const QString& text);

public slots:
    void btnToolbar_Click(int index);
    void optMode_Click(int index);
    void optMove_Click(int index);
    void optSize_Click(int index);
    void hsSculptSize_Change();
    void actPointer_Click();
    void actBrush_Click(int index);
    void hsStrength_Change();
    void txtBrushValue_Change();
    void actChooseStamp_Click();
    void tmrKeyboard_Timer();
    void tmrMouseMove_Timer();

    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuImportTerrain_Click();
    void mnuImportTrack_Click();
    void mnuImportBMP_Click();
    void mnuImportPicture_Click();
    void mnuImportTerragen_Click();
    void mnuImportHeights_Click();
    void mnuExportTerrain_Click();
    void mnuExportBMP_Click();
    void mnuExportPicture_Click();
    void mnuExport3Dobj_Click();
    void mnuExport3DSmax_Click();
    void mnuExportTerragen_Click();
    void mnuExportHeights_Click();
    void mnuExport3DobjTextured_Click();
    void mnuExportGltf_Click();
    void mnuRecentFile_Click(int index);
    void mnuClearRecentFiles_Click();
    void mnuExit_Click();
    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuHistory_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();
    void mnuViewAboveGround_Click();
    void mnuClipTerrain_Click();
    void mnuViewThis_Click(int index);
    void mnuViewClearance_Click();
    void mnuExactTerrain_Click();
    void mnuRideCamera_Click();
    void mnuFitTerrain_Click();
    void mnuTrackProfile_Click();
    // The camera 20 m south of and 8 m above a place, looking at it.
    void LookAtTrackPoint(const Vector3D& place);
    void mnuSculptTool_Click(int index);
    void mnuSculptMode_Click(int index);
    void mnuSculptSize_Click(int index);
    void mnuFlip_Click();
    void mnuMirror_Click();
    void mnuInvert_Click();
    void mnuFlattenToGround_Click();
    void mnuFlattenToWater_Click();
    void mnuFlatten_Click();
    void mnuAdjustHeight_Click();
    void mnuFilter_Click();
    void mnuErode_Click();
    void mnuTeraSettings_Click();
    void mnuAutoGenerate_Click();
    void mnuPlaceTrees_Click();
    void mnuCustomTexture_Click();
    void mnuReset_Click();
    void mnuDelete_Click();
    void mnuDeleteTrackData_Click();
    void mnuSetOptions_Click();
    void mnuHelpIndex_Click();
    void mnuHelpShortcuts_Click();
    void mnuHelpAbout_Click();
    void RideTrack();

    // Key events of the whole window (also called by tests).
    void Form_KeyDown(int32_t keyCode);
    void Form_KeyUp(int32_t keyCode);
    // A passing message in the status area, for a few seconds.
    void ShowStatus(const QString& text);
    void ShowSaved();  // "Saved NAME" after a save that succeeded
    // Escape: leaves the mouse capture as a second right-click does.
    void ReleaseCapture();
    // Every held key let go: focus went elsewhere, a menu or a dialog opened.
    void ForgetHeldKeys();

protected:
    // Creates the 3D view's rendering context; false when it cannot be made.
    virtual bool CreateRenderContext();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // MouseHost
    void GrabPointer() override;
    void UngrabPointer() override;
    void Recentre() override;
    bool MouseFlyRunning() const override;
    void SetMouseFly(bool running) override;
    void DrawMovement() override;
    bool ViewSize(double& width, double& height) const override;
    void TrackMoveRefused(const std::string& message) override;

    // The action table (frmMainActions.cpp) and what is built from it.
    std::vector<ActionRow> ActionTable();
    void AddBrushRows(std::vector<ActionRow>& rows);
    void BuildBrushBar(QLayout* row);
    void RefreshBrushBar();
    void BuildActions();
    void BuildToolbar();
    QToolButton* ActionButton(QWidget* parent, const QString& name, QAction* action);
    void LayoutView();
    int MinimumViewSide() const;  // 1920 layout units in pixels
    void SetMinimumWindowSize();
    void RunOneShotKey(int32_t code);
    void SelectMode(int index);
    void SetStatus(const char* text);
    // Runs `work` with the view's context current (nothing without one).
    void WithContext(const std::function<void()>& work);
    ImportTarget MakeImportTarget();
    TerrainEditTarget MakeEditTarget();
    GeneratorTarget MakeGeneratorTarget();
    // After every change of the document or of its modified state.
    void DocumentStateChanged();
    bool Confirm(const char* warning);

    Editor& editor_;
    MouseMachine mouse_;
    std::vector<ActionRow> actions_;
    QPointer<frmSplash> splash_;  // deletes itself when it closes
    StartupReadAhead* readAhead_ = nullptr;
    std::vector<std::function<void()>> afterFirstFrame_;
    bool firstFrameDrawn_ = false;
    void FirstFrameDrawn();
    QPointer<frmKeyboardShortcuts> shortcuts_;  // deletes itself when it closes
    QPointer<frmHelp> help_;                    // deletes itself when it closes
    QPointer<frmTrackProfile> profile_;         // likewise
    QPointer<frmHistory> historyDock_;          // made when first asked for, kept while the window lives
    void RefreshHistory();
    void ShowStepTaken(const char* verb, const std::string& step);
    void RefreshTrackProfile();
    // What an import or export did, in the status bar: an import only when
    // the terrain was replaced since `replacedBefore` (terrainsReplaced_).
    int terrainsReplaced_ = 0;
    QString GridText() const;
    void ShowImported(const std::string& path, int replacedBefore);
    void ShowExported(const std::string& path);
    int framesDrawn_ = 0;
    bool glView_ = false;
    bool trackOpened_ = false;  // the track named on the command line is open (or there was none)
    bool loaded_ = false;       // start-up ran: the settings are saved at exit
    std::unique_ptr<RecoveryWriter> recovery_;
    bool recoveryOnDisk_ = false;  // a copy may exist that a save or exit removes
    void OfferRecovery();
    // The track named on the command line, at start-up (from the read-ahead
    // when there is one).
    void OpenCommandLineTrack(const std::string& path);
};

// "ZyntraQuarrex", then " - " and the track's file name without ".zytrack"
// while a track is loaded, the terrain file's name without ".zytera" for a
// saved terrain alone, or " - [Terrain]" for a terrain never saved.
std::string MainWindowTitle(const DocumentState& doc);

// The window's first size: `wanted`, made to fit the screen's free area
// less the room a window frame takes, never below `minimum`.
QSize FirstWindowSize(const QSize& wanted, const QRect& available, const QSize& frame, const QSize& minimum);

// The view option of the View menu's item `index` (0 Terrain ... 7 Textures).
bool& ViewOption(Settings& s, int index);

}  // namespace zq
