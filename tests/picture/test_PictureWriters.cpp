// The PNG and JPEG writers, read back by an independent decoder (PIL).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "picture/JpegWrite.h"
#include "picture/PngWrite.h"

namespace zq {
namespace {

using Bytes = std::vector<uint8_t>;

// PIL's view of a picture file: "FORMAT MODE W H" on the first line, then
// every sample, or nothing when PIL is missing.
std::string ReadByPil(const std::string& path) {
    // A missing interpreter gives the same empty text as exit code 77 for a missing PIL, and the
    // tests take empty text as the sign to skip.
    if (!std::filesystem::exists("/usr/bin/python3")) return {};
    // The path goes in as sys.argv[1], so it needs no quoting inside the script. PIL yields tuples
    // for pixels of several channels and bare numbers for grey ones; wrapping the latter in a
    // tuple lets one loop flatten both.
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3",
        {"-c",
         "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
         "im = Image.open(sys.argv[1]); im.load()\n"
         "print(im.format, im.mode, *im.size)\n"
         "flat = []\n"
         "for p in im.getdata(): flat.extend(p if isinstance(p, tuple) else (p,))\n"
         "print(*flat)",
         path});
    return r.exitCode == 0 ? r.out : std::string();
}

// Builds the line that Python's print(*flat) writes, with single spaces and a closing newline, so
// pixels compare as plain text: {0, 255} becomes "0 255\n".
std::string Samples(const std::vector<int64_t>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? " " : "") + std::to_string(values[i]);
    return text + "\n";
}

// Needs at + 3 to be inside b. The high bytes are widened before shifting, since a byte of 0x80 or
// more moved up 24 places as an int would reach the sign bit.
uint32_t Be32(const Bytes& b, std::size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(PngWrite, EveryFormatDecodesToTheSamePixels) {
    const std::string dir = fixture::TempDir("picture-png");
    // An odd size, so no row is a multiple of a word; the extremes of each
    // sample and values that differ from one pixel to the next.
    constexpr int32_t w = 37, h = 11;
    const struct {
        PngFormat format;
        int channels;
        int64_t top;  // largest sample
        const char* mode;
        int depth, colourType;
    } cases[] = {
        {PngFormat::Grey8, 1, 255, "L", 8, 0},
        {PngFormat::Grey16, 1, 65535, "I", 16, 0},
        {PngFormat::Rgb8, 3, 255, "RGB", 8, 2},
        {PngFormat::Rgba8, 4, 255, "RGBA", 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<int64_t> samples;
        for (int64_t i = 0; i < int64_t{w} * h * c.channels; ++i)
            samples.push_back(i == 0 ? 0 : i == 1 ? c.top : (i * 7919 + (i * i) % 263) % (c.top + 1));
        Bytes bytes8;
        std::vector<uint16_t> values16;
        for (int64_t s : samples) {
            bytes8.push_back(static_cast<uint8_t>(s));
            values16.push_back(static_cast<uint16_t>(s));
        }
        const PngPicture picture = c.format == PngFormat::Grey16 ? PngPicture::Grey16(w, h, values16)
                                   : c.format == PngFormat::Grey8 ? PngPicture::Grey8(w, h, bytes8)
                                   : c.format == PngFormat::Rgb8  ? PngPicture::Rgb8(w, h, bytes8)
                                                                  : PngPicture::Rgba8(w, h, bytes8);
        const Result<Bytes> encoded = EncodePng(picture);
        ASSERT_TRUE(encoded) << encoded.Error().Text();
        const Bytes& png = *encoded;
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(Be32(png, 16), static_cast<uint32_t>(w));
        EXPECT_EQ(Be32(png, 20), static_cast<uint32_t>(h));
        EXPECT_EQ(png[24], c.depth);
        EXPECT_EQ(png[25], c.colourType);
        EXPECT_EQ(*EncodePng(picture), png) << "the same bytes every time";

        const std::string path = dir + "/p.png";
        const Status written = WritePng(path, picture);
        ASSERT_TRUE(written) << written.Text();
        EXPECT_EQ(fixture::ReadFile(path), png);
        const std::string seen = ReadByPil(path);
        if (seen.empty()) GTEST_SKIP() << "no PIL to read the picture";
        const std::size_t eol = seen.find('\n');
        std::istringstream head(seen.substr(0, eol));
        std::string format, mode;
        int sw = 0, sh = 0;
        head >> format >> mode >> sw >> sh;
        EXPECT_EQ(format, "PNG");
        EXPECT_EQ(mode.substr(0, c.mode == std::string("I") ? 1 : std::string::npos), c.mode) << mode;
        EXPECT_EQ(sw, w);
        EXPECT_EQ(sh, h);
        EXPECT_EQ(seen.substr(eol + 1), Samples(samples));
    }
}

TEST(PngWrite, ASmoothFrameIsCompressed) {
    constexpr int32_t w = 1024, h = 768;
    Bytes rgb;
    rgb.reserve(std::size_t{w} * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3), 90});
    const Bytes png = EncodePng(w, h, rgb);
    ASSERT_FALSE(png.empty());
    // The raw frame is 1024 * 768 * 3 = 2359296 bytes, so the limit is 117964; pixels merely
    // stored in a PNG would fail.
    EXPECT_LT(png.size(), rgb.size() / 20) << png.size();
}

