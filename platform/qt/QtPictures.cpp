#include "platform/qt/QtPictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <iostream>
#include <new>

namespace zq {

namespace {

// Largest picture taken in: far beyond any texture or height map the editor
// uses (the simulator's are at most 2048 on a side), and it keeps a damaged
// header from making the decoder allocate or loop for a picture that is not there.
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

bool Decode(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide || qint64{size.width()} * size.height() > kMaxPicturePixels)
        return false;
    QImage image;
    if (!reader.read(&image)) return false;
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

}  // namespace

// A picture the machine has no memory for is one that cannot be decoded,
// never the end of the program.
bool DecodePictureWithQt(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    try {
        return Decode(bytes, out);
    } catch (const std::bad_alloc&) {
        out = {};
        return false;
    }
}

// Without windows a message can only go to the error stream.
MessageResult HeadlessPlatform::ShowMessage(const std::string& text, const std::string& title, MessageIcon,
                                            MessageButtons buttons) {
    std::cerr << title << ": " << text << "\n";
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

}  // namespace zq
