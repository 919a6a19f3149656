#include "ui/frmErode.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "document/DocumentChanges.h"
#include "ui/FormButtons.h"

namespace zq {
namespace {

QDoubleSpinBox* Number(QWidget* parent, const char* name, double low, double high, double step, int decimals,
                       double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    return box;
}

QSpinBox* Whole(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// A run shorter than this never shows its progress.
constexpr int kProgressDelayMs = 500;
constexpr int kProgressSteps = 1000;

}  // namespace

frmErode::frmErode(TerrainEditTarget target, QWidget* owner, ErosionRequest* remembered)
    : QDialog(owner), target_(std::move(target)), remembered_(remembered) {
    setObjectName("frmErode");
    setWindowTitle("Erode...");
    setModal(true);
    const ErosionRequest defaults = remembered ? *remembered : ErosionRequest{};
    droplets_ = defaults.Hydraulic.Droplets;
    iterations_ = defaults.Thermal.Iterations;

    auto* processFrame = new QGroupBox("Process", this);
    processFrame->setObjectName("fmeProcess");
    optProcess[0] = new QRadioButton("&Thermal (material slides down steep slopes)", processFrame);
    optProcess[1] = new QRadioButton("&Hydraulic (rain wears gullies and lays sediment)", processFrame);
    auto* processLayout = new QVBoxLayout(processFrame);
    for (int i = 0; i < 2; ++i) {
        optProcess[i]->setObjectName(QString("optProcess%1").arg(i));
        processLayout->addWidget(optProcess[i]);
        connect(optProcess[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) optProcess_Click();
        });
    }

    auto* settings = new QGroupBox("Settings", this);
    settings->setObjectName("fmeSettings");
    auto* form = new QFormLayout(settings);
    lblStrength = new QLabel("&Droplets:", settings);
    lblStrength->setObjectName("lblStrength");
    txtStrength = Whole(settings, "txtStrength", 1, kMaxErosionDroplets, droplets_);
    txtStrength->setGroupSeparatorShown(true);
    lblStrength->setBuddy(txtStrength);
    form->addRow(lblStrength, txtStrength);
    lblTalus = new QLabel("Talus &angle:", settings);
    lblTalus->setObjectName("lblTalus");
    txtTalus = Number(settings, "txtTalus", 1.0, 89.0, 1.0, 1, defaults.Thermal.TalusDegrees);
    txtTalus->setSuffix(QString::fromUtf8(" \u00B0"));
    txtTalus->setToolTip("Slopes steeper than this give material to their lower neighbours");
    lblTalus->setBuddy(txtTalus);
    form->addRow(lblTalus, txtTalus);
    lblSeed = new QLabel("&Seed:", settings);
    lblSeed->setObjectName("lblSeed");
    txtSeed = Whole(settings, "txtSeed", 0, std::numeric_limits<int>::max(), static_cast<int>(defaults.Hydraulic.Seed));
    txtSeed->setToolTip("The same seed and settings give the same result");
    btnNewSeed = new QPushButton("&New Seed", settings);
    btnNewSeed->setObjectName("btnNewSeed");
    auto* seedRow = new QHBoxLayout;
    seedRow->addWidget(txtSeed, 1);
    seedRow->addWidget(btnNewSeed);
    lblSeed->setBuddy(txtSeed);
    form->addRow(lblSeed, seedRow);

    btnMore = new QPushButton("&More >>", this);
    btnMore->setObjectName("btnMore");
    btnMore->setCheckable(true);
    fmeMore = new QGroupBox("Droplets", this);
    fmeMore->setObjectName("fmeMore");
    auto* more = new QFormLayout(fmeMore);
    const HydraulicSettings& h = defaults.Hydraulic;
    txtInertia = Number(fmeMore, "txtInertia", 0.0, 1.0, 0.05, 2, h.Inertia);
    txtInertia->setToolTip("How much of its direction a droplet keeps each step");
    txtCapacity = Number(fmeMore, "txtCapacity", 0.0, 100.0, 0.5, 2, h.Capacity);
    txtCapacity->setToolTip("Sediment a droplet can carry, for its slope, speed and water");
    txtErosionRate = Number(fmeMore, "txtErosionRate", 0.0, 1.0, 0.05, 2, h.ErosionRate);
    txtErosionRate->setToolTip("Share of the free capacity a droplet picks up each step");
    txtDepositionRate = Number(fmeMore, "txtDepositionRate", 0.0, 1.0, 0.05, 2, h.DepositionRate);
    txtDepositionRate->setToolTip("Share of the sediment over capacity a droplet lays down each step");
    txtEvaporation = Number(fmeMore, "txtEvaporation", 0.0, 1.0, 0.01, 3, h.Evaporation);
    txtEvaporation->setToolTip("Share of its water a droplet loses each step");
    txtRadius = Whole(fmeMore, "txtRadius", 1, kMaxErosionRadius, h.Radius);
    txtRadius->setSuffix(" points");
    txtRadius->setToolTip("How far around a droplet the ground is worn, so no single point is dug out");
    txtLifetime = Whole(fmeMore, "txtLifetime", 1, kMaxDropletLifetime, h.Lifetime);
    txtLifetime->setSuffix(" steps");
    txtLifetime->setToolTip("The longest a droplet runs");
    more->addRow("Inertia:", txtInertia);
    more->addRow("Capacity:", txtCapacity);
    more->addRow("Erosion rate:", txtErosionRate);
    more->addRow("Deposition rate:", txtDepositionRate);
    more->addRow("Evaporation:", txtEvaporation);
    more->addRow("Erosion radius:", txtRadius);
    more->addRow("Lifetime:", txtLifetime);
    fmeMore->setVisible(false);

