// Targa bytes into the shared image.
#include <cstdint>
#include <vector>

#include "Invariants.h"
#include "picture/cDIBSection.h"
#include "picture/mPictureLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    zq::cDIBSection image;
    const int16_t code = zq::ReadTarga(bytes, image);
    if (code != 0) return 0;
    zq::fuzz::Require(image.Width() >= 0 && image.Height() >= 0, "a loaded picture has a size");
    // No picture larger than its file could describe (run-length packets can
    // at most repeat one pixel 128 times per two bytes).
    zq::fuzz::Require(static_cast<uint64_t>(image.Width()) * static_cast<uint64_t>(image.Height()) <=
                          128 * static_cast<uint64_t>(size) + 1,
                      "picture size bounded by the file");
    return 0;
}
