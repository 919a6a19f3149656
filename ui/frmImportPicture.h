#pragma once

// "Import Picture...": the picture's grey levels resampled to a terrain
// structure, previewed against water and inversion; OK builds the terrain.

#include <QDialog>

#include "exchange/ImportGrid.h"
#include "ui/frmExchangeTarget.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zq {

class PreviewBox;

class frmImportPicture : public QDialog {
    Q_OBJECT
public:
    frmImportPicture(ImportGrid grid, ImportTarget target, QWidget* owner);

    PreviewBox* pbMain = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optTeraStruct[3] = {};
    QGroupBox* Frame2 = nullptr;
    QCheckBox* chkWater = nullptr;
    QScrollBar* hsWaterHeight = nullptr;
    QLabel* lblWaterHeight = nullptr;  // the water height as a number
    QLabel* Label1 = nullptr;
    QCheckBox* chkInvert = nullptr;
    QPushButton* btnMain[2] = {};

    // N of the selected structure: 102, 205 or 409.
    int32_t TargetPoints() const;

public slots:
    void DrawPreview();
    void btnMain_Click(int index);

private:
    ImportGrid grid_;
    ImportTarget target_;
};

}  // namespace zq
