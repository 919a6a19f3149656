#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "ExchangeTestUtil.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "TerrainBuilder.h"
#include "exchange/BmpFile.h"
#include "exchange/PictureExchange.h"
#include "picture/mPictureLoader.h"
#include "support/FakePlatform.h"

namespace zq {
namespace {

// A picture whose pixel (col, line from the top) is given by `bgr`.
template <class F>
cDIBSection Picture(int32_t w, int32_t h, F bgr) {
    cDIBSection img;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns an image.
    EXPECT_TRUE(img.Create(w, h));
    for (int32_t line = 0; line < h; ++line)
        for (int32_t col = 0; col < w; ++col) {
            const std::array<uint8_t, 3> p = bgr(col, line);
            uint8_t* out = img.Row(h - 1 - line) + 3 * col;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
        }
    return img;
}

// Equal channels have a mean of exactly `v`, so no rounding enters the expected heights. The cast
// keeps the low 8 bits, and callers stay within 0 to 255.
std::array<uint8_t, 3> Grey(int v) {
    const uint8_t g = static_cast<uint8_t>(v);
    return {g, g, g};
}

// `heights` is read row by row with `p` values to a row, row 0 first, and must hold p x q values
// because the index is not checked.
Terrain TerrainOf(int32_t p, int32_t q, std::vector<float> heights) {
    Terrain t = test::BuildTerrain(p, q, 1, 1);
    test::SetHeights(t, [&](int32_t c, int32_t r) { return heights[static_cast<std::size_t>(r * p + c)]; });
    return t;
}

TEST(HeightMapImport, GreyLevelsBecomeHeights) {
    struct Case {
        std::array<uint8_t, 3> bgr;
        float height;
        bool water;
    };
    // The expected height is the rounded mean of the three channels less 50, held between -10 and
    // 150. So 128 gives 78, 255 gives 205 and is held at 150, and 10, 20, 31 has the mean 20,
    // gives -30 and is held at -10. Water goes with a height below 0: the mean 49 turns it on, the
    // mean 50 does not.
    const Case cases[] = {
        {{128, 128, 128}, 78.0f, false},  {{0, 0, 0}, -10.0f, true},
        {{255, 255, 255}, 150.0f, false}, {{10, 20, 31}, -10.0f, true},
        {{50, 50, 50}, 0.0f, false},      {{49, 50, 50}, 0.0f, false},  // 149/3 rounds to 50
        {{0, 0, 147}, -1.0f, true},
    };
    for (const Case& c : cases) {
        // Column 0 is grey 100, height 50 and well above water, so the water flag depends on the
        // case's pixel in column 1 alone.
        const cDIBSection img = Picture(2, 1, [&](int32_t col, int32_t) { return col ? c.bgr : Grey(100); });
        Terrain t;
        ASSERT_TRUE(HeightMapToTerrain(img, t));
        EXPECT_EQ(t.Heights(0, 1), c.height) << int(c.bgr[0]) << "," << int(c.bgr[1]) << "," << int(c.bgr[2]);
        EXPECT_EQ(t.WaterEnabled, c.water);
    }
}

TEST(HeightMapImport, LargePictureIsCroppedToItsTopLeft) {
    // Columns and lines weigh differently, so swapped axes or a crop from another corner would
    // change the values. The 50 added here is what import takes off again, and the points sampled
    // below all stay under the upper limit of 150: row 511, column 7 gives (7 + 1533) % 200 = 140.
    const cDIBSection img =
        Picture(1024, 768, [](int32_t col, int32_t line) { return Grey((col + 3 * line) % 200 + 50); });
    Terrain t;
    ASSERT_TRUE(HeightMapToTerrain(img, t));
    EXPECT_EQ(t.PointsX, 512);
    EXPECT_EQ(t.PointsZ, 512);
    // The terrain stays 1024 units wide whatever the number of points: 1024 / 512 = 2 here, and
    // 1024 / 5 = 204.8 for the five lines of the small picture.
    EXPECT_EQ(t.SpacingX, 2.0f);
    EXPECT_EQ(t.SpacingZ, 2.0f);
    for (int r : {0, 1, 300, 511})
        for (int c : {0, 7, 511})
            EXPECT_EQ(t.Heights(static_cast<std::size_t>(r), static_cast<std::size_t>(c)),
                      static_cast<float>((c + 3 * r) % 200))
                << r << "," << c;
    Terrain small;
    ASSERT_TRUE(HeightMapToTerrain(Picture(3, 5, [](int32_t, int32_t) { return Grey(60); }), small));
    EXPECT_EQ(small.PointsX, 3);
    EXPECT_NEAR(small.SpacingZ, 204.8f, 1e-4);
}

TEST(PictureImport, NormalDetailWalksFromTheTopLine) {
    // Odd columns carry their line number modulo 256 and even ones are white, so a sampled height
    // tells which line, and which kind of column, it came from.
    const cDIBSection img =
        Picture(512, 512, [](int32_t col, int32_t line) { return Grey(col % 2 ? line % 256 : 255); });
    ImportGrid g;
    PictureToImportGrid(img, g);
    ASSERT_EQ(g.ImportPointsX, 512);
    EXPECT_EQ(g.ImportHeights(511, 1), 0.0f);  // row 511 of the grid is the top line
    int reached = 0, maxC = -1, maxR = -1;
    // The callback gets terrain columns and rows, not picture ones. The full count together with
    // the two maxima shows that the 205 x 205 points are covered without running past 204.
    WalkPicture(g, 205, false, [&](int32_t c, int32_t r, double) {
        ++reached;
        maxC = std::max(maxC, c);
        maxR = std::max(maxR, r);
    });
    EXPECT_EQ(reached, 205 * 205);
    EXPECT_EQ(maxC, 204);
    EXPECT_EQ(maxR, 204);

    Terrain t;
    // Set beforehand to show that the import replaces heights and spacing but leaves the ground
    // texture of an existing terrain alone.
    t.GroundTexture = "kept";
    PictureToTerrain(g, 205, true, 0, false, t);
    EXPECT_EQ(t.PointsX, 205);
    EXPECT_EQ(t.PointsZ, 205);
    EXPECT_NEAR(t.SpacingX, 1024.0f / 205, 1e-6);
    EXPECT_TRUE(t.WaterEnabled);
    EXPECT_EQ(t.GroundTexture, "kept");
    // Source column 0 is even: grey 255.
    EXPECT_FLOAT_EQ(t.Heights(0, 0), 255.0f / 1.7f);
    // Row 0 samples the top line; row 1 the line floor(511 - 511 / 204) = 508
    // from the bottom, line 3 from the top; the last row the bottom line.
    ImportGrid odd = g;
    // Copies column 1 into every column, so that the height depends on the line alone and the row
    // mapping can be checked at any column. Column 3 of the terrain would otherwise mix in the
    // choice between odd and even source columns.
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 512; ++c)
            odd.ImportHeights(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) =
                g.ImportHeights(static_cast<std::size_t>(r), 1);
    PictureToTerrain(odd, 205, false, 0, false, t);
    EXPECT_FALSE(t.WaterEnabled);
    EXPECT_EQ(t.Heights(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(t.Heights(1, 3), 3.0f / 1.7f);
    EXPECT_FLOAT_EQ(t.Heights(204, 3), static_cast<float>(511 % 256) / 1.7f);
}

// A picture smaller than the terrain fills every point: no row or column
// is left at height 0 beside the picture's heights (a cliff never drawn).
TEST(PictureImport, SmallPictureFillsEveryPointUpToItsFarEdges) {
    ImportGrid g;
    // Grey 200 but for the right column (100) and the bottom line (50).
    PictureToImportGrid(Picture(3, 2, [](int32_t col, int32_t line) { return Grey(line == 1 ? 50 : col == 2 ? 100 : 200); }), g);
    int reached = 0;
    WalkPicture(g, 102, false, [&](int32_t, int32_t, double) { ++reached; });
    EXPECT_EQ(reached, 102 * 102);
    Terrain t;
    // Terrain point c takes source column floor(c x 2 / 101), so only c = 101 reaches the right
    // column. Rows are rounded down from the bottom, so terrain row 0 alone takes the top line of
    // this two-line picture.
    PictureToTerrain(g, 102, false, 0, false, t);
    EXPECT_FLOAT_EQ(t.Heights(0, 0), 200.0f / 1.7f);
    EXPECT_FLOAT_EQ(t.Heights(0, 100), 200.0f / 1.7f);   // 100 x 2 / 101 = 1.98: column 1
    EXPECT_FLOAT_EQ(t.Heights(0, 101), 100.0f / 1.7f);   // the far column
    EXPECT_FLOAT_EQ(t.Heights(0, 50), 200.0f / 1.7f);    // the top line
    EXPECT_FLOAT_EQ(t.Heights(1, 50), 50.0f / 1.7f);     // floor(1 - 1 / 101) = 0: the bottom line
    EXPECT_FLOAT_EQ(t.Heights(101, 0), 50.0f / 1.7f);    // the bottom line
    EXPECT_FLOAT_EQ(t.Heights(101, 101), 50.0f / 1.7f);
}

TEST(PictureImport, InvertAndWaterInPreviewAndTerrain) {
    ImportGrid g;
    PictureToImportGrid(Picture(4, 4, [](int32_t col, int32_t) { return Grey(col == 0 ? 255 : 20); }), g);
    Terrain t;
    // Grey 20 inverted is 235, and the water level 10 is taken off before the division by 1.7. The
    // white column becomes 0, below that level, and gets the fixed -10 rather than (0 - 10) / 1.7,
    // about -5.9.
    PictureToTerrain(g, 102, true, 10, true, t);  // white inverted is 0: the lowest, under water
    EXPECT_EQ(t.Heights(0, 0), -10.0f);
    EXPECT_FLOAT_EQ(t.Heights(0, 50), (235.0f - 10.0f) / 1.7f);

    PreviewImage img;
    PicturePreview(g, 102, true, 50, false, img);
    ASSERT_EQ(img.Width, 102);
    // Terrain column 50 samples picture column floor(50 x 3 / 101) = 1, a grey one. With the level
    // at 50 it is drawn in blue only; with water off, further down, the same point shows its grey
    // value in the green channel.
    const uint8_t* px = &img.Rgb[3 * 50];  // a grey-20 point: 30 under water
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[2], 165);
    PicturePreview(g, 102, false, 50, false, img);
    EXPECT_EQ(img.Rgb[3 * 50 + 1], 20);
    EXPECT_EQ(img.Rgb[3 * 50 + 2], 0);
    EXPECT_EQ(img.Rgb[1], 255);  // column 0: white
}

// A picture that does not load is reported by its file and why.
TEST(PictureImport, TheErrorBoxNamesTheFileAndWhy) {
    const std::string dir = fixture::TempDir("picture-why");
    std::filesystem::create_directories(dir + "/folder.bmp");
    // An 18-byte Targa header with no pixels: byte 2 is the picture type (2 is true-colour), bytes
    // 12 and 14 are the low bytes of width and height, and byte 16 is the bits per pixel.
    std::vector<uint8_t> targa16(18, 0);
    targa16[2] = 2;
    targa16[12] = targa16[14] = 1;
    targa16[16] = 16;
    fixture::WriteFile(dir + "/grey16.tga", targa16);
    std::vector<uint8_t> mapped = targa16;
    mapped[2] = 1;  // colour-mapped
    // Raised to 24 so that the bit depth is acceptable and the type alone can be the reason
    // reported.
    mapped[16] = 24;
    fixture::WriteFile(dir + "/mapped.tga", mapped);
    fixture::WriteFile(dir + "/noise.jpg", std::vector<uint8_t>{1, 2, 3, 4});
    const struct {
        std::string file;
        std::string why;
    } cases[] = {
        {"missing.bmp", "The file does not exist."},
        {"folder.bmp", "It is a folder, not a picture file."},
        {"grey16.tga", "It is a Targa picture with fewer than 24 bits per pixel."},
        {"mapped.tga", "It is not a true-colour Targa picture."},
        {"noise.jpg", "The file does not appear to be a valid Picture file."},
    };
    for (const auto& c : cases) {
        // A new platform for each case, since the count below expects exactly one message per
        // failed load.
        fixture::FakePlatform platform;
        cDIBSection image;
        const std::string path = dir + "/" + c.file;
        EXPECT_FALSE(LoadImportPicture(path, image, platform)) << c.file;
        ASSERT_EQ(platform.messages.size(), 1u) << c.file;
        EXPECT_EQ(platform.messages[0].text, "Error Loading Picture File.\n" + path + "\n" + c.why);
        EXPECT_EQ(platform.messages[0].title, "Error");
    }
}

TEST(PictureExport, HeightAndColourCoding) {
    struct Case {
        float height;
        uint8_t grey;
        std::array<uint8_t, 3> colourBgr;
    };
    // Grey is the height rounded down plus 50, kept to 8 bits: -0.5 gives 49, and -60 gives -10,
    // which wraps to 246. Land is green at 40 + 1.4 per whole metre, so 205.9 gives 327, which
    // wraps to 71. Water is blue at 255 less 12 per metre, so -10 gives 135 and -60 gives -465,
    // which wraps to 47. NaN counts as height 0.
    const Case cases[] = {
        {-0.5f, 49, {243, 0, 0}},   {0.5f, 50, {0, 40, 0}},    {10.0f, 60, {0, 54, 0}},   {-10.0f, 40, {135, 0, 0}},
        {150.0f, 200, {0, 250, 0}}, {205.9f, 255, {0, 71, 0}}, {-60.0f, 246, {47, 0, 0}}, {NAN, 50, {0, 40, 0}},
    };
    for (const Case& c : cases) {
        const Terrain t = TerrainOf(2, 2, {0, 0, c.height, 0});
        cDIBSection img;
        ASSERT_TRUE(HeightMapImage(t, img));
        // Terrain row 1 is the picture's second line from the top: image row 0.
        EXPECT_EQ(img.Row(0)[0], c.grey) << c.height;
        EXPECT_EQ(img.Row(0)[2], c.grey) << c.height;
        // The top line holds terrain row 0, whose height 0 is grey 50, so a flipped image would
        // fail here.
        EXPECT_EQ(img.Row(1)[0], 50);
        ASSERT_TRUE(ColourMapImage(t, img));
        EXPECT_EQ(img.Row(0)[0], c.colourBgr[0]) << c.height;
        EXPECT_EQ(img.Row(0)[1], c.colourBgr[1]) << c.height;
        EXPECT_EQ(img.Row(0)[2], c.colourBgr[2]) << c.height;
    }
    cDIBSection img;
    // A terrain without points gives no image and is refused.
    EXPECT_FALSE(HeightMapImage(Terrain{}, img));
}

TEST(PictureExport, HeightMapRoundTripKeepsWholeMetres) {
    const Terrain t = TerrainOf(3, 2, {-12.0f, -0.5f, 0.0f, 77.9f, 150.0f, 3.25f});
    const std::string dir = fixture::TempDir("hm_roundtrip");
    cDIBSection img;
    ASSERT_TRUE(WriteHeightMapBmp(dir + "/h.bmp", t, img));
    DecodedPicture pic;
    ASSERT_TRUE(DecodeBmp(fixture::ReadFile(dir + "/h.bmp"), pic));
    cDIBSection back;
    ASSERT_TRUE(back.CreateFromPicture(pic));
    Terrain u;
    ASSERT_TRUE(HeightMapToTerrain(back, u));
    EXPECT_EQ(u.PointsX, 3);
    EXPECT_EQ(u.PointsZ, 2);
    const float expect[6] = {-10.0f, -1.0f, 0.0f, 77.0f, 150.0f, 3.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(u.Heights(static_cast<std::size_t>(i / 3), static_cast<std::size_t>(i % 3)), expect[i]) << i;
}

TEST(PictureExport, ExtensionChoosesTheFormat) {
    const Terrain t = TerrainOf(3, 2, {1, 2, 3, -1, -2, -3});
    const std::string dir = fixture::TempDir("pic_ext");
    struct Case {
        const char* name;
        bool bmp;
    };
    const Case cases[] = {{"a.bmp", true},  {"b.BMP", true},  {"c.Bmp", true},
                          {"d.tga", false}, {"e.png", false}, {"bmp", false}};
    for (const Case& c : cases) {
        cDIBSection img;
        ASSERT_TRUE(WriteColourMap(dir + "/" + c.name, t, img)) << c.name;
        const fixture::Bytes b = fixture::ReadFile(dir + "/" + c.name);
        if (c.bmp) {
            ASSERT_GE(b.size(), 54u);
            EXPECT_EQ(b[0], 'B');
            EXPECT_EQ(b[1], 'M');
            EXPECT_EQ(b.size(), 54u + 2 * 12);  // rows of 9 bytes padded to 12
        } else {
            ASSERT_EQ(b.size(), 18u + 18 + 1);
            EXPECT_EQ(b[2], 2);
            EXPECT_EQ(b[16], 24);
        }
    }
    cDIBSection img;
    for (const char* path : {"/nonexistent-folder/x.bmp", "/nonexistent-folder/x.tga"}) {
        const Status written = WriteColourMap(path, t, img);
        EXPECT_FALSE(written) << path;
        EXPECT_EQ(written.Path(), path);
        EXPECT_FALSE(written.Message().empty()) << path;
    }
}

TEST(BmpFile, DamagedBitmapsAreRefused) {
    // Blue holds the column, green the line and red a constant, so a swapped channel or a flipped
    // row shows in the decoded bytes, which run from the top line in the order red, green, blue.
    cDIBSection img = Picture(5, 3, [](int32_t c, int32_t l) {
        return std::array<uint8_t, 3>{uint8_t(c), uint8_t(l), 9};
    });
    const std::vector<uint8_t> good = EncodeBmp24(img);
    DecodedPicture pic;
    ASSERT_TRUE(DecodeBmp(good, pic));
    EXPECT_EQ(pic.width, 5);
    EXPECT_EQ(pic.height, 3);
    EXPECT_EQ(pic.rgb[3 * (5 * 2 + 4)], 9);      // line 2, col 4: red 9
    EXPECT_EQ(pic.rgb[3 * (5 * 2 + 4) + 2], 4);  // blue = col
    struct Case {
        const char* name;
        std::size_t at;
        uint8_t value;
        std::size_t cut;
    };
    // Each case changes one header byte of a good file: 10 is the offset of the pixels, 18 the
    // width, 28 the bits per pixel and 30 the compression. The two cuts write back the 'B' already
    // there, so only the shortening counts. The offset 0xFF points beyond the end of this 102-byte
    // file.
    const Case cases[] = {{"magic", 0, 'X', 0},   {"cut pixels", 0, 'B', 1}, {"cut header", 0, 'B', good.size() - 30},
                          {"RLE", 30, 1, 0},      {"16-bit", 28, 16, 0},     {"zero width", 18, 0, 0},
                          {"offset", 10, 0xFF, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        b[c.at] = c.value;
        b.resize(b.size() - c.cut);
        EXPECT_FALSE(DecodeBmp(b, pic)) << c.name;
    }
    // Every shorter prefix must be refused, from the empty file up to one that lacks only the last
    // padding byte of the final row.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DecodeBmp(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), pic)) << n;
}

// ------------------------------------------------------------ real readers

TEST(PictureExport, OtherProgramsReadTheFiles) {
    const std::string python = "/usr/bin/python3";
    const std::string identify = testutil::FindTool("identify");
    if (identify.empty() && access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "neither identify nor python3 is here";
    const Terrain t = TerrainOf(5, 3, {-0.5f, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 150});
    const std::string dir = fixture::TempDir("pic_readers");
    cDIBSection img;
    ASSERT_TRUE(WriteHeightMapBmp(dir + "/h.bmp", t, img));
    ASSERT_TRUE(WriteColourMap(dir + "/c.tga", t, img));
    ASSERT_TRUE(WriteColourMap(dir + "/c.bmp", t, img));
    if (!identify.empty()) {
        for (const char* f : {"h.bmp", "c.tga", "c.bmp"}) {
            const auto run = fixture::RunProcess(identify, {"-format", "%w %h %z", dir + "/" + f});
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, "5 3 8") << f;
        }
    }
    if (access(python.c_str(), X_OK) == 0) {
        const auto run =
            fixture::RunProcess(python, {"-c",
                                         "import sys\nfrom PIL import Image\n"
                                         "for f in sys.argv[1:]:\n"
                                         "  im = Image.open(f).convert('RGB')\n"
                                         "  print(im.size[0], im.size[1], im.getpixel((0,0)), im.getpixel((4,2)))\n",
                                         dir + "/h.bmp", dir + "/c.tga", dir + "/c.bmp"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out,
                  "5 3 (49, 49, 49) (200, 200, 200)\n"
                  "5 3 (0, 0, 243) (0, 250, 0)\n"
                  "5 3 (0, 0, 243) (0, 250, 0)\n");
    }
}

TEST(BmpFile, DecodesBitmapsOtherProgramsWrite) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string dir = fixture::TempDir("bmp_pil");
    // Seven pixels a line leave rows that need padding at each of these depths, for instance 21
    // bytes padded to 24 in the 24-bit file.
    const auto run = fixture::RunProcess(
        python, {"-c",
                 "import sys\nfrom PIL import Image\n"
                 "im = Image.new('RGB', (7, 3))\n"
                 "for x in range(7):\n  for y in range(3): im.putpixel((x, y), (x * 30, y * 40, 5))\n"
                 "im.save(sys.argv[1] + '/rgb.bmp')\n"
                 "im.convert('P', palette=Image.ADAPTIVE, colors=32).save(sys.argv[1] + '/pal.bmp')\n"
                 "im.convert('L').save(sys.argv[1] + '/grey.bmp')\n"
                 "im.convert('1').save(sys.argv[1] + '/mono.bmp')\n"
                 "im.convert('RGBA').save(sys.argv[1] + '/rgba.bmp')\n",
                 dir});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* f : {"rgb.bmp", "pal.bmp", "grey.bmp", "mono.bmp", "rgba.bmp"}) {
        const std::string path = dir + "/" + f;
        if (!std::ifstream(path)) continue;  // this PIL cannot write that kind
        DecodedPicture pic;
        ASSERT_TRUE(DecodeBmp(fixture::ReadFile(path), pic)) << f;
        EXPECT_EQ(pic.width, 7) << f;
        EXPECT_EQ(pic.height, 3) << f;
        // Exact colours are checked only where the conversion keeps them; the grey and one-bit
        // files no longer hold the original ones. The last pixel (6, 2) is 6 x 30, 2 x 40 and 5.
        if (std::string(f) == "rgb.bmp" || std::string(f) == "rgba.bmp") {
            const uint8_t* p = &pic.rgb[3 * (7 * 2 + 6)];
            EXPECT_EQ(p[0], 180) << f;
            EXPECT_EQ(p[1], 80) << f;
            EXPECT_EQ(p[2], 5) << f;
        }
    }
}

}  // namespace
}  // namespace zq