    chkEffectArea = new QCheckBox("Erode Only Inside Cursor &Effect Area", this);
    chkEffectArea->setObjectName("chkEffectArea");
    chkEffectArea->setChecked(defaults.EffectAreaOnly);

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });
    buttons->insertWidget(0, btnMore);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(processFrame);
    layout->addWidget(settings);
    layout->addWidget(fmeMore);
    layout->addWidget(chkEffectArea);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnNewSeed, &QPushButton::clicked, this, &frmErode::btnNewSeed_Click);
    connect(btnMore, &QPushButton::clicked, this, &frmErode::btnMore_Click);

    optProcess[defaults.Process == ErosionProcess::Thermal ? 0 : 1]->setChecked(true);
    optProcess_Click();
}

void frmErode::optProcess_Click() {
    const bool thermal = optProcess[0]->isChecked();
    // One box holds the strength of the process shown; the other's is kept.
    const QSignalBlocker quiet(txtStrength);
    if (thermal && lblStrength->text() != "&Iterations:") {
        droplets_ = txtStrength->value();
        lblStrength->setText("&Iterations:");
        txtStrength->setRange(1, kMaxErosionIterations);
        txtStrength->setValue(iterations_);
    } else if (!thermal && lblStrength->text() != "&Droplets:") {
        iterations_ = txtStrength->value();
        lblStrength->setText("&Droplets:");
        txtStrength->setRange(1, kMaxErosionDroplets);
        txtStrength->setValue(droplets_);
    }
    lblTalus->setEnabled(thermal);
    txtTalus->setEnabled(thermal);
    lblSeed->setEnabled(!thermal);
    txtSeed->setEnabled(!thermal);
    btnNewSeed->setEnabled(!thermal);
    fmeMore->setEnabled(!thermal);
}

void frmErode::btnNewSeed_Click() {
    txtSeed->setValue(static_cast<int>(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max())));
}

void frmErode::btnMore_Click() {
    const bool show = btnMore->isChecked();
    fmeMore->setVisible(show);
    btnMore->setText(show ? "&Less <<" : "&More >>");
}

ErosionRequest frmErode::Request() const {
    ErosionRequest r;
    r.Process = optProcess[0]->isChecked() ? ErosionProcess::Thermal : ErosionProcess::Hydraulic;
    if (r.Process == ErosionProcess::Thermal) {
        r.Thermal.Iterations = txtStrength->value();
        r.Hydraulic.Droplets = droplets_;
    } else {
        r.Hydraulic.Droplets = txtStrength->value();
        r.Thermal.Iterations = iterations_;
    }
    r.Thermal.TalusDegrees = static_cast<float>(txtTalus->value());
    r.Hydraulic.Seed = static_cast<uint32_t>(txtSeed->value());
    r.Hydraulic.Inertia = static_cast<float>(txtInertia->value());
    r.Hydraulic.Capacity = static_cast<float>(txtCapacity->value());
    r.Hydraulic.ErosionRate = static_cast<float>(txtErosionRate->value());
    r.Hydraulic.DepositionRate = static_cast<float>(txtDepositionRate->value());
    r.Hydraulic.Evaporation = static_cast<float>(txtEvaporation->value());
    r.Hydraulic.Radius = txtRadius->value();
    r.Hydraulic.Lifetime = txtLifetime->value();
    r.EffectAreaOnly = chkEffectArea->isChecked();
    return r;
}

void frmErode::btnMain_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const ErosionRequest request = Request();
    QProgressDialog progress("Eroding the terrain...", "Cancel", 0, kProgressSteps, this);
    progress.setObjectName("dlgErodeProgress");
    progress.setWindowTitle("Erode");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    int64_t changed = 0;
    double deepest = 0.0, highest = 0.0;
    const ChangeRegion region =
        request.EffectAreaOnly ? WindowRegion(ErosionArea(target_.terrain, request, target_.cursor, target_.sculptSize))
                               : ChangeRegion::All();
    const bool done = EditHeightsUnlessStopped(target_, "Erode", region, [&](Terrain& terrain) {
        const bool finished = RunErosion(terrain, request, target_.cursor, target_.sculptSize, [&](double share) {
            progress.setValue(static_cast<int>(share * kProgressSteps));
            return !progress.wasCanceled();
        });
        // The copy against the heights still in place: what the run did.
        if (finished) {
            const Terrain& before = target_.terrain;
            for (int32_t z = 0; z < terrain.PointsZ; ++z)
                for (int32_t x = 0; x < terrain.PointsX; ++x) {
                    const double d = static_cast<double>(terrain.Heights(z, x)) - before.Heights(z, x);
                    if (d == 0.0) continue;
                    ++changed;
                    deepest = std::min(deepest, d);
                    highest = std::max(highest, d);
                }
        }
        return finished;
    });
    progress.close();
    // Cancelled: the terrain is as it was, and the dialog stays for another try.
    if (!done) return;
    if (remembered_) {
        *remembered_ = request;
        remembered_->Threads = 0;
    }
    const QLocale locale;
    const bool thermal = request.Process == ErosionProcess::Thermal;
    const QString strength = thermal ? locale.toString(request.Thermal.Iterations) + " iterations"
                                     : locale.toString(request.Hydraulic.Droplets) + " droplets";
    summary_ = QString("Eroded the terrain (%1): %2 points changed").arg(strength, locale.toString(changed));
    if (changed > 0)
        summary_ += QString(", worn up to %1 m, raised up to %2 m").arg(-deepest, 0, 'f', 2).arg(highest, 0, 'f', 2);
    accept();
}

}  // namespace zq
