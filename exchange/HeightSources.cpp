// The readers of the small height formats, held in memory: PNG through
// libpng, raw 16-bit and float grids, grey Targa, pictures (grey levels) and
// Terragen. The format table picks one by the file's extension.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string_view>

#include "exchange/GdalSource.h"
#include "exchange/HeightData.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "picture/mPictureLoader.h"
#include "scene/ByteIO.h"
#include "scene/FileSystem.h"
#include "scene/MemoryGuard.h"

namespace zq {
namespace {

// The most samples a source held in memory may have (a 8192 x 8192 grid):
// four bytes each, decoded whole before resampling.
constexpr uint64_t kMaxGridSamples = uint64_t{1} << 26;

// Ok when a grid of w x h samples fits in memory.
Status FitsInMemory(uint64_t w, uint64_t h) {
    if (w * h <= kMaxGridSamples) return {};
    return Status::FileFailure(std::to_string(w) + " x " + std::to_string(h) +
                               " is more than this import holds in memory (" + std::to_string(kMaxGridSamples) +
                               " samples)");
}

// The flag and both bounds are set together, so a reader that calls this cannot leave HasRange
// true beside stale limits.
void SetRange(HeightSource& s, double lo, double hi) {
    s.HasRange = true;
    s.RangeMin = lo;
    s.RangeMax = hi;
}

// ------------------------------------------------------------ PNG

struct PngInput {
    const std::vector<uint8_t>* bytes = nullptr;
    // Read position, never beyond bytes->size(); ReadBytes relies on that when it subtracts the
    // two unsigned numbers.
    std::size_t at = 0;
    // Zero-filled, so the text stays terminated when PngFailed copies at most one byte less than
    // the array holds.
    char error[200] = {};
};

// libpng calls this whenever it wants more of the file. It must deliver exactly `size` bytes or
// not return: png_error leaves through PngFailed, so the copy below does not run on a short file.
void ReadBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    if (in->bytes->size() - in->at < size) png_error(png, "the file ends inside its picture data");
    std::memcpy(data, in->bytes->data() + in->at, size);
    in->at += size;
}

// libpng requires that an error handler does not return. The message is kept in PngInput first,
// because the jump lands in DecodePng, which only returns false; ReadPngHeights then builds the
// reason from it.
[[noreturn]] void PngFailed(png_structp png, png_const_charp message) {
    auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
    std::strncpy(in->error, message, sizeof in->error - 1);
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on; without a handler of its own libpng would print them
// to stderr.
void PngWarned(png_structp, png_const_charp) {}

// The layout of the decoded rows, not of the file: it is filled after the conversions are set up.
// A palette picture therefore shows as depth 8 with 3 channels and colour true.
struct PngShape {
    png_uint_32 width = 0, height = 0;
    int depth = 0, channels = 0;
    bool colour = false;
};

// One decoded line of the picture into the samples' line y.
void PutPngLine(const PngShape& shape, const uint8_t* p, png_uint_32 y, std::vector<float>& values) {
    const bool wide = shape.depth == 16;
    const int n = shape.channels;
    float* line = values.data() + static_cast<std::size_t>(y) * shape.width;
    for (png_uint_32 x = 0; x < shape.width; ++x) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const std::size_t i = (static_cast<std::size_t>(x) * n + k) * (wide ? 2 : 1);
            sum += wide ? (p[i] << 8 | p[i + 1]) : p[i];
        }
        // Grey is the sample itself; colour the mean of its channels, as
        // the picture import's grey level (to the nearest level).
        line[x] = static_cast<float>(n == 1 ? sum : std::nearbyint(sum / n));
    }
}

