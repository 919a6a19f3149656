#include "platform/qt/QtPictures.h"

#include <QImage>

#include <algorithm>
#include <iostream>

namespace zq {

bool DecodePictureWithQt(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    QImage image;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !image.loadFromData(bytes.data(), static_cast<int>(bytes.size())))
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return false;
    out.width = rgb.width();
    out.height = rgb.height();
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * 3;
    out.rgb.resize(rowBytes * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const uchar* line = rgb.constScanLine(y);
        std::copy(line, line + rowBytes, out.rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * y));
    }
    return true;
}

// Without windows a message can only go to the error stream.
MessageResult HeadlessPlatform::ShowMessage(const std::string& text, const std::string& title, MessageIcon,
                                            MessageButtons buttons) {
    std::cerr << title << ": " << text << "\n";
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

}  // namespace zq
