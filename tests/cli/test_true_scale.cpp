// Real places at their real scale: quarrex convert --extent true on UTM
// GeoTIFFs made here with GDAL's Python bindings (30 m, 10 m and 1 m
// pixels), read back with quarrex heights, gdalinfo and gdalwarp.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

using Grid = std::vector<std::vector<double>>;

// The rasters: EPSG:32633 (UTM zone 33N), north up, one Float32 band.
// make(path, width, height, pixel, west, north, f(E, N) of the pixel centres).
const char* const kMaker = R"(
import sys
import numpy as np
from osgeo import gdal, osr
gdal.UseExceptions()
def make(path, w, h, px, x0, y0, f, nodata=None):
    ds = gdal.GetDriverByName('GTiff').Create(path, w, h, 1, gdal.GDT_Float32)
    ds.SetGeoTransform([x0, px, 0, y0, 0, -px])
    s = osr.SpatialReference()
    s.ImportFromEPSG(32633)
    ds.SetProjection(s.ExportToWkt())
    E, N = np.meshgrid(x0 + (np.arange(w) + 0.5) * px, y0 - (np.arange(h) + 0.5) * px)
    b = ds.GetRasterBand(1)
    if nodata is not None:
        b.SetNoDataValue(nodata)
    b.WriteArray(f(E, N).astype(np.float32))
    ds = None
d = sys.argv[1]
# A plateau 600 m across, 80 m above the plain, centred on a pixel corner.
make(d + '/plateau.tif', 200, 200, 30, 500000, 5000000,
     lambda E, N: np.where((E - 503000) ** 2 + (N - 4997000) ** 2 <= 300 ** 2, 100.0, 20.0))
# A coast: the ground rises 0.08 m a metre eastwards, 0 m at E = 501000.
make(d + '/coast.tif', 100, 100, 30, 500000, 5000000, lambda E, N: np.clip((E - 501000) * 0.08, -20, 60))
# An inclined plane with a hole of nodata 200 m x 120 m.
def holed(E, N):
    a = 50 + 0.01 * (E - 500000) + 0.005 * (N - 4990000)
    a[(abs(E - 501000) < 100) & (abs(N - 4999000) < 60)] = -9999
    return a
make(d + '/hole.tif', 200, 200, 10, 500000, 5000000, holed, nodata=-9999)
# Rough ground at 1 m, for averaging.
make(d + '/fine.tif', 2048, 2048, 1, 500000, 5000000,
     lambda E, N: 50 + 20 * np.sin((E - 500000) / 37.0) * np.cos((N - 4990000) / 23.0) + ((E * 7 + N * 13) % 5))
# Larger than the import reads whole (a 2048 cap): the same rough ground with
# a ridge 4 m wide and 60 m high along E = 501500..501504.
make(d + '/large.tif', 3000, 3000, 1, 500000, 5000000,
     lambda E, N: 50 + 20 * np.sin((E - 500000) / 37.0) * np.cos((N - 4990000) / 23.0) + ((E * 7 + N * 13) % 5)
     + np.where((E > 501500) & (E < 501504), 60.0, 0.0))
# Where the plateau's centre is in longitude and latitude.
s = osr.SpatialReference(); s.ImportFromEPSG(32633)
g = osr.SpatialReference(); g.ImportFromEPSG(4326)
for r in (s, g):
    r.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
x, y, _ = osr.CoordinateTransformation(s, g).TransformPoint(503000, 4997000)
print('%.10f,%.10f' % (x, y))
)";

Grid Csv(const std::string& text) {
    Grid g;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<double> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
        g.push_back(row);
    }
    return g;
}

