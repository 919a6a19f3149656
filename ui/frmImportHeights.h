#pragma once

// "Import Height Data...": the opened source as surveyed (its size, its
// ground and its heights), how its values become heights (its whole value
// range, the data's own range, or its real metres) and what that does, the
// part of it taken, the band of a raster of several, the terrain's points
// and the resampling; OK replaces the terrain.

#include <QDialog>
#include <memory>
#include <string>

#include "exchange/HeightData.h"
#include "ui/frmExchangeTarget.h"
#include "workflow/HeightImport.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class frmImportHeights : public QDialog {
    Q_OBJECT
public:
    frmImportHeights(std::unique_ptr<HeightSource> source, std::string path, ImportTarget target, Platform& platform,
                     QWidget* owner);
    ~frmImportHeights() override;

    QLabel* lblSource = nullptr;
    QLabel* lblSurvey = nullptr;   // "1000 × 800 samples, 30 km × 24 km, heights 200–1400 m"
    QLabel* lblWarning = nullptr;  // data using little of its value range
    QLabel* Label6 = nullptr;
    QComboBox* cboBand = nullptr;  // the band of a raster of several
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optHeights[3] = {};  // whole value range, fit lowest to highest, real units
    QLabel* Label1 = nullptr;
    QLineEdit* txtMin = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtMax = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtBase = nullptr;
    QCheckBox* chkAsWritten = nullptr;  // metres as they were written, not shifted to the base
    QLabel* lblMapping = nullptr;       // what the chosen rule does: "heights scaled by 0.125 to fit 0–150 m"
    QLabel* Label7 = nullptr;
    QLineEdit* txtVScale = nullptr;  // metres: the heights above the base times this
    QGroupBox* Frame3 = nullptr;
    // Largest centred square, padded to a square, stretched, a 1024 m square
    // at true scale around the source's centre (a source that says its pixel size).
    QRadioButton* optExtent[4] = {};
    QGroupBox* Frame2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtPointsX = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtPointsZ = nullptr;
    QRadioButton* optResample[3] = {};  // bilinear, nearest, average
    QPushButton* btnMain[2] = {};

public slots:
    void optHeights_Click();
    void optExtent_Click();
    void cboBand_Change(int index);
    void btnMain_Click(int index);

private:
    HeightDialogInput Input() const;
    void ShowSurvey();
    void ShowMapping();
    SourceSurvey survey_;
    std::unique_ptr<HeightSource> source_;
    std::string path_;
    ImportTarget target_;
    Platform& platform_;
};

}  // namespace zq
