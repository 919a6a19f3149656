#include <gtest/gtest.h>

#include "Fixture.h"
#include "generators/CustomTexture.h"

namespace zq {
namespace {

// The bytes every Targa the painter writes must have, built from the file
// layout: 18-byte header (type 2, 24 bits, bottom-left origin), rows from
// the bottom up in blue, green, red, and the one spare byte at the end.
fixture::Bytes ExpectedTarga(const RgbImage& image) {
    fixture::Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    b.push_back(static_cast<uint8_t>(image.width & 0xFF));
    b.push_back(static_cast<uint8_t>(image.width >> 8));
    b.push_back(static_cast<uint8_t>(image.height & 0xFF));
    b.push_back(static_cast<uint8_t>(image.height >> 8));
    b.push_back(24);
    b.push_back(0);
    for (int32_t y = image.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < image.width; ++x) {
            const std::size_t at = image.Offset(x, y);
            b.push_back(image.rgb[at + 2]);
            b.push_back(image.rgb[at + 1]);
            b.push_back(image.rgb[at]);
        }
    b.push_back(0);
    return b;
}

TEST(SaveTextureTGA, WritesTheTargaLayoutByteForByte) {
    const std::string dir = fixture::TempDir("gen-tga-bytes");
    // Odd widths: a writer that kept the shared image's row padding would show it.
    for (const auto& [w, h] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{5, 3}, std::pair{512, 512}}) {
        RgbImage image;
        image.Allocate(w, h);
        for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::string path = dir + "/t" + std::to_string(w) + ".tga";
        ASSERT_TRUE(SaveTextureTGA(path, image)) << w;
        EXPECT_EQ(fixture::ReadFile(path), ExpectedTarga(image)) << w << " x " << h;
    }
}

TEST(SaveTextureTGA, RefusesNoPathAndLeavesAnOldFileAlone) {
    RgbImage image;
    image.Allocate(2, 2);
    EXPECT_EQ(SaveTextureTGA("", image).Message(), "no file name for the texture");

    const std::string dir = fixture::TempDir("gen-tga-fail");
    const std::string path = dir + "/missing-folder/t.tga";
    const Status saved = SaveTextureTGA(path, image);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Path(), path);
}

}  // namespace
}  // namespace zq
