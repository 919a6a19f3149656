#include "shell/frmOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "scene/SceneModel.h"
#include "workflow/Editor.h"
#include "workflow/SettingsFile.h"

namespace zq {
namespace {

// The position is the tab index shared by lblMenu, fmeTab and pages_, so the order here must match
// the order in which the constructor builds the tabs.
constexpr const char* kTabCaptions[3] = {" Warnings", " Colors", " Miscellaneous"};

// Indexed like Settings::colors, swatch_ and lblColors; moving a name would label the wrong
// colour.
constexpr const char* kColorNames[kUserColorCount] = {
    "Normal",
    "Station",
    "Lift",
    "Transport",
    "Brake",
    "Supports",
    "Trees",
    "Effect Area",
    "Terrain-Cursor",
    "Non-Textured Ground",
    "Non-Textured Water",
};

constexpr const char* kLightingNote =
    "    Several people with Intel brand video cards or chipsets report Division by Zero errors.  This is caused by "
    "a problem in the Intel video when lighting is used.  You can either disable lighting or switch to 256 color "
    "mode if you are receiving this error.";

// Clamping after rounding keeps an out-of-range component from spilling into its neighbour's byte
// when packed: 0.5 gives 127.5 and so 128, while 1.2 gives 306 and so 255.
int32_t EightBit(float component) { return std::clamp(RoundHalfEven(255.0 * static_cast<double>(component)), 0, 255); }

// Rounds to five decimals: 128 becomes 0.50196078 and is kept as 0.50196. EightBit turns that back
// into 128, so a chosen swatch looks the same the next time the dialog opens.
float StoredComponent(int32_t eightBit) {
    return static_cast<float>(std::round(eightBit / 255.0 * 100000.0) / 100000.0);
}

// Builds one exclusive set of radio buttons and stores them in the caller's array, from which
// Select and SelectedIndex later work. N comes from that array while texts holds exactly three
// entries, so N must not exceed 3. The box is the Qt parent of the buttons, layout and group, and
// deletes them with itself.
template <std::size_t N>
QGroupBox* OptionGroup(QWidget* parent, const char* caption, const char* name, const char* const (&texts)[3],
                       std::array<QRadioButton*, N>& buttons) {
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(texts[i], box);
        buttons[i]->setObjectName(QString("%1%2").arg(name).arg(i));
        group->addButton(buttons[i], static_cast<int>(i));
        layout->addWidget(buttons[i]);
    }
    return box;
}

// Falls back to 0 when no button is checked, which in the groups of this dialog is "Ask Me What To
// Do".
template <std::size_t N>
int16_t SelectedIndex(const std::array<QRadioButton*, N>& buttons) {
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked()) return static_cast<int16_t>(i);
    return 0;
}

// An index outside the group is pulled to the nearest button, so a stored 7 selects the last of
// three and -1 the first. The explicit int is needed because the index, the 0 and N - 1 have
// different types.
template <std::size_t N>
void Select(const std::array<QRadioButton*, N>& buttons, int16_t index) {
    buttons[static_cast<std::size_t>(std::clamp<int>(index, 0, N - 1))]->setChecked(true);
}

}  // namespace

// Packs red into bits 16-23, green into 8-15 and blue into 0-7, leaving the top byte zero: (1,
// 0.5, 0) becomes 0xFF8000. The change test in btnOkay_Click compares values of this form.
int32_t SwatchFromColor(const EditorColor& c) { return (EightBit(c.r) << 16) | (EightBit(c.g) << 8) | EightBit(c.b); }

EditorColor ColorFromSwatch(int32_t swatch) {
    return {StoredComponent((swatch >> 16) & 0xFF), StoredComponent((swatch >> 8) & 0xFF),
            StoredComponent(swatch & 0xFF)};
}

