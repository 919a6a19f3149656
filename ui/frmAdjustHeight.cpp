#include "ui/frmAdjustHeight.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editing/TerrainTools.h"
#include "ui/FormButtons.h"

namespace zq {

frmAdjustHeight::frmAdjustHeight(TerrainEditTarget target, QWidget* owner)
    : QDialog(owner), target_(std::move(target)) {
    setObjectName("frmAdjustHeight");
    setWindowTitle("Adjust Height");
    setModal(true);

    auto* frame = new QGroupBox("Adjust Height", this);
    frame->setObjectName("Frame1");
    auto* frameLayout = new QVBoxLayout(frame);
    static const char* const kCaptions[3] = {"Raise by this amount", "Lower by this amount",
                                             "Set to exactly this amount"};
    for (int i = 0; i < 3; ++i) {
        optMode[i] = new QRadioButton(kCaptions[i], frame);
        optMode[i]->setObjectName(QString("optMode%1").arg(i));
        frameLayout->addWidget(optMode[i]);
    }
    optMode[0]->setChecked(true);

    auto* heightLabel = new QLabel("Height:", this);
    heightLabel->setObjectName("Label1");
    txtHeight = new QLineEdit(this);
    txtHeight->setObjectName("txtHeight");
    heightLabel->setBuddy(txtHeight);

    auto* buttons = OkayCancelRow(this, btnOkay, btnCancel, true);

    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(heightLabel);
    heightRow->addWidget(txtHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(heightRow);
    layout->addLayout(buttons);

    connect(btnOkay, &QPushButton::clicked, this, &frmAdjustHeight::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmAdjustHeight::btnCancel_Click);
}

void frmAdjustHeight::btnOkay_Click() {
    int32_t mode = AdjustSet;
    if (optMode[0]->isChecked()) {
        mode = AdjustRaise;
    } else if (optMode[1]->isChecked()) {
        mode = AdjustLower;
    }
    const float amount = AdjustAmountFromText(txtHeight->text().toStdString());
    EditHeights(target_, "Adjust Height", ChangeRegion::All(),
                [&](Terrain& terrain) { AdjustTerrainHeight(terrain, target_.doc, amount, mode); });
    accept();
}

void frmAdjustHeight::btnCancel_Click() { reject(); }

}  // namespace zq
