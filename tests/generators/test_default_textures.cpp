// The default textures in data/teratextures: every name the land and water
// presets (and the custom texture's detail) can put into a terrain ships, as
// a JPEG with power-of-two sides (the texture upload does not rescale) that
// tiles without a visible seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generators/TerrainSettings.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

std::vector<std::string> ShippedNames() {
    std::vector<std::string> names = {"teratextures\\MultiDetail.jpg"};
    for (const LandPreset& p : LandPresets()) {
        names.push_back(std::string("teratextures\\") + p.ground);
        if (*p.detail) names.push_back(std::string("teratextures\\") + p.detail);
    }
    for (const WaterPreset& p : WaterPresets()) names.push_back(std::string("teratextures\\") + p.water);
    return names;
}

std::string SourcePath(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return std::string(ZQ_SOURCE_DIR) + "/data/" + name;
}

// Width and height from the JPEG's start-of-frame marker.
bool JpegSize(const std::vector<uint8_t>& b, int& width, int& height) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    std::size_t i = 2;
    while (i + 9 < b.size()) {
        if (b[i] != 0xFF) return false;
        const uint8_t marker = b[i + 1];
        const std::size_t length = static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xC3) {
            height = b[i + 5] << 8 | b[i + 6];
            width = b[i + 7] << 8 | b[i + 8];
            return true;
        }
        i += 2 + length;
    }
    return false;
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(DefaultTextures, EveryPresetNameShipsAsAPowerOfTwoJpeg) {
    const std::vector<std::string> names = ShippedNames();
    EXPECT_EQ(names.size(), 1u + 9u + 4u + 9u);
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(SourcePath(name), bytes)) << name << " is missing";
        int w = 0, h = 0;
        ASSERT_TRUE(JpegSize(bytes, w, h)) << name << " is not a JPEG";
        EXPECT_TRUE(PowerOfTwo(w) && PowerOfTwo(h)) << name << " is " << w << " x " << h;
        EXPECT_GE(w, 256) << name;
    }
}

// Decoded by ImageMagick into 8-bit grey; empty when it is not installed.
std::vector<uint8_t> DecodeGrey(const std::string& path, int side) {
    const std::string command = "convert '" + path + "' -colorspace Gray -depth 8 gray:- 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::vector<uint8_t> pixels(static_cast<std::size_t>(side) * side);
    const std::size_t got = std::fread(pixels.data(), 1, pixels.size(), pipe);
    pclose(pipe);
    if (got != pixels.size()) return {};
    return pixels;
}

// Where the texture wraps (last column against the first, last row against
// the first) neighbouring pixels differ no more than across the JPEG block
// boundaries inside the picture, which differ most of all inner neighbours.
TEST(DefaultTextures, TileWithoutASeam) {
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    for (const std::string& name : ShippedNames()) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(SourcePath(name), bytes)) << name;
        int w = 0, h = 0;
        ASSERT_TRUE(JpegSize(bytes, w, h) && w == h) << name;
        const std::vector<uint8_t> g = DecodeGrey(SourcePath(name), w);
        ASSERT_FALSE(g.empty()) << name << " does not decode";
        for (bool across : {true, false}) {
            auto at = [&](int line, int k) {
                const int x = across ? line : k, y = across ? k : line;
                return static_cast<double>(g[static_cast<std::size_t>(y) * w + x]);
            };
            auto step = [&](int a, int b) {
                double sum = 0;
                for (int k = 0; k < w; ++k) sum += std::fabs(at(a, k) - at(b, k));
                return sum;
            };
            double inside = 0;
            for (int line = 8; line < w; line += 8) inside = std::max(inside, step(line - 1, line));
            EXPECT_LT(step(w - 1, 0), 1.5 * inside)
                << name << " shows a seam when tiled " << (across ? "across" : "down");
        }
    }
}

}  // namespace
}  // namespace zq
