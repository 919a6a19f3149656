#pragma once

// "Custom Terrain Detail...": the number of control points per side of a
// custom terrain structure, owned by the terrain settings dialog.

// Logic headers first: they use names Qt defines as macros.
#include <string>

#include "generators/TerrainSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zq {

class frmTeraCustom : public QDialog {
    Q_OBJECT
public:
    // `customPointsX`/`customPointsZ` are the settings dialog's counts, as
    // text; OK stores the sliders there. The sliders start from the
    // terrain's current counts.
    frmTeraCustom(const Terrain& terrain, TerrainSettingsShared& shared, std::string& customPointsX,
                  std::string& customPointsZ, QWidget* owner);

    QScrollBar* hsSize[2] = {};
    QLabel* lblSize[2] = {};
    QLabel* lblDistance[2] = {};
    QCheckBox* chkSame = nullptr;
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void Form_Load();
    void hsSize_Change(int index);
    void chkSame_Click();
    void btnOkay_Click();
    void btnCancel_Click();

private:
    const Terrain& terrain_;
    TerrainSettingsShared& shared_;
    std::string& customPointsX_;
    std::string& customPointsZ_;
};

}  // namespace zq
