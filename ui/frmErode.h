#pragma once

// "Erode...": thermal or hydraulic erosion over the whole terrain or the
// cursor's effect area. The advanced droplet settings sit behind "More".
// OK runs it as one undo level; a run longer than half a second shows its
// progress, and Cancel there leaves the terrain as it was.

#include <QDialog>
#include <QString>

#include "editing/Erosion.h"
#include "ui/frmTarget.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zq {

class frmErode : public QDialog {
    Q_OBJECT
public:
    // `remembered` (when given) holds the last run's choices: the dialog
    // opens with them and a finished run keeps its own there.
    frmErode(TerrainEditTarget target, QWidget* owner, ErosionRequest* remembered = nullptr);

    // What the last finished run did, for the status bar ("" before one).
    QString Summary() const { return summary_; }

    QRadioButton* optProcess[2] = {};  // 0 Thermal, 1 Hydraulic
    QLabel* lblStrength = nullptr;
    QSpinBox* txtStrength = nullptr;  // droplets or iterations
    QLabel* lblTalus = nullptr;
    QDoubleSpinBox* txtTalus = nullptr;
    QLabel* lblSeed = nullptr;
    QSpinBox* txtSeed = nullptr;
    QPushButton* btnNewSeed = nullptr;
    QPushButton* btnMore = nullptr;
    QGroupBox* fmeMore = nullptr;
    QDoubleSpinBox* txtInertia = nullptr;
    QDoubleSpinBox* txtCapacity = nullptr;
    QDoubleSpinBox* txtErosionRate = nullptr;
    QDoubleSpinBox* txtDepositionRate = nullptr;
    QDoubleSpinBox* txtEvaporation = nullptr;
    QSpinBox* txtRadius = nullptr;
    QSpinBox* txtLifetime = nullptr;
    QCheckBox* chkEffectArea = nullptr;
    QPushButton* btnMain[2] = {};

    // What the controls ask for.
    ErosionRequest Request() const;

public slots:
    void optProcess_Click();
    void btnNewSeed_Click();
    void btnMore_Click();
    void btnMain_Click(int index);

private:
    TerrainEditTarget target_;
    ErosionRequest* remembered_ = nullptr;
    QString summary_;
    int32_t droplets_;  // the strength of each process, kept while the other is shown
    int32_t iterations_;
};

}  // namespace zq
