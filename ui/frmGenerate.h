#pragma once

// "Terrain Generator...": a random landscape on a private map, previewed,
// softened, cut for the track and shifted against the water before OK
// replaces the editor's terrain with it.

// Logic headers first: they use names Qt defines as macros.
#include <QDialog>
#include <functional>

#include "generators/RandomSource.h"
#include "generators/TerrainGenerator.h"
#include "ui/frmGeneratorTarget.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zq {

class frmGenerate : public QDialog {
    Q_OBJECT
public:
    frmGenerate(GeneratorTarget target, QWidget* owner);

    QLabel* pbMain = nullptr;
    QScrollBar* hsMaxHeight = nullptr;
    QLabel* lblMaxHeight = nullptr;
    QLabel* lblMaxHeightUnit = nullptr;  // "meters"
    QCheckBox* chkSoften = nullptr;
    QCheckBox* chkCutTrack = nullptr;
    QCheckBox* chkErode = nullptr;
    QPushButton* btnGenerate = nullptr;
    QCheckBox* chkWater = nullptr;
    QScrollBar* hsWater = nullptr;
    QLabel* lblWater = nullptr;
    QLabel* lblWaterUnit = nullptr;  // "meters"
    QPushButton* btnMods[3] = {};
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

    GeneratorState state;
    // The seed of each Generate; the time of day unless a test sets another.
    std::function<uint32_t()> seedSource = SecondsSinceMidnight;

public slots:
    void Form_Load();
    void btnGenerate_Click();
    void btnMods_Click(int index);
    void chkWater_Click();
    void hsMaxHeight_Change();
    void hsWater_Change();
    void btnOkay_Click();
    void btnCancel_Click();

private:
    void DrawPreview();

    GeneratorTarget target_;
    SeededRandom random_;
    RgbImage preview_;
};

}  // namespace zq