Grid Heights(const std::string& path) {
    const auto r = RunQuarrex({"heights", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Csv(r.out);
}

// The world position of point i of 512: 2 m apart, centred on the square's middle.
double Along(int i) { return -511.0 + 2.0 * i; }

class TrueScale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new std::string(fixture::TempDir("cli-true-scale"));
        const auto made = RunProcess("/usr/bin/python3", {"-c", kMaker, *dir});
        ok = made.exitCode == 0;
        why = made.err;
        lonLat = made.out.substr(0, made.out.find('\n'));
    }
    void SetUp() override {
        if (!ok) GTEST_SKIP() << "GDAL's Python bindings could not make the rasters: " << why;
    }
    static std::string Path(const std::string& name) { return *dir + "/" + name; }
    static std::string* dir;
    static bool ok;
    static std::string why, lonLat;
};
std::string* TrueScale::dir = nullptr;
bool TrueScale::ok = false;
std::string TrueScale::why, TrueScale::lonLat;

TEST_F(TrueScale, APlateauKeepsItsSizeAndLongitudeLatitudeFindsTheSamePlace) {
    const std::string plateau = Path("plateau.tif");
    auto r = RunQuarrex({"convert", plateau, Path("p.zytera"), "--extent", "true", "--centre", "503000,4997000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a 1024 m square at true scale: 34.13333 x 34.13333 samples of 30 m, points 2 m apart"),
              std::string::npos)
        << r.out;
    const auto info = RunQuarrex({"info", Path("p.zytera")});
    EXPECT_NE(info.out.find("\"points_x\": 512, \"points_z\": 512, \"spacing_x\": 2, \"spacing_z\": 2"),
              std::string::npos)
        << info.out;
    const Grid g = Heights(Path("p.zytera"));
    ASSERT_EQ(g.size(), 512u);
    // Across the middle row and column: the points above half the plateau's
    // height span 600 m, within one spacing.
    int across = 0, down = 0;
    for (int i = 0; i < 512; ++i) {
        across += g[256][static_cast<std::size_t>(i)] > 40.0;
        down += g[static_cast<std::size_t>(i)][256] > 40.0;
    }
    EXPECT_NEAR(across * 2.0, 600.0, 2.0);
    EXPECT_NEAR(down * 2.0, 600.0, 2.0);
    EXPECT_DOUBLE_EQ(g[256][256], 80.0);
    EXPECT_NEAR(g[0][0], 0.0, 1e-6);

    r = RunQuarrex({"convert", plateau, Path("q.zytera"), "--extent", "true", "--centre-lonlat", lonLat});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Grid q = Heights(Path("q.zytera"));
    ASSERT_EQ(q.size(), 512u);
    double worst = 0.0;
    for (std::size_t y = 0; y < 512; ++y)
        for (std::size_t x = 0; x < 512; ++x) worst = std::max(worst, std::abs(q[y][x] - g[y][x]));
    EXPECT_LT(worst, 0.01);
}

