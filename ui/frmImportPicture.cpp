#include "ui/frmImportPicture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "exchange/PictureExchange.h"
#include "ui/frmPreview.h"
#include "ui/FormButtons.h"

namespace zq {

frmImportPicture::frmImportPicture(ImportGrid grid, ImportTarget target, QWidget* owner)
    : QDialog(owner), grid_(std::move(grid)), target_(std::move(target)) {
    setObjectName("frmImportPicture");
    setWindowTitle("Import Picture...");
    setModal(true);

    pbMain = new PreviewBox(this);
    pbMain->setObjectName("pbMain");
    pbMain->setMinimumSize(409, 409);

    Frame1 = new QGroupBox("Terrain Structure", this);
    Frame1->setObjectName("Frame1");
    auto* structure = new QVBoxLayout(Frame1);
    static const char* const kStructures[3] = {"Low Detail", "Normal Detail", "High Detail"};
    for (int i = 0; i < 3; ++i) {
        optTeraStruct[i] = new QRadioButton(kStructures[i], Frame1);
        optTeraStruct[i]->setObjectName(QString("optTeraStruct%1").arg(i));
        structure->addWidget(optTeraStruct[i]);
    }
    optTeraStruct[1]->setChecked(true);

    Frame2 = new QGroupBox("Water Level", this);
    Frame2->setObjectName("Frame2");
    chkWater = new QCheckBox("Enable Water", Frame2);
    chkWater->setObjectName("chkWater");
    chkWater->setChecked(true);
    Label1 = new QLabel("Water Height:", Frame2);
    Label1->setObjectName("Label1");
    hsWaterHeight = NewWaterHeightBar(Frame2);
    lblWaterHeight = NewWaterHeightLabel(hsWaterHeight, Frame2);
    auto* water = new QVBoxLayout(Frame2);
    water->addWidget(chkWater);
    water->addWidget(Label1);
    auto* height = new QHBoxLayout;
    height->addWidget(hsWaterHeight, 1);
    height->addWidget(lblWaterHeight);
    water->addLayout(height);

    chkInvert = new QCheckBox("Invert Map", this);
    chkInvert->setObjectName("chkInvert");

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });

    auto* side = new QVBoxLayout;
    side->addWidget(Frame1);
    side->addWidget(Frame2);
    side->addWidget(chkInvert);
    side->addStretch();
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pbMain, 1);
    layout->addLayout(side);

    for (QRadioButton* option : optTeraStruct)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) DrawPreview();
        });
    connect(hsWaterHeight, &QScrollBar::valueChanged, this, &frmImportPicture::DrawPreview);
    connect(chkWater, &QCheckBox::clicked, this, &frmImportPicture::DrawPreview);
    connect(chkInvert, &QCheckBox::clicked, this, &frmImportPicture::DrawPreview);
    DrawPreview();
}

int32_t frmImportPicture::TargetPoints() const {
    for (int i = 0; i < 3; ++i)
        if (optTeraStruct[i]->isChecked()) return PictureStructurePoints(i);
    return PictureStructurePoints(1);
}

void frmImportPicture::DrawPreview() {
    PreviewImage image;
    PicturePreview(grid_, TargetPoints(), chkWater->isChecked(), hsWaterHeight->value(), chkInvert->isChecked(), image);
    pbMain->Show(image);
}

void frmImportPicture::btnMain_Click(int index) {
    if (index == 0) {
        const int32_t n = TargetPoints();
        const bool water = chkWater->isChecked(), invert = chkInvert->isChecked();
        const int32_t w = hsWaterHeight->value();
        ImportIntoTerrain(
            target_, [&](Terrain& t) { PictureToTerrain(grid_, n, water, w, invert, t); }, "Import Picture");
    }
    CloseImportDialog(*this, target_, index);
}

}  // namespace zq
