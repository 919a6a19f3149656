// BMP, GIF and JPEG bytes through the platform's picture decoder into the
// shared image, as LoadImageFile takes them.
#include <cstdint>
#include <vector>

#include "Invariants.h"
#include "platform/qt/QtPictures.h"
#include "picture/cDIBSection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    zq::DecodedPicture picture;
    if (!zq::DecodePictureWithQt(bytes, picture)) return 0;
    zq::fuzz::Require(picture.width >= 0 && picture.height >= 0 &&
                          picture.rgb.size() == 3 * static_cast<std::size_t>(picture.width) * picture.height,
                      "a decoded picture holds its pixels");
    zq::cDIBSection image;
    if (!image.CreateFromPicture(picture)) return 0;
    zq::fuzz::Require(image.Width() == picture.width && image.Height() == picture.height, "the image has its size");
    return 0;
}
