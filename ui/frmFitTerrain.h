#pragma once

// "Fit Terrain to Track": carve the ground under the track or build an
// embankment up to it, over the whole track or the current effect area.

#include <QDialog>
#include <QString>

#include "editing/FitTerrain.h"
#include "geometry/TrackTrace.h"
#include "platform/platform.h"
#include "ui/frmTarget.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class frmFitTerrain : public QDialog {
    Q_OBJECT
public:
    // `threshold` is the remembered clearance: the dialog opens with it and
    // OK stores the one used; `remembered` and `effectArea` (when given) the
    // rest of the last choices, likewise.
    frmFitTerrain(TerrainEditTarget target, const TrackTrace& trace, float& threshold, Platform& platform,
                  QWidget* owner, FitSettings* remembered = nullptr, bool* effectArea = nullptr);

    // What OK did, for the status bar ("" before it).
    QString Summary() const { return summary_; }

    QRadioButton* optMode[2] = {};  // Carve, Embank
    QRadioButton* optArea[2] = {};  // whole track, current effect area
    QLineEdit* txtClearance = nullptr;
    QLineEdit* txtHalfWidth = nullptr;
    QLineEdit* txtBankWidth = nullptr;
    // Fit to the train's envelope (W x H above the rails, banked with the track).
    QCheckBox* chkEnvelope = nullptr;
    QLineEdit* txtEnvelopeWidth = nullptr;
    QLineEdit* txtEnvelopeHeight = nullptr;
    // Portals: the hills over tunnels kept, their approaches cut.
    QCheckBox* chkPortals = nullptr;
    QLineEdit* txtCover = nullptr;
    QLineEdit* txtPortalSlope = nullptr;

    // The remembered envelope: the fields open with it and OK stores the one
    // used (the settings keep it).
    void RememberEnvelope(float& width, float& height);
    QPushButton* btnOkay = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOkay_Click();
    void btnCancel_Click();

private:
    TerrainEditTarget target_;
    const TrackTrace& trace_;
    float& threshold_;
    Platform& platform_;
    float* envelopeWidth_ = nullptr;
    float* envelopeHeight_ = nullptr;
    FitSettings* remembered_ = nullptr;
    bool* effectArea_ = nullptr;
    QString summary_;
};

}  // namespace zq