// Header first, so the size is checked before anything of it is allocated;
// then the lines into `values`, through one line of `pixels` (the whole
// picture only when it is interlaced, whose passes each touch every line).
// Nothing with a destructor lives between setjmp and a failure's longjmp
// back to it: the buffers are the caller's.
bool DecodePng(PngInput& in, PngShape& shape, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows,
               std::vector<float>& values) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, PngFailed, PngWarned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &in, ReadBytes);
    png_set_user_limits(png, 65535, 65535);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_alpha(png);
    const bool interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    shape.width = png_get_image_width(png, info);
    shape.height = png_get_image_height(png, info);
    shape.depth = png_get_bit_depth(png, info);
    shape.channels = png_get_channels(png, info);
    shape.colour = (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR) != 0;
    if (static_cast<uint64_t>(shape.width) * shape.height > kMaxGridSamples) {
        std::strcpy(in.error, "too large");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    try {
        values.assign(static_cast<std::size_t>(shape.width) * shape.height, 0.0f);
        pixels.resize(rowBytes * (interlaced ? shape.height : 1));
        if (interlaced) rows.resize(shape.height);
    } catch (const std::bad_alloc&) {
        std::strcpy(in.error, "no memory");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (interlaced) {
        for (png_uint_32 y = 0; y < shape.height; ++y) rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < shape.height; ++y) PutPngLine(shape, rows[y], y, values);
    } else {
        for (png_uint_32 y = 0; y < shape.height; ++y) {
            png_read_row(png, pixels.data(), nullptr);
            PutPngLine(shape, pixels.data(), y, values);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ------------------------------------------------------------ raw grids

constexpr std::string_view kNotASquareGrid = " bytes are not a square grid of 16-bit samples";

Status ReadRawGrid(const std::vector<uint8_t>& bytes, const RawLayout* given, GridSource& out) {
    RawLayout layout;
    if (given) {
        layout = *given;
    } else {
        // Without --raw a raw grid is square and 16-bit, as terrain tools write it.
        const auto side = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(bytes.size() / 2))));
        if (side < 2 || static_cast<uint64_t>(side * side * 2) != bytes.size())
            return Status::FileFailure("its " + std::to_string(bytes.size()) + std::string(kNotASquareGrid));
        layout.Width = layout.Height = static_cast<int32_t>(side);
    }
    const uint64_t count = static_cast<uint64_t>(layout.Width) * static_cast<uint64_t>(layout.Height);
    const uint64_t size = layout.Sample == RawSample::U16LE ? 2 : 4;
    if (count * size != bytes.size())
        return Status::FileFailure("it holds " + std::to_string(bytes.size()) + " bytes, not the " +
                                   std::to_string(count * size) + " of " + std::to_string(layout.Width) + " x " +
                                   std::to_string(layout.Height) +
                                   (layout.Sample == RawSample::U16LE ? " 16-bit" : " 32-bit float") + " samples");
    if (Status fits = FitsInMemory(static_cast<uint64_t>(layout.Width), static_cast<uint64_t>(layout.Height)); !fits)
        return fits;
    out.Width = layout.Width;
    out.Height = layout.Height;
    out.Values.resize(count);
    LittleEndianReader r(bytes);
    if (layout.Sample == RawSample::U16LE) {
        for (float& v : out.Values) v = r.U16();
        out.Kind = "raw 16-bit grid";
        SetRange(out, 0, 65535);
    } else {
        for (float& v : out.Values) v = r.F32();
        out.Kind = "raw float grid";
        out.HasUnits = true;
    }
    return {};
}

// ------------------------------------------------------------ pictures

