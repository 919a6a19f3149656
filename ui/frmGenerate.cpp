#include "ui/frmGenerate.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zq {
namespace {

QScrollBar* Slider(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setPageStep(10);
    s->setSingleStep(1);
    s->setValue(value);
    s->setMinimumWidth(160);
    return s;
}

}  // namespace

frmGenerate::frmGenerate(GeneratorTarget target, QWidget* owner, GeneratorMemory* remembered)
    : QDialog(owner), target_(std::move(target)), remembered_(remembered) {
    const GeneratorMemory last = remembered ? *remembered : GeneratorMemory{};
    setObjectName("frmGenerate");
    setWindowTitle("Terrain Generator...");
    setModal(true);

    pbMain = new QLabel(this);
    pbMain->setObjectName("pbMain");
    pbMain->setFixedSize(kGeneratorMapSize, kGeneratorMapSize);
    pbMain->setStyleSheet("background: black");

    auto* generator = new QGroupBox("Generator", this);
    hsMaxHeight = Slider(generator, "hsMaxHeight", 10, 150, 150);
    lblMaxHeight = new QLabel("150", generator);
    lblMaxHeight->setObjectName("lblMaxHeight");
    chkSoften = new QCheckBox("Soften Terrain", generator);
    chkSoften->setObjectName("chkSoften");
    chkSoften->setChecked(true);
    chkCutTrack = new QCheckBox("Cut Path for Track", generator);
    chkCutTrack->setObjectName("chkCutTrack");
    chkCutTrack->setChecked(true);
    chkErode = new QCheckBox("Erode after generating", generator);
    chkErode->setObjectName("chkErode");
    chkErode->setToolTip("Rain wears gullies into the new landscape and lays sediment in its valleys");
    txtSeed = new QDoubleSpinBox(generator);
    txtSeed->setObjectName("txtSeed");
    txtSeed->setDecimals(0);
    txtSeed->setRange(0.0, 4294967295.0);
    txtSeed->setToolTip("The same seed and settings make the same landscape");
    btnNewSeed = new QPushButton("&New Seed", generator);
    btnNewSeed->setObjectName("btnNewSeed");
    auto* seedRow = new QHBoxLayout;
    auto* lblSeed = new QLabel("&Seed:", generator);
    lblSeed->setObjectName("lblSeed");
    lblSeed->setBuddy(txtSeed);
    seedRow->addWidget(lblSeed);
    seedRow->addWidget(txtSeed, 1);
    seedRow->addWidget(btnNewSeed);
    btnGenerate = new QPushButton("Generate", generator);
    btnGenerate->setObjectName("btnGenerate");
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(hsMaxHeight);
    maxRow->addWidget(lblMaxHeight);
    lblMaxHeightUnit = new QLabel("meters", generator);
    lblMaxHeightUnit->setObjectName("lblMaxHeightUnit");
    maxRow->addWidget(lblMaxHeightUnit);
    auto* gLayout = new QVBoxLayout(generator);
    gLayout->addWidget(new QLabel("Maximum Land Shift:", generator));
    gLayout->addLayout(maxRow);
    gLayout->addWidget(chkSoften);
    gLayout->addWidget(chkCutTrack);
    gLayout->addWidget(chkErode);
    gLayout->addLayout(seedRow);
    gLayout->addWidget(btnGenerate);

    auto* modifiers = new QGroupBox("Modifiers", this);
    chkWater = new QCheckBox("Enable Water", modifiers);
    chkWater->setObjectName("chkWater");
    chkWater->setChecked(true);
    hsWater = Slider(modifiers, "hsWater", 10, 200, 100);
    lblWater = new QLabel("100", modifiers);
    lblWater->setObjectName("lblWater");
    auto* waterRow = new QHBoxLayout;
    waterRow->addWidget(hsWater);
    waterRow->addWidget(lblWater);
    lblWaterUnit = new QLabel("meters", modifiers);
    lblWaterUnit->setObjectName("lblWaterUnit");
    waterRow->addWidget(lblWaterUnit);
    auto* mLayout = new QVBoxLayout(modifiers);
    mLayout->addWidget(chkWater);
    mLayout->addWidget(new QLabel("Water Shift:", modifiers));
    mLayout->addLayout(waterRow);
    static const char* const kMods[3] = {"Soften More", "Re-Cut Track Path", "Update"};
    for (int i = 0; i < 3; ++i) {
        btnMods[i] = new QPushButton(kMods[i], modifiers);
        btnMods[i]->setObjectName(QString("btnMods%1").arg(i));
        btnMods[i]->setEnabled(false);
        connect(btnMods[i], &QPushButton::clicked, this, [this, i] { btnMods_Click(i); });
        mLayout->addWidget(btnMods[i]);
    }

    btnOkay = new QPushButton("OK", this);
    btnOkay->setObjectName("btnOkay");
    btnOkay->setEnabled(false);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");

    auto* side = new QVBoxLayout;
    side->addWidget(generator);
    side->addWidget(modifiers);
    auto* top = new QHBoxLayout;
    top->addWidget(pbMain, 0, Qt::AlignTop);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOkay);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(btnGenerate, &QPushButton::clicked, this, &frmGenerate::btnGenerate_Click);
    connect(btnNewSeed, &QPushButton::clicked, this, &frmGenerate::btnNewSeed_Click);
    connect(chkWater, &QCheckBox::clicked, this, &frmGenerate::chkWater_Click);
    connect(hsMaxHeight, &QScrollBar::valueChanged, this, &frmGenerate::hsMaxHeight_Change);
    connect(hsWater, &QScrollBar::valueChanged, this, &frmGenerate::hsWater_Change);
    connect(btnOkay, &QPushButton::clicked, this, &frmGenerate::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmGenerate::btnCancel_Click);

    hsMaxHeight->setValue(last.MaxHeight);
    chkSoften->setChecked(last.Soften);
    chkCutTrack->setChecked(last.CutTrack);
    chkErode->setChecked(last.Erode);
    chkWater->setChecked(last.Water);
    hsWater->setValue(last.WaterShift);
    hsWater->setEnabled(last.Water);
    if (last.Seed >= 0)
        txtSeed->setValue(static_cast<double>(last.Seed));
    else
        btnNewSeed_Click();

    Form_Load();
}

