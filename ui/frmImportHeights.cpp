#include "ui/frmImportHeights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/FormButtons.h"
#include "ui/frmPreview.h"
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
    : QDialog(owner),
      source_(std::move(source)),
      path_(std::move(path)),
      target_(std::move(target)),
      platform_(platform) {
    setObjectName("frmImportHeights");
    setWindowTitle(kHeightDataTitle);
    setModal(true);
    // The range and the ground first: the default rule is chosen by them.
    if (Result<SourceSurvey> surveyed = SurveyWithProgress(*source_, path_, platform_)) survey_ = *surveyed;
    const HeightDialogInput start = InitialHeightDialog(*source_, survey_);

    lblSource = new QLabel(this);
    lblSource->setObjectName("lblSource");
    lblSource->setText(
        QString("%1: %2, %3 x %4 points")
            .arg(QFileInfo(QString::fromStdString(path_)).fileName(), QString::fromStdString(source_->Kind))
            .arg(source_->Width)
            .arg(source_->Height));
    lblSurvey = new QLabel(this);
    lblSurvey->setObjectName("lblSurvey");
    lblWarning = new QLabel(this);
    lblWarning->setObjectName("lblWarning");
    lblWarning->setWordWrap(true);
    Label6 = Caption(this, "Label6", "Band:");
    cboBand = new QComboBox(this);
    cboBand->setObjectName("cboBand");
    for (int32_t b = 1; b <= source_->Bands; ++b) cboBand->addItem(QString("Band %1").arg(b));
    cboBand->setCurrentIndex(source_->Band - 1);
    cboBand->setEnabled(source_->Bands > 1);
    connect(cboBand, &QComboBox::currentIndexChanged, this, [this](int i) { cboBand_Change(i); });
    auto* band = new QHBoxLayout();
    band->addWidget(Label6);
    band->addWidget(cboBand);
    band->addStretch();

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
    Label1 = Caption(Frame1, "Label1", "Lowest (m):");
    txtMin = Field(Frame1, "txtMin", start.Min);
    Label2 = Caption(Frame1, "Label2", "Highest (m):");
    txtMax = Field(Frame1, "txtMax", start.Max);
    Label3 = Caption(Frame1, "Label3", "Base (m):");
    txtBase = Field(Frame1, "txtBase", start.Base);
    chkAsWritten = new QCheckBox("Heights as Written", Frame1);
    chkAsWritten->setObjectName("chkAsWritten");
    chkAsWritten->setChecked(start.Absolute);
    lblMapping = new QLabel(Frame1);
    lblMapping->setObjectName("lblMapping");
    Label7 = Caption(Frame1, "Label7", "Vertical Scale:");
    txtVScale = Field(Frame1, "txtVScale", start.VScale);
    heights->addWidget(Label1, 3, 0);
    heights->addWidget(txtMin, 3, 1);
    heights->addWidget(Label2, 4, 0);
    heights->addWidget(txtMax, 4, 1);
    heights->addWidget(Label3, 5, 0);
    heights->addWidget(txtBase, 5, 1);
    heights->addWidget(chkAsWritten, 6, 0, 1, 2);
    heights->addWidget(Label7, 7, 0);
    heights->addWidget(txtVScale, 7, 1);
    heights->addWidget(lblMapping, 8, 0, 1, 2);
    for (QLineEdit* edit : {txtMin, txtMax, txtBase, txtVScale})
        connect(edit, &QLineEdit::textChanged, this, [this] { ShowMapping(); });
    connect(chkAsWritten, &QCheckBox::toggled, this, [this] { optHeights_Click(); });

    Frame3 = new QGroupBox("Extent", this);
    Frame3->setObjectName("Frame3");
    auto* extent = new QVBoxLayout(Frame3);
    static const char* const kExtents[4] = {"Largest Centred Square", "Pad to a Square", "Stretch to Fill",
                                            "True Scale (1024 m Square)"};
    for (int i = 0; i < 4; ++i) {
        optExtent[i] = new QRadioButton(kExtents[i], Frame3);
        optExtent[i]->setObjectName(QString("optExtent%1").arg(i));
        extent->addWidget(optExtent[i]);
    }
    // True scale needs the ground a sample covers.
    optExtent[3]->setEnabled(source_->PixelSizeX > 0.0);
    optExtent[start.Extent == ExtentMode::Pad       ? 1
              : start.Extent == ExtentMode::Stretch ? 2
              : start.Extent == ExtentMode::True    ? 3
                                                    : 0]
        ->setChecked(true);
    for (QRadioButton* option : optExtent)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) optExtent_Click();
        });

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
    static const char* const kResample[3] = {"Bilinear", "Nearest", "Average"};
    for (int i = 0; i < 3; ++i) {
        optResample[i] = new QRadioButton(kResample[i], Frame2);
        optResample[i]->setObjectName(QString("optResample%1").arg(i));
        size->addWidget(optResample[i], 2 + i, 0, 1, 2);
    }
    optResample[start.Nearest ? 1 : start.Average ? 2 : 0]->setChecked(true);

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblSurvey);
    layout->addWidget(lblWarning);
    layout->addLayout(band);
    layout->addWidget(Frame1);
    layout->addWidget(Frame3);
    layout->addWidget(Frame2);
    layout->addStretch();
    layout->addLayout(buttons);

    const int mode = start.Mode == HeightsMode::Metres ? 2 : start.Mode == HeightsMode::Fit ? 1 : 0;
    optHeights[mode]->setChecked(true);
    ShowSurvey();
    optHeights_Click();
}

