// The shared image, the Targa reader and writer, picture loading through the
// platform, texture names on disk and the colour chooser's colour word.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakePlatform.h"
#include "RenderFixture.h"
#include "render/Textures.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "picture/AppPath.h"
#include "picture/PngWrite.h"
#include "picture/mColorDialog.h"
#include "picture/mPictureLoader.h"
#include "picture/mSaveTGA.h"

namespace zq {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 18 header bytes. Width and height are 16-bit, low byte first, at bytes 12 and 14, so
// 65535 becomes 0xFF 0xFF. The ID length and palette fields stay zero, which puts the pixels
// straight behind the header.
Bytes TargaHeader(uint8_t type, int w, int h, uint8_t bits, uint8_t descriptor = 0) {
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), bits, descriptor};
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 4 x 2 pixels, distinct bytes, in file order (bottom row first).
Bytes EightPixels() {
    // Bytes run 10, 17, 24 and so on to 10 + 23 * 7 = 171. None repeats and none is zero, so a
    // misplaced byte or a pixel left black is noticed.
    Bytes p;
    for (int i = 0; i < 24; ++i) p.push_back(static_cast<uint8_t>(10 + i * 7));
    return p;
}

int16_t LoadBytes(const Bytes& file, cDIBSection& image) { return ReadTarga(file, image); }

// Gives the pixels row after row with the scan-line padding left out, so results compare directly
// with file bytes whatever the width.
Bytes TextureBytes(const cDIBSection& image) {
    Bytes out;
    ImageToTextureBytes(image, out);
    return out;
}

bool HaveTool(const char* path) { return std::filesystem::exists(path); }

TEST(DIBSection, RowsArePaddedToFourBytes) {
    cDIBSection img;
    // Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes and gets 16,
    // width 7 needs 21 and gets 24.
    for (auto [w, stride] : {std::pair{1, 4}, {2, 8}, {4, 12}, {5, 16}, {7, 24}}) {
        ASSERT_TRUE(img.Create(w, 3));
        EXPECT_EQ(img.BytesPerScanLine(), stride) << w;
        EXPECT_EQ(img.Width(), w);
        EXPECT_EQ(img.Height(), 3);
    }
    EXPECT_FALSE(img.Create(0, 5));
    EXPECT_EQ(img.Width(), 0);  // nothing kept
    EXPECT_EQ(img.DIBSectionBitsPtr(), nullptr);
}

