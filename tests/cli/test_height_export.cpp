// Height exports checked by outside programs: GDAL reads the GeoTIFF and the
// Terragen file, PIL the 16-bit PNG, and each must show the terrain's own
// heights the right way round.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "TerrainBuilder.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightExport.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

// 7 x 5 points (not square, so a transposed grid shows), heights that differ
// in every point and are no round numbers, all within -10..150; the highest
// corner is the last row's last column.
float SampleHeight(int32_t col, int32_t row) {
    // The col * row term bends the surface, so no single slope per axis fits it. SampleHeight(0,
    // 0) is -9.37 and SampleHeight(6, 4) is about 142.48, so no sample is clamped by a mapping of
    // -10..150 onto 16 bits.
    return static_cast<float>(-9.37 + 21.3 * col + 5.93 * row + 0.0137 * col * row);
}

Terrain SampleTerrain() {
    Terrain t = test::SpanningTerrain(7, 5);
    test::SetHeights(t, SampleHeight);
    return t;
}

std::string SaveTerrain(const std::string& path, const Terrain& t) {
    const Status f = FormatOfPath(path)->Write(path, t, {});
    EXPECT_TRUE(f) << f.Text();
    return path;
}

// Splits text into rows of numbers. Empty lines and empty fields are dropped, so "1,,2" gives two
// values and a run of separators counts as one. Text that is no number reads as 0, which is why
// callers check the sizes first.
std::vector<std::vector<double>> Lines(const std::string& text, char separator) {
    std::vector<std::vector<double>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<double> values;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, separator))
            if (!field.empty()) values.push_back(std::strtod(field.c_str(), nullptr));
        out.push_back(values);
    }
    return out;
}

// GDAL's XYZ listing of a raster: x, y, value per point, top row first.
std::vector<std::vector<double>> GdalXyz(const std::string& raster, const std::vector<std::string>& extra = {}) {
    // The listing lands beside the raster, so converting to the same extension again overwrites
    // it.
    const std::string xyz = raster + ".xyz";
    std::vector<std::string> args = {"-q", "-of", "XYZ"};
    // The extra options have to come before the two file names, source first and target last.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(raster);
    args.push_back(xyz);
    const auto r = RunProcess("/usr/bin/gdal_translate", args);
    // A failure here does not end the test; the callers' check for 35 points stops them before
    // they index into a short list.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const fixture::Bytes bytes = fixture::ReadFile(xyz);
    return Lines(std::string(bytes.begin(), bytes.end()), ' ');
}

class HeightExport : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-height-export");
        terrain = SaveTerrain(dir + "/Sample.zytera", SampleTerrain());
    }
    // Converts the sample to out plus the extension and returns that path. Anything on stderr
    // counts as a failure, so a conversion expected to print a notice has to call RunQuarrex
    // itself.
    std::string Convert(const std::string& extension) {
        const std::string out = dir + "/out" + extension;
        const auto r = RunQuarrex({"convert", terrain, out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return out;
    }
    std::string dir, terrain;
};

TEST_F(HeightExport, GeoTiffHoldsTheHeightsExactlyCentredOnTheOrigin) {
    // The expected values come from the tool's own heights listing, so two independent readings of
    // the same terrain are compared.
    const auto heights = RunQuarrex({"heights", terrain});
    ASSERT_EQ(heights.exitCode, 0);
    const auto rows = Lines(heights.out, ',');
    const auto points = GdalXyz(Convert(".tif"));
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(points.size(), 35u);
    // The ground is 1024 wide both ways, so the steps differ: about 146.29 between columns and
    // 204.8 between rows. Mixed-up axes would show in the coordinates too.
    const double spacing = 1024.0 / 7, spacingZ = 1024.0 / 5;
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 7; ++col) {
            // GDAL lists row by row, so row 4, column 6 is point 4 * 7 + 6 = 34, the last of the
            // 35.
            const auto& p = points[static_cast<std::size_t>(row * 7 + col)];
            ASSERT_EQ(p.size(), 3u);
            // Pixel centres are the control points; north (+Y) is row 0.
            EXPECT_NEAR(p[0], (col - 3) * spacing, 1e-3);
            // Row 0 lies at 2 * 204.8 = 409.6, row 2 at 0 and row 4 at -409.6.
            EXPECT_NEAR(p[1], (2 - row) * spacingZ, 1e-3);
            // Both sides are parsed from decimal text as doubles. Cutting them back to float
            // removes differences in how many digits were printed and leaves an exact comparison.
            EXPECT_EQ(static_cast<float>(p[2]), static_cast<float>(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]))
                << "row " << row << " col " << col;
        }
    // One probe by map position: the high corner is at the bottom right.
    const auto probe = RunProcess("/usr/bin/gdallocationinfo",
                                  {"-valonly", "-geoloc", dir + "/out.tif", std::to_string(3 * spacing),
                                   std::to_string(-2 * spacingZ)});
    // Uses the out.tif that Convert wrote above. An empty answer from the probe would read as 0
    // and fail against 142.48, with its stderr as the message.
    EXPECT_EQ(static_cast<float>(std::strtod(probe.out.c_str(), nullptr)), SampleHeight(6, 4)) << probe.err;
}

TEST_F(HeightExport, TerragenReadsBackInGdalWithinOneCentimetre) {
    // -unscale applies the raster's scale and offset to the stored samples, and Float64 keeps the
    // fractions of the result.
    const auto points = GdalXyz(Convert(".ter"), {"-unscale", "-ot", "Float64"});
    ASSERT_EQ(points.size(), 35u);
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 7; ++col)
            EXPECT_NEAR(points[static_cast<std::size_t>(row * 7 + col)][2], SampleHeight(col, row), 0.01)
                << "row " << row << " col " << col;
}

TEST_F(HeightExport, SixteenBitPngReadsBackInPilWithinTheMappingsStep) {
    const std::string png = Convert(".png");
    const auto r = RunProcess("/usr/bin/python3",
                              {"-c",
                               "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                               "print(im.mode, im.size[0], im.size[1])\n"
                               "for y in range(im.size[1]): print(','.join(str(im.getpixel((x, y))) for x in range(im.size[0])))",
                               png});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::string mode;
    int w = 0, h = 0;
    in >> mode >> w >> h;
    EXPECT_TRUE(mode == "I;16" || mode == "I") << mode;  // 16-bit grey, by PIL's version
    ASSERT_EQ(w, 7);
    ASSERT_EQ(h, 5);
    // Reading h stops before its line end, so the rest starts with a newline; Lines skips that
    // empty line, and the first row is row 0.
    std::string rest((std::istreambuf_iterator<char>(in)), {});
    const auto rows = Lines(rest, ',');
    ASSERT_EQ(rows.size(), 5u);
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 7; ++col) {
            // Undoes the mapping, 0 being -10 and 65535 being 150. One step is 160 / 65535, about
            // 0.00244, so 0.0025 allows roughly one step. The sample's -9.37 is stored as 258 and
            // comes back as about -9.3701.
            const double back = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] / 65535.0 * 160.0 - 10.0;
            EXPECT_NEAR(back, SampleHeight(col, row), 0.0025) << "row " << row << " col " << col;
        }
}

TEST_F(HeightExport, Raw16IsThePngsMappingLittleEndianRowZeroFirst) {
    const fixture::Bytes raw = fixture::ReadFile(Convert(".r16"));
    // Two bytes a point and nothing else: 70 bytes, with no room for a header.
    ASSERT_EQ(raw.size(), 7u * 5u * 2u);
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 7; ++col) {
            const std::size_t at = static_cast<std::size_t>(row * 7 + col) * 2;
            // For -9.37 this is 0.63 / 160 * 65535 = 258.04, rounded to 258, which the file holds
            // as the bytes 02 01.
            const double expected = std::clamp(std::nearbyint((SampleHeight(col, row) + 10.0) / 160.0 * 65535.0), 0.0, 65535.0);
            EXPECT_EQ(raw[at] | raw[at + 1] << 8, static_cast<int>(expected)) << "row " << row << " col " << col;
        }
}

