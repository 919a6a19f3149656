#include "picture/mSaveTGA.h"

#include <algorithm>

#include "scene/ByteIO.h"
#include "scene/FileSystem.h"

namespace zq {

std::vector<uint8_t> EncodeTGA(const std::vector<std::vector<uint8_t>>& rows, int32_t width, int32_t height) {
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(std::max(width, 0));
    const std::size_t h = static_cast<std::size_t>(std::max(height, 0));
    std::vector<uint8_t> out;
    out.reserve(18 + rowBytes * h + 1);
    LittleEndianWriter w(out);
    w.U8(0);  // no image ID
    w.U8(0);  // no colour map
    w.U8(2);  // uncompressed true colour
    w.Zeros(9);  // colour map and origin
    // The header holds 16 bits a side, so 65536 would be stored as 0; SaveTGA refuses such sizes
    // first.
    w.U16(static_cast<uint16_t>(width));
    w.U16(static_cast<uint16_t>(height));
    w.U8(24);
    w.U8(0);  // bottom-left origin
    for (std::size_t r = 0; r < h; ++r) {
        // A missing row counts as 0 bytes. At width 4, a row of 9 bytes gets 3 zeros and a longer
        // one is cut at 12.
        const std::size_t have = r < rows.size() ? std::min(rows[r].size(), rowBytes) : 0;
        if (have) out.insert(out.end(), rows[r].begin(), rows[r].begin() + static_cast<std::ptrdiff_t>(have));
        out.insert(out.end(), rowBytes - have, 0);
    }
    out.push_back(0);
    return out;
}

Status SaveTGA(const std::string& path, const std::vector<std::vector<uint8_t>>& rows, int32_t width, int32_t height) {
    if (path.empty()) return {};
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF)
        return Status::FileFailure("the picture is too large for a Targa file", path);
    return WriteFileAtomic(path, EncodeTGA(rows, width, height));
}

}  // namespace zq
