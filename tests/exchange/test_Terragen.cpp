#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "ExchangeTestUtil.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/Terragen.h"
#include "scene/FileSystem.h"
#include "support/FakePlatform.h"

namespace zq {
namespace {

using testutil::LeBytes;

// A .ter file written from the published layout: header, the chunks named in
// `order` (each with its payload), then ALTW with the elevations.
struct TerFile {
    // One less than the points on a side: the cases with SIZE alone set 3 and expect 4 x 4. The
    // default 2 therefore agrees with the 3 x 3 counts and nine elevations below.
    int16_t size = 2;
    int32_t xpts = 3, ypts = 3;
    std::vector<std::string> order = {"SIZE", "XPTS", "YPTS", "SCAL", "CRAD", "CRVM"};
    bool altw = true;
    std::vector<int16_t> elevations = std::vector<int16_t>(9, 0);

    // Walks `order` and appends a payload for the tags it knows. Any other tag is written bare,
    // which is how the unknown-chunk cases are made. Nothing checks the fields against each other,
    // so a test can ask for counts that don't match the elevations.
    std::vector<uint8_t> Bytes() const {
        LeBytes o;
        o.chars("TERRAGENTERRAIN ");
        for (const std::string& c : order) {
            o.chars(c);
            // The 16-bit size is padded to four bytes, so the whole chunk takes 8. The cuts made
            // at 16 + 8 bytes in later tests rely on this.
            if (c == "SIZE") o.i16(size).u16(0);
            if (c == "XPTS") o.u32(static_cast<uint32_t>(xpts));
            if (c == "YPTS") o.u32(static_cast<uint32_t>(ypts));
            if (c == "SCAL") o.f32(30).f32(30).f32(30);
            if (c == "CRAD") o.f32(6370);
            if (c == "CRVM") o.u32(0);
            if (c == "EOF ") o.u32(0);
        }
        if (altw) {
            o.chars("ALTW").i16(80).i16(0);
            for (int16_t e : elevations) o.i16(e);
            o.chars("EOF ");
        }
        return o.b;
    }
};

// Builds a sample from its two bytes. 0xFF, 0 gives 0xFF00, which is -256 as a signed value: a
// high byte of -1 and no fraction.
int16_t Elev(uint8_t high, uint8_t low) { return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)); }

TEST(ReadTerragen, FixedOrderFileGivesSignedHighBytePlus128) {
    TerFile f;
    f.xpts = 3;
    f.ypts = 2;
    // First sample row is the grid's last row.
    f.elevations = {Elev(0x00, 0), Elev(0xFF, 0), Elev(0x80, 0), Elev(0x01, 0x80), Elev(0x7F, 0xFF), Elev(0xFE, 0x40)};
    ImportGrid g;
    ASSERT_TRUE(ReadTerragenBytes(f.Bytes(), g));
    ASSERT_EQ(g.ImportPointsX, 3);
    ASSERT_EQ(g.ImportPointsZ, 2);
    // The height is the signed sample / 256 + 128. The first three samples have high bytes 0, -1
    // and -128, so they give 128, 127 and 0, and they land in row 1 because the file starts with
    // the bottom row.
    EXPECT_EQ(g.ImportHeights(1, 0), 128.0f);
    EXPECT_EQ(g.ImportHeights(1, 1), 127.0f);
    EXPECT_EQ(g.ImportHeights(1, 2), 0.0f);
    // The low byte adds its fraction; the whole part stays the high byte's.
    EXPECT_EQ(g.ImportHeights(0, 0), 129.5f);
    // 0x7FFF is the highest sample: 127 + 128 with a fraction of 255/256. The next one, 0xFE40, is
    // -448, and -448 / 256 + 128 = 126.25, so the fraction is added upwards for negative samples
    // too.
    EXPECT_EQ(g.ImportHeights(0, 1), 255.0f + 255.0f / 256.0f);
    EXPECT_EQ(g.ImportHeights(0, 2), 126.25f);
}

