#pragma once

// "Terrain Filter...": a 3 x 3 matrix and factor, six presets, optionally
// only inside the cursor's effect area.

#include <QDialog>

#include "ui/frmTarget.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zq {

class frmFilter : public QDialog {
    Q_OBJECT
public:
    frmFilter(TerrainEditTarget target, QWidget* owner);

    QListWidget* lstPresets = nullptr;
    QLineEdit* txtMatrix[9] = {};
    QLabel* lblMatrixFactor = nullptr;
    QLineEdit* txtFactor = nullptr;
    QCheckBox* chkAutoFactor = nullptr;
    QCheckBox* chkEffectArea = nullptr;
    QPushButton* btnMain[2] = {};

public slots:
    void Form_Load();
    void lstPresets_Click();
    void lstPresets_DblClick();
    void txtMatrix_Change(int index);
    void chkAutoFactor_Click();
    void btnMain_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TerrainEditTarget target_;
};

}  // namespace zq
