// Real-sized elevation data keeps its shape through quarrex convert: a
// volcano of 1000 x 800 Float32 samples, 30 m apart, 200..1400 m with a
// crater, made by GDAL's Python bindings, and the same raster stored south
// up, as netCDF, with several bands and as a 16-bit PNG of plain metres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

using Grid = std::vector<std::vector<double>>;

constexpr const char* kPython = "/usr/bin/python3";

// The volcano: a cone from 200 m at 9 km out to a rim of 1400 m at 1.5 km,
// inside it a crater down to 1100 m at the centre. Arguments: the path, the
// GDAL driver, "south" for rows stored south first, the band count.
constexpr const char* kVolcano = R"(
import sys, numpy as np
from osgeo import gdal
path, driver, order, bands = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
w, h = 1000, 800
y, x = np.mgrid[0:h, 0:w].astype(np.float64)
d = np.hypot(x - (w - 1) / 2, y - (h - 1) / 2) * 30.0
z = np.where(d < 1500, 1100 + 300 * d / 1500, 1400 - (d - 1500) * 1200 / 7500)
z = np.clip(z, 200, 1400).astype(np.float32)
ds = gdal.GetDriverByName(driver).Create(path, w, h, bands, gdal.GDT_Float32)
if order == 'south':
    ds.SetGeoTransform([500000, 30, 0, 4000000, 0, 30])
    z = z[::-1]
else:
    ds.SetGeoTransform([500000, 30, 0, 4024000, 0, -30])
for b in range(bands):
    ds.GetRasterBand(b + 1).WriteArray(z if b == 0 else z * 0 + 7 * b)
ds = None
)";