// SIZE says 4 x 4 here while XPTS and YPTS say 4 x 2. The point counts must win when present, even
// in the row where SIZE comes after YPTS, and SIZE must serve for both sides when they are absent.
TEST(ReadTerragen, ChunksAreFoundByTag) {
    struct Case {
        const char* name;
        std::vector<std::string> order;
        int32_t expectX, expectZ;
    };
    const Case cases[] = {
        {"published order", {"SIZE", "XPTS", "YPTS", "SCAL", "CRAD", "CRVM"}, 4, 2},
        {"no planet chunks", {"SIZE", "XPTS", "YPTS", "SCAL"}, 4, 2},
        {"other order", {"SCAL", "CRVM", "YPTS", "SIZE", "CRAD", "XPTS"}, 4, 2},
        {"square from SIZE", {"SIZE", "SCAL"}, 4, 4},
        {"only SIZE", {"SIZE"}, 4, 4},
    };
    for (const Case& c : cases) {
        TerFile f;
        f.size = 3;
        f.xpts = 4;
        f.ypts = 2;
        f.order = c.order;
        // The number of samples follows the expected grid, 16 for the square cases and 8 for the
        // others. If it followed xpts and ypts, the square files would be too short to read.
        f.elevations.assign(static_cast<std::size_t>(c.expectX * c.expectZ), Elev(0x10, 0));
        ImportGrid g;
        ASSERT_TRUE(ReadTerragenBytes(f.Bytes(), g)) << c.name;
        EXPECT_EQ(g.ImportPointsX, c.expectX) << c.name;
        EXPECT_EQ(g.ImportPointsZ, c.expectZ) << c.name;
        // The far corner is read to show that the grid was allocated to its full size. The
        // sample's high byte is 16, hence 16 + 128 = 144.
        EXPECT_EQ(g.ImportHeights(static_cast<std::size_t>(c.expectZ - 1), static_cast<std::size_t>(c.expectX - 1)),
                  144.0f)
            << c.name;
    }
}

TEST(ReadTerragen, DamagedFilesAreRefusedAndLeaveTheGridAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    const TerFile good;
    const std::vector<uint8_t> goodBytes = good.Bytes();
    // Starts from a fresh valid file each time, so a case carries just the damage its lambda does.
    auto with = [&](const char* name, auto change) {
        TerFile f;
        change(f);
        cases.push_back({name, f.Bytes()});
    };
    cases.push_back({"empty", {}});
    // The header text is 16 bytes long, so this file stops exactly where the first chunk tag
    // should begin.
    cases.push_back({"header only", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 16)});
    {
        std::vector<uint8_t> b = goodBytes;
        b[3] = 'X';
        cases.push_back({"wrong magic", b});
    }
    {
        // Cut inside the last sample: 4 bytes of "EOF " and one of the sample.
        std::vector<uint8_t> b(goodBytes.begin(), goodBytes.end() - 5);
        cases.push_back({"samples cut short", b});
    }
    {
        // Keeps the 16-byte header, the 8-byte SIZE chunk and the first two letters of the XPTS
        // tag.
        std::vector<uint8_t> b(goodBytes.begin(), goodBytes.begin() + 16 + 8 + 2);
        cases.push_back({"cut inside a chunk", b});
    }
    with("no ALTW", [](TerFile& f) { f.altw = false; });
    with("EOF before ALTW", [](TerFile& f) { f.order.push_back("EOF "); });
    // Chunks are written without a length field, so a reader cannot tell how far to skip for a tag
    // it doesn't know and has to refuse the file.
    with("unknown chunk", [](TerFile& f) { f.order.insert(f.order.begin() + 1, "ABCD"); });
    with("no point counts", [](TerFile& f) { f.order = {"SCAL"}; });
    with("zero points", [](TerFile& f) { f.xpts = 0; });
    with("negative points", [](TerFile& f) { f.ypts = -3; });
    // 2^30 x 2^30 is 2^60 points. The low 32 bits of that product are zero, so a count worked out
    // in 32 bits would seem to need no data at all. The size check needs wider arithmetic, and
    // must come before memory is taken for the heights.
    with("counts far beyond the data", [](TerFile& f) { f.xpts = f.ypts = 1 << 30; });
    with("one sample short", [](TerFile& f) {
        f.elevations.pop_back();
        f.altw = true;
    });

    for (const Case& c : cases) {
        ImportGrid g;
        // A marker value. If the reader stored its counts before finding the damage, the 7 would
        // be gone after the refusal.
        g.ImportPointsX = 7;
        std::vector<uint8_t> bytes = c.bytes;
        // Eight samples and "EOF " make 20 bytes where nine samples need 18, so the tag has to go
        // or its letters could pass for the missing sample.
        if (std::string(c.name) == "one sample short") bytes.resize(bytes.size() - 4);  // drop "EOF "
        EXPECT_FALSE(ReadTerragenBytes(bytes, g)) << c.name;
        EXPECT_EQ(g.ImportPointsX, 7) << c.name;
    }
    ImportGrid g;
    EXPECT_TRUE(ReadTerragenBytes(goodBytes, g));
    EXPECT_FALSE(ReadTerragenFile("/nonexistent/file.ter", g));
}

