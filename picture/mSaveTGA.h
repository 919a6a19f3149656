#pragma once

// 24-bit uncompressed Targa files from image rows.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/Status.h"

namespace zq {

// The file's bytes: 18-byte header (type 2, bottom-left origin), the rows
// bottom first, 3 x width bytes each, and one trailing zero byte. Rows shorter
// than 3 x width bytes are padded with black.
std::vector<uint8_t> EncodeTGA(const std::vector<std::vector<uint8_t>>& rows, int32_t width, int32_t height);

// Writes `rows` (laid out as ImageToRows gives them) to `path`, replacing any
// file there only once the new one is complete. An empty path does nothing;
// a failure when the file cannot be written or the size does not fit a Targa.
Status SaveTGA(const std::string& path, const std::vector<std::vector<uint8_t>>& rows, int32_t width, int32_t height);

}  // namespace zq
