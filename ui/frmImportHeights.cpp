#include "ui/frmImportHeights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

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

// The overview's cells the picture draws (the larger a source, the more
// samples a cell), and the preview's points a side.
constexpr int32_t kOverviewSide = 256;
constexpr int32_t kPreviewPoints = 128;

QImage GreyImage(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    image.fill(0);
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(bytes.data() + static_cast<std::size_t>(y) * width, width, image.scanLine(y));
    return image;
}

QString Level(double v) { return QString::number(v, 'f', 1); }

// The shaded relief with the square over it; pressing inside the square
// drags it, pressing beside it brings it there first.
class PlacePicture final : public QWidget {
public:
    explicit PlacePicture(QWidget* parent) : QWidget(parent) { setObjectName("picPlace"); }

    // Source samples a picture pixel covers, to the right and down.
    void SetRelief(const QImage& relief, double samplesPerColumn, double samplesPerRow) {
        zoom_ = std::max(1, kOverviewSide / std::max({relief.width(), relief.height(), 1}));
        relief_ = relief;
        perPixelX_ = samplesPerColumn / zoom_;
        perPixelY_ = samplesPerRow / zoom_;
        setFixedSize(relief.width() * zoom_, relief.height() * zoom_);
        update();
    }
    // The square in source sample edges (sample i covers i .. i + 1).
    void SetSquare(bool shown, double left, double top, double width, double height) {
        shown_ = shown;
        square_ = QRectF(left / perPixelX_, top / perPixelY_, width / perPixelX_, height / perPixelY_);
        if (!shown) dragging_ = false;
        update();
    }
    std::function<void(double, double)> Moved;  // the square's centre, in sample edges
    std::function<void()> Dropped;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), relief_);
        if (!shown_) return;
        p.setPen(QPen(QColor(255, 40, 40), 2));
        p.drawRect(square_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!shown_ || e->button() != Qt::LeftButton) return;
        const QPointF at = e->position();
        offset_ = square_.contains(at) ? square_.center() - at : QPointF();
        dragging_ = true;
        Move(at);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) Move(e->position());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_ || e->button() != Qt::LeftButton) return;
        Move(e->position());
        dragging_ = false;
        if (Dropped) Dropped();
    }

