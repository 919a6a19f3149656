#include "ui/frmExportHeights.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/FormButtons.h"

namespace zq {

frmExportHeights::frmExportHeights(int32_t pointsX, int32_t pointsZ, QWidget* owner) : QDialog(owner) {
    setObjectName("frmExportHeights");
    setWindowTitle("Export Height Data...");
    setModal(true);
    lblPoints = new QLabel("&Points:", this);
    lblPoints->setObjectName("lblPoints");
    cboPoints = new QComboBox(this);
    cboPoints->setObjectName("cboPoints");
    lblPoints->setBuddy(cboPoints);
    cboPoints->addItem(QString("As the terrain (%1 x %2)").arg(pointsX).arg(pointsZ), 0);
    for (const int32_t n : kSizes) cboPoints->addItem(QString("%1 x %1 (resampled)").arg(n), n);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPoints);
    layout->addWidget(cboPoints);
    layout->addLayout(OkCancelRow(this, btnMain, [this](int index) { index == 0 ? accept() : reject(); }));
}

int32_t frmExportHeights::ChosenPoints() const { return cboPoints->currentData().toInt(); }

}  // namespace zq
