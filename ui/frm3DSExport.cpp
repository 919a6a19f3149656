#include "ui/frm3DSExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "picture/mColorDialog.h"
#include "ui/FormButtons.h"

namespace zq {

ProgressBox::ProgressBox(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 16);
    setAutoFillBackground(true);
}

void ProgressBox::Fill(float percent) {
    filled_ = std::max(filled_, percent);  // each call paints over the last fill
    repaint();
}

void ProgressBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double w = std::clamp(static_cast<double>(filled_), 0.0, 100.0) / 100.0 * width();
    p.fillRect(QRectF(0, 0, w, height()), QColor(0, 0, 255));
}

namespace {

QLabel* Swatch(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedSize(48, 18);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

frm3DSExport::frm3DSExport(Export3DSTarget target, QWidget* owner) : QDialog(owner), target_(target) {
    setObjectName("frm3DSExport");
    setWindowTitle("Export 3DS Object...");
    setModal(false);
    static const char* const kInfo[3] = {"Diffuse Color:", "Ambient Color:", "Specular Color:"};
    const Export3DSOptions defaults;
    // Index 0 diffuse, 1 ambient, 2 specular, top to bottom.
    const Rgb3 terra[3] = {defaults.TerrainDiffuse, defaults.TerrainAmbient, defaults.TerrainSpecular};
    const Rgb3 track[3] = {defaults.TrackDiffuse, defaults.TrackAmbient, defaults.TrackSpecular};
    const auto word = [](const Rgb3& c) { return static_cast<int32_t>(c[0] | c[1] << 8 | c[2] << 16); };

    Frame1 = new QGroupBox("Terrain Settings", this);
    Frame1->setObjectName("Frame1");
    chkExportCoords = new QCheckBox("Export Texture UV Coordinates", Frame1);
    chkExportCoords->setObjectName("chkExportCoords");
    chkExportCoords->setChecked(true);
    auto* g1 = new QGridLayout(Frame1);
    g1->addWidget(chkExportCoords, 0, 0, 1, 2);
    Frame2 = new QGroupBox("Track Settings", this);
    Frame2->setObjectName("Frame2");
    chkExportTrack = new QCheckBox("Export Track Spine Box", Frame2);
    chkExportTrack->setObjectName("chkExportTrack");
    auto* g2 = new QGridLayout(Frame2);
    g2->addWidget(chkExportTrack, 0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        lblTerrainInfo[i] = new QLabel(kInfo[i], Frame1);
        lblTerrainInfo[i]->setObjectName(QString("lblTerrainInfo%1").arg(i));
        lblTerraColor[i] = Swatch(Frame1, QString("lblTerraColor%1").arg(i));
        SetSwatchColour(lblTerraColor[i], word(terra[i]));
        g1->addWidget(lblTerrainInfo[i], i + 1, 0);
        g1->addWidget(lblTerraColor[i], i + 1, 1);
        lblTrackInfo[i] = new QLabel(kInfo[i], Frame2);
        lblTrackInfo[i]->setObjectName(QString("lblTrackInfo%1").arg(i));
        lblTrackColor[i] = Swatch(Frame2, QString("lblTrackColor%1").arg(i));
        SetSwatchColour(lblTrackColor[i], word(track[i]));
        g2->addWidget(lblTrackInfo[i], i + 1, 0);
        g2->addWidget(lblTrackColor[i], i + 1, 1);
        lblTerraColor[i]->installEventFilter(this);
        lblTrackColor[i]->installEventFilter(this);
    }

    Frame3 = new QGroupBox("Status", this);
    Frame3->setObjectName("Frame3");
    pbStatus = new ProgressBox(Frame3);
    pbStatus->setObjectName("pbStatus");
    auto* g3 = new QVBoxLayout(Frame3);
    g3->addWidget(pbStatus);

    auto* buttons = OkayCancelRow(this, btnOkay, btnCancel, false, "Export");

    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame1);
    frames->addWidget(Frame2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addWidget(Frame3);
    layout->addLayout(buttons);

    connect(btnOkay, &QPushButton::clicked, this, &frm3DSExport::btnOkay_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frm3DSExport::btnCancel_Click);

    // Opening: the track part only for a loaded track.
    const bool track3 = target_.doc.TrackLoaded;
    Frame2->setEnabled(track3);
    chkExportTrack->setEnabled(track3);
    chkExportTrack->setChecked(track3);
    for (int i = 0; i < 3; ++i) {
        lblTrackInfo[i]->setEnabled(track3);
        lblTrackColor[i]->setEnabled(track3);
    }
}

int32_t frm3DSExport::SwatchColour(const QLabel* swatch) const {
    const QColor c = swatch->palette().color(QPalette::Window);
    return static_cast<int32_t>(c.red() | c.green() << 8 | c.blue() << 16);
}

void frm3DSExport::SetSwatchColour(QLabel* swatch, int32_t colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    swatch->setPalette(p);
}

bool frm3DSExport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* swatch = qobject_cast<QLabel*>(watched);
        if (swatch && swatch->isEnabled()) {
            Swatch_Click(swatch);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm3DSExport::Swatch_Click(QLabel* swatch) {
    int32_t colour = SwatchColour(swatch);
    const OwnedDialogs owned(target_.platform, static_cast<QWidget*>(this));
    if (ChooseColour(target_.platform, colour, true, true, false)) SetSwatchColour(swatch, colour);
}

void frm3DSExport::Update3DSPercent(float percent) {
    pbStatus->Fill(percent);
    QApplication::processEvents();
}

void frm3DSExport::EnableExportControls(bool enabled) {
    Frame1->setEnabled(enabled);
    Frame2->setEnabled(enabled);
    for (int i = 0; i < 3; ++i) {
        lblTerraColor[i]->setEnabled(enabled);
        lblTerrainInfo[i]->setEnabled(enabled);
        lblTrackColor[i]->setEnabled(enabled);
        lblTrackInfo[i]->setEnabled(enabled);
    }
    chkExportCoords->setEnabled(enabled);
    chkExportTrack->setEnabled(enabled);
    btnOkay->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

void frm3DSExport::btnOkay_Click() {
    EnableExportControls(false);
    QApplication::processEvents();
    const auto split = [this](const QLabel* l) { return SplitColour(SwatchColour(l)); };
    Export3DSOptions o;
    o.TerrainAmbient = split(lblTerraColor[1]);
    o.TerrainDiffuse = split(lblTerraColor[0]);
    o.TerrainSpecular = split(lblTerraColor[2]);
    o.TrackAmbient = split(lblTrackColor[1]);
    o.TrackDiffuse = split(lblTrackColor[0]);
    o.TrackSpecular = split(lblTrackColor[2]);
    o.ExportUVs = chkExportCoords->isChecked();
    o.ExportTrack = chkExportTrack->isChecked();
    // The driver snapshots the grid and the trace before its first progress
    // call lets window events run, so edits made meanwhile do not reach it.
    Export3DS(target_.terrain, target_.doc, target_.trace, o, model_, target_.platform,
              [this](float percent) { Update3DSPercent(percent); });
    close();
}

void frm3DSExport::btnCancel_Click() { close(); }

}  // namespace zq
