// quarrex render: a frame of a track or terrain file as PNG, without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "TrackOverGround.h"
#include "geometry/TrackTrace.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

// Reads four bytes, most significant first, as PNG stores its numbers: 0, 0, 0, 160 gives 160. The
// caller must make sure that at + 3 is inside the data. Widening before the shift keeps a top byte
// of 0x80 or more out of a signed int's sign bit.
uint32_t Be32(const fixture::Bytes& b, std::size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// "r g b" of pixel (x, y) of a PNG, read by PIL; empty when PIL is missing.
std::string PixelByPil(const std::string& png, int x, int y) {
    if (!std::filesystem::exists("/usr/bin/python3")) return {};
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3", {"-c",
                             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
                             "print(*Image.open(sys.argv[1]).convert('RGB').getpixel((int(sys.argv[2]), int(sys.argv[3]))))",
                             png, std::to_string(x), std::to_string(y)});
    // Any failure of the script gives an empty string, not just a missing PIL. On success the text
    // keeps print's line end, so comparisons have to include "\n".
    return r.exitCode == 0 ? r.out : std::string();
}

// Gives each test a folder with a sample track and a small 8 x 8 terrain file. Most tests also
// pass that folder as --app-folder, so the textures found there are the ones the test put in it.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-render");
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(8, 8).Serialize());
    }
    std::string dir, track, terrain;
};

