#pragma once

// Windows bitmap files without the platform: the 24-bit writer of the picture
// exports and a decoder for the uncompressed bitmaps a headless run imports.

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "picture/cDIBSection.h"

namespace zq {

// The image as a 24-bit bottom-up BI_RGB file: its rows are already laid out
// (and padded to 4 bytes) as the file stores them.
std::vector<uint8_t> EncodeBmp24(const cDIBSection& image);

// Uncompressed 1, 4, 8, 24 and 32-bit bitmaps (bottom-up or top-down; 32-bit
// with BI_RGB or the usual BI_BITFIELDS masks) to RGB, top row first. False
// for anything else or a file cut short.
bool DecodeBmp(const std::vector<uint8_t>& bytes, DecodedPicture& out);

}  // namespace zq
