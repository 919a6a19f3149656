// quarrex convert with height data, each source made by an outside program
// (GDAL's tools, PIL) and the result read back with quarrex heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/ExchangeTestUtil.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

using Grid = std::vector<std::vector<float>>;

// The heights CSV of a terrain file, row 0 first.
Grid Heights(const std::string& path) {
    // The checks here do not stop the test, so a failed run can return an empty grid. Callers must
    // assert the number of rows before they index into it.
    const auto r = RunQuarrex({"heights", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Grid g;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<float> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stof(cell));
        g.push_back(row);
    }
    return g;
}

// Tells whether the path exists, not whether the program can run. A broken tool shows up later
// through its exit code.
bool Have(const char* program) { return std::filesystem::exists(program); }

// An ESRI ASCII grid written as text: value(x, y), row 0 the northern line.
std::string AsciiGrid(const std::string& path, int w, int h, const std::function<std::string(int, int)>& value,
                      const char* nodata = nullptr) {
    // The stream closes when the function returns, so the text is fully on disk before a caller
    // hands the path to another process.
    std::ofstream o(path);
    o << "ncols " << w << "\nnrows " << h << "\nxllcorner 0\nyllcorner 0\ncellsize 30\n";
    if (nodata) o << "NODATA_value " << nodata << "\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) o << (x ? " " : "") << value(x, y);
        o << "\n";
    }
    return path;
}

