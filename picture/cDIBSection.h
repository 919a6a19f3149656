#pragma once

// The shared 24-bit image every picture passes through: rows bottom-up (row 0
// is the bottom of the picture), pixels blue, green, red, each row padded to a
// multiple of 4 bytes. A plain byte buffer: the platform copies pictures in
// and out through DecodedPicture.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zq {

class cDIBSection {
public:
    // Replaces any previous image with a black width x height one. False,
    // with nothing kept, for a size below 1 or one that cannot be held.
    bool Create(int32_t width, int32_t height);
    // Create at the picture's size and copy it in (RGB top-down to BGR bottom-up).
    bool CreateFromPicture(const DecodedPicture& picture);
    void ClearUp();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // (3 x width + 3) with the two low bits cleared.
    int32_t BytesPerScanLine() const { return stride_; }
    uint8_t* DIBSectionBitsPtr() { return bits_.empty() ? nullptr : bits_.data(); }
    const uint8_t* DIBSectionBitsPtr() const { return bits_.empty() ? nullptr : bits_.data(); }

    // The loader's byte view: column byte 0..BytesPerScanLine-1 of row 0..Height-1.
    uint8_t& LoaderPixels(int32_t columnByte, int32_t row) { return bits_[Offset(columnByte, row)]; }
    uint8_t LoaderPixels(int32_t columnByte, int32_t row) const { return bits_[Offset(columnByte, row)]; }
    uint8_t* Row(int32_t row) { return bits_.data() + Offset(0, row); }
    const uint8_t* Row(int32_t row) const { return bits_.data() + Offset(0, row); }

    // Copies width x height pixels from (sx, sy) of `source` into this image at
    // (0, 0); a width or height below 0 means this image's own. Cut to both.
    void LoadPictureBlt(const cDIBSection& source, int32_t sx, int32_t sy, int32_t width, int32_t height);
    // The image as the platform shows it: RGB, top row first.
    DecodedPicture ToPicture() const;

private:
    std::size_t Offset(int32_t columnByte, int32_t row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(columnByte);
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    std::vector<uint8_t> bits_;
};

}  // namespace zq