TEST(ReadTerragen, ARefusedFileSaysWhatIsWrong) {
    const std::vector<uint8_t> goodBytes = TerFile{}.Bytes();
    auto with = [](auto change) {
        TerFile f;
        change(f);
        return f.Bytes();
    };
    std::vector<uint8_t> wrongMagic = goodBytes;
    wrongMagic[3] = 'X';
    const struct {
        std::vector<uint8_t> bytes;
        std::string why;
    } cases[] = {
        {wrongMagic, "it does not begin with TERRAGENTERRAIN"},
        {with([](TerFile& f) { f.order.insert(f.order.begin() + 1, std::string("AB\x01") + "D"); }),
         "it has a chunk this reader does not know (\"AB?D\")"},
        {with([](TerFile& f) { f.altw = false; }), "it ends before its ALTW chunk"},
        {std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 16 + 8 + 4 + 2), "it ends inside its XPTS chunk"},
        {with([](TerFile& f) { f.xpts = 0; }), "its grid has no points"},
        {std::vector<uint8_t>(goodBytes.begin(), goodBytes.end() - 5), "it ends before its 3 x 3 heights"},
        {with([](TerFile& f) { f.xpts = f.ypts = 1 << 30; }), "it ends before its 1073741824 x 1073741824 heights"},
    };
    for (const auto& c : cases) {
        ImportGrid g;
        const Status read = ReadTerragenBytes(c.bytes, g);
        EXPECT_FALSE(read) << c.why;
        EXPECT_EQ(read.Message(), c.why);
    }
}

// The error box names the file and the reason: one it cannot read, one that
// is not a Terragen terrain.
TEST(AskAndReadTerragen, TheErrorBoxNamesTheFileAndWhy) {
    const std::string dir = fixture::TempDir("terragen-why");
    const std::string missing = dir + "/missing.ter";
    const std::string bad = dir + "/bad.ter";
    fixture::WriteFile(bad, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 't', 'e', 'r'});
    fixture::FakePlatform platform;
    // One answer is used up per open dialog: the first call gets the path that was never created,
    // the second the nine bytes of plain text.
    platform.openAnswers = {missing, bad};
    ImportGrid g;
    EXPECT_FALSE(AskAndReadTerragen(g, platform));
    EXPECT_FALSE(AskAndReadTerragen(g, platform));
    ASSERT_EQ(platform.messages.size(), 2u);
    // The part in brackets is the system's own wording for a missing file, passed on to the user.
    EXPECT_EQ(platform.messages[0].text, "Error Loading Terragen File.\n" + missing +
                                             "\nThe file cannot be read (cannot open: No such file or directory).");
    EXPECT_EQ(platform.messages[1].text, "Error Loading Terragen File.\n" + bad +
                                             "\nThe file does not appear to be a valid Terragen Terrain file: it "
                                             "does not begin with TERRAGENTERRAIN.");
    EXPECT_EQ(platform.messages[1].title, "Error");
    EXPECT_EQ(platform.messages[1].icon, MessageIcon::Exclamation);
}