class ConvertHeights : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-heights");
        // A skip in SetUp also keeps the test body from running.
        if (!Have("/usr/bin/gdal_translate")) GTEST_SKIP() << "no gdal_translate (gdal-bin)";
    }
    // gdal_translate IN OUT with `options`, checked.
    void Translate(const std::string& in, const std::string& out, std::vector<std::string> options) {
        // Builds "-q", the options, then input and output, as in "-q -ot Float32 dem.asc dem.tif".
        // The options come by value, so the caller's list stays as it was. The ASSERT below leaves
        // this helper alone, and the calling test still goes on.
        options.push_back(in);
        options.push_back(out);
        options.insert(options.begin(), "-q");
        const auto r = RunProcess("/usr/bin/gdal_translate", options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::string dir;
};

// GDAL's own values, as it reads them back out of the GeoTIFF it wrote.
Grid GdalValues(const std::string& tif, const std::string& xyz) {
    const auto r = RunProcess("/usr/bin/gdal_translate", {"-q", "-of", "XYZ", "-co", "SIGNIFICANT_DIGITS=9", tif, xyz});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(xyz);
    Grid g;
    double x, y, v, lastY = NAN;
    while (in >> x >> y >> v) {
        if (y != lastY) g.emplace_back();
        lastY = y;
        g.back().push_back(static_cast<float>(v));
    }
    return g;
}

TEST_F(ConvertHeights, GeoTiffByGdalComesInInItsOwnMetresExactly) {
    const std::string asc = AsciiGrid(dir + "/dem.asc", 7, 5, [](int x, int y) {
        return std::to_string(312.37 + x * 1.013 - y * 0.77 + (x * y % 3) * 0.001);
    });
    const std::string tif = dir + "/dem.tif";
    Translate(asc, tif, {"-ot", "Float32"});
    const Grid gdal = GdalValues(tif, dir + "/dem.xyz");
    ASSERT_EQ(gdal.size(), 5u);
    float lowest = gdal[0][0];
    for (const auto& row : gdal)
        for (float v : row) lowest = std::min(lowest, v);

    struct Case {
        std::vector<std::string> options;
        double base;
    } cases[] = {{{}, 0.0}, {{"--heights", "metres"}, 0.0}, {{"--heights", "metres:-4.5"}, -4.5}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert", tif, dir + "/dem.zytera", "--extent", "stretch"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Nothing resampled, clamped or missing; the rule said when it was chosen.
        EXPECT_EQ(r.out, c.options.empty() ? "heights in metres, the lowest at 0 m\n" : "");
        const Grid got = Heights(dir + "/dem.zytera");
        ASSERT_EQ(got.size(), 5u);
        for (std::size_t y = 0; y < 5; ++y) {
            ASSERT_EQ(got[y].size(), 7u);
            for (std::size_t x = 0; x < 7; ++x)
                EXPECT_EQ(got[y][x], static_cast<float>(static_cast<double>(gdal[y][x]) - lowest + c.base))
                    << x << "," << y;
        }
    }
}

// The other GIS formats GDAL writes come in the same way: an ASCII grid as
// it is, and the grid translated to ERDAS Imagine, Surfer binary grid and
// VTP binary terrain. A raster claiming rows of millions of samples is refused.
TEST_F(ConvertHeights, OtherGisRastersComeInAsGdalReadsThem) {
    const auto value = [](int x, int y) { return 40.0f + 2.5f * x - 1.25f * y; };
    const std::string asc = AsciiGrid(dir + "/g.asc", 6, 4, [&](int x, int y) { return std::to_string(value(x, y)); });
    struct Case {
        const char* extension;
        const char* driver;  // null: the ASCII grid itself
    } cases[] = {{".asc", nullptr}, {".img", "HFA"}, {".grd", "GSBG"}, {".bt", "BT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        std::string source = asc;
        if (c.driver) {
            source = dir + "/g" + c.extension;
            Translate(asc, source, {"-of", c.driver, "-ot", "Float32"});
        }
        const auto r =
            RunQuarrex({"convert", source, dir + "/g.zytera", "--heights", "metres:37.5", "--extent", "stretch"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Grid got = Heights(dir + "/g.zytera");
        ASSERT_EQ(got.size(), 4u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(got[y][x], value(x, y) - value(0, 3) + 37.5f) << x << "," << y;
    }

    if (!Have("/usr/bin/gdal_create")) return;
    const std::string wide = dir + "/wide.tif";
    const auto made = RunProcess("/usr/bin/gdal_create", {"-q", "-of", "GTiff", "-outsize", "2000000", "3", "-ot",
                                                          "Float32", "-co", "SPARSE_OK=YES", "-co", "TILED=YES", wide});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto r = RunQuarrex({"convert", wide, dir + "/wide.zytera"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("more than this import reads"), std::string::npos) << r.err;
}

TEST_F(ConvertHeights, SixteenBitPngByPilComesBackWithinTheMappingsStep) {
    if (!Have("/usr/bin/python3")) GTEST_SKIP() << "no python3";
    const std::string png = dir + "/h16.png";
    const auto made = RunProcess("/usr/bin/python3",
                                 {"-c",
                                  "import sys\nfrom PIL import Image\n"
                                  "im = Image.new('I;16', (9, 6))\n"
                                  "im.putdata([(x * 7919 + y * 10007) % 65536 for y in range(6) for x in range(9)])\n"
                                  "im.save(sys.argv[1])",
                                  png});
    if (made.exitCode != 0) GTEST_SKIP() << "PIL cannot write the picture: " << made.err;
    const auto r = RunQuarrex({"convert", png, dir + "/h16.zytera", "--extent", "stretch"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Grid got = Heights(dir + "/h16.zytera");
    ASSERT_EQ(got.size(), 6u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
            const double v = (x * 7919 + y * 10007) % 65536;
            EXPECT_NEAR(got[y][x], v / 65535 * 160 - 10, 0.0025) << x << "," << y;
        }
}

TEST_F(ConvertHeights, ALargeMapIsResampledNotCroppedAndItsNodataReported) {
    // A plane of 0.1 m a column and 0.05 m a row, with a hole of nodata.
    const std::string asc = AsciiGrid(
        dir + "/big.asc", 1030, 880,
        [](int x, int y) {
            if (x >= 600 && x < 620 && y >= 400 && y < 420) return std::string("-9999");
            return std::to_string(x * 0.1 + y * 0.05);
        },
        "-9999");
    const std::string tif = dir + "/big.tif";
    Translate(asc, tif, {"-ot", "Float32"});
    // Bilinear and the holes at the lowest height, as asked (average and
    // filling are the defaults).
    const auto r = RunQuarrex(
        {"convert", tif, dir + "/big.zytera", "--extent", "stretch", "--resample", "bilinear", "--nodata", "lowest"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("1030 x 880 resampled to 512 x 437 points (bilinear)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" nodata points set to the lowest height, 0 m\n"), std::string::npos) << r.out;
    const Grid got = Heights(dir + "/big.zytera");
    ASSERT_EQ(got.size(), 437u);
    ASSERT_EQ(got[0].size(), 512u);
    // The far corner is the source's far corner: nothing cut off.
    EXPECT_NEAR(got[436][511], 1029 * 0.1 + 879 * 0.05, 1e-3);
    EXPECT_NEAR(got[218][300], 300 * 1029.0 / 511 * 0.1 + 218 * 879.0 / 436 * 0.05, 1e-3);
    // Inside the hole: the lowest height.
    EXPECT_EQ(got[static_cast<std::size_t>(std::lround(410 * 436.0 / 879))]
                 [static_cast<std::size_t>(std::lround(610 * 511.0 / 1029))],
              0.0f);

    const auto points = RunQuarrex({"convert", tif, dir + "/small.zytera", "--points", "64x32", "--resample", "nearest",
                                    "--heights", "fit:0,100", "--extent", "stretch"});
    ASSERT_EQ(points.exitCode, 0) << points.err;
    const Grid small = Heights(dir + "/small.zytera");
    ASSERT_EQ(small.size(), 32u);
    EXPECT_EQ(small[0].size(), 64u);
    EXPECT_FLOAT_EQ(small[31][63], 100.0f);
}

TEST_F(ConvertHeights, RawGridsAndTheirLayout) {
    testutil::LeBytes f;
    for (float v : {1.5f, 7.25f, -3.0f, 2.0f, 0.0f, 10.0f}) f.f32(v);
    const std::string raw = fixture::WriteFile(dir + "/f.raw", f.b);
    auto r = RunQuarrex({"convert", raw, dir + "/f.zytera", "--raw", "3x2:f32le", "--extent", "stretch"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Grid got = Heights(dir + "/f.zytera");
    EXPECT_EQ(got, (Grid{{4.5f, 10.25f, 0.0f}, {5.0f, 3.0f, 13.0f}}));  // metres, lowest at 0

    r = RunQuarrex({"convert", raw, dir + "/g.zytera"});  // 24 bytes: not a square 16-bit grid
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--raw WxH"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/g.zytera"));
    // Only a size no square grid has asks for the layout: a file that cannot
    // be read at all is not mended by one.
    std::filesystem::create_directory(dir + "/folder.raw");
    for (const std::string& unreadable : {dir + "/missing.raw", dir + "/folder.raw", dir + "/missing.r16"}) {
        r = RunQuarrex({"convert", unreadable, dir + "/g.zytera"});
        EXPECT_EQ(r.exitCode, 2) << unreadable;
        EXPECT_EQ(r.err.find("--raw"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// GDAL wraps some of its messages over lines; the reason is still one line.
TEST_F(ConvertHeights, ABrokenDtedFileIsRefusedOnOneLine) {
    std::string header = "UHL1";
    header.resize(80, 'x');
    fixture::Bytes bytes(header.begin(), header.end());
    bytes.resize(3000, 0);
    const std::string dted = fixture::WriteFile(dir + "/broken.dt1", bytes);
    const auto r = RunQuarrex({"convert", dted, dir + "/d.zytera"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("DTED"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("  "), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/d.zytera"));
}

// A terrain exported to each height format and imported again: the
// GeoTIFF exactly, Terragen within a centimetre, the 16-bit PNG and raw grid
// within their mapping's step.
TEST_F(ConvertHeights, EveryHeightExportImportsBack) {
    // 7 x 5, lowest 0 at the first point, no round numbers, within 0..150.
    const auto height = [](int c, int r) { return static_cast<float>(20.1 * c + 5.93 * r + 0.0137 * c * r); };
    testutil::LeBytes f;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) f.f32(height(c, r));
    const std::string raw = fixture::WriteFile(dir + "/grid.raw", f.b);
    const std::string terrain = dir + "/grid.zytera";
    ASSERT_EQ(RunQuarrex({"convert", raw, terrain, "--raw", "7x5:f32le", "--extent", "stretch"}).exitCode, 0);

    struct Case {
        const char* extension;
        double within;
    } cases[] = {{".tif", 0.0}, {".ter", 0.01}, {".png", 0.0025}, {".r16", 0.0025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string out = dir + "/grid" + c.extension;
        auto r = RunQuarrex({"convert", terrain, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The .tif and .ter are the editor's own, whole by default; the
        // others are taken whole on request.
        std::vector<std::string> back = {"convert", out, dir + "/back.zytera"};
        if (c.extension == std::string(".png") || c.extension == std::string(".r16"))
            back.insert(back.end(), {"--extent", "stretch"});
        if (std::string(c.extension) == ".ter") back.insert(back.end(), {"--heights", "metres"});
        if (std::string(c.extension) == ".r16") back.insert(back.end(), {"--raw", "7x5:u16le"});  // not square
        r = RunQuarrex(back);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Grid got = Heights(dir + "/back.zytera");
        ASSERT_EQ(got.size(), 5u);
        for (int y = 0; y < 5; ++y) {
            ASSERT_EQ(got[static_cast<std::size_t>(y)].size(), 7u);
            for (int x = 0; x < 7; ++x) {
                if (c.within == 0.0)
                    EXPECT_EQ(got[y][x], height(x, y)) << x << "," << y;
                else
                    EXPECT_NEAR(got[y][x], height(x, y), c.within) << x << "," << y;
            }
        }
    }
}

// --points N on a height output: the heights resampled corner to corner to
// N x N on the way out. A plane comes out as the same plane; the grid keeps
// its corners where they were; the demo's 205 points become an engine's 513.
TEST_F(ConvertHeights, HeightOutputsTakeThePointsAskedFor) {
    // Square, lowest 0 m, within 0..150: read as it is whatever the defaults.
    const auto height = [](double c, double r) { return 10.1 * c + 5.93 * r; };
    testutil::LeBytes f;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) f.f32(static_cast<float>(height(c, r)));
    const std::string terrain = dir + "/plane.zytera";
    ASSERT_EQ(
        RunQuarrex({"convert", fixture::WriteFile(dir + "/plane.raw", f.b), terrain, "--raw", "7x7:f32le"}).exitCode,
        0);
    auto r = RunQuarrex({"convert", terrain, dir + "/plane.tif", "--points", "13"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Grid got = GdalValues(dir + "/plane.tif", dir + "/plane.xyz");
    ASSERT_EQ(got.size(), 13u);
    for (int y = 0; y < 13; ++y) {
        ASSERT_EQ(got[static_cast<std::size_t>(y)].size(), 13u);
        for (int x = 0; x < 13; ++x)
            EXPECT_NEAR(got[y][x], height(x * 6.0 / 12.0, y * 6.0 / 12.0), 1e-4) << x << "," << y;
    }
    // The outer control points stay where the terrain had them.
    const auto corners = [&](const std::string& tif) {
        const auto info = RunProcess("/usr/bin/gdalinfo", {"-json", tif});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        return info.out;
    };
    ASSERT_EQ(RunQuarrex({"convert", terrain, dir + "/same.tif"}).exitCode, 0);
    const auto spanOf = [&](const std::string& tif) {
        // Pixel centres of the first and last columns: origin + size x (0.5, n - 0.5).
        const std::string j = corners(tif);
        const std::size_t g = j.find("\"geoTransform\"");
        EXPECT_NE(g, std::string::npos) << j;
        std::istringstream in(j.substr(j.find('[', g) + 1));
        double t[6];
        char comma;
        for (double& v : t) in >> v >> comma;
        const std::size_t s = j.find("\"size\"");
        std::istringstream sz(j.substr(j.find('[', s) + 1));
        int n = 0;
        sz >> n;
        return std::pair{t[0] + 0.5 * t[1], t[0] + (n - 0.5) * t[1]};
    };
    const auto [a0, a1] = spanOf(dir + "/same.tif");
    const auto [b0, b1] = spanOf(dir + "/plane.tif");
    EXPECT_NEAR(b0, a0, 1e-4);
    EXPECT_NEAR(b1, a1, 1e-4);

    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
    r = RunQuarrex({"convert", demo, dir + "/demo.png", "--points", "513"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto pil =
        RunProcess("/usr/bin/python3",
                   {"-c", "import sys\nfrom PIL import Image\na = Image.open(sys.argv[1])\nprint(a.size, a.mode)",
                    dir + "/demo.png"});
    EXPECT_EQ(pil.out.rfind("(513, 513) I", 0), 0u) << pil.out << pil.err;
    r = RunQuarrex({"convert", demo, dir + "/demo.r16", "--points", "1025"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::filesystem::file_size(dir + "/demo.r16"), 1025u * 1025u * 2u);
    // Read back at the import's largest size, the demo's hills are where they were.
    r = RunQuarrex({"convert", dir + "/demo.r16", dir + "/back.zytera", "--points", "205", "--resample", "bilinear"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(RunQuarrex({"convert", demo, dir + "/demo.zytera"}).exitCode, 0);
    const Grid original = Heights(dir + "/demo.zytera"), back = Heights(dir + "/back.zytera");
    ASSERT_EQ(back.size(), original.size());
    double worst = 0.0, sum = 0.0;
    std::size_t n = 0;
    for (std::size_t y = 0; y < back.size(); ++y)
        for (std::size_t x = 0; x < back[y].size(); ++x, ++n) {
            const double d = std::abs(static_cast<double>(back[y][x]) - original[y][x]);
            worst = std::max(worst, d);
            sum += d;
        }
    // Twice interpolated and 16-bit: close everywhere, nothing shifted or turned.
    EXPECT_LT(worst, 0.25);
    EXPECT_LT(sum / static_cast<double>(n), 0.02);
}

// Options that do not apply to the files, or contradict each other, are
// refused as usage mistakes and nothing is written.
TEST_F(ConvertHeights, OptionsThatDoNotApplyAreRefused) {
    const std::string asc = AsciiGrid(dir + "/s.asc", 3, 3, [](int x, int y) { return std::to_string(x + y + 0.5); });
    testutil::LeBytes r16;
    for (int i = 0; i < 4; ++i) r16.u16(static_cast<uint16_t>(i * 1000));
    const std::string raw = fixture::WriteFile(dir + "/s.r16", r16.b);
    const std::string jpg = fixture::WriteFile(dir + "/p.jpg", {0xFF, 0xD8, 0xFF});
    const std::string bmp = fixture::WriteFile(dir + "/p.bmp", {'B', 'M'});
    // A terrain to start from.
    ASSERT_EQ(RunQuarrex({"convert", raw, dir + "/t.zytera"}).exitCode, 0);
    const std::string terrain = dir + "/t.zytera";
    const std::string out = dir + "/out.zytera";
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"convert", jpg, out, "--heightmap"}, "--heightmap applies to a .bmp input"},
        {{"convert", bmp, out, "--heightmap", "--water", "10"}, "--water applies to a Terragen or picture import"},
        {{"convert", bmp, out, "--heightmap", "--no-water"}, "--no-water applies"},
        {{"convert", terrain, dir + "/o.obj", "--track", terrain}, "--track applies to a .3ds or .glb output"},
        {{"convert", terrain, dir + "/o.obj", "--no-uv"}, "--no-uv applies to a .3ds output"},
        {{"convert", terrain, out, "--heights", "fit:0,10"}, "apply to height data, not to a .zytera input"},
        {{"convert", jpg, out, "--points", "100"}, "apply to height data, not to a .jpg input"},
        {{"convert", raw, out, "--water", "5"}, "height data has water where it lies below 0"},
        {{"convert", raw, out, "--structure", "low"}, "--structure applies to a picture import"},
        {{"convert", asc, out, "--raw", "3x3:u16le"}, "--raw applies to a .raw or .r16 input"},
        {{"convert", bmp, out, "--picture", "--heights", "range:0,1"}, "not both"},
        {{"convert", raw, out, "--heights", "metres"}, "has no height units"},
        {{"convert", asc, out, "--heights", "range:0,100"}, "has no fixed value range"},
        {{"convert", raw, out, "--points", "513"}, "--points above 512 applies to a .png, .tif or .r16 output"},
        {{"convert", raw, out, "--points", "8194"}, "--points takes N or WxZ"},
        {{"convert", raw, dir + "/o.png", "--points", "10x20"}, "--points of a .png output is N"},
        {{"convert", terrain, dir + "/o.obj", "--no-rails-mesh"}, "--no-rails-mesh applies to a .glb output"},
        {{"convert", terrain, dir + "/o.tif", "--water-plane"}, "--water-plane applies to a"},
        {{"convert", terrain, dir + "/o.glb", "--water-plane", "--no-water-plane"}, "not both"},
        {{"convert", raw, out, "--heights", "feet"}, "--heights takes range:MIN,MAX"},
        {{"convert", raw, out, "--resample", "cubic"}, "--resample takes bilinear, nearest or average"},
        {{"convert", terrain, dir + "/o.3ds", "--into", terrain}, "--into applies to a .zytrack output"},
    };
    for (const Case& c : cases) {
        const auto r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, 64) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.says;
    }
}

}  // namespace
}  // namespace zq