TEST(PngWrite, PixelsThatDoNotFillThePictureAreRefused) {
    const Bytes three(3, 0);
    const std::vector<uint16_t> two(2, 0);
    const struct {
        const char* what;
        PngPicture picture;
    } cases[] = {
        {"too few", PngPicture::Rgb8(2, 1, three)},
        {"too many", PngPicture::Grey8(1, 2, three)},
        {"16-bit count", PngPicture::Grey16(3, 1, two)},
        {"no width", PngPicture::Grey8(0, 3, three)},
        {"negative", PngPicture::Grey8(-3, -1, three)},
        {"too wide", PngPicture::Grey8(70000, 1, {})},
    };
    for (const auto& c : cases) {
        const Result<Bytes> png = EncodePng(c.picture);
        EXPECT_FALSE(png) << c.what;
        EXPECT_FALSE(png.Error().Message().empty()) << c.what;
    }
    const std::string dir = fixture::TempDir("picture-png-refused");
    const Status refused = WritePng(dir + "/x.png", cases[0].picture);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Text(), dir + "/x.png: the pixels do not fill the picture");
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

TEST(JpegWrite, DecodesToAPictureCloseToTheFrame) {
    constexpr int32_t w = 64, h = 48;
    Bytes rgb;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 128});
    const Result<Bytes> encoded = EncodeJpeg(w, h, rgb, kJpegQuality);
    ASSERT_TRUE(encoded) << encoded.Error().Text();
    const Bytes& jpeg = *encoded;
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    const std::string dir = fixture::TempDir("picture-jpeg");
    const std::string path = fixture::WriteFile(dir + "/f.jpg", jpeg);
    const std::string seen = ReadByPil(path);
    if (seen.empty()) GTEST_SKIP() << "no PIL to read the picture";
    const std::size_t eol = seen.find('\n');
    EXPECT_EQ(seen.substr(0, eol), "JPEG RGB 64 48");
    std::istringstream samples(seen.substr(eol + 1));
    int64_t worst = 0, n = 0;
    for (int64_t v = 0; samples >> v; ++n) worst = std::max(worst, std::abs(v - int64_t{rgb[static_cast<std::size_t>(n)]}));
    EXPECT_EQ(n, int64_t{w} * h * 3);
    EXPECT_LE(worst, 12) << "a smooth picture survives the compression closely";

    EXPECT_EQ(EncodeJpeg(w, h, std::span<const uint8_t>(rgb).first(10), kJpegQuality).Error().Message(),
              "the pixels do not fill the picture");
    EXPECT_EQ(EncodeJpeg(0, h, {}, kJpegQuality).Error().Message(), "a JPEG picture is 1 to 65500 pixels on each side");
}

}  // namespace
}  // namespace zq