TEST(ReadTerragen, EveryTruncationIsRefused) {
    TerFile f;
    f.xpts = 5;
    f.ypts = 4;
    f.elevations.assign(20, Elev(0x12, 0x34));
    const std::vector<uint8_t> whole = f.Bytes();
    const std::size_t samplesEnd = whole.size() - 4;  // the closing "EOF " is optional
    for (std::size_t n = 0; n < whole.size(); ++n) {
        ImportGrid g;
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        EXPECT_EQ(ReadTerragenBytes(cut, g).IsOk(), n >= samplesEnd) << n;
    }
}

TEST(TerragenToTerrain, HeightsSpacingAndWater) {
    struct Case {
        float raw;
        bool water;
        int32_t w;
        float expect;
    };
    // With water on, w is taken off the raw height first. What is left above water is divided by
    // 1.7, as 150 - 100 = 50 gives 50 / 1.7. What is left below water is not divided but stops at
    // -10, so 95 gives -5 and 89, 11 under, gives -10. With water off w is ignored.
    const Case cases[] = {
        {128.0f, true, 0, 128.0f / 1.7f},  {127.0f, true, 0, 127.0f / 1.7f}, {0.0f, true, 0, 0.0f},
        {89.0f, true, 100, -10.0f},        {95.0f, true, 100, -5.0f},        {150.0f, true, 100, 50.0f / 1.7f},
        {89.0f, false, 100, 89.0f / 1.7f}, {0.0f, false, 100, 0.0f},
    };
    for (const Case& c : cases) {
        ImportGrid g;
        g.ImportPointsX = 257;
        g.ImportPointsZ = 2;
        g.ImportHeights.Allocate(257, 2);
        // Allocate takes the X count first, but the accessor takes the row first. The far corner
        // of a very unequal grid would expose the two being swapped.
        g.ImportHeights(1, 256) = c.raw;
        Terrain t;
        t.GroundTexture = "kept";
        TerragenToTerrain(g, c.water, c.w, t);
        EXPECT_NEAR(t.Heights(1, 256), c.expect, 1e-5) << c.raw << " w=" << c.w;
        EXPECT_EQ(t.WaterEnabled, c.water);
        EXPECT_EQ(t.PointsX, 257);
        // The spacing is 1024 divided by the number of points, not by the gaps between them: 1024
        // / 257 is about 3.984 and 1024 / 2 is 512.
        EXPECT_NEAR(t.SpacingX, 3.984f, 5e-4);
        EXPECT_EQ(t.SpacingZ, 512.0f);
        EXPECT_EQ(t.GroundTexture, "kept");
    }
}

// Under water, blue is 255 less three times the depth: raw 4 at level 10 is 6 deep, so 255 - 18 =
// 237. Above water, or with water off, green is the rounded raw height, so 9.75 gives 10, and
// 255.75 is held at 255 because 256 would not fit a byte.
TEST(TerragenPreview, BlueUnderWaterGreenAbove) {
    ImportGrid g;
    g.ImportPointsX = 4;
    g.ImportPointsZ = 1;
    g.ImportHeights.Allocate(4, 1);
    const float raws[4] = {4.0f, 9.75f, 100.4f, 255.75f};
    for (int c = 0; c < 4; ++c) g.ImportHeights(0, static_cast<std::size_t>(c)) = raws[c];
    PreviewImage img;
    TerragenPreview(g, true, 10, img);
    const std::vector<uint8_t> withWater = {0, 0, 237, 0, 0, 254, 0, 100, 0, 0, 255, 0};
    EXPECT_EQ(img.Rgb, withWater);
    TerragenPreview(g, false, 10, img);
    const std::vector<uint8_t> dry = {0, 4, 0, 0, 10, 0, 0, 100, 0, 0, 255, 0};
    EXPECT_EQ(img.Rgb, dry);
}