// The dialog keeps a reference to the editor, which must therefore outlive it. Settings are read
// once, at the end of construction, and later edits stay in the dialog until OK.
frmOptions::frmOptions(Editor& editor, std::string settingsPath, std::function<void(bool)> applyLighting,
                       QWidget* owner)
    : QDialog(owner),
      editor_(editor),
      settingsPath_(std::move(settingsPath)),
      applyLighting_(std::move(applyLighting)) {
    setObjectName("frmOptions");
    setWindowTitle("Quarrex Options...");
    setModal(true);

    auto* menu = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        lblMenu[i] = new QLabel(kTabCaptions[i], this);
        lblMenu[i]->setObjectName(QString("lblMenu%1").arg(i));
        lblMenu[i]->setAutoFillBackground(true);
        lblMenu[i]->setMinimumWidth(110);
        lblMenu[i]->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
        lblMenu[i]->installEventFilter(this);
        menu->addWidget(lblMenu[i]);
    }
    menu->addStretch();

    QWidget* tabs[3] = {BuildWarningsTab(), BuildColorsTab(), BuildMiscellaneousTab()};
    // One tab shows at a time in room for the largest, so the dialog keeps
    // its size whichever tab is chosen.
    pages_ = new QStackedLayout;
    for (int i = 0; i < 3; ++i) {
        // The cast holds because each of the three builders returns a QFrame through its QWidget
        // pointer.
        fmeTab[i] = static_cast<QFrame*>(tabs[i]);
        fmeTab[i]->setObjectName(QString("fmeTab%1").arg(i));
        pages_->addWidget(fmeTab[i]);
    }

    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    btnOkay->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    connect(btnOkay, &QPushButton::clicked, this, &frmOptions::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOptions::btnCancel_Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOkay);
    buttons->addWidget(btnCancel);

    auto* body = new QHBoxLayout;
    body->addLayout(menu);
    body->addLayout(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    // Needs the widgets from all three builders; the call after it also needs pages_ and fmeTab
    // filled.
    ShowSettings();
    lblMenu_Click(0);
}

// The row of a choice is the number stored for it: btnOkay_Click casts the checked index straight
// to AskChoices. Reordering the texts would change what already stored settings mean.
QWidget* frmOptions::BuildWarningsTab() {
    auto* tab = new QFrame(this);
    auto* layout = new QVBoxLayout(tab);
    static const char* const loadTrack[3] = {"Ask Me What To Do",
                                             "Always Load The Terrain With The Track Overwriting Terrain In The Editor",
                                             "Always Keep The Terrain In The Editor And Ignore Terrain In Track File"};
    static const char* const loadNone[3] = {"Ask Me What To Do", "Always Remove The Terrain From The Editor",
                                            "Always Keep The Terrain In The Editor"};
    static const char* const import[3] = {"Ask Me What To Do", "Always Import The New Terrain",
                                          "Never Import The New Terrain"};
    layout->addWidget(OptionGroup(tab, "When Loading a Track With Terrain and Terrain is Already in the Editor",
                                  "optAskLoadTrackTerrain", loadTrack, optAskLoadTrackTerrain));
    layout->addWidget(OptionGroup(tab, "When Loading a Track Without Terrain and Terrain is Already in the Editor",
                                  "OptAskLoadNoTerrain", loadNone, OptAskLoadNoTerrain));
    layout->addWidget(OptionGroup(tab, "When Importing Terrain and Terrain is Already in the Editor", "optAskImport",
                                  import, optAskImport));
    layout->addStretch();
    return tab;
}

