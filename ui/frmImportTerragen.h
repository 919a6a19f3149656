#pragma once

// "Import Terragen Terrain File...": the raw grid previewed against a water
// height; OK turns it into the editor's terrain.

#include <QDialog>

#include "exchange/ImportGrid.h"
#include "ui/frmExchangeTarget.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zq {

class PreviewBox;

class frmImportTerragen : public QDialog {
    Q_OBJECT
public:
    frmImportTerragen(ImportGrid grid, ImportTarget target, QWidget* owner);

    PreviewBox* pbMain = nullptr;
    QLabel* Label1 = nullptr;
    QScrollBar* hsWaterHeight = nullptr;
    QLabel* lblWaterHeight = nullptr;  // the water height as a number
    QCheckBox* chkWater = nullptr;
    QPushButton* btnMain[2] = {};

public slots:
    void DrawPreview();
    void btnMain_Click(int index);

private:
    ImportGrid grid_;
    ImportTarget target_;
};

}  // namespace zq
