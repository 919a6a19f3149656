#pragma once

// "Import Height Data...": the opened source as surveyed (its size, its
// ground and its heights), how its values become heights (its whole value
// range, the data's own range, or its real metres) and what that does, the
// part of it taken, the band of a raster of several, the terrain's points
// and the resampling; the place drawn as shaded relief with, at true
// scale, the 1024 m square the user drags over it, and the terrain the
// choices would give; OK replaces the terrain.

#include <QDialog>
#include <memory>
#include <string>

#include "exchange/HeightData.h"
#include "exchange/HeightPlace.h"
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
    QLabel* lblGround = nullptr;   // "6.4 km × 6.4 km, 32 m samples"
    QWidget* picPlace = nullptr;   // the source as shaded relief; at true scale the square, dragged to place it
    QLabel* lblWindow = nullptr;   // the heights under the square as it moves: "Square: heights 312.5–455.0 m"
    QLabel* picPreview = nullptr;  // the terrain OK would make, small and grey
    QLabel* lblPreview = nullptr;  // what the preview shows, or why there is none

    // The true-scale square's centre as --centre takes it (the source's
    // coordinates, or samples from its north-west corner); false while it is
    // the source's centre.
    bool ChosenCentre(double& x, double& y) const;

public slots:
    void optHeights_Click();
    void optExtent_Click();
    void cboBand_Change(int index);
    void btnMain_Click(int index);

private:
    HeightDialogInput Input() const;
    void ShowSurvey();
    void ShowMapping();
    void ShowPlace();                              // the relief and the ground after a survey
    void ShowSquare();                             // the square and its heights at the chosen centre
    void ShowPreview();                            // the terrain the choices would give
    void PlaceSquare(double edgeX, double edgeY);  // the square's centre dragged to these sample edges
    HeightImportOptions PlannedOptions()
        const;  // the choices with the centre, or the defaults where a text is no number
    SourceOverview overview_;
    bool hasCentre_ = false;
    double centreX_ = 0.0, centreY_ = 0.0;
    SourceSurvey survey_;
    std::unique_ptr<HeightSource> source_;
    std::string path_;
    ImportTarget target_;
    Platform& platform_;
};

}  // namespace zq
