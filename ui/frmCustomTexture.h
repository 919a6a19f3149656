#pragma once

// "Create Custom Texture...": paints a ground texture for the current
// terrain from its slopes and heights, previewed one pixel per control
// point; "Save Texture" writes it as a 512 x 512 Targa and makes it the
// terrain's ground texture.

// Logic headers first: they use names Qt defines as macros.

#include "generators/CustomTexture.h"
#include "generators/RandomSource.h"
#include "ui/frmGeneratorTarget.h"
#include "platform/platform.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq {

class frmCustomTexture : public QDialog {
    Q_OBJECT
public:
    frmCustomTexture(GeneratorTarget target, Platform& platform, QWidget* owner);

    QLineEdit* txtGrass = nullptr;
    QCheckBox* chkSand = nullptr;
    QLineEdit* txtSand = nullptr;
    QCheckBox* chkSnow = nullptr;
    QLineEdit* txtSnow = nullptr;
    QLabel* lblColor[4] = {};
    QLineEdit* txtVariation = nullptr;
    QLabel* pbMain = nullptr;
    QLabel* pbOutput = nullptr;  // hidden: the 512 x 512 picture as saved
    QPushButton* btnPreset[3] = {};
    QPushButton* btnDraw = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    // The painter's random source: seeded once when the dialog opens, never
    // again by the dialog (tests seed it as they like).
    SeededRandom random{SecondsSinceMidnight()};

    // What the controls show, as the logic takes it.
    CustomTextureSettings Settings() const;
    void ShowSettings(const CustomTextureSettings& settings);
    // The preview as last computed, PointsX x PointsZ.
    const RgbImage& Preview() const { return preview_; }

public slots:
    void Form_Load();
    void btnDraw_Click();
    void lblColor_Click(int index);
    void btnPreset_Click(int index);
    void btnSave_Click();
    void btnCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComputeCustomTexture();
    void SetSwatch(int index, int32_t colour);
    void LoadPreset();
    void SavePreset();
    void ReportWriteFailure(const std::string& path, const std::string& reason);

    GeneratorTarget target_;
    Platform& platform_;
    int32_t colors_[4] = {};
    RgbImage preview_;
};

}  // namespace zq
