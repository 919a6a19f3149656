/*
 * Converts between an in-memory picture and the bytes of a Windows bitmap, in both directions and
 * without touching a file. The writer puts a fixed 54-byte header in front of the image's rows as
 * they stand. The decoder checks header, pixel extent and palette against the size of the input
 * before it touches `out`, so a rejected file leaves the caller's picture as it was.
 */
#include "exchange/BmpFile.h"

#include <cstring>

#include "scene/ByteIO.h"

namespace zq {

// The pixel offset of 54 is the 14-byte file header plus the 40-byte info header; a 24-bit image
// has no palette in between.
std::vector<uint8_t> EncodeBmp24(const cDIBSection& image) {
    const std::size_t stride = static_cast<std::size_t>(image.BytesPerScanLine());
    const std::size_t pixels = stride * static_cast<std::size_t>(image.Height());
    std::vector<uint8_t> b;
    b.reserve(54 + pixels);
    LittleEndianWriter w(b);
    w.Bytes("BM", 2);
    w.U32(static_cast<uint32_t>(54 + pixels));
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(image.Width());
    w.I32(image.Height());  // positive: bottom-up
    w.U16(1);
    w.U16(24);
    w.U32(0);  // BI_RGB
    w.U32(static_cast<uint32_t>(pixels));
    w.U32(2835);  // 72 dpi
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    if (pixels) w.Bytes(image.DIBSectionBitsPtr(), pixels);
    return b;
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, DecodedPicture& out) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint8_t* h = bytes.data();
    LittleEndianReader r(bytes);
    r.Seek(10);
    const uint32_t offset = r.U32();
    const uint32_t infoSize = r.U32();
    const int32_t width = r.I32();
    const int32_t rawHeight = r.I32();
    const uint32_t planes = r.U16(), bits = r.U16(), compression = r.U32();
    r.Skip(12);  // image size and resolution
    uint32_t colours = r.U32();
    // The size is known to be at least 54 here, so the subtraction cannot wrap, and the bound
    // keeps the palette address inside the buffer.
    if (infoSize < 40 || infoSize > bytes.size() - 14) return false;
    // INT32_MIN is refused because its negation below would not fit in an int32_t.
    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (!(compression == 0 || (compression == 3 && bits == 32))) return false;
    if (compression == 3) {
        // Only the layout every writer uses: blue in the low byte.
        const std::size_t masks = infoSize >= 52 ? 14 + 40 : 14 + infoSize;
        // A 40-byte header is followed by the masks and a header of 52 bytes or more contains
        // them; both put them at byte 54.
        r.Seek(masks);
        const uint32_t red = r.U32(), green = r.U32(), blue = r.U32();
        if (!r.Ok() || red != 0x00FF0000u || green != 0x0000FF00u || blue != 0x000000FFu) return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
    // bytes. In 64 bits even the largest width times height does not overflow.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    if (offset > bytes.size() || stride * static_cast<uint64_t>(height) > bytes.size() - offset) return false;

    const uint8_t* palette = h + 14 + infoSize;
    if (bits <= 8) {
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        // The palette has to end before the pixels start, which also keeps every palette read
        // below inside the file.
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
            // The leftmost pixel sits in the highest bits. With 4 bits and x = 3, bitPos is 12, so
            // byte 1 is shifted by 8 - 4 - 4 = 0 and its low half is the index.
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
