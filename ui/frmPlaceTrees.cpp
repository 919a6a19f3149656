#include "ui/frmPlaceTrees.h"
#include "ui/FormButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zq {
namespace {

QScrollBar* Slider(QWidget* parent, const QString& name, int hi, int value) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(0, hi);
    s->setPageStep(10);
    s->setValue(value);
    s->setMinimumWidth(160);
    return s;
}

}  // namespace

frmPlaceTrees::frmPlaceTrees(GeneratorTarget target, QWidget* owner) : QDialog(owner), target_(std::move(target)) {
    setObjectName("frmPlaceTrees");
    setWindowTitle("Place Trees...");
    setModal(true);

    auto* trees = new QGroupBox("Trees", this);
    auto* grid = new QGridLayout(trees);
    optTrees[0] = new QRadioButton("Place Trees of Randomly Selected Type", trees);
    optTrees[1] = new QRadioButton("Place Specific Number of Trees per Type", trees);
    for (int i = 0; i < 2; ++i) {
        optTrees[i]->setObjectName(QString("optTrees%1").arg(i));
        connect(optTrees[i], &QRadioButton::clicked, this, &frmPlaceTrees::optTrees_Click);
    }
    optTrees[0]->setChecked(true);
    grid->addWidget(optTrees[0], 0, 0, 1, 3);
    for (int i = 0; i < 4; ++i) {
        hsTrees[i] = Slider(trees, QString("hsTrees%1").arg(i), 500, i == 0 ? 300 : 100);
        lblTrees[i] = new QLabel(trees);
        lblTrees[i]->setObjectName(QString("lblTrees%1").arg(i));
        connect(hsTrees[i], &QScrollBar::valueChanged, this, &frmPlaceTrees::UpdateTreeLabels);
        if (i == 0) {
            grid->addWidget(hsTrees[0], 1, 1);
            grid->addWidget(lblTrees[0], 1, 2);
            grid->addWidget(optTrees[1], 2, 0, 1, 3);
            continue;
        }
        lblName[i] = new QLabel(QString(QChar('A' + i - 1)), trees);
        lblName[i]->setObjectName(QString("lblName%1").arg(i));
        hsTrees[i]->setEnabled(false);
        lblTrees[i]->setEnabled(false);
        grid->addWidget(lblName[i], 2 + i, 0);
        grid->addWidget(hsTrees[i], 2 + i, 1);
        grid->addWidget(lblTrees[i], 2 + i, 2);
    }

    auto* placement = new QGroupBox("Placement", this);
    chkNearTrack = new QCheckBox("Do Not Place Trees Where They Would Collide With Track", placement);
    chkNearTrack->setObjectName("chkNearTrack");
    chkNearTrack->setChecked(true);
    hsGround = Slider(placement, "hsGround", 100, 1);
    lblGround = new QLabel(placement);
    lblGround->setObjectName("lblGround");
    connect(hsGround, &QScrollBar::valueChanged, this, &frmPlaceTrees::UpdateTreeLabels);
    auto* groundRow = new QHBoxLayout;
    groundRow->addWidget(new QLabel("Do Not Place Trees Below", placement));
    groundRow->addWidget(hsGround);
    groundRow->addWidget(lblGround);
    lblGroundUnit = new QLabel("Meters", placement);
    lblGroundUnit->setObjectName("lblGroundUnit");
    groundRow->addWidget(lblGroundUnit);
    auto* pLayout = new QVBoxLayout(placement);
    pLayout->addWidget(chkNearTrack);
    pLayout->addLayout(groundRow);

    auto* buttons = OkayCancelRow(this, btnOkay, btnCancel, false);
    connect(btnOkay, &QPushButton::clicked, this, &frmPlaceTrees::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmPlaceTrees::btnCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(trees);
    layout->addWidget(placement);
    layout->addLayout(buttons);

    Form_Load();
}

void frmPlaceTrees::Form_Load() { UpdateTreeLabels(); }

void frmPlaceTrees::UpdateTreeLabels() {
    for (int i = 0; i < 4; ++i) lblTrees[i]->setText(QString::number(hsTrees[i]->value()));
    lblGround->setText(QString::number(hsGround->value()));
}

void frmPlaceTrees::optTrees_Click() {
    const bool random = optTrees[0]->isChecked();
    hsTrees[0]->setEnabled(random);
    lblTrees[0]->setEnabled(random);
    for (int i = 1; i < 4; ++i) {
        hsTrees[i]->setEnabled(!random);
        lblTrees[i]->setEnabled(!random);
    }
}

void frmPlaceTrees::btnOkay_Click() {
    TreePlacementOptions options;
    options.RandomKinds = optTrees[0]->isChecked();
    options.Count = hsTrees[0]->value();
    for (int i = 0; i < 3; ++i) options.PerKind[static_cast<std::size_t>(i)] = hsTrees[i + 1]->value();
    options.AvoidTrack = chkNearTrack->isChecked();
    options.MinHeight = hsGround->value();
    const uint32_t seed = seedSource ? seedSource() : SecondsSinceMidnight();
    ReplaceTrees(target_, target_.track.Trees, [&](std::vector<Tree>& trees) {
        PlaceTrees(trees, options, {target_.terrain, target_.doc.TerrainPresent, target_.trace}, random_, seed);
    });
    accept();
}

void frmPlaceTrees::btnCancel_Click() { reject(); }

}  // namespace zq
