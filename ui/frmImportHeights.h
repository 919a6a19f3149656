#pragma once

// "Import Height Data...": how the opened source's values become heights
// (its whole value range, the data's own range, or its real metres), the
// terrain's points and the resampling; OK replaces the terrain.

#include <QDialog>
#include <memory>
#include <string>

#include "exchange/HeightData.h"
#include "ui/frmExchangeTarget.h"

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
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optHeights[3] = {};  // whole value range, fit lowest to highest, real units
    QLabel* Label1 = nullptr;
    QLineEdit* txtMin = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtMax = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtBase = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtPointsX = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtPointsZ = nullptr;
    QRadioButton* optResample[2] = {};  // bilinear, nearest
    QPushButton* btnMain[2] = {};

public slots:
    void optHeights_Click();
    void btnMain_Click(int index);

private:
    std::unique_ptr<HeightSource> source_;
    std::string path_;
    ImportTarget target_;
    Platform& platform_;
};

}  // namespace zq
