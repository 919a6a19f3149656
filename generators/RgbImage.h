#pragma once

// A plain 24-bit picture the generators paint into: 8-bit red, green, blue
// per pixel, top row first, no padding. The dialogs blit it into their
// preview areas; the texture painter scales, smooths and saves it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq {

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;

    void Allocate(int32_t w, int32_t h) {
        width = w < 0 ? 0 : w;
        height = h < 0 ? 0 : h;
        rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    }
    std::size_t Offset(int32_t x, int32_t y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
        const std::size_t at = Offset(x, y);
        rgb[at] = r;
        rgb[at + 1] = g;
        rgb[at + 2] = b;
    }
};

}  // namespace zq
