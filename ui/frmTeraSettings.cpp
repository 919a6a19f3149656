#include "ui/frmTeraSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/frmTeraCustom.h"
#include "ui/frmViewTexture.h"
#include "ui/FormButtons.h"
#include "picture/AppPath.h"

namespace zq {
namespace {

// Texture names are stored byte for byte; Latin-1 carries every byte
// through the text box unchanged.
QString BoxText(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string BoxText(const QLineEdit* box) { return box->text().toLatin1().toStdString(); }

QScrollBar* Slider(QWidget* parent, const char* name, int lo, int value) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(lo, 255);
    s->setPageStep(10);
    s->setSingleStep(1);
    s->setValue(value);
    s->setMinimumWidth(160);
    return s;
}

QLabel* Named(QLabel* label, const char* name) {
    label->setObjectName(name);
    label->setMinimumWidth(30);
    return label;
}

// One texture box with its Open/View/Clear buttons on a row.
QHBoxLayout* TextureRow(QWidget* parent, const char* caption, QLineEdit*& box, const char* boxName,
                        QPushButton* (&buttons)[3], const char* buttonName, QLabel** captionLabel = nullptr) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    if (captionLabel) *captionLabel = label;
    box = new QLineEdit(parent);
    box->setObjectName(boxName);
    box->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(box, 1);
    static const char* const kCaptions[3] = {"Open", "View", "Clear"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QPushButton(kCaptions[i], parent);
        buttons[i]->setObjectName(QString("%1%2").arg(buttonName).arg(i));
        row->addWidget(buttons[i]);
    }
    return row;
}

QHBoxLayout* SliderRow(QWidget* parent, QLabel* caption, QScrollBar* slider, QLabel* value) {
    (void)parent;
    auto* row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(slider, 1);
    row->addWidget(value);
    return row;
}

}  // namespace

