#include "picture/PngWrite.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

#include "scene/FileSystem.h"

namespace zq {
namespace {

constexpr int32_t kLargestSide = 65535;

struct Encoding {
    std::vector<uint8_t>* out = nullptr;
    char error[200] = {};
};

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* e = static_cast<Encoding*>(png_get_io_ptr(png));
    e->out->insert(e->out->end(), data, data + size);
}

void Flush(png_structp) {}

[[noreturn]] void Failed(png_structp png, png_const_charp message) {
    auto* e = static_cast<Encoding*>(png_get_error_ptr(png));
    // Copies at most 199 characters, so the last byte keeps its initial zero and the text stays
    // terminated.
    std::strncpy(e->error, message, sizeof e->error - 1);
    png_longjmp(png, 1);
}

void Warned(png_structp, png_const_charp) {}

// Counts elements a pixel, not bytes: Grey16 gives 1 because its pixels are counted as 16-bit
// values.
std::size_t Channels(PngFormat f) {
    switch (f) {
        case PngFormat::Grey8: return 1;
        case PngFormat::Grey16: return 1;
        case PngFormat::Rgb8: return 3;
        case PngFormat::Rgba8: return 4;
    }
    return 0;
}

// Runs libpng over prepared rows. Nothing with a destructor lives between
// setjmp and a failure's longjmp back to it.
bool Encode(const PngPicture& p, png_bytepp rows, Encoding& e) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, Failed, Warned);
    if (!png) {
        std::strcpy(e.error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(e.error, "out of memory");
        return false;
    }
    // Set only once both structs exist, so this path can destroy the two together; the earlier
    // failures clean up for themselves.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &e, AppendBytes, Flush);
    const int colour = p.format == PngFormat::Rgb8    ? PNG_COLOR_TYPE_RGB
                       : p.format == PngFormat::Rgba8 ? PNG_COLOR_TYPE_RGB_ALPHA
                                                      : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 p.format == PngFormat::Grey16 ? 16 : 8, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // zlib's default level: a 1024 x 768 frame in about 0.17 s at 3 % above
    // level 9, which takes five times as long.
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first, but a little-endian machine holds 0x1234 as 34
    // 12. The call follows png_write_info because png_set_swap acts only once libpng knows the
    // depth is 16.
    if (p.format == PngFormat::Grey16 && std::endian::native == std::endian::little) png_set_swap(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> EncodePng(const PngPicture& p) {
    auto fail = [](std::string reason) { return Status::FileFailure(std::move(reason)); };
    if (p.width < 1 || p.height < 1 || p.width > kLargestSide || p.height > kLargestSide)
        return fail("a PNG picture is 1 to 65535 pixels on each side");
    const std::size_t w = static_cast<std::size_t>(p.width), h = static_cast<std::size_t>(p.height);
    const std::size_t perRow = w * Channels(p.format);
    const bool wide = p.format == PngFormat::Grey16;
    const std::size_t given = wide ? p.values.size() : p.bytes.size();
    if (given != perRow * h) return fail("the pixels do not fill the picture");
    const auto* base = wide ? reinterpret_cast<const uint8_t*>(p.values.data()) : p.bytes.data();
    const std::size_t rowBytes = perRow * (wide ? 2 : 1);
    std::vector<png_bytep> rows(h);
    for (std::size_t y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(base + y * rowBytes);  // libpng only reads

    std::vector<uint8_t> png;
    png.reserve(rowBytes * h / 2 + 1024);
    Encoding e;
    e.out = &png;
    if (!Encode(p, rows.data(), e)) return fail(std::string("PNG encoding failed: ") + e.error);
    return png;
}

std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
    Result<std::vector<uint8_t>> png = EncodePng(PngPicture::Rgb8(width, height, rgb));
    return png ? std::move(png).Value() : std::vector<uint8_t>{};
}

Status WritePng(const std::string& path, const PngPicture& picture) {
    const Result<std::vector<uint8_t>> bytes = EncodePng(picture);
    if (!bytes) return Status(bytes.Error()).About(path);
    return WriteFileAtomic(path, *bytes);
}

}  // namespace zq
