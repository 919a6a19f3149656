#include "exchange/BmpFile.h"

#include <cstring>

namespace zq {
namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

}  // namespace

std::vector<uint8_t> EncodeBmp24(const cDIBSection& image) {
    const std::size_t stride = static_cast<std::size_t>(image.BytesPerScanLine());
    const std::size_t pixels = stride * static_cast<std::size_t>(image.Height());
    std::vector<uint8_t> b;
    b.reserve(54 + pixels);
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<uint32_t>(54 + pixels));
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(image.Width()));
    Put32(b, static_cast<uint32_t>(image.Height()));  // positive: bottom-up
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);  // BI_RGB
    Put32(b, static_cast<uint32_t>(pixels));
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    if (pixels) b.insert(b.end(), image.DIBSectionBitsPtr(), image.DIBSectionBitsPtr() + pixels);
    return b;
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint8_t* h = bytes.data();
    const uint32_t offset = Get32(h + 10);
    const uint32_t infoSize = Get32(h + 14);
    if (infoSize < 40 || infoSize > bytes.size() - 14) return false;
    const int32_t width = static_cast<int32_t>(Get32(h + 18));
    const int32_t rawHeight = static_cast<int32_t>(Get32(h + 22));
    const uint32_t planes = Get16(h + 26), bits = Get16(h + 28), compression = Get32(h + 30);
    uint32_t colours = Get32(h + 46);
    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (!(compression == 0 || (compression == 3 && bits == 32))) return false;
    if (compression == 3) {
        // Only the layout every writer uses: blue in the low byte.
        const std::size_t masks = infoSize >= 52 ? 14 + 40 : 14 + infoSize;
        if (bytes.size() < masks + 12) return false;
        if (Get32(h + masks) != 0x00FF0000u || Get32(h + masks + 4) != 0x0000FF00u ||
            Get32(h + masks + 8) != 0x000000FFu)
            return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    if (offset > bytes.size() || stride * static_cast<uint64_t>(height) > bytes.size() - offset) return false;

    const uint8_t* palette = h + 14 + infoSize;
    if (bits <= 8) {
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        if (static_cast<uint64_t>(14 + infoSize) + 4ull * colours > offset) return false;
    }

    out.width = width;
    out.height = height;
    out.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    for (int32_t line = 0; line < height; ++line) {  // line 0 = top of the picture
        const int32_t stored = topDown ? line : height - 1 - line;
        const uint8_t* src = h + offset + stride * static_cast<uint64_t>(stored);
        uint8_t* dst = out.rgb.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(width) * 3;
        for (int32_t x = 0; x < width; ++x, dst += 3) {
            if (bits == 24 || bits == 32) {
                const uint8_t* p = src + static_cast<std::size_t>(x) * (bits / 8);
                dst[0] = p[2];
                dst[1] = p[1];
                dst[2] = p[0];
                continue;
            }
            const uint32_t bitPos = static_cast<uint32_t>(x) * bits;
            const uint32_t index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
            if (index >= colours) continue;  // outside the palette: black
            const uint8_t* c = palette + 4 * index;
            dst[0] = c[2];
            dst[1] = c[1];
            dst[2] = c[0];
        }
    }
    return true;
}

}  // namespace zq
