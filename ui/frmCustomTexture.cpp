#include "ui/frmCustomTexture.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "picture/AppPath.h"
#include "mesh/TerrainMesh.h"
#include "picture/mColorDialog.h"

namespace zq {
namespace {

constexpr const char* kPresetFilter = "ZYQuarrex Custom Texture Preset (*.zyqcp)|*.zyqcp";
// 60 twips beside and below the preview, and the dialog's least height of
// 5475 twips, at 96 pixels an inch.
constexpr int kPreviewMargin = 4;
constexpr int kMinimumHeight = 365;

// Texts travel byte for byte.
QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string Latin1(const QLineEdit* box) { return box->text().toLatin1().toStdString(); }

QPixmap ToPixmap(const RgbImage& image) {
    if (image.width < 1 || image.height < 1) return {};
    const QImage view(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888);
    return QPixmap::fromImage(view.copy());
}

QLineEdit* Box(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setMaximumWidth(70);
    return box;
}

}  // namespace

frmCustomTexture::frmCustomTexture(GeneratorTarget target, Platform& platform, QWidget* owner)
    : QDialog(owner), target_(std::move(target)), platform_(platform) {
    setObjectName("frmCustomTexture");
    setWindowTitle("Create Custom Texture...");
    setModal(true);

    auto* landscape = new QGroupBox("Landscape", this);
    auto* lGrid = new QGridLayout(landscape);
    txtGrass = Box(landscape, "txtGrass");
    chkSand = new QCheckBox("Change to Sand Below:", landscape);
    chkSand->setObjectName("chkSand");
    txtSand = Box(landscape, "txtSand");
    chkSnow = new QCheckBox("Change to Snow Above:", landscape);
    chkSnow->setObjectName("chkSnow");
    txtSnow = Box(landscape, "txtSnow");
    lGrid->addWidget(new QLabel("Grass Maximum Level:", landscape), 0, 0);
    lGrid->addWidget(txtGrass, 0, 1);
    lGrid->addWidget(chkSand, 1, 0);
    lGrid->addWidget(txtSand, 1, 1);
    lGrid->addWidget(chkSnow, 2, 0);
    lGrid->addWidget(txtSnow, 2, 1);

    auto* colors = new QGroupBox("Colors", this);
    auto* cGrid = new QGridLayout(colors);
    static const char* const kSwatches[4] = {"Rock:", "Grass:", "Sand:", "Snow:"};
    for (int i = 0; i < 4; ++i) {
        lblColor[i] = new QLabel(colors);
        lblColor[i]->setObjectName(QString("lblColor%1").arg(i));
        lblColor[i]->setFixedSize(40, 18);
        lblColor[i]->setFrameShape(QFrame::Box);
        lblColor[i]->setAutoFillBackground(true);
        lblColor[i]->setCursor(Qt::PointingHandCursor);
        lblColor[i]->installEventFilter(this);
        cGrid->addWidget(new QLabel(kSwatches[i], colors), i, 0);
        cGrid->addWidget(lblColor[i], i, 1);
    }
    txtVariation = Box(colors, "txtVariation");
    cGrid->addWidget(new QLabel("Variation:", colors), 4, 0);
    cGrid->addWidget(txtVariation, 4, 1);

    auto* presets = new QGroupBox("Presets", this);
    auto* pLayout = new QHBoxLayout(presets);
    static const char* const kPresets[3] = {"Load ", "Save", "Defaults"};
    for (int i = 0; i < 3; ++i) {
        btnPreset[i] = new QPushButton(kPresets[i], presets);
        btnPreset[i]->setObjectName(QString("btnPreset%1").arg(i));
        pLayout->addWidget(btnPreset[i]);
        connect(btnPreset[i], &QPushButton::clicked, this, [this, i] { btnPreset_Click(i); });
    }

    btnDraw = new QPushButton("Update Texture", this);
    btnDraw->setObjectName("btnDraw");
    btnSave = new QPushButton("Save Texture", this);
    btnSave->setObjectName("btnSave");
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    connect(btnDraw, &QPushButton::clicked, this, &frmCustomTexture::btnDraw_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmCustomTexture::btnSave_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmCustomTexture::btnCancel_Click);

    pbMain = new QLabel(this);
    pbMain->setObjectName("pbMain");
    pbMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pbOutput = new QLabel(this);
    pbOutput->setObjectName("pbOutput");
    pbOutput->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(landscape);
    side->addWidget(colors);
    side->addWidget(presets);
    side->addWidget(btnDraw);
    side->addWidget(btnSave);
    side->addWidget(btnCancel);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
    layout->addLayout(side);
    layout->addWidget(pbMain, 0, Qt::AlignLeft | Qt::AlignTop);

    Form_Load();
}

void frmCustomTexture::Form_Load() {
    pbMain->setFixedSize(std::max(target_.terrain.PointsX, 1), std::max(target_.terrain.PointsZ, 1));
    // The dialog grows with the preview; the layout keeps the margin beside
    // and below it.
    adjustSize();
    resize(width(), std::max(height(), kMinimumHeight));
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    btnPreset_Click(2);
    ComputeCustomTexture();
}

CustomTextureSettings frmCustomTexture::Settings() const {
    CustomTextureSettings s;
    s.Grass = Latin1(txtGrass);
    s.UseSand = chkSand->isChecked();
    s.Sand = Latin1(txtSand);
    s.UseSnow = chkSnow->isChecked();
    s.Snow = Latin1(txtSnow);
    for (int i = 0; i < 4; ++i) s.Colors[static_cast<std::size_t>(i)] = colors_[i];
    s.Variation = Latin1(txtVariation);
    return s;
}

void frmCustomTexture::ShowSettings(const CustomTextureSettings& s) {
    txtGrass->setText(Latin1(s.Grass));
    chkSand->setChecked(s.UseSand);
    txtSand->setText(Latin1(s.Sand));
    chkSnow->setChecked(s.UseSnow);
    txtSnow->setText(Latin1(s.Snow));
    for (int i = 0; i < 4; ++i) SetSwatch(i, s.Colors[static_cast<std::size_t>(i)]);
    txtVariation->setText(Latin1(s.Variation));
}

void frmCustomTexture::SetSwatch(int index, int32_t colour) {
    colors_[index] = colour & 0xFFFFFF;
    QPalette palette = lblColor[index]->palette();
    palette.setColor(QPalette::Window, QColor(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255));
    lblColor[index]->setPalette(palette);
}

void frmCustomTexture::ComputeCustomTexture() {
    zq::ComputeCustomTexture(target_.terrain, Settings(), random, preview_);
    pbMain->setPixmap(ToPixmap(preview_));
}

void frmCustomTexture::btnDraw_Click() { ComputeCustomTexture(); }

void frmCustomTexture::lblColor_Click(int index) {
    int32_t colour = colors_[index];
    const OwnedDialogs owned(platform_, static_cast<QWidget*>(this));
    if (!ChooseColour(platform_, colour)) return;
    SetSwatch(index, colour);
    ComputeCustomTexture();
}

bool frmCustomTexture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < 4; ++i)
            if (watched == lblColor[i]) {
                lblColor_Click(i);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void frmCustomTexture::btnPreset_Click(int index) {
    switch (index) {
        case 0:
            LoadPreset();
            break;
        case 1:
            SavePreset();
            break;
        case 2:
            ShowSettings(CustomTextureSettings{});
            ComputeCustomTexture();
            break;
        default:
            break;
    }
}

void frmCustomTexture::LoadPreset() {
    const OwnedDialogs owned(platform_, static_cast<QWidget*>(this));  // its file dialogs and boxes
    FileDialogOptions options;
    options.title = "Load Custom Texture Preset...";
    options.filter = kPresetFilter;
    options.defaultExtension = "zyqcp";
    options.initialFolder = ResolveAppFile(target_.doc.AppFolder, "teratextures");
    options.fileMustExist = true;
    const std::string path = platform_.ShowOpenDialog(options);
    if (path.empty()) return;
    CustomTextureSettings loaded;
    if (const Status read = LoadCustomTexturePreset(path, loaded); !read) {
        platform_.ShowMessage("Could not open file!\n" + path + "\n" + read.Message(), "Error!",
                              MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    ShowSettings(loaded);
    ComputeCustomTexture();
}

void frmCustomTexture::SavePreset() {
    const OwnedDialogs owned(platform_, static_cast<QWidget*>(this));  // its file dialogs and boxes
    FileDialogOptions options;
    options.title = "Save Custom Texture Preset...";
    options.filter = kPresetFilter;
    options.defaultExtension = "zyqcp";
    options.initialFolder = ResolveAppFile(target_.doc.AppFolder, "teratextures");
    options.promptOverwrite = true;
    const std::string path = platform_.ShowSaveDialog(options);
    if (path.empty()) return;
    if (const Status saved = SaveCustomTexturePreset(path, Settings()); !saved)
        ReportWriteFailure(path, saved.Message());
}

void frmCustomTexture::btnSave_Click() {
    const OwnedDialogs owned(platform_, static_cast<QWidget*>(this));  // its file dialogs and boxes
    FileDialogOptions options;
    options.title = "Save Custom Texture...";
    options.filter = "Targa True Image Files (*.tga)|*.tga";
    options.defaultExtension = "tga";
    options.initialFolder = ResolveAppFile(target_.doc.AppFolder, "teratextures");
    options.promptOverwrite = true;
    const std::string path = platform_.ShowSaveDialog(options);
    if (path.empty()) return;

    const RgbImage output = BuildSaveTexture(preview_);
    pbOutput->setFixedSize(output.width, output.height);
    pbOutput->setPixmap(ToPixmap(output));
    if (const Status saved = SaveTextureTGA(path, output); !saved) {
        // The terrain keeps its texture: it must never name a file that was not written.
        ReportWriteFailure(path, saved.Message());
        return;
    }
    // Only names inside the application folder load again, so a texture
    // saved elsewhere is copied into it first.
    const Result<std::string> storedName = AppTextureName(path, target_.doc.AppFolder);
    if (!storedName) {
        ReportWriteFailure(path, storedName.Error().Text());
        return;
    }
    ChangeTerrainTextures(
        target_, [&](Terrain& terrain) { UseCustomGroundTexture(terrain, *storedName); }, true, "Custom Texture");
    accept();
}

void frmCustomTexture::btnCancel_Click() { reject(); }

void frmCustomTexture::ReportWriteFailure(const std::string& path, const std::string& reason) {
    std::string text = "Could not save file!\n" + path;
    if (!reason.empty()) text += "\n" + reason;
    platform_.ShowMessage(text, "Error!", MessageIcon::Exclamation, MessageButtons::Ok);
}

}  // namespace zq