Status ParseGreyTarga(const std::vector<uint8_t>& bytes, GridSource& out) {
    LittleEndianReader r(bytes);
    const uint8_t idLength = r.U8();
    r.Skip(1);
    const uint8_t type = r.U8();
    r.Skip(9);
    const int32_t width = r.U16(), height = r.U16();
    const uint8_t bits = r.U8(), descriptor = r.U8();
    r.Skip(idLength);
    if (!r.Ok() || (type != 3 && type != 11) || width < 1 || height < 1 || bits != 8)
        return Status::FileFailure("it is not a grey Targa picture of 8 bits per pixel");
    const std::string cut = "it ends before its " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A run-length packet yields at most 128 pixels from 2 bytes.
    if (!r.CanHold(static_cast<int64_t>(type == 3 ? count : (count + 127) / 128 * 2), 1))
        return Status::FileFailure(cut);
    // A small run-length file may still describe billions of pixels.
    if (Status fits = FitsInMemory(static_cast<uint64_t>(width), static_cast<uint64_t>(height)); !fits) return fits;
    // Decoded straight into the samples, each line into its place from the
    // top, so no second copy of the picture is held.
    const bool topFirst = (descriptor & 0x20) != 0;
    out.Values.assign(count, 0.0f);
    const std::size_t w = static_cast<std::size_t>(width);
    std::size_t line = topFirst ? 0 : static_cast<std::size_t>(height) - 1, x = 0;
    const auto put = [&](float g) {
        out.Values[line * w + x] = g;
        if (++x == w) {
            x = 0;
            line = topFirst ? line + 1 : line - 1;
        }
    };
    for (std::size_t i = 0; i < count && r.Ok();) {
        const uint8_t packet = type == 3 ? 0 : r.U8();
        const std::size_t n = type == 3 ? 1 : std::min<std::size_t>((packet & 0x7F) + 1, count - i);
        if (packet & 0x80) {
            const float g = r.U8();
            for (std::size_t k = 0; k < n; ++k) put(g);
        } else {
            for (std::size_t k = 0; k < n; ++k) put(r.U8());
        }
        i += n;
    }
    if (!r.Ok()) {
        out.Values = {};
        return Status::FileFailure(cut);
    }
    out.Width = width;
    out.Height = height;
    out.Kind = "grey Targa picture";
    SetRange(out, 0, 255);
    return {};
}

// `kind` says what the picture is, for messages: "bitmap picture".
Status ReadPictureGrey(const std::string& path, Platform* pictures, const char* kind, GridSource& out) {
    cDIBSection image;
    if (!pictures) return Status::FileFailure("no picture decoder is available");
    const LoadImageResult code = LoadImageFile(path, image, *pictures);
    if (code != LoadImageOk) {
        std::string why = LoadImageFailureText(path, code);
        if (!why.empty() && why.back() == '.') why.pop_back();
        return Status::FileFailure(why);
    }
    out.Width = image.Width();
    out.Height = image.Height();
    out.Values.resize(static_cast<std::size_t>(out.Width) * out.Height);
    // The image's row 0 is the bottom line; the source's the top.
    for (int32_t y = 0; y < out.Height; ++y) {
        const uint8_t* row = image.Row(out.Height - 1 - y);
        for (int32_t x = 0; x < out.Width; ++x)
            out.Values[static_cast<std::size_t>(y) * out.Width + x] = GreyLevel(row + 3 * x);
    }
    out.Kind = kind;
    SetRange(out, 0, 255);
    return {};
}

// ------------------------------------------------------------ Terragen

Status ReadTerragenHeights(const std::vector<uint8_t>& bytes, GridSource& out) {
    ImportGrid grid;
    TerragenUnits units;
    if (const Status read = ReadTerragenBytes(bytes, grid, &units); !read)
        return Status::FileFailure(kTerragenNotValid + ": " + read.Message());
    if (Status fits =
            FitsInMemory(static_cast<uint64_t>(grid.ImportPointsX), static_cast<uint64_t>(grid.ImportPointsZ));
        !fits)
        return fits;
    out.Width = grid.ImportPointsX;
    out.Height = grid.ImportPointsZ;
    out.Values.resize(static_cast<std::size_t>(out.Width) * out.Height);
    // The import grid holds elevation / 256 + 128 exactly; the samples are
    // the signed elevations again. Row 0 is the grid's first row (north).
    for (int32_t y = 0; y < out.Height; ++y) {
        const float* raw = grid.ImportHeights.Row(static_cast<std::size_t>(y));
        for (int32_t x = 0; x < out.Width; ++x)
            out.Values[static_cast<std::size_t>(y) * out.Width + x] = (raw[x] - 128.0f) * 256.0f;
    }
    out.Kind = "Terragen terrain";
    SetRange(out, -32768, 32767);
    out.WorldHeights = HasTerragenWorldMark(bytes);
    if (std::isfinite(units.ScaleZ) && units.ScaleZ > 0.0) {
        out.HasUnits = true;
        out.MetresScale = units.ScaleZ * units.HeightScale / 65536.0;
        out.MetresOffset = units.ScaleZ * units.BaseHeight;
    }
    return {};
}

