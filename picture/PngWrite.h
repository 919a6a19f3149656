#pragma once

// A minimal PNG encoder for rendered frames: 8-bit RGB, no filtering, stored
// (uncompressed) deflate blocks. Any PNG reader opens it.

#include <cstdint>
#include <vector>

namespace zq {

// `rgb`: width x height pixels, top row first, no padding.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);

}  // namespace zq
