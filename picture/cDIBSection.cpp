/*
 * Keeps a picture as bottom-up BGR rows with padding and converts it to and from the platform's
 * top-down packed RGB. Create sets the buffer and its dimensions together, and row access depends
 * on their agreement. CreateFromPicture builds on Create, and ToPicture undoes its row flip and
 * channel swap.
 */
#include "picture/cDIBSection.h"

#include <algorithm>
#include <new>

namespace zq {

bool cDIBSection::Create(int32_t width, int32_t height) {
    ClearUp();
    if (width < 1 || height < 1) return false;
    // Rounds the row up to a multiple of 4: width 5 gives 15 + 3 = 18, cut to 16. The 64-bit type
    // keeps 3 x width from overflowing.
    const int64_t stride = (3 * static_cast<int64_t>(width) + 3) & ~int64_t{3};
    const int64_t bytes = stride * height;
    if (bytes > (int64_t{1} << 32)) return false;  // beyond any picture the editor handles
    try {
        bits_.assign(static_cast<std::size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        bits_.clear();
        return false;
    }
    // Set only after the allocation succeeds, so a failure leaves the empty state ClearUp made.
    width_ = width;
    height_ = height;
    stride_ = static_cast<int32_t>(stride);
    return true;
}

bool cDIBSection::CreateFromPicture(const DecodedPicture& picture) {
    // A negative side counts as 0 here and is then refused by Create.
    const std::size_t need = static_cast<std::size_t>(std::max(picture.width, 0)) *
                             static_cast<std::size_t>(std::max(picture.height, 0)) * 3;
    if (picture.rgb.size() < need || !Create(picture.width, picture.height)) {
        ClearUp();
        return false;
    }
    for (int32_t y = 0; y < height_; ++y) {
        // With a height of 4, row 0 here reads source row 3, the bottom one.
        const uint8_t* src = picture.rgb.data() + static_cast<std::size_t>(height_ - 1 - y) * 3 * width_;
        uint8_t* dst = Row(y);
        for (int32_t x = 0; x < width_; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

void cDIBSection::ClearUp() {
    bits_.clear();
    bits_.shrink_to_fit();
    width_ = height_ = stride_ = 0;
}

// Pixels that fall outside the source are skipped and keep their old colour. With sx = -2, columns
// 0 and 1 stay as they were and source column 0 lands in column 2.
void cDIBSection::LoadPictureBlt(const cDIBSection& source, int32_t sx, int32_t sy, int32_t width, int32_t height) {
    if (width < 0) width = width_;
    if (height < 0) height = height_;
    for (int32_t y = 0; y < height && y < height_; ++y) {
        const int32_t from = sy + y;
        if (from < 0 || from >= source.height_) continue;
        for (int32_t x = 0; x < width && x < width_; ++x) {
            const int32_t col = sx + x;
            if (col < 0 || col >= source.width_) continue;
            std::copy_n(source.Row(from) + 3 * col, 3, Row(y) + 3 * x);
        }
    }
}

DecodedPicture cDIBSection::ToPicture() const {
    DecodedPicture p;
    p.width = width_;
    p.height = height_;
    p.rgb.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* src = Row(height_ - 1 - y);
        uint8_t* dst = p.rgb.data() + static_cast<std::size_t>(y) * 3 * width_;
        for (int32_t x = 0; x < width_; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return p;
}

}  // namespace zq