private:
    void Move(QPointF at) {
        const QPointF centre = at + offset_;
        if (Moved) Moved(centre.x() * perPixelX_, centre.y() * perPixelY_);
    }
    QImage relief_;
    int zoom_ = 1;
    double perPixelX_ = 1.0, perPixelY_ = 1.0;
    bool shown_ = false, dragging_ = false;
    QRectF square_;
    QPointF offset_;
};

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
    if (Result<SourceSurvey> surveyed = SurveyWithProgress(*source_, path_, platform_, kOverviewSide, overview_))
        survey_ = *surveyed;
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
    lblGround = new QLabel(this);
    lblGround->setObjectName("lblGround");
    auto* picture = new PlacePicture(this);
    picPlace = picture;
    picture->Moved = [this](double x, double y) { PlaceSquare(x, y); };
    picture->Dropped = [this] { ShowPreview(); };
    lblWindow = new QLabel(this);
    lblWindow->setObjectName("lblWindow");
    picPreview = new QLabel(this);
    picPreview->setObjectName("picPreview");
    picPreview->setFixedSize(kPreviewPoints, kPreviewPoints);
    lblPreview = new QLabel(this);
    lblPreview->setObjectName("lblPreview");
    lblPreview->setWordWrap(true);
    lblPreview->setMaximumWidth(2 * kPreviewPoints);
    auto* place = new QGridLayout();
    place->addWidget(picPlace, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    place->addWidget(picPreview, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    place->addWidget(lblWindow, 1, 0);
    place->addWidget(lblPreview, 1, 1);
    place->setColumnStretch(2, 1);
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
    for (QRadioButton* option : optResample)
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) ShowPreview();
        });
    for (QLineEdit* edit : {txtPointsX, txtPointsZ})
        connect(edit, &QLineEdit::textChanged, this, [this] {
            ShowSquare();
            ShowPreview();
        });

    auto* buttons = OkCancelRow(this, btnMain, [this](int i) { btnMain_Click(i); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(lblSurvey);
    layout->addWidget(lblWarning);
    layout->addWidget(lblGround);
    layout->addLayout(place);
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

bool frmImportHeights::ChosenCentre(double& x, double& y) const {
    x = centreX_;
    y = centreY_;
    return hasCentre_;
}

void frmImportHeights::ShowPlace() {
    lblGround->setText(QString::fromStdString(DescribeGround(*source_)));
    // Heights in metres where the source has units; values without units
    // shaded as if their whole range were the world's height.
    const double toMetres = source_->HasUnits ? source_->MetresScale
                            : source_->HasRange && source_->RangeMax > source_->RangeMin
                                ? 150.0 / (source_->RangeMax - source_->RangeMin)
                                : 1.0;
    const double px = source_->PixelSizeX > 0.0 ? source_->PixelSizeX : 1.0;
    const double py = source_->PixelSizeY > 0.0 ? source_->PixelSizeY : px;
    const std::vector<uint8_t> shade =
        Hillshade(overview_, px * overview_.SamplesPerColumn(), py * overview_.SamplesPerRow(), toMetres);
    static_cast<PlacePicture*>(picPlace)->SetRelief(GreyImage(shade, overview_.Columns, overview_.Rows),
                                                    overview_.SamplesPerColumn(), overview_.SamplesPerRow());
}

HeightImportOptions frmImportHeights::PlannedOptions() const {
    const HeightDialogInput input = Input();
    const Result<HeightImportOptions> read = HeightOptionsFromDialog(input);
    HeightImportOptions options = read ? *read : HeightImportOptions{};
    if (!read) options.Extent = input.Extent;
    if (hasCentre_ && options.Extent == ExtentMode::True) {
        options.HasCentre = true;
        options.CentreX = centreX_;
        options.CentreY = centreY_;
    }
    return options;
}

void frmImportHeights::PlaceSquare(double edgeX, double edgeY) {
    // The centre stays on the source; the square may run past its edge.
    edgeX = std::clamp(edgeX, 0.0, static_cast<double>(source_->Width));
    edgeY = std::clamp(edgeY, 0.0, static_cast<double>(source_->Height));
    const bool geo = source_->HasGeo && source_->GeoDX != 0.0 && source_->GeoDY != 0.0;
    centreX_ = geo ? source_->GeoX0 + edgeX * source_->GeoDX : edgeX;
    centreY_ = geo ? source_->GeoY0 + edgeY * source_->GeoDY : edgeY;
    hasCentre_ = true;
    ShowSquare();
}

void frmImportHeights::ShowSquare() {
    auto* picture = static_cast<PlacePicture*>(picPlace);
    if (!optExtent[3]->isChecked()) {
        picture->SetSquare(false, 0, 0, 0, 0);
        lblWindow->clear();
        return;
    }
    const HeightWindow window = PlanHeightWindow(*source_, PlannedOptions());
    const double cx = window.X0 + window.SpanX / 2.0 + 0.5, cy = window.Y0 + window.SpanY / 2.0 + 0.5;
    picture->SetSquare(true, cx - window.SamplesX / 2.0, cy - window.SamplesY / 2.0, window.SamplesX, window.SamplesY);
    const SourceSurvey range = WindowRange(overview_, window);
    if (!range.Any) {
        lblWindow->setText("Square: no heights");
    } else if (source_->HasUnits) {
        const double a = range.Lowest * source_->MetresScale + source_->MetresOffset;
        const double b = range.Highest * source_->MetresScale + source_->MetresOffset;
        lblWindow->setText(QString("Square: heights %1–%2 m").arg(Level(std::min(a, b)), Level(std::max(a, b))));
    } else {
        lblWindow->setText(QString("Square: values %1–%2").arg(Level(range.Lowest), Level(range.Highest)));
    }
}

void frmImportHeights::ShowPreview() {
    const Result<HeightImportOptions> read = HeightOptionsFromDialog(Input());
    Terrain terrain;
    Status made = read ? Status{} : Status(read.Error());
    if (made) {
        HeightImportOptions options = PlannedOptions();
        made = PreviewHeightImport(*source_, overview_, options, kPreviewPoints, terrain);
    }
    if (!made) {
        picPreview->clear();
        lblPreview->setText(QString::fromStdString("No preview: " + made.Message()));
        return;
    }
    const std::vector<uint8_t> grey = GreyHeights(terrain);
    const QImage image = GreyImage(grey, terrain.PointsX, terrain.PointsZ);
    // The terrain fills the world's square whatever its points.
    picPreview->setPixmap(QPixmap::fromImage(
        image.scaled(kPreviewPoints, kPreviewPoints, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    float lo = terrain.Heights(0, 0), hi = lo;
    for (int32_t z = 0; z < terrain.PointsZ; ++z)
        for (int32_t x = 0; x < terrain.PointsX; ++x) {
            lo = std::min(lo, terrain.Heights(z, x));
            hi = std::max(hi, terrain.Heights(z, x));
        }
    lblPreview->setText(QString("Preview: heights %1–%2 m").arg(Level(lo), Level(hi)));
}

void frmImportHeights::ShowSurvey() {
    ShowPlace();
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
    ShowPreview();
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
    ShowSquare();
    ShowPreview();
}

void frmImportHeights::cboBand_Change(int index) {
    if (index < 0 || index + 1 == source_->Band) return;
    if (const Status chosen = source_->ChooseBand(index + 1); !chosen) {
        platform_.ShowMessage(chosen.Message(), kHeightDataTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    survey_ = {};
    overview_ = {};
    if (Result<SourceSurvey> surveyed = SurveyWithProgress(*source_, path_, platform_, kOverviewSide, overview_))
        survey_ = *surveyed;
    ShowSurvey();
    // The new band's own default rule.
    const HeightDialogInput start = InitialHeightDialog(*source_, survey_);
    txtMin->setText(QString::fromStdString(start.Min));
    txtMax->setText(QString::fromStdString(start.Max));
    chkAsWritten->setChecked(start.Absolute);
    optHeights[start.Mode == HeightsMode::Metres ? 2 : start.Mode == HeightsMode::Fit ? 1 : 0]->setChecked(true);
    optHeights_Click();
    ShowSquare();
}

void frmImportHeights::btnMain_Click(int index) {
    if (index == 0) {
        Result<HeightImportOptions> options = HeightOptionsFromDialog(Input());
        if (!options) {
            platform_.ShowMessage(options.Error().Message(), kHeightDataTitle, MessageIcon::Exclamation,
                                  MessageButtons::Ok);
            return;  // the dialog stays open with what was typed
        }
        // The dragged square's centre, as --centre gives it.
        if (hasCentre_ && options->Extent == ExtentMode::True) {
            options->HasCentre = true;
            options->CentreX = centreX_;
            options->CentreY = centreY_;
        }
        if (!ImportHeightDataIntoTerrain(target_, *source_, *options, path_, platform_)) return;
    }
    CloseImportDialog(*this, target_, index);
}

}  // namespace zq