TEST(DIBSection, PictureComesInBottomUpAsBlueGreenRed) {
    DecodedPicture pic;
    pic.width = 2;
    pic.height = 2;
    pic.rgb = {1, 2, 3, 4, 5, 6,     // top row
               7, 8, 9, 10, 11, 12};  // bottom row
    cDIBSection img;
    ASSERT_TRUE(img.CreateFromPicture(pic));
    // The bottom row comes first and each pixel is turned round: 7, 8, 9 becomes 9, 8, 7. At width
    // 2 a scan line has 8 bytes, but only the 6 that hold pixels are returned.
    EXPECT_EQ(TextureBytes(img), (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    std::vector<std::vector<uint8_t>> rows;
    ImageToRows(img, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (Bytes{3, 2, 1, 6, 5, 4}));
    const DecodedPicture back = img.ToPicture();
    EXPECT_EQ(back.rgb, pic.rgb);
    pic.rgb.pop_back();  // too few bytes for its size
    EXPECT_FALSE(img.CreateFromPicture(pic));
}

TEST(Targa, UncompressedGivesTheFileBytesInOrder) {
    cDIBSection img;
    ASSERT_EQ(LoadBytes(Join(TargaHeader(2, 4, 2, 24), EightPixels()), img), 0);
    EXPECT_EQ(img.Width(), 4);
    EXPECT_EQ(img.Height(), 2);
    EXPECT_EQ(TextureBytes(img), EightPixels());
}

TEST(Targa, RunLengthEqualsUncompressed) {
    const Bytes px = EightPixels();
    auto pixel = [&](int i) { return Bytes(px.begin() + 3 * i, px.begin() + 3 * i + 3); };
    // Raw packet of 3, then pixel 3 repeated? No: build the same picture with a
    // repeat by making pixels 4..6 equal.
    Bytes same = px;
    // Bytes 12..14 are pixel 4; copied over pixels 5 and 6 they give a run of three.
    for (int i = 5; i <= 6; ++i) std::copy_n(px.begin() + 12, 3, same.begin() + 3 * i);
    // The low seven bits of a packet's first byte hold the count less one, and the high bit marks
    // a repeat: 2 is three raw pixels, 0x82 is one pixel used three times. The four packets make 3
    // + 1 + 3 + 1 = 8 pixels.
    Bytes rle = {2};  // raw, 3 pixels
    for (int i = 0; i < 3; ++i) rle = Join(rle, pixel(i));
    rle = Join(Join(rle, {0}), pixel(3));  // raw, 1 pixel
    rle = Join(Join(rle, {0x82}), Bytes(px.begin() + 12, px.begin() + 15));  // 3 x pixel 4
    rle = Join(Join(rle, {0}), pixel(7));
    cDIBSection a, b;
    ASSERT_EQ(LoadBytes(Join(TargaHeader(10, 4, 2, 24), rle), a), 0);
    ASSERT_EQ(LoadBytes(Join(TargaHeader(2, 4, 2, 24), same), b), 0);
    EXPECT_EQ(TextureBytes(a), TextureBytes(b));
}

TEST(Targa, ThirtyTwoBitsDropTheFourthByteStoredOrRunLength) {
    Bytes px32, rle;
    const Bytes px = EightPixels();
    for (int i = 0; i < 8; ++i) {
        Bytes p(px.begin() + 3 * i, px.begin() + 3 * i + 3);
        // 0xEE, 238, is above every byte of EightPixels, so a fourth byte that slipped through
        // would show.
        p.push_back(0xEE);
        px32 = Join(px32, p);
    }
    // The packet runs across the end of the first row of 4, so the reader must not take a row's
    // end for a packet's end.
    rle = Join({7}, px32);  // one raw packet of 8 pixels
    cDIBSection img;
    ASSERT_EQ(LoadBytes(Join(TargaHeader(2, 4, 2, 32), px32), img), 0);
    EXPECT_EQ(TextureBytes(img), px);
    ASSERT_EQ(LoadBytes(Join(TargaHeader(10, 4, 2, 32), rle), img), 0);
    EXPECT_EQ(TextureBytes(img), px);
}

// `packets` run-length packets of 128 grey pixels each.
Bytes FullRuns(std::size_t packets) {
    Bytes b;
    b.reserve(packets * 4);
    for (std::size_t i = 0; i < packets; ++i) b.insert(b.end(), {0xFF, 90, 90, 90});
    return b;
}

TEST(Targa, RefusedAndDamagedFiles) {
    struct Case {
        const char* what;
        Bytes file;
        int16_t code;
    };
    const Case cases[] = {
        {"16 bits", Join(TargaHeader(2, 4, 2, 16), Bytes(16, 1)), -1},
        {"palette type 1", Join(TargaHeader(1, 4, 2, 24), EightPixels()), -2},
        {"grey type 3", Join(TargaHeader(3, 4, 2, 24), EightPixels()), -2},
        {"header cut short", Bytes{0, 0, 2, 0, 0}, -1},
        {"empty file", Bytes{}, -1},
        {"no width", TargaHeader(2, 0, 2, 24), -3},
        {"huge size, few bytes", Join(TargaHeader(10, 65535, 65535, 24), Bytes(40, 0x81)), -3},
        // Whole runs of 128 pixels, 8 MB of them: every pixel is there, but a
        // quarter of a billion is more than any picture the editor takes.
        {"a quarter of a billion pixels", Join(TargaHeader(10, 16384, 16384, 24), FullRuns(16384 * 16384 / 128)), -3},
    };
    for (const Case& c : cases) {
        cDIBSection img;
        EXPECT_EQ(LoadBytes(c.file, img), c.code) << c.what;
    }
}

TEST(Targa, PicturesWithoutPixelsAreRefused) {
    // Found by fuzzing: a zero-width picture followed by pixel data.
    const Bytes fuzzed = {0, 0, 2, 0, 42, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 224, 255, 255, 254, 249, 252, 4, 5,
                          6, 7, 8, 9, 0, 0, 80, 2, 11, 12, 49, 80, 80, 80, 14, 15};
    for (const Bytes& file : {fuzzed, Join(TargaHeader(2, 0, 3, 24), EightPixels()),
                              Join(TargaHeader(2, 4, 0, 24), EightPixels()), Join(TargaHeader(10, 0, 0, 32), {0x81, 1})}) {
        cDIBSection image;
        EXPECT_NE(LoadBytes(file, image), 0);
    }
}

TEST(Targa, ShortDataLeavesTheRestBlackAndOverlongRunsStopAtTheImage) {
    cDIBSection img;
    // Uncompressed, only 2 of 8 pixels present.
    const Bytes px = EightPixels();
    ASSERT_EQ(LoadBytes(Join(TargaHeader(2, 4, 2, 24), Bytes(px.begin(), px.begin() + 6)), img), 0);
    Bytes want(24, 0);
    std::copy_n(px.begin(), 6, want.begin());
    EXPECT_EQ(TextureBytes(img), want);
    // Run-length: a raw packet that promises 5 pixels but the file ends after 1 and a half.
    ASSERT_EQ(LoadBytes(Join(TargaHeader(10, 4, 2, 24), {4, 1, 2, 3, 4, 5}), img), 0);
    // Bytes 4 and 5 are only part of a pixel and are dropped, so nothing but the first pixel is
    // set.
    want.assign(24, 0);
    want[0] = 1, want[1] = 2, want[2] = 3;
    EXPECT_EQ(TextureBytes(img), want);
    // A repeat of 128 pixels into an image of 8, then more packets: cut at 8.
    ASSERT_EQ(LoadBytes(Join(TargaHeader(10, 4, 2, 24), {0xFF, 9, 8, 7, 0xFF, 1, 1, 1}), img), 0);
    // The byte at each pixel's start is the 9 of the first run; a 1 would mean the second packet
    // was still written.
    for (std::size_t i = 0; i < 24; i += 3) EXPECT_EQ(TextureBytes(img)[i], 9);
    // A repeat packet whose pixel is cut off.
    ASSERT_EQ(LoadBytes(Join(TargaHeader(10, 4, 2, 24), {0x83, 9}), img), 0);
    EXPECT_EQ(TextureBytes(img), Bytes(24, 0));
}

TEST(LoadImageFile, CodesForPathsAndPicturesThroughThePlatform) {
    const std::string dir = fixture::TempDir("render_load_image");
    fixture::FakePlatform platform;
    cDIBSection img;
    EXPECT_EQ(LoadImageFile(dir, img, platform), -5);
    EXPECT_EQ(LoadImageFile(dir + "/", img, platform), -5);
    EXPECT_EQ(LoadImageFile(dir + "/missing.tga", img, platform), -4);

    // The platform has been given no picture yet, so success means the file went to the Targa
    // reader in spite of its upper-case extension.
    const std::string tga = fixture::WriteFile(dir + "/Pic.TGA", Join(TargaHeader(2, 4, 2, 24), EightPixels()));
    EXPECT_EQ(LoadImageFile(tga, img, platform), 0);
    EXPECT_EQ(TextureBytes(img), EightPixels());

    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0x01};
    DecodedPicture pic;
    pic.width = 1;
    pic.height = 1;
    pic.rgb = {200, 100, 50};
    // The fake platform decodes by lookup: these four bytes are only a key for pic, not a real
    // JPEG.
    platform.pictures[jpeg] = pic;
    const std::string jpg = fixture::WriteFile(dir + "/pic.jpg", jpeg);
    EXPECT_EQ(LoadImageFile(jpg, img, platform), 0);
    EXPECT_EQ(TextureBytes(img), (Bytes{50, 100, 200}));
    // Bytes no decoder understands are a failure, never an empty success.
    const std::string bad = fixture::WriteFile(dir + "/bad.bmp", Bytes{1, 2, 3});
    EXPECT_EQ(LoadImageFile(bad, img, platform), -3);
}

TEST(SaveTGA, FourByTwoIsFortyThreeBytesAndReadsBack) {
    const std::string dir = fixture::TempDir("render_save_tga");
    const Bytes px = EightPixels();
    // SaveTGA takes the rows in file order, so rows[0] is the bottom one.
    std::vector<std::vector<uint8_t>> rows = {Bytes(px.begin(), px.begin() + 12), Bytes(px.begin() + 12, px.end())};
    const std::string path = dir + "/out.tga";
    ASSERT_TRUE(SaveTGA(path, rows, 4, 2));
    const Bytes file = fixture::ReadFile(path);
    // 18 header bytes, 4 * 2 * 3 = 24 of pixels and one closing zero.
    ASSERT_EQ(file.size(), 43u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), TargaHeader(2, 4, 2, 24));
    EXPECT_EQ(file.back(), 0);
    cDIBSection img;
    ASSERT_EQ(ReadTarga(file, img), 0);
    EXPECT_EQ(TextureBytes(img), px);

    EXPECT_TRUE(SaveTGA("", rows, 4, 2));  // nothing to do
    EXPECT_FALSE(SaveTGA(dir + "/no/such/folder/out.tga", rows, 4, 2));
    EXPECT_FALSE(SaveTGA(dir + "/big.tga", rows, 70000, 2));
}