// ------------------------------------------------------------ real files

struct GdalCase {
    const char* name;
    int cols, rows;
};

class GdalTerragen : public ::testing::TestWithParam<GdalCase> {};

// Writes a text grid, lets gdal_translate turn it into a .ter file, and compares the heights read
// back with the values that went in.
TEST_P(GdalTerragen, ImportsWithTheRightSizeAndHeights) {
    const std::string gdal = testutil::FindTool("gdal_translate");
    if (gdal.empty()) GTEST_SKIP() << "gdal_translate is not installed";
    const GdalCase& c = GetParam();
    const std::string dir = fixture::TempDir(std::string("gdal_") + c.name);
    // Heights rise along each row and from the top row down, so orientation shows.
    std::string asc = "ncols " + std::to_string(c.cols) + "\nnrows " + std::to_string(c.rows) +
                      "\nxllcorner 0\nyllcorner 0\ncellsize 30\n";
    // Ten per row and one per column keeps the values distinct as long as a row has no more than
    // ten columns, so a flipped or transposed grid cannot match by chance.
    auto value = [&](int row, int col) { return 10.0 * row + col; };
    for (int r = 0; r < c.rows; ++r) {
        for (int col = 0; col < c.cols; ++col) asc += std::to_string(value(r, col)) + " ";
        asc += "\n";
    }
    fixture::WriteFile(dir + "/in.asc", fixture::Bytes(asc.begin(), asc.end()));
    // The user range runs from 0 to the last value, which is the largest since values rise along
    // both axes. For the wide case that is 10 * 2 + 6 = 26.
    const auto run =
        fixture::RunProcess(gdal, {"-q", "-of", "Terragen", "-ot", "Float32", "-co", "MINUSERPIXELVALUE=0", "-co",
                                   "MAXUSERPIXELVALUE=" + std::to_string(value(c.rows - 1, c.cols - 1)),
                                   dir + "/in.asc", dir + "/out.ter"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    ImportGrid g;
    ASSERT_TRUE(ReadTerragenFile(dir + "/out.ter", g));
    ASSERT_EQ(g.ImportPointsX, c.cols);
    ASSERT_EQ(g.ImportPointsZ, c.rows);
    // GDAL scales the data to fill the 16-bit range; the raw heights are the
    // same affine map of the input everywhere, the top line being row 0.
    const double lo = g.ImportHeights(0, 0);
    const double hi = g.ImportHeights(static_cast<std::size_t>(c.rows - 1), static_cast<std::size_t>(c.cols - 1));
    ASSERT_GT(hi, lo);
    // The first input value is 0, so `lo` is the offset of the map and the last value alone fixes
    // its slope. The 2.0 / 256 allowed below is two steps of a 16-bit sample.
    const double scale = (hi - lo) / value(c.rows - 1, c.cols - 1);
    for (int r = 0; r < c.rows; ++r)
        for (int col = 0; col < c.cols; ++col)
            EXPECT_NEAR(g.ImportHeights(static_cast<std::size_t>(r), static_cast<std::size_t>(col)),
                        lo + scale * value(r, col), 2.0 / 256)
                << r << "," << col;

    // The same file without its ALTW chunk is refused.
    fixture::Bytes bytes = fixture::ReadFile(dir + "/out.ter");
    // Built from a range rather than a C string, so zero bytes in the binary file don't end the
    // search early.
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t altw = text.find("ALTW");
    ASSERT_NE(altw, std::string::npos);
    bytes.resize(altw);
    EXPECT_FALSE(ReadTerragenBytes(bytes, g));
}

// One wide and one tall grid are needed because the square one would hide swapped axes. The names
// become part of the test names, so they must stay letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, GdalTerragen,
                         ::testing::Values(GdalCase{"square", 5, 5}, GdalCase{"wide", 7, 3}, GdalCase{"tall", 2, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq
