#pragma once

// "Adjust Height": raise, lower or set every control point by an amount.

#include <QDialog>

#include "ui/frmTarget.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class frmAdjustHeight : public QDialog {
    Q_OBJECT
public:
    frmAdjustHeight(TerrainEditTarget target, QWidget* owner);

    QRadioButton* optMode[3] = {};
    QLineEdit* txtHeight = nullptr;
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOkay_Click();
    void btnCancel_Click();

private:
    TerrainEditTarget target_;
};

}  // namespace zq