TEST(SaveTGA, OtherProgramsReadIt) {
    const std::string dir = fixture::TempDir("render_save_tga_tools");
    const Bytes px = EightPixels();
    std::vector<std::vector<uint8_t>> rows = {Bytes(px.begin(), px.begin() + 12), Bytes(px.begin() + 12, px.end())};
    const std::string path = dir + "/out.tga";
    ASSERT_TRUE(SaveTGA(path, rows, 4, 2));
    bool ran = false;
    // The script leaves with 77 when PIL is not installed, which counts as not run; any other code
    // but 0 is a failure.
    if (HaveTool("/usr/bin/python3")) {
        const fixture::ProcessResult r = fixture::RunProcess(
            "/usr/bin/python3",
            {"-c",
             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
             "im = Image.open(sys.argv[1]); print(im.size[0], im.size[1], im.mode, *im.getpixel((0, 1)), *im.getpixel((3, 0)))",
             path});
        if (r.exitCode != 77) {
            ran = true;
            // PIL counts y from the top, so (0, 1) is the file's first pixel and (3, 0) its last.
            // The values expected are 24 17 10 and 171 164 157.
            ASSERT_EQ(r.exitCode, 0) << r.err;
            // Bottom-left origin: file row 0 is the picture's bottom row; bytes are B, G, R.
            EXPECT_EQ(r.out, "4 2 RGB " + std::to_string(px[2]) + " " + std::to_string(px[1]) + " " +
                                 std::to_string(px[0]) + " " + std::to_string(px[23]) + " " + std::to_string(px[22]) +
                                 " " + std::to_string(px[21]) + "\n");
        }
    }
    if (HaveTool("/usr/bin/identify")) {
        ran = true;
        const fixture::ProcessResult r = fixture::RunProcess("/usr/bin/identify", {"-format", "%w %h %m", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "4 2 TGA");
    }
    if (!ran) GTEST_SKIP() << "neither PIL nor ImageMagick here";
}

TEST(Targa, FilesWrittenByPilLoadAlikeStoredAndRunLength) {
    if (!HaveTool("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::string dir = fixture::TempDir("render_pil_tga");
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3",
        {"-c",
         "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
         "im = Image.new('RGB', (37, 5))\n"
         "im.putdata([((x * 7) % 256, (x // 3) % 256, 40 if x % 11 < 6 else 90) for x in range(37 * 5)])\n"
         "im.save(sys.argv[1] + '/raw.tga', compression=None)\n"
         "im.save(sys.argv[1] + '/rle.tga', compression='tga_rle')\n"
         "print(*im.getpixel((36, 4)))",
         dir});
    if (r.exitCode == 77) GTEST_SKIP() << "no PIL";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    cDIBSection raw, rle;
    ASSERT_EQ(ReadTarga(fixture::ReadFile(dir + "/raw.tga"), raw), 0);
    ASSERT_EQ(ReadTarga(fixture::ReadFile(dir + "/rle.tga"), rle), 0);
    EXPECT_EQ(raw.Width(), 37);
    EXPECT_EQ(TextureBytes(raw), TextureBytes(rle));
}

TEST(AppPath, BackslashesAndLetterCaseResolveOnDisk) {
    const std::string app = fixture::TempDir("render_app_path");
    std::filesystem::create_directories(app + "/TeraTextures");
    fixture::WriteFile(app + "/TeraTextures/GrassTerrain.JPG", {1});
    // Both the folder and the file name are matched without regard to case, and the result is
    // spelled as on disk. A folder that is found takes its disk spelling even when the file in it
    // is missing, as with Water.jpg below.
    EXPECT_EQ(ResolveAppFile(app + "/", "teratextures\\grassterrain.jpg"), app + "/TeraTextures/GrassTerrain.JPG");
    EXPECT_EQ(ResolveAppFile(app + "\\", "TeraTextures\\GrassTerrain.JPG"), app + "/TeraTextures/GrassTerrain.JPG");
    // Not there under any case: the name as given, slashes turned.
    EXPECT_EQ(ResolveAppFile(app + "/", "teratextures\\Water.jpg"), app + "/TeraTextures/Water.jpg");
    EXPECT_EQ(ResolveAppFile(app + "/", "nothing\\here.jpg"), app + "/nothing/here.jpg");
}

TEST(ColourDialog, ColourWordCrossesToThePlatformAndCancelGivesMinusOne) {
    fixture::FakePlatform platform;
    platform.colourAnswers = {0x123456, -1};  // chosen, then cancelled
    // The program's colour word has red lowest, the platform's has it highest, so the outer two
    // bytes change places both ways: 0x332211 goes out as 0x112233 and 0x123456 comes back as
    // 0x563412.
    int32_t colour = 0x00332211;  // red 0x11 in the lowest byte
    EXPECT_TRUE(ChooseColour(platform, colour));
    ASSERT_EQ(platform.colourOffers.size(), 1u);
    EXPECT_EQ(platform.colourOffers[0], 0x112233);
    EXPECT_EQ(colour, 0x00563412);
    EXPECT_FALSE(ChooseColour(platform, colour));
    // Cancelling overwrites the variable with -1; a caller that wants the old colour must keep its
    // own copy.
    EXPECT_EQ(colour, -1);
}

TEST(PngWrite, PilReadsTheFrame) {
    if (!HaveTool("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::string dir = fixture::TempDir("render_png");
    Bytes rgb;
    // Pixel i lies at column i % 300 and row i / 300, top row first. Blue holds the row and ends
    // at 199, so it fits a byte; red wraps at 256.
    for (int i = 0; i < 300 * 200; ++i) rgb.insert(rgb.end(), {static_cast<uint8_t>(i), 7, static_cast<uint8_t>(i / 300)});
    const std::string path = fixture::WriteFile(dir + "/f.png", EncodePng(300, 200, rgb));
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3", {"-c",
                             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
                             "im = Image.open(sys.argv[1]); im.load(); print(im.size, im.mode, im.getpixel((299, 199)))",
                             path});
    if (r.exitCode == 77) GTEST_SKIP() << "no PIL";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 59999 % 256 = 95, so the corner pixel reads (95, 7, 199).
    const int last = 300 * 200 - 1;
    EXPECT_EQ(r.out, "(300, 200) RGB (" + std::to_string(last % 256) + ", 7, 199)\n");
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

TEST(Textures, UploadFillsTheSlotAndAFailedLoadKeepsIt) {
    test::OffscreenFrame f(8, 8);
    ZQ_START_OR_SKIP(f);
    const std::string app = fixture::TempDir("render_textures");
    std::filesystem::create_directories(app + "/TeraTextures");
    Bytes px;
    for (int i = 0; i < 4 * 4; ++i) px.insert(px.end(), {static_cast<uint8_t>(i), 0x80, 0xFF});
    fixture::WriteFile(app + "/TeraTextures/Ground.tga", Join(TargaHeader(2, 4, 4, 24), px));
    Terrain t;
    // The name differs from the file on disk in letter case and uses a backslash, so the load also
    // depends on the file name matching.
    t.GroundTexture = "teratextures\\ground.TGA";
    t.WaterTexture = "teratextures\\missing.jpg";
    fixture::FakePlatform platform;
    cDIBSection image;
    TextureSlots slots;
    slots.WaterTexture = 0;
    LoadTerrainTextures(slots, t, app + "\\", image, platform);
    ASSERT_NE(slots.GroundTexture, 0u);
    EXPECT_EQ(slots.WaterTexture, 0u);  // the slot keeps what it held: none
    glBindTexture(GL_TEXTURE_2D, slots.GroundTexture);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 4);
    Bytes back(4 * 4 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, px);  // uploaded in the file's own byte order

    // A failed load returns false and leaves the old texture name, so the slot goes on naming the
    // last texture that loaded.
    const uint32_t before = slots.GroundTexture;
    EXPECT_FALSE(LoadGroundTexture(slots, app + "/nothing.tga", image, platform));
    EXPECT_EQ(slots.GroundTexture, before);
}

}  // namespace
}  // namespace zq