TEST_F(TrueScale, SeaLevelStaysZeroWithAbsoluteMetresAndTheWaterIsOn) {
    const auto r = RunQuarrex({"convert", Path("coast.tif"), Path("c.zytera"), "--extent", "true", "--centre",
                               "501000,4998500", "--heights", "metres:absolute"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The sea below -10 m is clamped, and says so.
    EXPECT_NE(r.out.find("points clamped to -10 m"), std::string::npos) << r.out;
    const Grid g = Heights(Path("c.zytera"));
    ASSERT_EQ(g.size(), 512u);
    for (std::size_t x = 0; x < 512; ++x) {
        const double ground = std::clamp(Along(static_cast<int>(x)) * 0.08, -10.0, 150.0);
        EXPECT_NEAR(g[100][x], ground, 0.01) << x;
    }
    // The shore, between the points 1 m either side of it, at 0 m.
    EXPECT_NEAR((g[300][255] + g[300][256]) / 2.0, 0.0, 0.01);
    EXPECT_NEAR(g[300][511], 40.88, 0.01);  // land to 40 m and more
    EXPECT_NE(RunQuarrex({"info", Path("c.zytera")}).out.find("\"water_enabled\": true"), std::string::npos);

    // --vscale 2 doubles heights about sea level.
    ASSERT_EQ(RunQuarrex({"convert", Path("coast.tif"), Path("c2.zytera"), "--extent", "true", "--centre",
                          "501000,4998500", "--heights", "metres:absolute", "--vscale", "2"})
                  .exitCode,
              0);
    const Grid twice = Heights(Path("c2.zytera"));
    EXPECT_NEAR(twice[100][400], 2.0 * g[100][400], 0.01);
    EXPECT_NEAR((twice[300][255] + twice[300][256]) / 2.0, 0.0, 0.01);
}

TEST_F(TrueScale, AHoleInAPlaneIsFilledFromAroundItOrSetLowestWhenAsked) {
    const std::vector<std::string> args = {"convert", Path("hole.tif"), Path("h.zytera"), "--extent",
                                           "true",    "--centre",       "501000,4999000"};
    auto r = RunQuarrex(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" nodata points filled from the points around them"), std::string::npos) << r.out;
    const Grid g = Heights(Path("h.zytera"));
    ASSERT_EQ(g.size(), 512u);
    // The plane, shifted so its lowest point in the square is 0 m.
    const auto plane = [](int x, int y) { return 0.01 * (Along(x) + 511.0) + 0.005 * (511.0 - Along(y)); };
    double worst = 0.0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            worst =
                std::max(worst, std::abs(g[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] - plane(x, y)));
    EXPECT_LT(worst, 0.5);

    std::vector<std::string> lowest = args;
    lowest.insert(lowest.end(), {"--nodata", "lowest"});
    r = RunQuarrex(lowest);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" nodata points set to the lowest height"), std::string::npos) << r.out;
    EXPECT_DOUBLE_EQ(Heights(Path("h.zytera"))[256][256], 0.0);
}

