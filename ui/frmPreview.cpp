#include "ui/frmPreview.h"

#include <QImage>
#include <QPixmap>
#include <cstring>

#include "ui/frmExchangeTarget.h"
#include "generators/TerrainSettings.h"

namespace zq {

PreviewBox::PreviewBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumSize(256, 256);
}

void PreviewBox::Show(const PreviewImage& image) {
    image_ = QImage(image.Width, image.Height, QImage::Format_RGB888);
    for (int32_t y = 0; y < image.Height; ++y)
        std::memcpy(image_.scanLine(y), image.Rgb.data() + static_cast<std::size_t>(y) * image.Width * 3,
                    static_cast<std::size_t>(image.Width) * 3);
    setPixmap(QPixmap::fromImage(image_));
    update();
}

QRgb PreviewBox::PixelAt(int x, int y) const { return image_.pixel(x, y); }

void ImportIntoTerrain(const ImportTarget& target, const std::function<void(Terrain&)>& fill, const std::string& name) {
    ReplaceTerrain(
        target,
        [&](Terrain& terrain) {
            fill(terrain);
            ApplyDefaultTextures(terrain);
            return true;
        },
        ReplaceKind::Edit, name);
}

QScrollBar* NewWaterHeightBar(QWidget* parent) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName("hsWaterHeight");
    bar->setRange(0, 128);
    bar->setPageStep(10);
    bar->setValue(0);
    return bar;
}

QLabel* NewWaterHeightLabel(QScrollBar* bar, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName("lblWaterHeight");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest value, so the bar does not move as the number changes.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::number(bar->maximum())) + 4);
    const auto show = [label](int value) { label->setText(QString::number(value)); };
    show(bar->value());
    QObject::connect(bar, &QScrollBar::valueChanged, label, show);
    return label;
}

void CloseImportDialog(QDialog& dialog, const ImportTarget& target, int index) {
    if (target.afterClose) target.afterClose();
    if (index == 0)
        dialog.accept();
    else
        dialog.reject();
}

}  // namespace zq