// Out and back in through the editor's own height-data import: the PNG with
// its default mapping, the GeoTIFF and Terragen in metres with the lowest
// point put at -10 (the sample's own lowest is -9.37).
TEST_F(HeightExport, EachHeightExportImportsBackWithinItsPrecision) {
    const struct {
        const char* extension;
        std::vector<std::string> options;
        bool shifted;
        double tolerance;
    } cases[] = {
        {".png", {"--extent", "stretch"}, false, 0.0025},  // 7 x 5: whole, not its centred square
        {".tif", {"--heights", "metres:-10"}, true, 1e-4},
        {".ter", {"--heights", "metres:-10"}, true, 0.01},
        {".r16", {"--raw", "7x5:u16le", "--extent", "stretch"}, false, 0.0025},
    };
    double lowest = 1e30;
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t col = 0; col < 7; ++col) lowest = std::min<double>(lowest, SampleHeight(col, row));
    for (const auto& c : cases) {
        const std::string out = Convert(c.extension), back = dir + "/back-" + std::string(c.extension + 1) + ".zytera";
        std::vector<std::string> args = {"convert", out, back};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << c.extension << " " << r.err;
        const auto heights = RunQuarrex({"heights", back});
        const auto rows = Lines(heights.out, ',');
        ASSERT_EQ(rows.size(), 5u) << c.extension;
        for (int32_t row = 0; row < 5; ++row) {
            ASSERT_EQ(rows[static_cast<std::size_t>(row)].size(), 7u) << c.extension;
            for (int32_t col = 0; col < 7; ++col)
                EXPECT_NEAR(rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)],
                            SampleHeight(col, row) - (c.shifted ? lowest + 10.0 : 0.0), c.tolerance)
                    << c.extension << " row " << row << " col " << col;
        }
    }
}

TEST_F(HeightExport, HeightsThatAreNotNumbersAreCountedAndWrittenAsZero) {
    Terrain t = SampleTerrain();
    // Heights takes the row first, unlike SampleHeight, which takes the column first. The three
    // points are checked below at 1 * 7 + 2, 3 * 7 + 4 and 4 * 7 + 0.
    t.Heights(1, 2) = std::numeric_limits<float>::quiet_NaN();
    t.Heights(3, 4) = std::numeric_limits<float>::infinity();
    t.Heights(4, 0) = -std::numeric_limits<float>::infinity();
    const std::string bad = SaveTerrain(dir + "/Bad.zytera", t);

    const auto info = RunQuarrex({"info", bad});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("\"non_finite_heights\": 3"), std::string::npos) << info.out;
    // The whole output is searched, which works because the key non_finite_heights contains
    // neither "nan" nor "inf".
    EXPECT_EQ(info.out.find("nan"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("inf"), std::string::npos) << info.out;

    for (const char* extension : {".tif", ".ter", ".png", ".zytera"}) {
        const std::string out = dir + "/bad-out" + extension;
        const auto r = RunQuarrex({"convert", bad, out});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The replacement is a notice and not an error: the exit code stays 0, and this one line
        // must be all of stderr.
        EXPECT_EQ(r.err, "quarrex: " + out + ": 3 heights that were not numbers written as 0\n") << extension;
    }
    const auto points = GdalXyz(dir + "/bad-out.tif");
    ASSERT_EQ(points.size(), 35u);
    EXPECT_EQ(points[1 * 7 + 2][2], 0.0);
    EXPECT_EQ(points[3 * 7 + 4][2], 0.0);
    EXPECT_EQ(points[4 * 7 + 0][2], 0.0);
    // An untouched point keeps its height, so a file of nothing but zeros would not pass.
    EXPECT_NEAR(points[0][2], SampleHeight(0, 0), 1e-4);
    const auto again = RunQuarrex({"info", dir + "/bad-out.zytera"});
    EXPECT_NE(again.out.find("\"non_finite_heights\": 0"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace zq
