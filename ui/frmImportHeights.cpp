#include "ui/frmImportHeights.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/frmPreview.h"
#include "ui/FormButtons.h"
#include "workflow/HeightImport.h"

namespace zq {
namespace {

QLineEdit* Field(QWidget* parent, const char* name, const std::string& text) {
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(90);
    return edit;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

frmImportHeights::frmImportHeights(std::unique_ptr<HeightSource> source, std::string path, ImportTarget target,
                                   Platform& platform, QWidget* owner)
    : QDialog(owner), source_(std::move(source)), path_(std::move(path)), target_(std::move(target)),
      platform_(platform) {
    setObjectName("frmImportHeights");
    setWindowTitle(kHeightDataTitle);
    setModal(true);
    const HeightDialogInput start = InitialHeightDialog(*source_);

    lblSource = new QLabel(this);
    lblSource->setObjectName("lblSource");
    lblSource->setText(QString("%1: %2, %3 x %4 points")
                           .arg(QFileInfo(QString::fromStdString(path_)).fileName(),
                                QString::fromStdString(source_->Kind))
                           .arg(source_->Width)
                           .arg(source_->Height));

    Frame1 = new QGroupBox("Heights", this);
    Frame1->setObjectName("Frame1");
    static const char* const kModes[3] = {"Whole Value Range", "Fit Lowest to Highest", "Real Units (Metres)"};
    auto* heights = new QGridLayout(Frame1);
    for (int i = 0; i < 3; ++i) {
        optHeights[i] = new QRadioButton(kModes[i], Frame1);
        optHeights[i]->setObjectName(QString("optHeights%1").arg(i));
        heights->addWidget(optHeights[i], i, 0, 1, 2);
        connect(optHeights[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) optHeights_Click();
        });
    }
    optHeights[0]->setEnabled(source_->HasRange);
    optHeights[2]->setEnabled(source_->HasUnits);
    Label1 = Caption(Frame1, "Label1", "Lowest (m):");
    txtMin = Field(Frame1, "txtMin", start.Min);
    Label2 = Caption(Frame1, "Label2", "Highest (m):");
    txtMax = Field(Frame1, "txtMax", start.Max);
    Label3 = Caption(Frame1, "Label3", "Base (m):");
    txtBase = Field(Frame1, "txtBase", start.Base);
    heights->addWidget(Label1, 3, 0);
    heights->addWidget(txtMin, 3, 1);
    heights->addWidget(Label2, 4, 0);
    heights->addWidget(txtMax, 4, 1);
    heights->addWidget(Label3, 5, 0);
    heights->addWidget(txtBase, 5, 1);

    Frame2 = new QGroupBox("Terrain Size", this);
    Frame2->setObjectName("Frame2");
    auto* size = new QGridLayout(Frame2);
    Label4 = Caption(Frame2, "Label4", "Points X:");
    txtPointsX = Field(Frame2, "txtPointsX", start.PointsX);
    Label5 = Caption(Frame2, "Label5", "Points Z:");
    txtPointsZ = Field(Frame2, "txtPointsZ", start.PointsZ);
    size->addWidget(Label4, 0, 0);
    size->addWidget(txtPointsX, 0, 1);
    size->addWidget(Label5, 1, 0);
    size->addWidget(txtPointsZ, 1, 1);
    static const char* const kResample[2] = {"Bilinear", "Nearest"};
    for (int i = 0; i < 2; ++i) {
        optResample[i] = new QRadioButton(kResample[i], Frame2);
        optResample[i]->setObjectName(QString("optResample%1").arg(i));
        size->addWidget(optResample[i], 2 + i, 0, 1, 2);
    }
    optResample[start.Nearest ? 1 : 0]->setChecked(true);

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addStretch();
    layout->addLayout(buttons);

    const int mode = start.Mode == HeightsMode::Metres ? 2 : start.Mode == HeightsMode::Fit ? 1 : 0;
    optHeights[mode]->setChecked(true);
    optHeights_Click();
}

frmImportHeights::~frmImportHeights() = default;

void frmImportHeights::optHeights_Click() {
    const bool metres = optHeights[2]->isChecked();
    txtMin->setEnabled(!metres);
    txtMax->setEnabled(!metres);
    txtBase->setEnabled(metres);
}

void frmImportHeights::btnMain_Click(int index) {
    if (index == 0) {
        HeightDialogInput input;
        input.Mode = optHeights[2]->isChecked()   ? HeightsMode::Metres
                     : optHeights[1]->isChecked() ? HeightsMode::Fit
                                                  : HeightsMode::Range;
        input.Min = txtMin->text().toStdString();
        input.Max = txtMax->text().toStdString();
        input.Base = txtBase->text().toStdString();
        input.PointsX = txtPointsX->text().toStdString();
        input.PointsZ = txtPointsZ->text().toStdString();
        input.Nearest = optResample[1]->isChecked();
        const Result<HeightImportOptions> options = HeightOptionsFromDialog(input);
        if (!options) {
            platform_.ShowMessage(options.Error().Message(), kHeightDataTitle, MessageIcon::Exclamation,
                                  MessageButtons::Ok);
            return;  // the dialog stays open with what was typed
        }
        if (!ImportHeightDataIntoTerrain(target_, *source_, *options, path_, platform_)) return;
    }
    CloseImportDialog(*this, target_, index);
}

}  // namespace zq