frmImportHeights::~frmImportHeights() = default;

void frmImportHeights::ShowSurvey() {
    lblSurvey->setText(QString::fromStdString(DescribeSource(*source_, survey_)));
    const std::string warning =
        survey_.Any ? NarrowRangeWarning(*source_, survey_.Lowest, survey_.Highest) : std::string();
    lblWarning->setText(QString::fromStdString(warning));
    lblWarning->setVisible(!warning.empty());
    optHeights[0]->setEnabled(source_->HasRange);
    optHeights[2]->setEnabled(source_->HasUnits);
}

HeightDialogInput frmImportHeights::Input() const {
    HeightDialogInput input;
    input.Mode = optHeights[2]->isChecked()   ? HeightsMode::Metres
                 : optHeights[1]->isChecked() ? HeightsMode::Fit
                                              : HeightsMode::Range;
    input.Min = txtMin->text().toStdString();
    input.Max = txtMax->text().toStdString();
    input.Base = txtBase->text().toStdString();
    input.Absolute = chkAsWritten->isChecked();
    input.Extent = optExtent[1]->isChecked()   ? ExtentMode::Pad
                   : optExtent[2]->isChecked() ? ExtentMode::Stretch
                   : optExtent[3]->isChecked() ? ExtentMode::True
                                               : ExtentMode::Square;
    input.PointsX = txtPointsX->text().toStdString();
    input.PointsZ = txtPointsZ->text().toStdString();
    input.Nearest = optResample[1]->isChecked();
    input.Average = optResample[2]->isChecked();
    input.VScale = txtVScale->text().toStdString();
    return input;
}

void frmImportHeights::ShowMapping() {
    lblMapping->setText(QString::fromStdString(DialogMapping(*source_, survey_, Input())));
}

void frmImportHeights::optHeights_Click() {
    const bool metres = optHeights[2]->isChecked();
    txtMin->setEnabled(!metres);
    txtMax->setEnabled(!metres);
    chkAsWritten->setEnabled(metres);
    txtBase->setEnabled(metres && !chkAsWritten->isChecked());
    txtVScale->setEnabled(metres);
    ShowMapping();
}

void frmImportHeights::optExtent_Click() {
    HeightDialogInput input = Input();
    DialogPoints(*source_, input.Extent, input);
    txtPointsX->setText(QString::fromStdString(input.PointsX));
    txtPointsZ->setText(QString::fromStdString(input.PointsZ));
    optResample[input.Average ? 2 : input.Nearest ? 1 : 0]->setChecked(true);
}

void frmImportHeights::cboBand_Change(int index) {
    if (index < 0 || index + 1 == source_->Band) return;
    if (const Status chosen = source_->ChooseBand(index + 1); !chosen) {
        platform_.ShowMessage(chosen.Message(), kHeightDataTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    survey_ = {};
    if (Result<SourceSurvey> surveyed = SurveyWithProgress(*source_, path_, platform_)) survey_ = *surveyed;
    ShowSurvey();
    // The new band's own default rule.
    const HeightDialogInput start = InitialHeightDialog(*source_, survey_);
    txtMin->setText(QString::fromStdString(start.Min));
    txtMax->setText(QString::fromStdString(start.Max));
    chkAsWritten->setChecked(start.Absolute);
    optHeights[start.Mode == HeightsMode::Metres ? 2 : start.Mode == HeightsMode::Fit ? 1 : 0]->setChecked(true);
    optHeights_Click();
}

void frmImportHeights::btnMain_Click(int index) {
    if (index == 0) {
        const Result<HeightImportOptions> options = HeightOptionsFromDialog(Input());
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