Grid Heights(const std::string& path) {
    const auto r = RunQuarrex({"heights", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Grid g;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
        g.push_back(row);
    }
    return g;
}

double Highest(const Grid& g) {
    double hi = -1e30;
    for (const auto& row : g)
        for (double v : row) hi = std::max(hi, v);
    return hi;
}

// How many metres of the middle row and of the middle column lie above
// `level`: the cone's diameters east-west and north-south at that height.
std::pair<double, double> Diameters(const Grid& g, double spacingX, double spacingZ, double level) {
    const std::size_t rows = g.size(), cols = g.front().size();
    int ew = 0, ns = 0;
    for (std::size_t c = 0; c < cols; ++c) ew += g[rows / 2][c] > level;
    for (std::size_t r = 0; r < rows; ++r) ns += g[r][cols / 2] > level;
    return {ew * spacingX, ns * spacingZ};
}

class HeightShape : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kPython) || RunProcess(kPython, {"-c", "from osgeo import gdal"}).exitCode != 0)
            GTEST_SKIP() << "no GDAL Python bindings";
        dir = fixture::TempDir("cli-height-shape");
    }
    std::string Volcano(const std::string& name, const char* driver = "GTiff", const char* order = "north",
                        int bands = 1) {
        const std::string path = dir + "/" + name;
        const auto r = RunProcess(kPython, {"-c", kVolcano, path, driver, order, std::to_string(bands)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return path;
    }
    // quarrex convert IN OUT OPTIONS..., checked; its report.
    std::string Convert(const std::string& in, const std::string& out, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"convert", in, out};
        args.insert(args.end(), options.begin(), options.end());
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    std::string dir;
};

TEST_F(HeightShape, TheVolcanoKeepsItsCraterAndStaysRound) {
    const std::string tif = Volcano("volcano.tif");
    const std::string report = Convert(tif, dir + "/v.zytera");
    EXPECT_EQ(report.find("clamped"), std::string::npos) << report;
    EXPECT_NE(report.find("heights scaled by 0.125 to fit 0–150 m"), std::string::npos) << report;
    EXPECT_NE(report.find("the largest centred square taken: 800 x 800 of 1000 x 800 samples"), std::string::npos)
        << report;
    const Grid g = Heights(dir + "/v.zytera");
    ASSERT_EQ(g.size(), 512u);
    ASSERT_EQ(g.front().size(), 512u);
    // The rim at the top of the world, the crater's floor 300 m x 0.125 below it.
    EXPECT_NEAR(Highest(g), 150.0, 0.5);
    EXPECT_NEAR(g[255][255], 112.5, 1.0);
    EXPECT_NEAR(g[256][256], 112.5, 1.0);
    const double spacing = 1024.0 / 512;
    for (double level : {20.0, 75.0, 140.0}) {
        const auto [ew, ns] = Diameters(g, spacing, spacing, level);
        EXPECT_NEAR(ew / ns, 1.0, 0.02) << "at " << level << " m: " << ew << " x " << ns;
    }

    // Padded, it is the whole volcano, round as well; stretched (asked for),
    // the old ellipse.
    Convert(tif, dir + "/pad.zytera", {"--extent", "pad"});
    const Grid pad = Heights(dir + "/pad.zytera");
    ASSERT_EQ(pad.size(), 512u);
    const auto [pe, pn] = Diameters(pad, spacing, spacing, 75.0);
    EXPECT_NEAR(pe / pn, 1.0, 0.02) << pe << " x " << pn;
    Convert(tif, dir + "/stretch.zytera", {"--extent", "stretch"});
    const Grid stretch = Heights(dir + "/stretch.zytera");
    ASSERT_EQ(stretch.size(), 410u);
    const auto [se, sn] = Diameters(stretch, 1024.0 / 512, 1024.0 / 410, 75.0);
    EXPECT_GT(sn / se, 1.2);

    // Its GeoTIFF export has square pixels.
    Convert(dir + "/v.zytera", dir + "/v-out.tif");
    const auto info = RunProcess(kPython, {"-c",
                                           "import sys\nfrom osgeo import gdal\n"
                                           "t = gdal.Open(sys.argv[1]).GetGeoTransform()\nprint(t[1], -t[5])",
                                           dir + "/v-out.tif"});
    EXPECT_EQ(info.out, "2.0 2.0\n");
}

TEST_F(HeightShape, SouthUpNetCdfAndNorthUpGiveTheSameTerrain) {
    const std::string north = Volcano("north.tif"), south = Volcano("south.tif", "GTiff", "south");
    Convert(north, dir + "/north.zytera");
    Convert(south, dir + "/south.zytera");
    const Grid n = Heights(dir + "/north.zytera");
    EXPECT_EQ(Heights(dir + "/south.zytera"), n);
    // The crater sits in the middle, not mirrored off it: the northern edge
    // of the square is as low as the southern.
    EXPECT_NEAR(n[0][255], n[511][255], 0.01);

    // GMT's grids are netCDF files: the same volcano as a .grd and as a .nc.
    for (const char* name : {"volcano.grd", "volcano.nc"}) {
        SCOPED_TRACE(name);
        const std::string grid = dir + "/" + name;
        const auto r = RunProcess("/usr/bin/gdal_translate", {"-q", "-of", "netCDF", north, grid});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Convert(grid, dir + "/grid.zytera");
        EXPECT_EQ(Heights(dir + "/grid.zytera"), n);
    }
}

// The editor's own GeoTIFF and Terragen exports of a terrain spanning the
// whole world (-10..150 m) come back as they went out, with no option.
TEST_F(HeightShape, TheEditorsOwnExportsComeBackAsTheyWent) {
    const std::string tif = Volcano("volcano.tif");
    const std::string terrain = dir + "/world.zytera";
    Convert(tif, terrain, {"--heights", "fit:-10,150", "--points", "300"});
    const Grid before = Heights(terrain);
    ASSERT_EQ(before.size(), 300u);
    for (const char* extension : {".tif", ".ter"}) {
        SCOPED_TRACE(extension);
        const std::string out = dir + "/world" + extension;
        Convert(terrain, out);
        const std::string report = Convert(out, dir + "/back.zytera");
        EXPECT_EQ(report.find("clamped"), std::string::npos) << report;
        const Grid back = Heights(dir + "/back.zytera");
        ASSERT_EQ(back.size(), before.size());
        double worst = 0.0;
        for (std::size_t r = 0; r < back.size(); ++r) {
            ASSERT_EQ(back[r].size(), before[r].size());
            for (std::size_t c = 0; c < back[r].size(); ++c)
                worst = std::max(worst, std::abs(back[r][c] - before[r][c]));
        }
        EXPECT_LE(worst, 0.01);
    }
    // A Terragen file asked for with water is still the designed Terragen import.
    const auto r = RunQuarrex({"convert", dir + "/world.ter", dir + "/water.zytera", "--water", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(Heights(dir + "/water.zytera"), before);
}

// A raster of several bands says which band it read; --band reads another.
TEST_F(HeightShape, ABandOfSeveralIsNamedAndChosen) {
    const std::string tif = Volcano("bands.tif", "GTiff", "north", 3);
    std::string report = Convert(tif, dir + "/b1.zytera");
    EXPECT_NE(report.find("band 1 of 3 read (--band N reads another)"), std::string::npos) << report;
    report = Convert(tif, dir + "/b3.zytera", {"--band", "3"});
    EXPECT_NE(report.find("band 3 of 3 read\n"), std::string::npos) << report;
    const Grid flat = Heights(dir + "/b3.zytera");
    EXPECT_NEAR(Highest(flat), 0.0, 1e-6);  // band 3 holds 14 m everywhere: metres, lowest at 0
    const auto r = RunQuarrex({"convert", tif, dir + "/b4.zytera", "--band", "4"});
    EXPECT_EQ(r.exitCode, 64) << r.err;
    EXPECT_NE(r.err.find("bands 1 to 3, not a band 4"), std::string::npos) << r.err;
}

// What gdal_translate -ot UInt16 writes without -scale: metres as they are
// in a 16-bit PNG, 2 % of its range. The import says so and suggests a fit.
TEST_F(HeightShape, A16BitPictureOfPlainMetresIsPointedOut) {
    const std::string tif = Volcano("volcano.tif");
    const std::string png = dir + "/volcano.png";
    const auto t = RunProcess("/usr/bin/gdal_translate", {"-q", "-ot", "UInt16", "-of", "PNG", tif, png});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    const std::string report = Convert(png, dir + "/png.zytera");
    EXPECT_NE(report.find("only 1.8 % of its value range (200–1"), std::string::npos) << report;
    EXPECT_NE(report.find(" of 0–65535), so the terrain comes out nearly flat"), std::string::npos) << report;
    EXPECT_NE(report.find("--heights fit:-10,150"), std::string::npos) << report;
    Convert(png, dir + "/fit.zytera", {"--heights", "fit:0,150"});
    EXPECT_EQ(Highest(Heights(dir + "/fit.zytera")), 150.0);
}

}  // namespace
}  // namespace zq
