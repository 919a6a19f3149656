#include "ui/frmImportTerragen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "exchange/Terragen.h"
#include "ui/frmPreview.h"
#include "ui/FormButtons.h"

namespace zq {

frmImportTerragen::frmImportTerragen(ImportGrid grid, ImportTarget target, QWidget* owner)
    : QDialog(owner), grid_(std::move(grid)), target_(std::move(target)) {
    setObjectName("frmImportTerragen");
    setWindowTitle("Import Terragen Terrain File...");
    setModal(true);

    pbMain = new PreviewBox(this);
    pbMain->setObjectName("pbMain");
    Label1 = new QLabel("Water Height:", this);
    Label1->setObjectName("Label1");
    hsWaterHeight = NewWaterHeightBar(this);
    lblWaterHeight = NewWaterHeightLabel(hsWaterHeight, this);
    chkWater = new QCheckBox("Enable Water", this);
    chkWater->setObjectName("chkWater");
    chkWater->setChecked(true);

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });

    auto* water = new QHBoxLayout;
    water->addWidget(Label1);
    water->addWidget(hsWaterHeight, 1);
    water->addWidget(lblWaterHeight);
    water->addWidget(chkWater);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pbMain, 1);
    layout->addLayout(water);
    layout->addLayout(buttons);

    connect(hsWaterHeight, &QScrollBar::valueChanged, this, &frmImportTerragen::DrawPreview);
    connect(chkWater, &QCheckBox::clicked, this, &frmImportTerragen::DrawPreview);
    DrawPreview();
}

void frmImportTerragen::DrawPreview() {
    PreviewImage image;
    TerragenPreview(grid_, chkWater->isChecked(), hsWaterHeight->value(), image);
    pbMain->Show(image);
}

void frmImportTerragen::btnMain_Click(int index) {
    if (index == 0) {
        const bool water = chkWater->isChecked();
        const int32_t w = hsWaterHeight->value();
        ImportIntoTerrain(
            target_, [&](Terrain& t) { TerragenToTerrain(grid_, water, w, t); }, "Import Terragen");
    }
    CloseImportDialog(*this, target_, index);
}

}  // namespace zq
