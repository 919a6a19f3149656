#pragma once

// "Export 3DS Object...": material colours, texture coordinates and the track
// spine box; modeless, with a progress bar while the export runs.

#include <QDialog>
#include <QWidget>

#include "exchange/Export3DS.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zq {

// The status bar: a box whose own scale runs 0..100 across, filled in blue
// from the left; nothing clears it.
class ProgressBox : public QWidget {
public:
    explicit ProgressBox(QWidget* parent);
    void Fill(float percent);
    float Filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float filled_ = 0.0f;
};

struct Export3DSTarget {
    const Terrain& terrain;
    const DocumentState& doc;
    const TrackTrace& trace;
    Platform& platform;
};

class frm3DSExport : public QDialog {
    Q_OBJECT
public:
    frm3DSExport(Export3DSTarget target, QWidget* owner);

    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkExportCoords = nullptr;
    QLabel* lblTerrainInfo[3] = {};
    QLabel* lblTerraColor[3] = {};
    QGroupBox* Frame2 = nullptr;
    QCheckBox* chkExportTrack = nullptr;
    QLabel* lblTrackInfo[3] = {};
    QLabel* lblTrackColor[3] = {};
    QGroupBox* Frame3 = nullptr;
    ProgressBox* pbStatus = nullptr;
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

    // The swatch colour as the editor's colour word (red in the lowest byte).
    int32_t SwatchColour(const QLabel* swatch) const;
    void SetSwatchColour(QLabel* swatch, int32_t colour);

    // The model of the last export (for tests).
    const Model3DS& Model() const { return model_; }

public slots:
    void Swatch_Click(QLabel* swatch);
    void btnOkay_Click();
    void btnCancel_Click();
    void Update3DSPercent(float percent);
    void EnableExportControls(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Export3DSTarget target_;
    Model3DS model_;
};

}  // namespace zq
