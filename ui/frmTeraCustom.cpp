#include "ui/frmTeraCustom.h"
#include "ui/FormButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zq {

frmTeraCustom::frmTeraCustom(const Terrain& terrain, TerrainSettingsShared& shared, std::string& customPointsX,
                             std::string& customPointsZ, QWidget* owner)
    : QDialog(owner), terrain_(terrain), shared_(shared), customPointsX_(customPointsX), customPointsZ_(customPointsZ) {
    setObjectName("frmTeraCustom");
    setWindowTitle("Custom Terrain Detail...");
    setModal(true);

    auto* frame = new QGroupBox("Number of Control Points", this);
    auto* grid = new QGridLayout(frame);
    static const char* const kSizeCaptions[2] = {"Width (East/West):", "Height (North/South):"};
    for (int i = 0; i < 2; ++i) {
        hsSize[i] = new QScrollBar(Qt::Horizontal, frame);
        hsSize[i]->setObjectName(QString("hsSize%1").arg(i));
        hsSize[i]->setRange(kCustomPointsMin, kCustomPointsMax);
        hsSize[i]->setPageStep(10);
        hsSize[i]->setSingleStep(1);
        hsSize[i]->setValue(205);
        hsSize[i]->setMinimumWidth(200);
        lblSize[i] = new QLabel("205", frame);
        lblSize[i]->setObjectName(QString("lblSize%1").arg(i));
        lblDistance[i] = new QLabel("5.00 meters", frame);
        lblDistance[i]->setObjectName(QString("lblDistance%1").arg(i));
        const int row = 3 * i;
        grid->addWidget(new QLabel(kSizeCaptions[i], frame), row, 0, 1, 2);
        grid->addWidget(hsSize[i], row + 1, 0);
        grid->addWidget(lblSize[i], row + 1, 1);
        auto* distance = new QHBoxLayout;
        distance->addWidget(new QLabel("Control Points Approximately Every:", frame));
        distance->addWidget(lblDistance[i]);
        distance->addStretch();
        grid->addLayout(distance, row + 2, 0, 1, 2);
        connect(hsSize[i], &QScrollBar::valueChanged, this, [this, i] { hsSize_Change(i); });
    }
    chkSame = new QCheckBox("Keep Width and Height Equal.", frame);
    chkSame->setObjectName("chkSame");
    chkSame->setChecked(true);
    grid->addWidget(chkSame, 6, 0, 1, 2);
    connect(chkSame, &QCheckBox::clicked, this, &frmTeraCustom::chkSame_Click);

    auto* buttons = OkayCancelRow(this, btnOkay, btnCancel, false);
    connect(btnOkay, &QPushButton::clicked, this, &frmTeraCustom::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmTeraCustom::btnCancel_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    Form_Load();
}

void frmTeraCustom::Form_Load() {
    // Without a structure the default values and captions stay as they are.
    if (terrain_.PointsX < 1 && terrain_.PointsZ < 1) return;
    // Both sliders are set before the pair rule applies: moving them one by
    // one with "equal" still checked would make the first count follow the
    // second.
    const CustomCounts counts = InitialCustomCounts(terrain_);
    {
        const QSignalBlocker block0(hsSize[0]);
        const QSignalBlocker block1(hsSize[1]);
        hsSize[0]->setValue(counts.Width);
        hsSize[1]->setValue(counts.Height);
    }
    chkSame->setChecked(counts.Same);
    hsSize_Change(0);
}

void frmTeraCustom::hsSize_Change(int index) {
    CustomCounts counts{hsSize[0]->value(), hsSize[1]->value(), chkSame->isChecked()};
    CustomSliderChanged(counts, index);
    for (int i = 0; i < 2; ++i) {
        const int32_t value = i == 0 ? counts.Width : counts.Height;
        if (hsSize[i]->value() != value) {
            const QSignalBlocker block(hsSize[i]);
            hsSize[i]->setValue(value);
        }
        lblSize[i]->setText(QString::number(value));
        // A distance always shows its unit, as the design caption "5.00 meters" does.
        lblDistance[i]->setText(QString::fromStdString(CustomDistanceText(value)) + " meters");
    }
}

void frmTeraCustom::chkSame_Click() {
    if (!chkSame->isChecked()) return;
    {
        const QSignalBlocker block(hsSize[1]);
        hsSize[1]->setValue(hsSize[0]->value());
    }
    hsSize_Change(0);
}

void frmTeraCustom::btnOkay_Click() {
    TerrainSettingsValues accepted;
    AcceptCustomCounts({hsSize[0]->value(), hsSize[1]->value(), chkSame->isChecked()}, terrain_, shared_, accepted);
    customPointsX_ = accepted.CustomPointsX;
    customPointsZ_ = accepted.CustomPointsZ;
    accept();
}

void frmTeraCustom::btnCancel_Click() { reject(); }

}  // namespace zq