QWidget* frmOptions::BuildColorsTab() {
    auto* tab = new QFrame(this);
    auto* layout = new QVBoxLayout(tab);
    // Each group covers a run of consecutive colour indices, and 5 + 2 + 4 matches the 11
    // captions. ShowSettings paints every index below kUserColorCount, so an index that no group
    // covers would have no label to paint.
    struct Group {
        const char* caption;
        std::size_t first;
        std::size_t count;
    } groups[] = {{"Track Segment Colors", ColorNormal, 5},
                  {"Other Colors", ColorSupports, 2},
                  {"Quarrex Colors", ColorEffectArea, 4}};
    for (const Group& g : groups) {
        auto* box = new QGroupBox(g.caption, tab);
        auto* grid = new QGridLayout(box);
        for (std::size_t k = 0; k < g.count; ++k) {
            const std::size_t i = g.first + k;
            lblColors[i] = new QLabel(box);
            lblColors[i]->setObjectName(QString("lblColors%1").arg(i));
            lblColors[i]->setFixedSize(32, 18);
            lblColors[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
            // Without this the label would not fill itself with the Window colour that PaintSwatch
            // sets, and the swatch would show no colour.
            lblColors[i]->setAutoFillBackground(true);
            lblColors[i]->setCursor(Qt::PointingHandCursor);
            lblColors[i]->installEventFilter(this);
            lblClrName[i] = new QLabel(kColorNames[i], box);
            lblClrName[i]->setObjectName(QString("lblClrName%1").arg(i));
            const int row = static_cast<int>(k);
            grid->addWidget(lblColors[i], row, 0);
            grid->addWidget(lblClrName[i], row, 1);
        }
        grid->setColumnStretch(1, 1);
        layout->addWidget(box);
    }
    auto* overlay = new QGroupBox("Track Clearance Colors", tab);
    auto* overlayGrid = new QGridLayout(overlay);
    const char* const overlayNames[2] = {"Ground Too Close Below the Track", "Tunnels"};
    for (std::size_t k = 0; k < lblOverlayColors.size(); ++k) {
        // A reference to the array slot, so the assignment below stores the label where
        // eventFilter and PaintOverlaySwatch look for it.
        QLabel*& swatch = lblOverlayColors[k];
        swatch = new QLabel(overlay);
        swatch->setObjectName(QString("lblOverlayColors%1").arg(k));
        swatch->setFixedSize(32, 18);
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        swatch->setAutoFillBackground(true);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->installEventFilter(this);
        overlayGrid->addWidget(swatch, static_cast<int>(k), 0);
        overlayGrid->addWidget(new QLabel(overlayNames[k], overlay), static_cast<int>(k), 1);
    }
    overlayGrid->setColumnStretch(1, 1);
    layout->addWidget(overlay);
    layout->addStretch();
    return tab;
}

namespace {
// Maps an overlay row to its field: 0 is the clearance colour, anything else the tunnel colour, in
// the order of overlayNames. It returns a reference so that btnOkay_Click can assign through it.
EditorColor& OverlayColour(ViewOptions& v, std::size_t i) { return i == 0 ? v.ClearanceColour : v.TunnelColour; }
}  // namespace

QWidget* frmOptions::BuildMiscellaneousTab() {
    auto* tab = new QFrame(this);
    auto* layout = new QVBoxLayout(tab);
    chkNoLights = new QCheckBox("Disable Lighting", tab);
    chkNoLights->setObjectName("chkNoLights");
    chkUseWaterTrans = new QCheckBox("Use Translucent Water", tab);
    chkUseWaterTrans->setObjectName("chkUseWaterTrans");
    hsWaterTrans = new QScrollBar(Qt::Horizontal, tab);
    hsWaterTrans->setObjectName("hsWaterTrans");
    hsWaterTrans->setRange(0, 100);
    hsWaterTrans->setPageStep(10);
    lblWaterTrans = new QLabel(tab);
    lblWaterTrans->setObjectName("lblWaterTrans");
    chkSaveTools = new QCheckBox("Remember My Sculpt Settings", tab);
    chkSaveTools->setObjectName("chkSaveTools");
    chkSaveSettings = new QCheckBox("Remember My View Settings", tab);
    chkSaveSettings->setObjectName("chkSaveSettings");
    chkSaveRecent = new QCheckBox("Remember Recent Files", tab);
    chkSaveRecent->setObjectName("chkSaveRecent");
    lblRecoverySeconds = new QLabel("Save a recovery copy every (seconds, 0 = off):", tab);
    lblRecoverySeconds->setObjectName("lblRecoverySeconds");
    txtRecoverySeconds = new QSpinBox(tab);
    txtRecoverySeconds->setObjectName("txtRecoverySeconds");
    txtRecoverySeconds->setRange(0, kMaxRecoverySeconds);
    lblRecoverySeconds->setBuddy(txtRecoverySeconds);
    lblUndoMemoryMB = new QLabel("Memory for undo (MB; the last 20 steps are always kept):", tab);
    lblUndoMemoryMB->setObjectName("lblUndoMemoryMB");
    txtUndoMemoryMB = new QSpinBox(tab);
    txtUndoMemoryMB->setObjectName("txtUndoMemoryMB");
    txtUndoMemoryMB->setRange(0, kMaxUndoMemoryMB);
    lblUndoMemoryMB->setBuddy(txtUndoMemoryMB);
    auto* note = new QLabel(kLightingNote, tab);
    note->setObjectName("lblNote");
    note->setWordWrap(true);

    connect(hsWaterTrans, &QScrollBar::valueChanged, this, &frmOptions::hsWaterTrans_Change);
    connect(chkUseWaterTrans, &QCheckBox::toggled, this, &frmOptions::chkUseWaterTrans_Click);

    layout->addWidget(chkNoLights);
    layout->addWidget(chkUseWaterTrans);
    auto* water = new QHBoxLayout;
    water->addWidget(hsWaterTrans, 1);
    water->addWidget(lblWaterTrans);
    layout->addLayout(water);
    layout->addWidget(chkSaveTools);
    layout->addWidget(chkSaveSettings);
    layout->addWidget(chkSaveRecent);
    auto* recovery = new QHBoxLayout;
    recovery->addWidget(lblRecoverySeconds);
    recovery->addWidget(txtRecoverySeconds);
    recovery->addStretch();
    layout->addLayout(recovery);
    auto* undo = new QHBoxLayout;
    undo->addWidget(lblUndoMemoryMB);
    undo->addWidget(txtUndoMemoryMB);
    undo->addStretch();
    layout->addLayout(undo);
    layout->addWidget(note);
    layout->addStretch();
    return tab;
}

void frmOptions::ShowSettings() {
    const Settings& s = editor_.settings;
    Select(optAskLoadTrackTerrain, s.AskLoadTrackTerrain);
    Select(OptAskLoadNoTerrain, s.AskLoadNoTerrain);
    Select(optAskImport, s.AskImportOverwrite);
    chkNoLights->setChecked(s.view.NoLights);
    chkUseWaterTrans->setChecked(s.view.UseWaterTrans);
    chkSaveTools->setChecked(s.RmbrTools);
    chkSaveSettings->setChecked(s.RmbrViews);
    chkSaveRecent->setChecked(s.RmbrRecents);
    txtRecoverySeconds->setValue(s.RecoverySeconds);
    txtUndoMemoryMB->setValue(s.UndoMemoryMB);
    hsWaterTrans->setValue(std::clamp(RoundHalfEven(100.0 - 100.0 * static_cast<double>(s.view.WaterTrans)), 0, 100));
    hsWaterTrans_Change(hsWaterTrans->value());
    chkUseWaterTrans_Click();
    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        swatch_[i] = shownAtOpen_[i] = SwatchFromColor(s.colors[i]);
        PaintSwatch(i);
    }
    ViewOptions view = s.view;
    for (std::size_t i = 0; i < overlaySwatch_.size(); ++i) {
        overlaySwatch_[i] = overlayAtOpen_[i] = SwatchFromColor(OverlayColour(view, i));
        PaintOverlaySwatch(i);
    }
}

void frmOptions::PaintOverlaySwatch(std::size_t i) {
    QPalette palette = lblOverlayColors[i]->palette();
    // fromRgb ignores the alpha byte and yields an opaque colour, so the zero top byte of the
    // swatch does no harm.
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(overlaySwatch_[i])));
    lblOverlayColors[i]->setPalette(palette);
}

// Lets the user pick on a local copy, so a declined choice leaves the swatch as it was. The new
// colour reaches the settings only through btnOkay_Click.
void frmOptions::lblOverlayColors_Click(int index) {
    const auto i = static_cast<std::size_t>(index);
    int32_t colour = overlaySwatch_[i];
    const OwnedDialogs owned(editor_.platform, static_cast<QWidget*>(this));
    if (!editor_.platform.ChooseColour(colour)) return;
    // Dropping the top byte keeps the value comparable with overlayAtOpen_; otherwise the same
    // colour with an alpha byte would count as changed.
    overlaySwatch_[i] = colour & 0xFFFFFF;
    PaintOverlaySwatch(i);
}

void frmOptions::PaintSwatch(std::size_t i) {
    QPalette palette = lblColors[i]->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(swatch_[i])));
    lblColors[i]->setPalette(palette);
}

// Turns a left-button release on a watched label into a call to its handler and consumes the
// event. Everything else goes on to QDialog. The type is tested before the cast, since only mouse
// events may be treated as QMouseEvent.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 3; ++i) {
            if (watched == lblMenu[i]) {
                lblMenu_Click(i);
                return true;
            }
        }
        for (std::size_t i = 0; i < kUserColorCount; ++i) {
            if (watched == lblColors[i]) {
                lblColors_Click(static_cast<int>(i));
                return true;
            }
        }
        for (std::size_t i = 0; i < lblOverlayColors.size(); ++i) {
            if (watched == lblOverlayColors[i]) {
                lblOverlayColors_Click(static_cast<int>(i));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Highlights the chosen header and brings its tab forward. The index must be 0 to 2, as it is used
// directly on fmeTab.
void frmOptions::lblMenu_Click(int index) {
    selectedTab_ = index;
    for (int i = 0; i < 3; ++i) {
        const bool chosen = i == index;
        QPalette palette = lblMenu[i]->palette();
        // Only Window and WindowText are overwritten, so the roles read here keep their original
        // colours and the header can be switched back and forth repeatedly.
        palette.setColor(QPalette::Window, palette.color(chosen ? QPalette::Highlight : QPalette::Base));
        palette.setColor(QPalette::WindowText, palette.color(chosen ? QPalette::HighlightedText : QPalette::Text));
        lblMenu[i]->setPalette(palette);
    }
    // The old tab goes before the new one shows: two tabs shown at once, even
    // for a moment, would grow the dialog to hold both.
    for (int i = 0; i < 3; ++i)
        if (i != index) fmeTab[i]->hide();
    pages_->setCurrentIndex(index);
    // setCurrentIndex does nothing when the index is already current, so the tab is shown
    // explicitly.
    fmeTab[index]->show();
}

void frmOptions::lblColors_Click(int index) {
    const auto i = static_cast<std::size_t>(index);
    int32_t colour = swatch_[i];
    const OwnedDialogs owned(editor_.platform, static_cast<QWidget*>(this));
    if (!editor_.platform.ChooseColour(colour)) return;
    // Masked to 24 bits so that it compares equal to shownAtOpen_ when the same colour is picked
    // again.
    swatch_[i] = colour & 0xFFFFFF;
    PaintSwatch(i);
}

// Only %1 is a placeholder; the second percent sign stays in the text, as in "30% Translucent".
void frmOptions::hsWaterTrans_Change(int value) { lblWaterTrans->setText(QString("%1% Translucent").arg(value)); }

// Reads the box itself instead of taking the toggled value, so ShowSettings can call it directly.
// Disabling the slider keeps its value, which OK still stores.
void frmOptions::chkUseWaterTrans_Click() {
    const bool on = chkUseWaterTrans->isChecked();
    hsWaterTrans->setEnabled(on);
    lblWaterTrans->setEnabled(on);
}

void frmOptions::btnOkay_Click() {
    Settings& s = editor_.settings;
    s.AskLoadTrackTerrain = static_cast<AskChoices>(SelectedIndex(optAskLoadTrackTerrain));
    s.AskLoadNoTerrain = static_cast<AskChoices>(SelectedIndex(OptAskLoadNoTerrain));
    s.AskImportOverwrite = static_cast<AskChoices>(SelectedIndex(optAskImport));
    s.RmbrRecents = chkSaveRecent->isChecked();
    s.RmbrViews = chkSaveSettings->isChecked();
    s.RmbrTools = chkSaveTools->isChecked();
    s.view.UseWaterTrans = chkUseWaterTrans->isChecked();
    s.view.NoLights = chkNoLights->isChecked();
    s.view.WaterTrans = static_cast<float>(1.0 - hsWaterTrans->value() * 0.01);
    txtRecoverySeconds->interpretText();  // a number typed but not yet taken
    s.RecoverySeconds = txtRecoverySeconds->value();
    txtUndoMemoryMB->interpretText();
    s.UndoMemoryMB = txtUndoMemoryMB->value();
    editor_.ApplyHistoryBudget();  // a smaller budget drops the oldest steps now
    // A swatch the user did not re-choose keeps its exact stored colour: the
    // 8-bit swatch cannot hold every stored value, and confirming the dialog
    // must never drift a colour.
    for (std::size_t i = 0; i < kUserColorCount; ++i) {
        if (swatch_[i] != shownAtOpen_[i]) s.colors[i] = ColorFromSwatch(swatch_[i]);
    }
    DeriveHalfColors(s.colors);
    for (std::size_t i = 0; i < overlaySwatch_.size(); ++i)
        if (overlaySwatch_[i] != overlayAtOpen_[i]) OverlayColour(s.view, i) = ColorFromSwatch(overlaySwatch_[i]);

    const OwnedDialogs owned(editor_.platform, static_cast<QWidget*>(this));
    if (const Status saved = SaveSettings(settingsPath_, s, editor_.sculpt, editor_.RecentFiles); !saved) {
        editor_.platform.ShowMessage(SettingsSaveFailedMessage(settingsPath_, saved.Message()), "Error",
                                     MessageIcon::Stop, MessageButtons::Ok);
    }
    if (applyLighting_) applyLighting_(s.view.NoLights);
    accept();
}

// Nothing needs undoing, because the edits so far exist only in the widgets and swatch arrays.
void frmOptions::btnCancel_Click() { reject(); }

}  // namespace zq
