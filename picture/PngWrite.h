#pragma once

// PNG writing (libpng, compressed) for every PNG the program writes: 8-bit
// grey, 16-bit grey, 8-bit RGB and 8-bit RGBA pictures, rows top first
// without padding. The bytes are the same on every run (no time stamp).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scene/Status.h"

namespace zq {

enum class PngFormat { Grey8, Grey16, Rgb8, Rgba8 };

// A picture to write; it refers to pixels the caller keeps.
struct PngPicture {
    int32_t width = 0;
    int32_t height = 0;
    PngFormat format = PngFormat::Rgb8;
    std::span<const uint8_t> bytes;     // Grey8, Rgb8, Rgba8: 1, 3 or 4 bytes a pixel
    std::span<const uint16_t> values;   // Grey16: one value a pixel

    static PngPicture Grey8(int32_t width, int32_t height, std::span<const uint8_t> grey) {
        return {width, height, PngFormat::Grey8, grey, {}};
    }
    static PngPicture Grey16(int32_t width, int32_t height, std::span<const uint16_t> grey) {
        return {width, height, PngFormat::Grey16, {}, grey};
    }
    static PngPicture Rgb8(int32_t width, int32_t height, std::span<const uint8_t> rgb) {
        return {width, height, PngFormat::Rgb8, rgb, {}};
    }
    static PngPicture Rgba8(int32_t width, int32_t height, std::span<const uint8_t> rgba) {
        return {width, height, PngFormat::Rgba8, rgba, {}};
    }
};

// The PNG bytes of `picture`; a failure when its size is not 1..65535 on
// each side or the pixels do not fill it exactly.
Result<std::vector<uint8_t>> EncodePng(const PngPicture& picture);

// An 8-bit RGB frame, as the renderer reads it back; empty when the frame
// could not be encoded.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

// Encodes `picture` and writes it atomically.
Status WritePng(const std::string& path, const PngPicture& picture);

}  // namespace zq
