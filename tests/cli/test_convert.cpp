#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/Chunk3DS.h"
#include "exchange/ExchangeTestUtil.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::RunQuarrex;
using testutil::LeBytes;

// A .ter file of 2 x 2 points from the published layout: high bytes 0x00,
// 0xFF, 0x80, 0x40, raw 128, 127, 0, 192 (the first sample row is the grid's
// last row).
fixture::Bytes TerBytes() {
    // SIZE holds the points per side minus one, so 1 means 2 x 2. The raw value is the sample's
    // signed high byte plus 128: 0xFF is -1 and gives 127, 0x80 is -128 and gives 0. The last two
    // samples make up grid row 0, which therefore holds raw 0 and 192.
    LeBytes o;
    o.chars("TERRAGENTERRAIN ").chars("SIZE").u16(1).u16(0).chars("SCAL").f32(30).f32(30).f32(30);
    o.chars("ALTW").u16(80).u16(0).u16(0x0000).u16(0xFF00).u16(0x8000).u16(0x4000).chars("EOF ");
    return o.b;
}

// A 24-bit bitmap whose pixel (col, line from the top) is grey `g(col, line)`.
template <class G>
fixture::Bytes GreyBmp(int w, int h, G g) {
    // BMP lines are padded to a multiple of 4 bytes: six pixels take 18 bytes, so the stride is 20
    // and each line ends in two zero bytes.
    const int stride = (3 * w + 3) & ~3;
    LeBytes o;
    o.chars("BM").u32(static_cast<uint32_t>(54 + stride * h)).u32(0).u32(54).u32(40);
    o.u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(24).u32(0);
    o.u32(static_cast<uint32_t>(stride * h)).u32(2835).u32(2835).u32(0).u32(0);
    // A positive height in the header means bottom-up storage, so the last picture line is written
    // first, while g still gets lines counted from the top.
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) o.u8(g(x, row)).u8(g(x, row)).u8(g(x, row));
        for (int p = 3 * w; p < stride; ++p) o.u8(0);
    }
    return o.b;
}

TerrainChunk ReadTerrain(const std::string& path) {
    TerrainChunk c;
    EXPECT_TRUE(ReadTerrainFileBytes(fixture::ReadFile(path), c)) << path;
    return c;
}

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-convert");
        ter = fixture::WriteFile(dir + "/in.ter", TerBytes());
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(4, 3).Serialize());
    }
    std::string dir, ter, track, terrain;
};