frmTeraSettings::frmTeraSettings(TeraSettingsTarget target, QWidget* owner)
    : QDialog(owner), target_(std::move(target)) {
    setObjectName("frmTeraSettings");
    setWindowTitle("Terrain Settings...");
    setModal(false);

    // Structure.
    auto* structure = new QGroupBox("Terrain Structure", this);
    auto* sLayout = new QHBoxLayout(structure);
    static const char* const kStructures[4] = {"Low Detail", "Normal Detail", "High Detail", "Custom"};
    for (int i = 0; i < 4; ++i) {
        optTeraStruct[i] = new QRadioButton(kStructures[i], structure);
        optTeraStruct[i]->setObjectName(QString("optTeraStruct%1").arg(i));
        sLayout->addWidget(optTeraStruct[i]);
        connect(optTeraStruct[i], &QRadioButton::clicked, this, [this, i] { optTeraStruct_Click(i); });
    }
    optTeraStruct[StructureNormal]->setChecked(true);
    btnCustomEdit = new QPushButton("Edit...", structure);
    btnCustomEdit->setObjectName("btnCustomEdit");
    sLayout->addWidget(btnCustomEdit);
    connect(btnCustomEdit, &QPushButton::clicked, this, &frmTeraSettings::btnCustomEdit_Click);

    // Land.
    auto* land = new QGroupBox("Land Textures", this);
    auto* lLayout = new QVBoxLayout(land);
    auto* landGrid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        btnLand[i] = new QPushButton(LandPresets()[static_cast<std::size_t>(i)].caption, land);
        btnLand[i]->setObjectName(QString("btnLand%1").arg(i));
        landGrid->addWidget(btnLand[i], i / 3, i % 3);
        connect(btnLand[i], &QPushButton::clicked, this, [this, i] { btnLand_Click(i); });
    }
    lLayout->addLayout(landGrid);
    lLayout->addLayout(TextureRow(land, "Ground:", txtGround, "txtGround", btnGround, "btnGround"));
    hsGround = Slider(land, "hsGround", 1, 1);
    lblGround = Named(new QLabel("1", land), "lblGround");
    lLayout->addLayout(SliderRow(land, new QLabel("Repeats:", land), hsGround, lblGround));
    lLayout->addLayout(TextureRow(land, "Detail:", txtDetail, "txtDetail", btnDetail, "btnDetail"));
    hsDetail = Slider(land, "hsDetail", 1, 1);
    lblDetail = Named(new QLabel("1", land), "lblDetail");
    lLayout->addLayout(SliderRow(land, new QLabel("Repeats:", land), hsDetail, lblDetail));

    // Water.
    auto* water = new QGroupBox("Water Texture", this);
    auto* wLayout = new QVBoxLayout(water);
    chkWater = new QCheckBox("Enable Water", water);
    chkWater->setObjectName("chkWater");
    chkWater->setChecked(true);
    wLayout->addWidget(chkWater);
    auto* seaGrid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        btnSea[i] = new QPushButton(WaterPresets()[static_cast<std::size_t>(i)].caption, water);
        btnSea[i]->setObjectName(QString("btnSea%1").arg(i));
        seaGrid->addWidget(btnSea[i], i / 3, i % 3);
        connect(btnSea[i], &QPushButton::clicked, this, [this, i] { btnSea_Click(i); });
    }
    wLayout->addLayout(seaGrid);
    wLayout->addLayout(TextureRow(water, "Water:", txtWater, "txtWater", btnWater, "btnWater", &lblWaterInfo[0]));
    lblWaterInfo[1] = new QLabel("Repeats:", water);
    lblWaterInfo[2] = new QLabel("Reflection:", water);
    for (int i = 0; i < 3; ++i) lblWaterInfo[i]->setObjectName(QString("lblWaterInfo%1").arg(i));
    hsWater = Slider(water, "hsWater", 1, 1);
    lblWater = Named(new QLabel("1", water), "lblWater");
    hsReflection = Slider(water, "hsReflection", 0, 0);
    lblReflection = Named(new QLabel("0", water), "lblReflection");
    wLayout->addLayout(SliderRow(water, lblWaterInfo[1], hsWater, lblWater));
    wLayout->addLayout(SliderRow(water, lblWaterInfo[2], hsReflection, lblReflection));

    // OK, Cancel, Default Terrain Settings.
    auto* buttons = new QHBoxLayout;
    MakeMainButtons<3>(this, btnMain, {QString("OK"), QString("Cancel"), QString("Default Terrain Settings")},
                       [this](int i) { btnMain_Click(i); });
    buttons->addWidget(btnMain[2]);
    buttons->addStretch();
    buttons->addWidget(btnMain[0]);
    buttons->addWidget(btnMain[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(structure);
    layout->addWidget(land);
    layout->addWidget(water);
    layout->addLayout(buttons);

    for (int i = 0; i < 3; ++i) {
        connect(btnGround[i], &QPushButton::clicked, this, [this, i] { btnGround_Click(i); });
        connect(btnDetail[i], &QPushButton::clicked, this, [this, i] { btnDetail_Click(i); });
        connect(btnWater[i], &QPushButton::clicked, this, [this, i] { btnWater_Click(i); });
    }
    connect(hsGround, &QScrollBar::valueChanged, this, &frmTeraSettings::hsGround_Change);
    connect(hsDetail, &QScrollBar::valueChanged, this, &frmTeraSettings::hsDetail_Change);
    connect(hsWater, &QScrollBar::valueChanged, this, &frmTeraSettings::hsWater_Change);
    connect(hsReflection, &QScrollBar::valueChanged, this, &frmTeraSettings::hsReflection_Change);
    connect(txtGround, &QLineEdit::textChanged, this, &frmTeraSettings::txtGround_Change);
    connect(txtDetail, &QLineEdit::textChanged, this, &frmTeraSettings::txtDetail_Change);
    connect(txtWater, &QLineEdit::textChanged, this, &frmTeraSettings::txtWater_Change);
    connect(chkWater, &QCheckBox::clicked, this, &frmTeraSettings::chkWater_Click);

    Form_Load();
}

frmTeraSettings* frmTeraSettings::Open(TeraSettingsTarget target, QWidget* owner) {
    auto* form = new frmTeraSettings(std::move(target), owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

void frmTeraSettings::Form_Load() {
    SettingsLoaded = false;
    const TerrainSettingsValues v = FillTerrainSettings(target_.terrain, target_.doc);
    optTeraStruct[v.Structure]->setChecked(true);
    txtGround->setText(BoxText(v.Ground));
    hsGround->setValue(v.GroundRepeats);
    txtDetail->setText(BoxText(v.Detail));
    hsDetail->setValue(v.DetailRepeats);
    chkWater->setChecked(v.WaterEnabled);
    SetWaterControlsEnabled(v.WaterEnabled);
    txtWater->setText(BoxText(v.Water));
    hsWater->setValue(v.WaterRepeats);
    hsReflection->setValue(v.Reflection);
    // A box or slider set to the value it already had sends no change:
    // bring every label and colour up to date once.
    hsGround_Change();
    hsDetail_Change();
    hsWater_Change();
    hsReflection_Change();
    txtGround_Change();
    txtDetail_Change();
    txtWater_Change();
    SettingsLoaded = true;
}

TerrainSettingsValues frmTeraSettings::Values() const {
    TerrainSettingsValues v;
    for (int i = 0; i < 4; ++i)
        if (optTeraStruct[i]->isChecked()) v.Structure = i;
    v.CustomPointsX = CustomPointsX;
    v.CustomPointsZ = CustomPointsZ;
    v.Ground = BoxText(txtGround);
    v.GroundRepeats = hsGround->value();
    v.Detail = BoxText(txtDetail);
    v.DetailRepeats = hsDetail->value();
    v.WaterEnabled = chkWater->isChecked();
    v.Water = BoxText(txtWater);
    v.WaterRepeats = hsWater->value();
    v.Reflection = hsReflection->value();
    return v;
}

void frmTeraSettings::optTeraStruct_Click(int index) {
    if (SettingsLoaded && index == StructureCustom) btnCustomEdit_Click();
}

void frmTeraSettings::btnCustomEdit_Click() {
    frmTeraCustom custom(target_.terrain, target_.shared, CustomPointsX, CustomPointsZ, this);
    custom.exec();
}

void frmTeraSettings::btnLand_Click(int index) {
    TerrainSettingsValues v = Values();
    ApplyLandPreset(v, index);
    txtGround->setText(BoxText(v.Ground));
    txtDetail->setText(BoxText(v.Detail));
    hsGround->setValue(v.GroundRepeats);
    hsDetail->setValue(v.DetailRepeats);
}

void frmTeraSettings::btnSea_Click(int index) {
    TerrainSettingsValues v = Values();
    ApplyWaterPreset(v, index);
    txtWater->setText(BoxText(v.Water));
    hsWater->setValue(v.WaterRepeats);
    hsReflection->setValue(v.Reflection);
}

void frmTeraSettings::btnGround_Click(int index) { TextureButton(txtGround, index); }
void frmTeraSettings::btnDetail_Click(int index) { TextureButton(txtDetail, index); }
void frmTeraSettings::btnWater_Click(int index) { TextureButton(txtWater, index); }

void frmTeraSettings::TextureButton(QLineEdit* box, int index) {
    const std::string& appFolder = target_.doc.AppFolder;
    const std::string text = BoxText(box);
    switch (index) {
        case 0: {
            FileDialogOptions options;
            options.title = "Select Texture...";
            options.filter = "Texture Files (*.jpg;*.tga)|*.jpg;*.tga";
            options.defaultExtension = "jpg";
            options.initialFolder = ResolveAppFile(appFolder, "teratextures");
            options.initialFile = text.empty() ? std::string() : ResolveAppFile(appFolder, text);
            options.fileMustExist = true;
            const OwnedDialogs owned(target_.platform, static_cast<QWidget*>(this));
            const std::string chosen = target_.platform.ShowOpenDialog(options);
            if (!chosen.empty()) box->setText(BoxText(TextureNameFromChosenPath(chosen, appFolder)));
            break;
        }
        case 1: {
            target_.shared.TextureViewPath = text;
            frmViewTexture viewer(appFolder, target_.shared.TextureViewPath, target_.image, target_.platform,
                                  parentWidget() ? parentWidget() : this);
            viewer.exec();
            break;
        }
        case 2:
            box->clear();
            break;
        default:
            break;
    }
}

void frmTeraSettings::hsGround_Change() { lblGround->setText(QString::number(hsGround->value())); }
void frmTeraSettings::hsDetail_Change() { lblDetail->setText(QString::number(hsDetail->value())); }
void frmTeraSettings::hsWater_Change() { lblWater->setText(QString::number(hsWater->value())); }
void frmTeraSettings::hsReflection_Change() { lblReflection->setText(QString::number(hsReflection->value())); }

void frmTeraSettings::txtGround_Change() { ShowValidity(txtGround, btnGround[1], true); }
void frmTeraSettings::txtDetail_Change() { ShowValidity(txtDetail, btnDetail[1], true); }
// With water off its View stays disabled with the rest of the group.
void frmTeraSettings::txtWater_Change() { ShowValidity(txtWater, btnWater[1], chkWater->isChecked()); }

void frmTeraSettings::ShowValidity(QLineEdit* box, QPushButton* view, bool groupEnabled) {
    const bool valid = TextureBoxValid(BoxText(box));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, valid ? QApplication::palette(box).color(QPalette::Text) : QColor(255, 0, 0));
    box->setPalette(palette);
    view->setEnabled(valid && groupEnabled);
}

void frmTeraSettings::chkWater_Click() { SetWaterControlsEnabled(chkWater->isChecked()); }

void frmTeraSettings::SetWaterControlsEnabled(bool enabled) {
    for (QLabel* l : lblWaterInfo) l->setEnabled(enabled);
    txtWater->setEnabled(enabled);
    hsWater->setEnabled(enabled);
    hsReflection->setEnabled(enabled);
    lblWater->setEnabled(enabled);
    lblReflection->setEnabled(enabled);
    // View included, whatever the box's validity.
    for (QPushButton* b : btnWater) b->setEnabled(enabled);
    for (QPushButton* b : btnSea) b->setEnabled(enabled);
}

void frmTeraSettings::btnMain_Click(int index) {
    switch (index) {
        case 0: {
            // The invalid-texture box and the structure question sit over this dialog.
            const OwnedDialogs owned(target_.platform, static_cast<QWidget*>(this));
            const std::string message = InvalidTextureMessage(Values(), btnGround[1]->isEnabled(),
                                                              btnDetail[1]->isEnabled(), btnWater[1]->isEnabled());
            if (!message.empty()) {
                target_.platform.ShowMessage(message, "Invalid Texture", MessageIcon::Exclamation, MessageButtons::Ok);
                return;
            }
            if (ApplyTerrainSettings()) accept();
            break;
        }
        case 1:
            reject();
            break;
        case 2:
            btnLand_Click(0);
            btnSea_Click(0);
            break;
        default:
            break;
    }
}

bool frmTeraSettings::ApplyTerrainSettings() {
    bool cleared = false;
    if (!zq::ApplyTerrainSettings(Values(), target_.shared,
                                  {target_.terrain, target_.doc, target_.history, target_.mesh, target_.observer},
                                  target_.platform, &cleared))
        return false;
    if (target_.afterApply) target_.afterApply(cleared);
    return true;
}

}  // namespace zq