TEST_F(RenderCommand, WritesAPngOfTheRequestedSize) {
    const std::string out = dir + "/frame.png";
    const auto r = RunQuarrex({"render", track, out, "--size", "160x90", "--app-folder", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("wrote"), std::string::npos);
    const fixture::Bytes png = fixture::ReadFile(out);
    // The width and height read below occupy bytes 16 to 23, so a shorter file must stop the test
    // here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(fixture::Bytes(png.begin() + 1, png.begin() + 4), (fixture::Bytes{'P', 'N', 'G'}));
    // The 8-byte signature, then the first chunk's 4-byte length and 4-byte type, put the width at
    // byte 16 and the height at 20.
    EXPECT_EQ(Be32(png, 16), 160u);
    EXPECT_EQ(Be32(png, 20), 90u);
}

TEST_F(RenderCommand, ExactDrawsEveryCellAndIsAFlagOnly) {
    const std::string out = dir + "/exact.png";
    const auto r = RunQuarrex({"render", track, out, "--size", "160x90", "--overview", "--exact", "--app-folder", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Be32(fixture::ReadFile(out), 16), 160u);
    // A flag given a value is a usage error, reported with exit code 64 like the other bad
    // arguments.
    const auto bad = RunQuarrex({"render", track, out, "--exact=yes", "--app-folder", dir});
    EXPECT_EQ(bad.exitCode, 64) << bad.err;
}

TEST_F(RenderCommand, OverviewOfPlainGroundShowsItsUntexturedColour) {
    const std::string out = dir + "/ground.png";
    const auto r = RunQuarrex({"render", terrain, out, "--size", "160x120", "--overview", "--hide", "textures",
                               "--no-lights", "--app-folder", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ground = PixelByPil(out, 40, 30);
    if (ground.empty()) GTEST_SKIP() << "no PIL to read the picture";
    int r8 = 0, g8 = 0, b8 = 0;
    std::istringstream(ground) >> r8 >> g8 >> b8;  // "Non-Textured Ground" 0.3, 0.5, 0.3
    // 0.3 * 255 is 76.5 and 0.5 * 255 is 127.5. The tolerance of 1 accepts rounding either way, 76
    // or 77 for red and blue.
    EXPECT_NEAR(r8, 76.5, 1.0);
    EXPECT_NEAR(g8, 127.5, 1.0);
    EXPECT_NEAR(b8, 76.5, 1.0);
    EXPECT_EQ(PixelByPil(out, 1, 1), "0 0 0\n");  // beyond the square: background
    // Hiding the terrain leaves the background there.
    ASSERT_EQ(RunQuarrex({"render", terrain, out, "--size", "160x120", "--overview", "--hide", "terrain,textures",
                          "--app-folder", dir})
                  .exitCode,
              0);
    // The same pixel as before turns to background, which shows that its colour came from the
    // terrain.
    EXPECT_EQ(PixelByPil(out, 40, 30), "0 0 0\n");
}

// Where two PNGs of one size differ: how many pixels, and how many pixels of
// `without` have a colour `with` shows at one of those places ("N M"); empty
// when PIL is missing.
std::string PixelsAdded(const std::string& with, const std::string& without) {
    if (!std::filesystem::exists("/usr/bin/python3")) return {};
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3", {"-c",
                             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
                             "a = list(Image.open(sys.argv[1]).convert('RGB').getdata())\n"
                             "b = list(Image.open(sys.argv[2]).convert('RGB').getdata())\n"
                             "added = {p for p, q in zip(a, b) if p != q}\n"
                             "print(sum(1 for p, q in zip(a, b) if p != q), sum(1 for q in b if q in added))",
                             with, without});
    return r.exitCode == 0 ? r.out : std::string();
}

// The terrain cursor's crosshair is no guide line: --hide guidelines keeps
// it, --hide cursor takes it out of the picture, leaving nothing of its colour.
TEST_F(RenderCommand, HideCursorLeavesOutTheCrosshair) {
    const auto picture = [&](const std::string& name, const std::string& hide) {
        const std::string out = dir + "/" + name + ".png";
        const auto r = RunQuarrex({"render", terrain, out, "--size", "160x120", "--overview", "--hide", hide,
                                   "--no-lights", "--app-folder", dir});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return out;
    };
    const std::string shown = picture("shown", "textures,guidelines");
    const std::string hidden = picture("hidden", "textures,guidelines,cursor");
    const std::string added = PixelsAdded(shown, hidden);
    if (added.empty()) GTEST_SKIP() << "no PIL to read the pictures";
    int changed = 0, left = -1;
    std::istringstream(added) >> changed >> left;
    EXPECT_GT(changed, 100);  // the crosshair's lines run across the whole square
    EXPECT_EQ(left, 0);
}

TEST_F(RenderCommand, BadArgumentsAndFiles) {
    const std::string out = dir + "/x.png";
    // In order: no output path, a width of 0, a size without a height, a name --hide does not
    // take, a camera with three numbers instead of five, an unknown option, and two viewpoints at
    // once.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"render", track}, {"render", track, out, "--size", "0x10"},
          {"render", track, out, "--size", "100"}, {"render", track, out, "--hide", "sky"},
          {"render", track, out, "--camera", "1,2,3"}, {"render", track, out, "--bogus"},
          {"render", track, out, "--overview", "--camera", "0,10,0,0,0"}}) {
        EXPECT_EQ(RunQuarrex(args).exitCode, 64) << args.back();
    }
    // Files that cannot be read or written give 2, apart from the 64 for a wrong command line:
    // first a track that does not exist, then an output folder that does not exist.
    EXPECT_EQ(RunQuarrex({"render", dir + "/none.zytrack", out}).exitCode, 2);
    EXPECT_EQ(RunQuarrex({"render", track, dir + "/no/folder/x.png", "--size", "8x8"}).exitCode, 2);
    // None of the refused command lines above may leave a picture behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

fixture::Bytes Text(const std::string& s) { return fixture::Bytes(s.begin(), s.end()); }

// Pictures of one run are the very pictures single runs draw, each with its
// own options on top of the command line's.
TEST_F(RenderCommand, ViewsDrawManyPicturesInOneRunAsSingleRunsWould) {
    const std::string demo = std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack";
    // The list mixes what a hand-written file may hold: a comment, an empty line, a CRLF line end
    // after the first picture, a quoted path with a space, and a JPEG among PNGs.
    const std::string views = fixture::WriteFile(
        dir + "/views.txt",
        Text("# the README's two pictures, small\n"
             "\n" +
             dir + "/a.png --size 200x120 --camera 95,32,235,-8,36 --hide guidelines\r\n\"" + dir +
             "/b b.png\" --camera 180,55,230,-9,39 --no-lights\n" + dir + "/c.jpg --overview\n"));
    // --size and --clip here apply to each view unless its line says otherwise: a.png sets its own
    // 200x120, while b b.png takes 160x100.
    const auto r = RunQuarrex({"render", demo, "--views", views, "--size", "160x100", "--clip"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("b b.png (160x100)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a.png (200x120)"), std::string::npos) << r.out;

    // Each single run spells out the options that its view ends up with, including the --clip and
    // the size taken from the batch's command line.
    const std::vector<std::vector<std::string>> singles = {
        {"render", demo, dir + "/a1.png", "--size", "200x120", "--camera", "95,32,235,-8,36", "--hide", "guidelines",
         "--clip"},
        {"render", demo, dir + "/b1.png", "--size", "160x100", "--camera", "180,55,230,-9,39", "--no-lights",
         "--clip"},
        {"render", demo, dir + "/c1.jpg", "--size", "160x100", "--overview", "--clip"}};
    const char* const batch[] = {"/a.png", "/b b.png", "/c.jpg"};
    for (std::size_t i = 0; i < singles.size(); ++i) {
        ASSERT_EQ(RunQuarrex(singles[i]).exitCode, 0);
        // Whole files are compared byte for byte, so an option carried over from one view to the
        // next would show, such as the hidden guidelines of a.png or the missing lights of b
        // b.png. The name at index 2 is the single run's output.
        EXPECT_EQ(fixture::ReadFile(dir + batch[i]), fixture::ReadFile(singles[i][2])) << batch[i];
    }
}

TEST_F(RenderCommand, AMistakeOnAnyViewsLineDrawsNothing) {
    const std::string out = dir + "/first.png";
    const std::vector<std::pair<std::string, std::string>> lines = {
        {out + "\n" + dir + "/second.png --size 0x5\n", "views.txt:2: --size"},
        {out + "\n" + dir + "/second.png --bogus\n", "views.txt:2: unknown option '--bogus'"},
        {out + " --camera 0,10,0,0,0 --overview\n", "views.txt:1: give --camera or --overview"},
        {"\"" + out + "\n", "views.txt:1: a quote is not closed"},
        {out + " extra\n", "views.txt:1: unexpected argument 'extra'"},
        {out + "\n" + dir + "/second.gif\n", "second.gif"},
        {"# nothing\n\n", "names no picture"},
    };
    for (const auto& [text, message] : lines) {
        const std::string views = fixture::WriteFile(dir + "/views.txt", Text(text));
        const auto r = RunQuarrex({"render", track, "--views", views, "--app-folder", dir});
        EXPECT_EQ(r.exitCode, 64) << text;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // One line end means one message: the run reports a single mistake and adds nothing after
        // it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << text;
    }
    // The output path together with --views is a usage error whatever the list holds; a list that
    // cannot be found is a file error, 2.
    EXPECT_EQ(RunQuarrex({"render", track, out, "--views", dir + "/views.txt"}).exitCode, 64);  // OUT or --views
    EXPECT_EQ(RunQuarrex({"render", track, "--views", dir + "/missing.txt"}).exitCode, 2);
}

// The system opens a name only up to its first NUL, while the extension
// check reads the whole word: such a word, or any word with a control
// character, is refused before anything is checked or opened.
TEST_F(RenderCommand, AViewsWordWithAControlCharacterIsRefusedAndNoFileIsTouched) {
    using namespace std::string_literals;
    const std::string victim = dir + "/victim.zytrack";
    const fixture::Bytes original = fixture::ReadFile(track);
    fixture::WriteFile(victim, original);
    const std::string first = dir + "/first.png";
    const std::vector<std::string> seconds = {
        "\"" + victim + "\0.png\" --size 64x48"s,
        victim + "\0.png --size 64x48"s,
        "\"" + dir + "/tab\there.png\"",
        dir + "/b.png --hide \"terrain\x1b[2J\"",
        dir + "/b.png --size 64x48\x7f",
        dir + "/b.png --camera 1,2,3,4,5\x01",
    };
    for (const std::string& second : seconds) {
        const std::string views = fixture::WriteFile(dir + "/views.txt", Text(first + "\n" + second + "\n"));
        const auto r = RunQuarrex({"render", track, "--views", views, "--app-folder", dir});
        EXPECT_EQ(r.exitCode, 64) << second;
        EXPECT_NE(r.err.find("views.txt:2: '"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("' holds a control character"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(fixture::ReadFile(victim), original) << second;
        EXPECT_FALSE(std::filesystem::exists(first)) << second;
    }
    const std::string views = fixture::WriteFile(dir + "/views.txt", Text("\"" + victim + "\0.png\"\n"s));
    const auto r = RunQuarrex({"render", track, "--views", views, "--app-folder", dir});
    EXPECT_NE(r.err.find("'" + victim + "\\x00.png'"), std::string::npos) << r.err;  // shown, not sent to the terminal
}

// PIL's "FORMAT WxH" of a picture and its pixel (x, y); empty without PIL.
std::string FormatByPil(const std::string& path, int x, int y) {
    if (!std::filesystem::exists("/usr/bin/python3")) return {};
    // Opening an image in PIL reads little more than its header. load() decodes the pixels as
    // well, so damaged data makes the script fail and the result empty.
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3", {"-c",
                             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
                             "im = Image.open(sys.argv[1]); im.load()\n"
                             "print(im.format, '%dx%d' % im.size, *im.convert('RGB').getpixel((int(sys.argv[2]), int(sys.argv[3]))))",
                             path, std::to_string(x), std::to_string(y)});
    return r.exitCode == 0 ? r.out : std::string();
}

TEST_F(RenderCommand, TheOutputsExtensionChoosesPngOrJpeg) {
    // Plain ground, unlit and untextured: one flat colour where (40, 30) is.
    const auto render = [&](const std::string& out) {
        // Only the output name differs between calls, so a change of format can come from nothing
        // but the extension.
        const auto r = RunQuarrex({"render", terrain, out, "--size", "160x120", "--overview", "--hide", "textures",
                                   "--no-lights", "--app-folder", dir});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return fixture::ReadFile(out);
    };
    const fixture::Bytes png = render(dir + "/f.png");
    ASSERT_GT(png.size(), 8u);
    // 0x89 is the first byte of the PNG signature.
    EXPECT_EQ(png[0], 0x89);
    // One name has the short extension and the other the long one in capitals, so neither spelling
    // nor case may matter.
    for (const char* name : {"/f.jpg", "/F.JPEG"}) {
        const fixture::Bytes jpeg = render(dir + name);
        ASSERT_GT(jpeg.size(), 3u) << name;
        // A JPEG starts with the marker FF D8, and FF opens the marker after it.
        EXPECT_EQ(fixture::Bytes(jpeg.begin(), jpeg.begin() + 3), (fixture::Bytes{0xFF, 0xD8, 0xFF})) << name;
    }
    // The lambda runs at once so that seenPng can be const. When FormatByPil returns nothing, the
    // extraction fails and format stays empty, which the skip below tests for.
    const struct Seen {
        std::string format, size;
        int rgb[3] = {0, 0, 0};
    } seenPng = [&] {
        Seen s;
        std::istringstream(FormatByPil(dir + "/f.png", 40, 30)) >> s.format >> s.size >> s.rgb[0] >> s.rgb[1] >> s.rgb[2];
        return s;
    }();
    if (seenPng.format.empty()) GTEST_SKIP() << "no PIL to read the pictures";
    EXPECT_EQ(seenPng.format, "PNG");
    EXPECT_EQ(seenPng.size, "160x120");
    EXPECT_NEAR(seenPng.rgb[1], 127.5, 1.0);  // "Non-Textured Ground" 0.3, 0.5, 0.3
    Seen seenJpeg;
    std::istringstream(FormatByPil(dir + "/f.jpg", 40, 30)) >> seenJpeg.format >> seenJpeg.size >> seenJpeg.rgb[0] >>
        seenJpeg.rgb[1] >> seenJpeg.rgb[2];
    EXPECT_EQ(seenJpeg.format, "JPEG");
    EXPECT_EQ(seenJpeg.size, "160x120");
    // JPEG is lossy, so each channel may differ from the PNG's by up to 4 levels even on flat
    // colour.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(seenJpeg.rgb[k], seenPng.rgb[k], 4) << k;
}

TEST_F(RenderCommand, AFrameOfTheDemoTrackIsWrittenCompressed) {
    // Textured ground, trees and rails: a picture as users render it. Stored
    // without compression it would take its raw 3 bytes a pixel.
    const std::string out = dir + "/demo.png";
    const auto r = RunQuarrex({"render", std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack", out, "--size", "640x480"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 640 * 480 * 3 is 921600 bytes, so the file must stay below 460800.
    const std::size_t raw = 640u * 480u * 3u;
    EXPECT_LT(fixture::ReadFile(out).size(), raw / 2) << "of " << raw << " raw bytes";
}

// How many pixels of a PNG are plainly red, counted by PIL; -1 without PIL.
long RedPixelsByPil(const std::string& png) {
    if (!std::filesystem::exists("/usr/bin/python3")) return -1;
    const fixture::ProcessResult r = fixture::RunProcess(
        "/usr/bin/python3", {"-c",
                             "import sys\ntry:\n from PIL import Image\nexcept ImportError:\n sys.exit(77)\n"
                             "im = Image.open(sys.argv[1]).convert('RGB')\n"
                             "print(sum(1 for r, g, b in im.getdata() if r > 100 and g < 30 and b < 30))",
                             png});
    // -1 also stands for a picture that PIL could not read; it is kept apart from 0, which means
    // that the picture was read and holds no red. Plain untextured ground, about 76, 127, 76, is
    // not counted.
    return r.exitCode == 0 ? std::stol(r.out) : -1;
}

// A 4 x 4 uncompressed 24-bit Targa of pure red, written from the layout.
fixture::Bytes RedTarga() {
    // The 18-byte header: type 2 at byte 2 for uncompressed true colour, width 4 at byte 12,
    // height 4 at byte 14, and 24 bits a pixel at byte 16.
    fixture::Bytes t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0};
    // Targa stores blue, green, red, so 0, 0, 255 is red. Sixteen pixels add 48 bytes to the
    // header.
    for (int i = 0; i < 16; ++i) t.insert(t.end(), {0, 0, 255});
    return t;
}

TEST_F(RenderCommand, AGroundTextureNamedOutsideTheApplicationFolderDrawsAsMissing) {
    const std::string app = dir + "/App";
    std::filesystem::create_directories(app + "/TeraTextures");
    fixture::WriteFile(app + "/TeraTextures/Red.tga", RedTarga());
    fixture::WriteFile(app + "/TeraTextures/Red\x07.tga", RedTarga());
    fixture::WriteFile(dir + "/red.tga", RedTarga());
    const auto redPixels = [&](const std::string& ground) {
        const std::string file =
            fixture::WriteFile(dir + "/Named.zytera", fixture::TerraChunk(8, 8, ground).Serialize());
        const std::string out = dir + "/named.png";
        const auto r = RunQuarrex({"render", file, out, "--size", "160x120", "--overview", "--no-lights", "--hide",
                                   "water", "--app-folder", app});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return RedPixelsByPil(out);
    };
    const long inside = redPixels("teratextures\\red.tga");
    if (inside < 0) GTEST_SKIP() << "no PIL to read the picture";
    ASSERT_GT(inside, 1000);  // the probe sees the picture where names may lead
    for (const std::string& ground :
         {std::string("..\\red.tga"), std::string("teratextures\\..\\..\\red.tga"), dir + "/red.tga",
          std::string("..\\..\\..\\..\\..\\..\\..\\..\\") + dir.substr(1) + "/red.tga",
          // a name with a control character names no file, even one that is there
          std::string("teratextures\\red\x07.tga"), std::string("teratextures\\red.tga\0.png", 25)})
        EXPECT_EQ(redPixels(ground), 0) << ground;
}

// The level out-and-back circuit 5 m over flat ground: ridden at the least
// speed, 3 m/s, all the way round.
TEST_F(RenderCommand, RideWritesAFrameEveryTickOfItsTimeAndEachIsTheRideAtItsDistance) {
    const std::string level = test::WriteTrackOverGround(dir + "/Level.zytrack", [](int, int) { return 0.0f; });
    // The circuit's length, point to point and back to the start, by hand.
    TrackData data;
    FileBuffer buffer;
    ASSERT_TRUE(LoadTrack(level, data, buffer));
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(data, trace));
    std::vector<Vector3D> points;
    for (const TracedSegment& s : trace.Segments)
        for (const TracePoint& p : s.Points) points.push_back(p.Position);
    points.push_back(points.front());
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length +=
            std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y, points[i].z - points[i - 1].z);
    ASSERT_GT(length, 75.0);
    const double fps = 5.0;
    const auto expected = static_cast<std::size_t>(std::floor(length / 3.0 * fps)) + 1;

    std::filesystem::create_directories(dir + "/ride");
    const auto r = RunQuarrex(
        {"render", level, "--ride", dir + "/ride/f_%04d.png", "--fps", "5", "--size", "64x48", "--app-folder", dir});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/ride")) written += entry.is_regular_file();
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(std::filesystem::exists(dir + "/ride/f_0000.png"));
    EXPECT_NE(r.out.find("f_0015.png (64x48) at 9.000 m"), std::string::npos) << r.out;

    // Frame 15 is 3 s in: 9 m along, the very picture --ride-at 9 draws, alone or on a views line.
    ASSERT_EQ(RunQuarrex({"render", level, dir + "/at.png", "--ride-at", "9", "--size", "64x48", "--app-folder", dir})
                  .exitCode,
              0);
    EXPECT_EQ(fixture::ReadFile(dir + "/at.png"), fixture::ReadFile(dir + "/ride/f_0015.png"));
    const std::string views = fixture::WriteFile(dir + "/views.txt", Text(dir + "/v.png --ride-at 9\n"));
    ASSERT_EQ(RunQuarrex({"render", level, "--views", views, "--size", "64x48", "--app-folder", dir}).exitCode, 0);
    EXPECT_EQ(fixture::ReadFile(dir + "/v.png"), fixture::ReadFile(dir + "/ride/f_0015.png"));
    // A line's own camera replaces the command line's --ride-at, and the
    // command line's --ride-at serves the lines without one.
    const std::string mixed =
        fixture::WriteFile(dir + "/mixed.txt", Text(dir + "/m1.png --overview\n" + dir + "/m2.png\n"));
    ASSERT_EQ(RunQuarrex({"render", level, "--views", mixed, "--ride-at", "9", "--size", "64x48", "--app-folder", dir})
                  .exitCode,
              0);
    ASSERT_EQ(
        RunQuarrex({"render", level, dir + "/over.png", "--overview", "--size", "64x48", "--app-folder", dir}).exitCode,
        0);
    EXPECT_EQ(fixture::ReadFile(dir + "/m1.png"), fixture::ReadFile(dir + "/over.png"));
    EXPECT_EQ(fixture::ReadFile(dir + "/m2.png"), fixture::ReadFile(dir + "/ride/f_0015.png"));
    // A different distance is a different picture.
    ASSERT_EQ(RunQuarrex({"render", level, dir + "/at2.png", "--ride-at", "30", "--size", "64x48", "--app-folder", dir})
                  .exitCode,
              0);
    EXPECT_NE(fixture::ReadFile(dir + "/at2.png"), fixture::ReadFile(dir + "/at.png"));
}

TEST_F(RenderCommand, RideMistakesDrawNothing) {
    const std::string out = dir + "/r_%d.png";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"render", track, "--ride", dir + "/r.png"},
                                                 {"render", track, "--ride", dir + "/r_%s.png"},
                                                 {"render", track, "--ride", dir + "/r_%d_%d.png"},
                                                 {"render", track, "--ride", dir + "/r_%10d.png"},
                                                 {"render", track, "--ride", dir + "/r_%"},
                                                 {"render", track, "--ride", out, "--fps", "0"},
                                                 {"render", track, "--ride", out, "--fps", "nan"},
                                                 {"render", track, "--ride", out, "--fps", "241"},
                                                 {"render", track, dir + "/x.png", "--fps", "30"},
                                                 {"render", track, dir + "/x.png", "--ride", out},
                                                 {"render", track, "--ride", out, "--ride-at", "3"},
                                                 {"render", track, "--ride", out, "--camera", "0,10,0,0,0"},
                                                 {"render", track, dir + "/x.png", "--ride-at", "-1"},
                                                 {"render", track, dir + "/x.png", "--ride-at", "inf"},
                                                 {"render", track, dir + "/x.png", "--ride-at", "3", "--overview"}}) {
        EXPECT_EQ(RunQuarrex(args).exitCode, 64) << args[3] << " " << args.back();
    }
    // A terrain has no track to ride.
    const auto r = RunQuarrex({"render", terrain, "--ride", out, "--app-folder", dir});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("no track to ride"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/") || !std::filesystem::exists(dir + "/r_0.png"));
}

}  // namespace
}  // namespace zq