Status ParsePng(const std::vector<uint8_t>& bytes, GridSource& out) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return Status::FileFailure("it is not a PNG picture");
    PngInput in;
    in.bytes = &bytes;
    PngShape shape;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (!DecodePng(in, shape, pixels, rows, out.Values)) {
        out.Values = {};
        if (std::strcmp(in.error, "no memory") == 0) return Status::FileFailure(kNotEnoughMemory);
        return Status::FileFailure(std::strcmp(in.error, "too large") == 0
                                       ? "the picture has more pixels than this import holds in memory"
                                       : std::string("it is not a readable PNG picture (") + in.error + ")");
    }
    out.Width = static_cast<int32_t>(shape.width);
    out.Height = static_cast<int32_t>(shape.height);
    out.Kind = std::string(shape.depth == 16 ? "16-bit" : "8-bit") + (shape.colour ? " colour PNG" : " grey PNG");
    SetRange(out, 0, shape.depth == 16 ? 65535 : 255);
    return {};
}

}  // namespace

Status ReadPngHeights(const std::vector<uint8_t>& bytes, GridSource& out) {
    return ReadWithinMemory([&] { return ParsePng(bytes, out); });
}

Status ReadGreyTarga(const std::vector<uint8_t>& bytes, GridSource& out) {
    return ReadWithinMemory([&] { return ParseGreyTarga(bytes, out); });
}

namespace {

using Opened = Result<std::unique_ptr<HeightSource>>;

// The grid read from the file, or the failure naming the file.
Opened Grid(const std::string& path, std::unique_ptr<GridSource> grid, Status read) {
    if (!read) return std::move(read).About(path);
    return std::unique_ptr<HeightSource>(std::move(grid));
}

// The whole file in memory, then parsed by `parse`.
template <class Parse>
Opened FromBytes(const std::string& path, Parse parse) {
    Opened opened = ReadWithinMemory([&]() -> Opened {
        std::vector<uint8_t> bytes;
        if (Status read = ReadWholeFile(path, bytes); !read) return read;
        auto grid = std::make_unique<GridSource>();
        Status read = parse(bytes, *grid);
        return Grid(path, std::move(grid), std::move(read));
    });
    if (!opened) return Status(opened.Error()).About(path);
    return opened;
}

}  // namespace

Opened OpenPngHeights(const std::string& path, const SourceRequest&) { return FromBytes(path, ReadPngHeights); }

bool IsRawLayoutFailure(const Status& failure) {
    return failure.Code() == StatusCode::File && failure.Message().starts_with("its ") &&
           failure.Message().ends_with(kNotASquareGrid);
}

Opened OpenRawHeights(const std::string& path, const SourceRequest& request) {
    return FromBytes(path, [&request](const std::vector<uint8_t>& bytes, GridSource& grid) {
        return ReadRawGrid(bytes, request.Raw, grid);
    });
}

Opened OpenTerragenHeights(const std::string& path, const SourceRequest&) {
    return FromBytes(path, ReadTerragenHeights);
}

// A grey Targa is read here; a colour one by the picture loader, as its grey levels.
Opened OpenTargaHeights(const std::string& path, const SourceRequest& request) {
    return FromBytes(path, [&](const std::vector<uint8_t>& bytes, GridSource& grid) {
        if (bytes.size() > 2 && (bytes[2] == 3 || bytes[2] == 11)) return ReadGreyTarga(bytes, grid);
        return ReadPictureGrey(path, request.Pictures, "Targa picture", grid);
    });
}

Opened OpenBitmapHeights(const std::string& path, const SourceRequest& request) {
    Opened opened = ReadWithinMemory([&]() -> Opened {
        auto grid = std::make_unique<GridSource>();
        Status read = ReadPictureGrey(path, request.Pictures, "bitmap picture", *grid);
        return Grid(path, std::move(grid), std::move(read));
    });
    if (!opened) return Status(opened.Error()).About(path);
    return opened;
}

}  // namespace zq
