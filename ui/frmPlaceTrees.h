#pragma once

// "Place Trees...": replaces the track's tree list with trees scattered at
// random over the scene area.

// Logic headers first: they use names Qt defines as macros.
#include <functional>

#include "generators/RandomSource.h"
#include "generators/TreePlacement.h"
#include "ui/frmGeneratorTarget.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zq {

class frmPlaceTrees : public QDialog {
    Q_OBJECT
public:
    frmPlaceTrees(GeneratorTarget target, QWidget* owner);

    QRadioButton* optTrees[2] = {};
    QScrollBar* hsTrees[4] = {};
    QLabel* lblTrees[4] = {};
    QLabel* lblName[4] = {};  // 1..3: "A", "B", "C"
    QCheckBox* chkNearTrack = nullptr;
    QScrollBar* hsGround = nullptr;
    QLabel* lblGround = nullptr;
    QLabel* lblGroundUnit = nullptr;  // "Meters"
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

    // The seed of each OK; the time of day unless a test sets another.
    std::function<uint32_t()> seedSource = SecondsSinceMidnight;

public slots:
    void Form_Load();
    void UpdateTreeLabels();
    void optTrees_Click();
    void btnOkay_Click();
    void btnCancel_Click();

private:
    GeneratorTarget target_;
    SeededRandom random_;
};

}  // namespace zq
