#include "ui/frmFitTerrain.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editing/FitTerrain.h"
#include "ui/FormButtons.h"

namespace zq {
namespace {

QGroupBox* Choice(QWidget* parent, const char* title, const char* name, QRadioButton* (&options)[2],
                  const char* prefix, const char* first, const char* second) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    const char* captions[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        options[i] = new QRadioButton(captions[i], box);
        options[i]->setObjectName(QString("%1%2").arg(prefix).arg(i));
        layout->addWidget(options[i]);
    }
    options[0]->setChecked(true);
    return box;
}

// The number in a box, "." as the separator; false when it holds none.
bool Metres(const QLineEdit* box, float& out) {
    bool ok = false;
    const double v = box->text().trimmed().toDouble(&ok);
    out = static_cast<float>(v);
    return ok;
}

}  // namespace

frmFitTerrain::frmFitTerrain(TerrainEditTarget target, const TrackTrace& trace, float& threshold, Platform& platform,
                             QWidget* owner, FitSettings* remembered, bool* effectArea)
    : QDialog(owner),
      target_(std::move(target)),
      trace_(trace),
      threshold_(threshold),
      platform_(platform),
      remembered_(remembered),
      effectArea_(effectArea) {
    setObjectName("frmFitTerrain");
    setWindowTitle("Fit Terrain to Track");
    setModal(true);

    QGroupBox* mode = Choice(this, "Mode", "fmeMode", optMode, "optMode", "&Carve (lower the ground under the track)",
                             "&Embank (raise the ground up to the track)");
    QGroupBox* area = Choice(this, "Effect", "fmeArea", optArea, "optArea", "&Whole track", "Current effect &area");

    const FitSettings defaults = remembered ? *remembered : FitSettings{};
    optMode[defaults.Mode == FitMode::Embank ? 1 : 0]->setChecked(true);
    optArea[effectArea && *effectArea ? 1 : 0]->setChecked(true);
    auto* grid = new QGridLayout;
    const auto field = [&](int row, const char* caption, const char* name, double value) {
        auto* label = new QLabel(caption, this);
        auto* box = new QLineEdit(QString::number(value), this);
        box->setObjectName(name);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel("m", this), row, 2);
        return box;
    };
    txtClearance = field(0, "C&learance:", "txtClearance", static_cast<double>(threshold_));
    txtHalfWidth = field(1, "Corridor &half-width:", "txtHalfWidth", static_cast<double>(defaults.HalfWidth));
    txtBankWidth = field(2, "&Bank width:", "txtBankWidth", static_cast<double>(defaults.BankWidth));
    const auto check = [&](int row, const char* caption, const char* name, bool on) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(on);
        grid->addWidget(box, row, 0, 1, 3);
        return box;
    };
    chkEnvelope = check(3, "Fit to the train's en&velope (its edges, banked with the track)", "chkEnvelope",
                        defaults.FitEnvelope);
    txtEnvelopeWidth = field(4, "Envelope wi&dth:", "txtEnvelopeWidth", static_cast<double>(defaults.Train.Width));
    txtEnvelopeHeight = field(5, "Envelope hei&ght:", "txtEnvelopeHeight", static_cast<double>(defaults.Train.Height));
    const PortalSettings portals;
    chkPortals = check(6, "&Portals (keep the hills over tunnels, cut their approaches)", "chkPortals", false);
    txtCover = field(7, "C&over over the train:", "txtCover", static_cast<double>(portals.Cover));
    txtPortalSlope = field(8, "Portal bank &slope:", "txtPortalSlope", static_cast<double>(portals.SlopeDegrees));
    if (auto* unit = qobject_cast<QLabel*>(grid->itemAtPosition(8, 2)->widget())) unit->setText("\u00b0");

    auto* buttons = OkayCancelRow(this, btnOkay, btnCancel, true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mode);
    layout->addLayout(grid);
    layout->addWidget(area);
    layout->addLayout(buttons);

    connect(btnOkay, &QPushButton::clicked, this, &frmFitTerrain::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmFitTerrain::btnCancel_Click);
}

void frmFitTerrain::btnOkay_Click() {
    FitSettings s;
    s.Mode = optMode[1]->isChecked() ? FitMode::Embank : FitMode::Carve;
    s.FitEnvelope = chkEnvelope->isChecked();
    const bool portalsOn = chkPortals->isChecked();
    PortalSettings portals;
    const bool envelopeRead = Metres(txtEnvelopeWidth, s.Train.Width) && Metres(txtEnvelopeHeight, s.Train.Height) &&
                              EnvelopeValid(s.Train);
    if ((s.FitEnvelope || portalsOn) && !envelopeRead) {
        platform_.ShowMessage("Please enter the envelope's width and height (above 0, at most 20 m) as numbers.",
                              "Fit Terrain to Track", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    portals.Train = s.Train;
    if (portalsOn && (!Metres(txtCover, portals.Cover) || !Metres(txtPortalSlope, portals.SlopeDegrees) ||
                      !PortalSettingsValid(portals))) {
        platform_.ShowMessage(
            "Please enter the cover over the train (0 to 200 m) and the portals' bank slope (above 0 and below 90 "
            "degrees) as numbers.",
            "Fit Terrain to Track", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    if (!Metres(txtClearance, s.Clearance) || !Metres(txtHalfWidth, s.HalfWidth) ||
        !Metres(txtBankWidth, s.BankWidth) || !FitSettingsValid(s)) {
        platform_.ShowMessage(
            "Please enter the clearance (-200 to 200 m) and the corridor's half-width and bank width (0 to 100 m) as "
            "numbers.",
            "Fit Terrain to Track", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    threshold_ = s.Clearance;
    const bool effectArea = optArea[1]->isChecked();
    if (envelopeRead && envelopeWidth_ && envelopeHeight_) {
        *envelopeWidth_ = s.Train.Width;
        *envelopeHeight_ = s.Train.Height;
    }
    // With portals the tunnels' approaches are cut and the hills over them kept.
    const auto fitWith = [&](Terrain& terrain, const EffectWindow* limit) {
        return portalsOn ? FitTerrainWithPortals(terrain, trace_, s, portals, limit)
                         : FitTerrainToTrack(terrain, trace_, s, limit);
    };
    if (remembered_) *remembered_ = s;
    if (effectArea_) *effectArea_ = effectArea;
    int32_t changed = 0;
    const EffectWindow window =
        EffectAreaWindow(target_.terrain, target_.cursor.x, target_.cursor.z, target_.sculptSize);
    EditHeights(target_, "Fit Terrain to Track", effectArea ? WindowRegion(window) : ChangeRegion::All(),
                [&](Terrain& terrain) { changed = fitWith(terrain, effectArea ? &window : nullptr); });
    const bool embank = s.Mode == FitMode::Embank;
    summary_ = QString("%1 the track: %2 points %3")
                   .arg(embank ? "Embanked" : "Carved", QLocale().toString(changed), embank ? "raised" : "lowered");
    if (effectArea) summary_ += " in the effect area";
    accept();
}

void frmFitTerrain::RememberEnvelope(float& width, float& height) {
    envelopeWidth_ = &width;
    envelopeHeight_ = &height;
    txtEnvelopeWidth->setText(QString::number(static_cast<double>(width)));
    txtEnvelopeHeight->setText(QString::number(static_cast<double>(height)));
}

void frmFitTerrain::btnCancel_Click() { reject(); }

}  // namespace zq