uint32_t frmGenerate::Seed() const { return static_cast<uint32_t>(txtSeed->value()); }

void frmGenerate::btnNewSeed_Click() {
    txtSeed->setValue(static_cast<double>(seedSource ? seedSource() : SecondsSinceMidnight()));
}

void frmGenerate::Form_Load() {
    state = GeneratorState{};
    btnMods[1]->setEnabled(target_.doc.TrackLoaded);
    chkCutTrack->setEnabled(target_.doc.TrackLoaded);
}

void frmGenerate::btnGenerate_Click() {
    pbMain->clear();
    GenerateRequest request;
    request.seed = Seed();
    request.waterSlider = hsWater->value();
    request.maxLandSlider = hsMaxHeight->value();
    request.soften = chkSoften->isChecked();
    request.cutTrack = chkCutTrack->isChecked();
    request.erode = chkErode->isChecked();
    RunGenerate(state, random_, request, target_.trace, target_.doc.TrackLoaded);
    DrawPreview();
    for (QPushButton* b : btnMods) b->setEnabled(true);
    btnOkay->setEnabled(true);
}

void frmGenerate::btnMods_Click(int index) {
    switch (index) {
        case 0:
            SoftenMap(state);
            break;
        case 1:
            CutTrackPath(state, target_.trace, target_.doc.TrackLoaded, hsWater->value());
            break;
        default:
            state.WaterShift = hsWater->value();
            break;
    }
    DrawPreview();
}

void frmGenerate::chkWater_Click() {
    hsWater->setEnabled(chkWater->isChecked());
    btnMods[2]->setEnabled(chkWater->isChecked());
    DrawPreview();
}

void frmGenerate::hsMaxHeight_Change() { lblMaxHeight->setText(QString::number(hsMaxHeight->value())); }

void frmGenerate::hsWater_Change() { lblWater->setText(QString::number(hsWater->value())); }

void frmGenerate::btnOkay_Click() {
    if (remembered_) {
        GeneratorMemory& m = *remembered_;
        m.MaxHeight = hsMaxHeight->value();
        m.Soften = chkSoften->isChecked();
        m.CutTrack = chkCutTrack->isChecked();
        m.Erode = chkErode->isChecked();
        m.Water = chkWater->isChecked();
        m.WaterShift = hsWater->value();
        m.Seed = Seed();
    }
    ApplyGeneratedTerrain(state, chkWater->isChecked(), hsWater->value(), hsMaxHeight->value(), target_);
    accept();
}

void frmGenerate::btnCancel_Click() { reject(); }

void frmGenerate::DrawPreview() {
    if (!state.Generated) return;
    zq::DrawPreview(state, chkWater->isChecked(), preview_);
    const QImage image(preview_.rgb.data(), preview_.width, preview_.height, preview_.width * 3, QImage::Format_RGB888);
    pbMain->setPixmap(QPixmap::fromImage(image.copy()));
}

}  // namespace zq