TEST_F(Convert, TerragenWithWaterChoices) {
    struct Case {
        std::vector<std::string> options;
        bool water;
        float h[4];  // rows 0 and 1
    };
    // Heights are (raw - water level) / 1.7, held at -10 from below. With --water 100, raw 0 would
    // give -58.8 and becomes -10, while raw 192 gives 92 / 1.7. Without a level nothing is
    // subtracted, and --no-water gives the same heights with the water flag off.
    const Case cases[] = {
        {{}, true, {0.0f, 192.0f / 1.7f, 128.0f / 1.7f, 127.0f / 1.7f}},
        {{"--water", "100"}, true, {-10.0f, 92.0f / 1.7f, 28.0f / 1.7f, 27.0f / 1.7f}},
        {{"--no-water"}, false, {0.0f, 192.0f / 1.7f, 128.0f / 1.7f, 127.0f / 1.7f}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert", ter, dir + "/t.zytera"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = RunQuarrex(args);
        // The cases share one output name, so going on after a failure would read the previous
        // case's terrain.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const TerrainChunk t = ReadTerrain(dir + "/t.zytera");
        EXPECT_EQ(t.PointsX, 2);
        EXPECT_EQ(t.SpacingX, 512.0f);
        EXPECT_EQ(t.WaterEnabled, c.water);
        EXPECT_EQ(t.GroundTexture, "teratextures\\GrassTerrain.jpg");  // the default textures
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(t.Heights(static_cast<std::size_t>(i / 2), static_cast<std::size_t>(i % 2)), c.h[i]) << i;
    }
}

TEST_F(Convert, HeightMapAndPictureInputs) {
    const std::string bmp =
        fixture::WriteFile(dir + "/h.bmp", GreyBmp(6, 4, [](int x, int line) { return x == 0 ? 0 : 128 + line; }));
    auto r = RunQuarrex({"convert", bmp, dir + "/h.zytera", "--heightmap"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TerrainChunk t = ReadTerrain(dir + "/h.zytera");
    EXPECT_EQ(t.PointsX, 6);
    EXPECT_EQ(t.PointsZ, 4);
    EXPECT_TRUE(t.WaterEnabled);
    EXPECT_EQ(t.Heights(0, 0), -10.0f);
    EXPECT_EQ(t.Heights(0, 1), 78.0f);
    EXPECT_EQ(t.Heights(3, 1), 81.0f);

    r = RunQuarrex(
        {"convert", bmp, dir + "/p.zytera", "--picture", "--structure", "low", "--invert", "--water", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    t = ReadTerrain(dir + "/p.zytera");
    // The low structure sets the grid size, not the picture: this one is 6 pixels wide, the ones
    // in the next test 40, and both give 102 points.
    EXPECT_EQ(t.PointsX, 102);
    EXPECT_TRUE(t.WaterEnabled);
    EXPECT_FLOAT_EQ(t.Heights(0, 0), (255.0f - 100.0f) / 1.7f);   // black inverted
    EXPECT_FLOAT_EQ(t.Heights(0, 60), (127.0f - 100.0f) / 1.7f);  // top-line grey 128 inverted
    // A .bmp can be meant as a height map or as a picture, so with neither option the call is a
    // usage mistake.
    r = RunQuarrex({"convert", bmp, dir + "/x.zytera"});
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(r.err.find("--heightmap"), std::string::npos) << r.err;
}

// A bitmap given a height option is height data: one point per pixel, its
// grey levels mapped by --heights (it was once refused for wanting
// --heightmap or --picture, which the message itself offered --heights for).
TEST_F(Convert, ABitmapWithAHeightOptionIsReadAsHeightData) {
    const std::string bmp = fixture::WriteFile(dir + "/g.bmp", GreyBmp(5, 3, [](int x, int) { return x * 50; }));
    const auto r = RunQuarrex({"convert", bmp, dir + "/g.zytera", "--heights", "range:0,51", "--extent", "stretch"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TerrainChunk t = ReadTerrain(dir + "/g.zytera");
    EXPECT_EQ(t.PointsX, 5);
    EXPECT_EQ(t.PointsZ, 3);
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 3; ++z) EXPECT_FLOAT_EQ(t.Heights(z, x), x * 10.0f) << x << "," << z;
}

TEST_F(Convert, PicturesOfOtherFormats) {
    const std::string python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    const auto made =
        fixture::RunProcess(python, {"-c",
                                     "import sys\nfrom PIL import Image\n"
                                     "im = Image.new('RGB', (40, 30), (200, 200, 200))\n"
                                     "for f in ('p.gif', 'p.jpg', 'p.tga'): im.save(sys.argv[1] + '/' + f)\n",
                                     dir});
    if (made.exitCode != 0) GTEST_SKIP() << "PIL cannot write the pictures: " << made.err;
    for (const char* f : {"p.gif", "p.jpg", "p.tga"}) {
        const auto r = RunQuarrex({"convert", dir + "/" + f, dir + "/p.zytera", "--structure", "low"});
        ASSERT_EQ(r.exitCode, 0) << f << r.err;
        const TerrainChunk t = ReadTerrain(dir + "/p.zytera");
        EXPECT_EQ(t.PointsX, 102) << f;
        EXPECT_NEAR(t.Heights(0, 0), 200.0f / 1.7f, 2.0f / 1.7f) << f;  // JPEG may shift a grey level
    }
}

TEST_F(Convert, TerrainToEveryOutput) {
    struct Case {
        const char* out;
        std::vector<std::string> options;
        std::size_t minSize;
        std::string head;
    };
    // The smallest sizes follow from 4 x 3 points: a BMP has 54 header bytes and 3 lines of 12,
    // which need no padding, and a TGA has 18 header bytes, 36 of pixels and at least one more.
    // The TGA head is given its length of 3 because a plain literal would end at its first zero
    // byte.
    const Case cases[] = {
        {"o.bmp", {}, 54 + 3 * 12, "BM"},
        {"o2.bmp", {"--picture"}, 54 + 3 * 12, "BM"},
        {"o.tga", {}, 18 + 36 + 1, std::string("\0\0\2", 3)},
        {"o.obj", {}, 100, "# Zyntra Quarrex v1.3\r\n# Terrain Size: 4 x 3\r\n"},
        {"o.3ds", {}, 42 + 168, "MM"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert", terrain, dir + "/" + c.out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << c.out << r.err;
        const fixture::Bytes b = fixture::ReadFile(dir + "/" + c.out);
        EXPECT_GE(b.size(), c.minSize) << c.out;
        EXPECT_EQ(std::string(b.begin(), b.begin() + static_cast<long>(std::min(b.size(), c.head.size()))), c.head)
            << c.out;
    }
    // Height map grey vs colour map green for the same point: height 0.25 at (0, 0).
    const fixture::Bytes hm = fixture::ReadFile(dir + "/o.bmp");
    const fixture::Bytes cm = fixture::ReadFile(dir + "/o2.bmp");
    const std::size_t topLeft = 54 + 2 * 12;  // bottom-up: the top line is stored last
    // A grey pixel has the same value in each channel, so the first byte will do. The colour map
    // needs the offset of 1, as BMP stores blue, green, red.
    EXPECT_EQ(hm[topLeft], 50);
    EXPECT_EQ(cm[topLeft + 1], 40);
}

TEST_F(Convert, ThreeDSWithTrackAndColours) {
    auto r = RunQuarrex({"convert", terrain, dir + "/t.3ds", "--track", track, "--no-uv", "--terrain-colors",
                         "010203,040506,070809", "--track-colors", "A0B0C0,D0E0F0,FFFFFF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fixture::Bytes b = fixture::ReadFile(dir + "/t.3ds");
    const auto file = testutil::Walk3DS(b);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.materials, 2);
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_EQ(file.objects[0].name, "TERA0000");
    // 4 x 3 points enclose 3 x 2 cells of two triangles each, so 12 faces.
    EXPECT_EQ(file.objects[0].faces, 2 * 3 * 2);
    EXPECT_EQ(file.objects[0].uvs, -1);
    EXPECT_EQ(file.objects[1].name, "TRCK0000");
    EXPECT_EQ(file.objects[1].material, "MATER001");
    EXPECT_EQ(file.objects[1].faces % 8, 0);
    // Ambient of the terrain material: chunk 0xA010 > 0x0011 holds 01 02 03.
    const std::string s(b.begin(), b.end());
    // IDs and lengths are little-endian, and a length counts its own 6-byte header: the inner
    // chunk is 6 + 3 = 9 bytes, the outer 6 + 9 = 15. The explicit 15 keeps the zero bytes in the
    // search string. The next check finds the second track colour in 0xA020.
    EXPECT_NE(s.find(std::string("\x10\xA0\x0F\0\0\0\x11\0\x09\0\0\0\x01\x02\x03", 15)), std::string::npos);
    EXPECT_NE(s.find(std::string("\x20\xA0\x0F\0\0\0\x11\0\x09\0\0\0\xD0\xE0\xF0", 15)), std::string::npos);

    r = RunQuarrex({"convert", terrain, dir + "/u.3ds"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto plain = testutil::Walk3DS(fixture::ReadFile(dir + "/u.3ds"));
    ASSERT_EQ(plain.objects.size(), 1u);
    EXPECT_EQ(plain.materials, 1);
    EXPECT_EQ(plain.objects[0].uvs, plain.objects[0].vertices);
}

TEST_F(Convert, IntoTrackKeepsItsOtherRecords) {
    const auto r = RunQuarrex({"convert", ter, dir + "/out.zytrack", "--into", track});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TrackData before, after;
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(track), before));
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(dir + "/out.zytrack"), after));
    EXPECT_EQ(after.Segments.Segments.size(), before.Segments.Segments.size());
    EXPECT_EQ(after.Trees.size(), before.Trees.size());
    EXPECT_EQ(after.Env.Text2, before.Env.Text2);
    ASSERT_TRUE(after.Terra.Present);
    EXPECT_EQ(after.Terra.PointsX, 2);
    EXPECT_FLOAT_EQ(after.Terra.Heights(1, 0), 128.0f / 1.7f);

    // A track's terrain as input.
    const auto back = RunQuarrex({"convert", dir + "/out.zytrack", dir + "/back.zytera"});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(ReadTerrain(dir + "/back.zytera").PointsX, 2);
}

TEST_F(Convert, FailuresExitWithAMessageAndWriteNothing) {
    fixture::Bytes damaged = TerBytes();
    // Cuts the 4-byte end mark and 3 bytes of samples, so the altitude data itself is short.
    damaged.resize(damaged.size() - 7);
    const std::string bad = fixture::WriteFile(dir + "/bad.ter", damaged);
    const std::string keep = fixture::WriteFile(dir + "/keep.zytera", {1, 2, 3});
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Most cases aim at the existing keep file, which shows that a failed call leaves an old
    // output alone. The in.xyz source does not exist, yet the answer is 64 and not 2, so its
    // extension is judged before the file is looked for.
    const Case cases[] = {
        {{"convert", bad, keep}, 2, "Terragen"},
        {{"convert", dir + "/missing.ter", keep}, 2, "no such file"},
        {{"convert", ter, keep + ".zytrack"}, 64, "--into"},
        {{"convert", ter, dir + "/x.webp"}, 64, "not a terrain target"},
        {{"convert", ter, dir + "/no-folder/x.zytera"}, 2, "no-folder"},
        {{"convert", track, dir + "/x.3ds", "--track", bad}, 2, "bad.ter"},
        {{"convert", ter}, 64, "usage"},
        {{"convert", ter, keep, "--water", "200"}, 64, "--water"},
        {{"convert", ter, keep, "--structure", "huge"}, 64, "--structure"},
        {{"convert", ter, keep, "--terrain-colors", "12345,1,2"}, 64, "--terrain-colors"},
        {{"convert", ter, keep, "--frobnicate"}, 64, "--frobnicate"},
        {{"convert", ter, keep, "--no-water", "--water", "20"}, 64, "not both"},
        {{"convert", ter, keep, "--no-water", "--no-water"}, 64, "more than once"},
        {{"convert", ter, keep, "--heightmap", "--picture"}, 64, "not both"},
        {{"convert", dir + "/in.xyz", keep}, 64, "not a terrain source"},
    };
    for (const Case& c : cases) {
        const auto r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args[1] << " " << c.args.back() << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(fixture::ReadFile(keep), (fixture::Bytes{1, 2, 3}));
    }
    EXPECT_FALSE(std::ifstream(dir + "/x.3ds").good());
    EXPECT_FALSE(std::ifstream(keep + ".zytrack").good());
}

}  // namespace
}  // namespace zq
