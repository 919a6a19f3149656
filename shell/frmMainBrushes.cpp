// The main window's brushes: the Pointer option, the Brush group of the
// Sculpt menu and its strip of buttons, the Strength slider and the value
// box beside the effect-area size, and the stamp's file.
#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "exchange/FileFormats.h"
#include "shell/ToolbarIcons.h"
#include "shell/frmMain.h"

namespace zq {

namespace {

// The brushes in menu order with their keys.
struct BrushRow {
    BrushKind kind;
    int32_t key;
    const char* tip;
};
const BrushRow kBrushRows[kBrushCount] = {
    {BrushKind::RaiseLower, kBrushKeys[0], "Brush: Raise/Lower (Shift lowers)"},
    {BrushKind::Smooth, kBrushKeys[1], "Brush: Smooth"},
    {BrushKind::Flatten, kBrushKeys[2], "Brush: Flatten to the Height Where the Stroke Began"},
    {BrushKind::SetHeight, kBrushKeys[3], "Brush: Set Height"},
    {BrushKind::Slope, kBrushKeys[4], "Brush: Slope from Where the Drag Begins to Where It Ends"},
    {BrushKind::Path, kBrushKeys[5], "Brush: Level Path"},
    {BrushKind::Noise, kBrushKeys[6], "Brush: Noise"},
    {BrushKind::Terrace, kBrushKeys[7], "Brush: Terrace"},
    {BrushKind::Stamp, kBrushKeys[8], "Brush: Stamp"},
    {BrushKind::Clone, kBrushKeys[9], "Brush: Clone (Ctrl+Click Sets the Source)"},
};

// What the value box means for each brush; empty: the box has nothing to say.
const char* ValueName(BrushKind kind) {
    switch (kind) {
        case BrushKind::SetHeight:
            return "Height";
        case BrushKind::Noise:
            return "Amplitude";
        case BrushKind::Terrace:
            return "Step";
        case BrushKind::Stamp:
            return "Stamp Height";
        default:
            return "";
    }
}

float* ValueOf(BrushSettings& b) {
    switch (b.Kind) {
        case BrushKind::SetHeight:
            return &b.TargetHeight;
        case BrushKind::Noise:
            return &b.NoiseAmplitude;
        case BrushKind::Terrace:
            return &b.TerraceStep;
        case BrushKind::Stamp:
            return &b.StampHeight;
        default:
            return nullptr;
    }
}

}  // namespace

void frmMain::AddBrushRows(std::vector<ActionRow>& rows) {
    Editor& e = editor_;
    const DocumentState& doc = e.scene.doc;
    rows.push_back({.kind = ActionRow::Separator, .parent = "mnuSculpt"});
    rows.push_back({.parent = "mnuSculpt",
                    .name = "actPointer",
                    .caption = "Pointer",
                    .key = kPointerKey,
                    .tip = "Point at the Ground to Sculpt (no Mouse Capture)",
                    .icon = ToolbarIcon("actPointer"),
                    .run = [this] { actPointer_Click(); },
                    .checked = [&e] { return e.settings.Pointer; },
                    .action = &actPointer});
    rows.push_back(
        {.kind = ActionRow::Menu, .parent = "mnuSculpt", .name = "mnuBrush", .caption = "&Brush", .menu = &mnuBrush});
    for (int32_t i = 0; i < kBrushCount; ++i) {
        const BrushRow& r = kBrushRows[i];
        rows.push_back(
            {.parent = "mnuBrush",
             .name = QString("actBrush%1").arg(i),
             .caption = QString::fromUtf8(BrushName(r.kind).data(), static_cast<int>(BrushName(r.kind).size())),
             .key = r.key,
             .tip = r.tip,
             .run = [this, i] { actBrush_Click(i); },
             .checked = [&e, kind = r.kind] { return e.brushes.brush.Kind == kind; },
             .group = "brush",
             .action = &actBrush[static_cast<std::size_t>(i)]});
    }
    rows.push_back({.kind = ActionRow::Separator, .parent = "mnuBrush"});
    rows.push_back({.parent = "mnuBrush",
                    .name = "actChooseStamp",
                    .caption = "Choose Stamp...",
                    .run = [this] { actChooseStamp_Click(); },
                    .enabled = [&doc] { return doc.TerrainPresent; },
                    .action = &actChooseStamp});
}

void frmMain::BuildBrushBar(QLayout* row) {
    QWidget* frame = new QWidget(fmeToolbar);
    frame->setObjectName("FrameBrush");
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(1);
    optPointer = ActionButton(frame, "optPointer", actPointer);
    layout->addWidget(optPointer);
    for (std::size_t i = 0; i < actBrush.size(); ++i) {
        optBrush[i] = ActionButton(frame, QString("optBrush%1").arg(i), actBrush[i]);
        layout->addWidget(optBrush[i]);
    }
    row->addWidget(frame);
    frame = new QWidget(fmeToolbar);
    frame->setObjectName("FrameStrength");
    layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel("Strength", frame));
    hsStrength = new QSlider(Qt::Horizontal, frame);
    hsStrength->setObjectName("hsStrength");
    hsStrength->setRange(1, 100);
    hsStrength->setValue(editor_.brushes.brush.StrengthPercent);
    hsStrength->setFixedWidth(72);
    hsStrength->setFocusPolicy(Qt::NoFocus);
    hsStrength->setToolTip("Strength: the Share of a Brush's Full Effect in Each Step");
    connect(hsStrength, &QSlider::valueChanged, this, &frmMain::hsStrength_Change);
    layout->addWidget(hsStrength);
    lblStrength = new QLabel(frame);
    lblStrength->setObjectName("lblStrength");
    lblStrength->setMinimumWidth(lblStrength->fontMetrics().horizontalAdvance("100 %") + 4);
    layout->addWidget(lblStrength);
    lblBrushValue = new QLabel(frame);
    lblBrushValue->setObjectName("lblBrushValue");
    layout->addWidget(lblBrushValue);
    txtBrushValue = new QDoubleSpinBox(frame);
    txtBrushValue->setObjectName("txtBrushValue");
    txtBrushValue->setDecimals(2);
    txtBrushValue->setRange(-10.0, 150.0);
    txtBrushValue->setSingleStep(0.5);
    txtBrushValue->setSuffix(" m");
    connect(txtBrushValue, &QDoubleSpinBox::valueChanged, this, &frmMain::txtBrushValue_Change);
    layout->addWidget(txtBrushValue);
    row->addWidget(frame);
}

void frmMain::RefreshBrushBar() {
    BrushSettings& b = editor_.brushes.brush;
    {
        const QSignalBlocker quiet(hsStrength);
        hsStrength->setValue(b.StrengthPercent);
    }
    lblStrength->setText(QString("%1 %").arg(b.StrengthPercent));
    const float* value = ValueOf(b);
    lblBrushValue->setText(ValueName(b.Kind));
    lblBrushValue->setVisible(value != nullptr);
    txtBrushValue->setVisible(value != nullptr);
    if (value) {
        const QSignalBlocker quiet(txtBrushValue);
        // A step or an amplitude is never below zero; a height keeps to the ground's limits.
        txtBrushValue->setMinimum(b.Kind == BrushKind::SetHeight ? -10.0 : 0.05);
        txtBrushValue->setValue(*value);
    }
}

void frmMain::actPointer_Click() {
    Editor& e = editor_;
    e.settings.Pointer = !e.settings.Pointer;
    // Pointing needs the free pointer: a captured mouse is let go.
    if (e.settings.Pointer) ReleaseCapture();
    RefreshUI();
    RenderScene();
}

void frmMain::actBrush_Click(int index) {
    if (index < 0 || index >= kBrushCount) return;
    editor_.brushes.brush.Kind = kBrushRows[index].kind;
    RefreshUI();
}

void frmMain::hsStrength_Change() {
    editor_.brushes.brush.StrengthPercent = std::clamp(hsStrength->value(), 1, 100);
    RefreshUI();
}

void frmMain::txtBrushValue_Change() {
    if (float* value = ValueOf(editor_.brushes.brush)) *value = static_cast<float>(txtBrushValue->value());
}

void frmMain::actChooseStamp_Click() {
    Editor& e = editor_;
    FileDialogOptions o;
    o.title = "Choose Stamp";
    o.filter = GroupDialogFilter("Pictures and Height Data", MainExtensions(FormatUse::Read));
    o.fileMustExist = true;
    const std::string path = e.platform.ShowOpenDialog(o);
    if (path.empty()) return;
    const Status loaded = LoadStamp(e, path);
    if (!loaded) {
        e.platform.ShowMessage(loaded.Text(), "Stamp", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    actBrush_Click(static_cast<int>(BrushKind::Stamp));
}

bool frmMain::ViewSize(double& width, double& height) const {
    if (!pbOpenGL) return false;
    width = pbOpenGL->width();
    height = pbOpenGL->height();
    return width > 0 && height > 0;
}

}  // namespace zq
