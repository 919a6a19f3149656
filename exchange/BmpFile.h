#pragma once

// Windows bitmap files without the platform: the 24-bit writer of the picture
// exports and a reader for the uncompressed bitmaps a headless run may import.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zq {

// A 24-bit picture as the image rows carry it: Height rows of 3 x Width bytes,
// row 0 the bottom line, each pixel blue, green, red; no row padding.
struct BgrImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Bytes;

    void Reset(int32_t width, int32_t height) {
        Width = width;
        Height = height;
        Bytes.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    }
    // Pixel (col, row) with row 0 at the bottom.
    uint8_t* At(int32_t col, int32_t row) {
        return Bytes.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) + col) * 3;
    }
    const uint8_t* At(int32_t col, int32_t row) const {
        return Bytes.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) + col) * 3;
    }
};

// A 24-bit bottom-up BI_RGB file, rows padded to 4 bytes.
std::vector<uint8_t> EncodeBmp24(const BgrImage& image);

// Uncompressed 1, 4, 8, 24 and 32-bit bitmaps (bottom-up or top-down; 32-bit
// with BI_RGB or the usual BI_BITFIELDS masks). False for anything else or a
// file cut short.
bool DecodeBmp(const std::vector<uint8_t>& bytes, DecodedPicture& out);

// The decoded picture (top row first, RGB) as image rows.
void PictureToBgr(const DecodedPicture& picture, BgrImage& out);

}  // namespace zq
