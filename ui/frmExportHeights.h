#pragma once

// Export > "To Height Data...": the grid size the heights are written at
// before the file is asked for. Game engines take grids of 2^n + 1 points a
// side; the terrain's own size writes the heights as they are.

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

namespace zq {

class frmExportHeights : public QDialog {
    Q_OBJECT
public:
    // `pointsX` x `pointsZ`: the terrain's own grid, the first choice.
    frmExportHeights(int32_t pointsX, int32_t pointsZ, QWidget* owner);

    QLabel* lblPoints = nullptr;
    QComboBox* cboPoints = nullptr;
    QPushButton* btnMain[2] = {};

    // The points a side chosen; 0 for the terrain's own grid.
    int32_t ChosenPoints() const;

    // The sizes offered after the terrain's own.
    static constexpr int32_t kSizes[] = {257, 513, 1025, 2049, 4097};
};

}  // namespace zq