TEST_F(TrueScale, AveragingMatchesGdalwarpAndTheGeoTiffKeepsThePlace) {
    if (!std::filesystem::exists("/usr/bin/gdalwarp")) GTEST_SKIP() << "no gdalwarp (gdal-bin)";
    // 1 m samples to 2 m points: averaged by default.
    auto r =
        RunQuarrex({"convert", Path("fine.tif"), Path("f.tif"), "--extent", "true", "--heights", "metres:absolute"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("1024 x 1024 resampled to 512 x 512 points (average)"), std::string::npos) << r.out;
    auto w = RunProcess("/usr/bin/gdalwarp", {"-q", "-overwrite", "-r", "average", "-te", "500512", "4998464", "501536",
                                              "4999488", "-ts", "512", "512", Path("fine.tif"), Path("g.tif")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    const auto diff =
        RunProcess("/usr/bin/python3",
                   {"-c",
                    "import sys\nfrom osgeo import gdal\nimport numpy as np\na = gdal.Open(sys.argv[1]).ReadAsArray()\n"
                    "b = gdal.Open(sys.argv[2]).ReadAsArray()\nprint(a.shape == b.shape, float(np.abs(a - b).max()))",
                    Path("f.tif"), Path("g.tif")});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    std::istringstream said(diff.out);
    std::string same;
    double worst = 1e9;
    said >> same >> worst;
    EXPECT_EQ(same, "True");
    EXPECT_LT(worst, 0.01);

    // The export says where it lies: the source's CRS, the window's corners.
    r = RunQuarrex({"convert", Path("plateau.tif"), Path("p.tif"), "--extent", "true", "--centre", "503000,4997000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto info = RunProcess("/usr/bin/gdalinfo", {Path("p.tif")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("WGS 84 / UTM zone 33N"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Upper Left  (  502488.000, 4997512.000)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Lower Right (  503512.000, 4996488.000)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pixel Size = (2.000000000000000,-2.000000000000000)"), std::string::npos);
}

// Worst difference between two GeoTIFFs of the same size ("False ..." when
// their sizes differ).
std::pair<std::string, double> Differ(const std::string& a, const std::string& b) {
    const auto diff =
        RunProcess("/usr/bin/python3",
                   {"-c",
                    "import sys\nfrom osgeo import gdal\nimport numpy as np\na = gdal.Open(sys.argv[1]).ReadAsArray()\n"
                    "b = gdal.Open(sys.argv[2]).ReadAsArray()\nprint(a.shape == b.shape, float(np.abs(a - b).max()))",
                    a, b});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    std::istringstream said(diff.out);
    std::string same;
    double worst = 1e9;
    said >> same >> worst;
    return {same, worst};
}

TEST_F(TrueScale, ASquareOfALargeRasterIsReadAtItsOwnResolution) {
    if (!std::filesystem::exists("/usr/bin/gdalwarp")) GTEST_SKIP() << "no gdalwarp (gdal-bin)";
    auto r = RunQuarrex({"convert", Path("large.tif"), Path("l.tif"), "--extent", "true", "--centre", "501500,4998500",
                         "--heights", "metres:absolute", "--resample", "average"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("a 1024 m square at true scale: 1024 x 1024 samples of 1 m, points 2 m apart"),
              std::string::npos)
        << r.out;
    auto w = RunProcess("/usr/bin/gdalwarp", {"-q", "-overwrite", "-r", "average", "-te", "500988", "4997988", "502012",
                                              "4999012", "-ts", "512", "512", Path("large.tif"), Path("lw.tif")});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    const auto [same, worst] = Differ(Path("l.tif"), Path("lw.tif"));
    EXPECT_EQ(same, "True");
    EXPECT_LT(worst, 0.01);

    // The ridge stays two points wide and its full height above the ground
    // beside it (read at the reduced size it would be a third lower and wider).
    r = RunQuarrex({"convert", Path("large.tif"), Path("l.zytera"), "--extent", "true", "--centre", "501500,4998500"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Grid g = Heights(Path("l.zytera"));
    ASSERT_EQ(g.size(), 512u);
    for (std::size_t y : {0u, 100u, 256u, 511u}) {
        int high = 0;
        for (std::size_t x = 0; x < 512; ++x) high += g[y][x] > 52.0;  // the ground is 0..45 m
        EXPECT_EQ(high, 2) << y;
        EXPECT_GT(g[y][256] - g[y][254], 45.0) << y;
        EXPECT_GT(g[y][257] - g[y][259], 45.0) << y;
    }
}

TEST_F(TrueScale, TheSquareRunsPastTheEdgeAndWrongUsesAreRefused) {
    // Centred on the raster's north-west corner: three quarters padded.
    auto r = RunQuarrex(
        {"convert", Path("plateau.tif"), Path("e.zytera"), "--extent", "true", "--centre", "500000,5000000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("the square runs past the source's edge: "), std::string::npos) << r.out;
    // A picture with no pixel size of its own (made here: tests run alone).
    const std::string png = Path("p.png");
    ASSERT_EQ(RunQuarrex({"convert", Path("e.zytera"), png}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"convert", Path("plateau.tif"), Path("x.zytera"), "--centre", "1,2"}, "--centre applies with --extent true"},
        {{"convert", Path("plateau.tif"), Path("x.zytera"), "--extent", "true", "--centre", "1,2", "--centre-lonlat",
          "1,2"},
         "not both"},
        {{"convert", Path("plateau.tif"), Path("x.zytera"), "--extent", "true", "--centre-lonlat", "200,1"},
         "--centre-lonlat takes LON,LAT"},
        {{"convert", png, Path("x.zytera"), "--extent", "true"}, "give --pixel-size M"},
        {{"convert", png, Path("x.zytera"), "--heights", "range:0,100", "--vscale", "2"},
         "--vscale applies to heights in metres"},
        {{"convert", Path("plateau.tif"), Path("x.zytera"), "--nodata", "zero"}, "--nodata takes fill or lowest"},
    };
    for (const Case& c : cases) {
        r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, 64) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(Path("x.zytera"))) << c.says;
    }
    // A picture of heights without a geotransform: its pixel size given.
    r = RunQuarrex({"convert", png, Path("x.zytera"), "--extent", "true", "--pixel-size", "4"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("256 x 256 samples of 4 m"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace zq
