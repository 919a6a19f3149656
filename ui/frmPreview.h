#pragma once

// What the import dialogs share: the preview picture box (a PreviewImage
// shown 1:1), the water height bar and the closing of the dialog.

#include <QDialog>
#include <QLabel>
#include <QScrollBar>

#include "exchange/ImportGrid.h"
#include "ui/frmExchangeTarget.h"

namespace zq {

class PreviewBox : public QLabel {
public:
    explicit PreviewBox(QWidget* parent);
    void Show(const PreviewImage& image);
    // The colour shown at (x, y), for tests.
    QRgb PixelAt(int x, int y) const;

private:
    QImage image_;
};

// Water height 0..128, a page of 10, starting at 0.
QScrollBar* NewWaterHeightBar(QWidget* parent);

// The bar's value as a number beside it (`lblWaterHeight`), following every
// change of the bar.
QLabel* NewWaterHeightLabel(QScrollBar* bar, QWidget* parent);

// After either button: the owner's afterClose, then the dialog ends as OK
// (index 0) or Cancel.
void CloseImportDialog(QDialog& dialog, const ImportTarget& target, int index);

}  // namespace zq
