#pragma once

// The import dialogs' preview picture box: shows a PreviewImage 1:1.

#include <QLabel>

#include "exchange/ImportGrid.h"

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

}  // namespace zq
