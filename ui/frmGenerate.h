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
#include "workflow/Settings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace zq {

class frmGenerate : public QDialog {
    Q_OBJECT
public:
    // `remembered` (when given) holds the last choices: the dialog opens
    // with them and OK keeps its own there (the seed of its last Generate).
    frmGenerate(GeneratorTarget target, QWidget* owner, GeneratorMemory* remembered = nullptr);

    QLabel* pbMain = nullptr;
    QScrollBar* hsMaxHeight = nullptr;
    QLabel* lblMaxHeight = nullptr;
    QLabel* lblMaxHeightUnit = nullptr;  // "meters"
    QCheckBox* chkSoften = nullptr;
    QCheckBox* chkCutTrack = nullptr;
    QCheckBox* chkErode = nullptr;
    QDoubleSpinBox* txtSeed = nullptr;  // 0..4294967295, the command line's --seed
    QPushButton* btnNewSeed = nullptr;
    QPushButton* btnGenerate = nullptr;
    QCheckBox* chkWater = nullptr;
    QScrollBar* hsWater = nullptr;
    QLabel* lblWater = nullptr;
    QLabel* lblWaterUnit = nullptr;  // "meters"
    QPushButton* btnMods[3] = {};
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

    GeneratorState state;
    // Where "New Seed" (and a dialog opened without a remembered seed) takes
    // its seed: the time of day unless a test sets another. Generate uses
    // the seed in the box, so the same seed makes the same landscape, as
    // `quarrex generate --seed` does.
    std::function<uint32_t()> seedSource = SecondsSinceMidnight;
    uint32_t Seed() const;

public slots:
    void Form_Load();
    void btnGenerate_Click();
    void btnNewSeed_Click();
    void btnMods_Click(int index);
    void chkWater_Click();
    void hsMaxHeight_Change();
    void hsWater_Change();
    void btnOkay_Click();
    void btnCancel_Click();

private:
    void DrawPreview();

    GeneratorTarget target_;
    GeneratorMemory* remembered_ = nullptr;
    SeededRandom random_;
    RgbImage preview_;
};

}  // namespace zq
