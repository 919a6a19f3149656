#pragma once

// JPEG writing (libjpeg) for rendered frames: 8-bit RGB, rows top first
// without padding, baseline, 4:2:0.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scene/Status.h"

namespace zq {

constexpr int kJpegQuality = 90;

// The JPEG bytes of an RGB picture; a failure when its size is not 1..65500
// on each side or the pixels do not fill it.
Result<std::vector<uint8_t>> EncodeJpeg(int32_t width, int32_t height, std::span<const uint8_t> rgb,
                                        int quality = kJpegQuality);

}  // namespace zq
