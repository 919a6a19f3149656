// Real places at true scale, on a 12,000 x 10,000 Float32 GeoTIFF made here
// (UTM, 1 m samples; about 480 MB, removed at the end), whole processes:
//
//   a 1024 m true-scale square from it, quarrex convert --extent true,
//   against importing the whole file (its largest square resampled to 512):
//   only the square's rows are read, so the window costs <= 0.2x;
//
//   the whole DEM averaged down to 512 x 512, quarrex convert --resample
//   average --extent stretch --points 512 to a .tif, against gdalwarp -r
//   average -ts 512 512 doing the same: ratio gdalwarp / ours >= 1. (A
//   raster this large is read at 2048 a side at most, which is part of why
//   ours is faster; the averages then differ from gdalwarp's full read.)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;

// Rough ground, written a block of rows at a time so the maker's memory
// stays small.
const char* const kMaker = R"(
import sys
import numpy as np
from osgeo import gdal, osr
w, h = 12000, 10000
ds = gdal.GetDriverByName('GTiff').Create(sys.argv[1], w, h, 1, gdal.GDT_Float32, ['TILED=NO'])
ds.SetGeoTransform([400000, 1, 0, 5010000, 0, -1])
s = osr.SpatialReference()
s.ImportFromEPSG(32633)
ds.SetProjection(s.ExportToWkt())
b = ds.GetRasterBand(1)
x = np.arange(w)
for y0 in range(0, h, 500):
    y = np.arange(y0, y0 + 500)[:, None]
    a = 60 + 40 * np.sin(x / 370.0) * np.cos(y / 230.0) + ((x * 7 + y * 13) % 5)
    b.WriteArray(a.astype(np.float32), 0, y0)
ds = None
)";

std::string Tool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
        if (fs::exists(std::string(dir) + name)) return std::string(dir) + name;
    return {};
}

// Medians of alternate whole-process runs: b's time / a's time (-1 when one fails).
double Ratio(const std::string& a, const std::vector<std::string>& aArgs, const std::string& b,
             const std::vector<std::string>& bArgs, double& aMs, double& bMs) {
    std::vector<double> as, bs;
    for (int i = 0; i < 3; ++i) {
        const zq::bench::ProcessRun x = zq::bench::RunProcess(a, aArgs);
        const zq::bench::ProcessRun y = zq::bench::RunProcess(b, bArgs);
        if (!x.ok || !y.ok) return -1;
        as.push_back(x.millis);
        bs.push_back(y.millis);
    }
    aMs = zq::bench::Median(as);
    bMs = zq::bench::Median(bs);
    return bMs / aMs;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-truescale-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string dem = (dir / "dem.tif").string();
    const std::string quarrex = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "quarrex").string();
    int rc = 0;
    if (!zq::bench::RunProcess("/usr/bin/python3", {"-c", kMaker, dem}).ok) {
        std::printf("true scale: the DEM could not be made (GDAL's Python bindings)\n");
        fs::remove_all(dir);
        return 1;
    }

    // The window against the whole file: window / whole, goal <= 0.2.
    double windowMs = 0, wholeMs = 0;
    const std::vector<std::string> window = {
        "convert", dem, (dir / "w.zytera").string(), "--extent", "true", "--centre", "406000,5005000"};
    const std::vector<std::string> whole = {"convert", dem, (dir / "a.zytera").string()};
    const zq::bench::RatioSpread s = zq::bench::RepeatNearGoal(
        [&] {
            const double r = Ratio(quarrex, window, quarrex, whole, windowMs, wholeMs);
            return r > 0 ? 1.0 / r : 1e9;
        },
        0.2);
    std::printf("true-scale square of 12000x10000: ours %.1f ms, whole import %.1f ms (medians)\n", windowMs, wholeMs);
    zq::bench::PrintRatioRow("true-scale square / whole import of 12000x10000, whole processes", s, "<=", 0.2);

    const std::string gdalwarp = Tool("gdalwarp");
    if (gdalwarp.empty()) {
        std::printf("gdalwarp not installed: the averaging row is not measured\n");
    } else {
        double oursMs = 0, theirsMs = 0;
        const std::vector<std::string> ours = {"convert",
                                               dem,
                                               (dir / "o.zytera").string(),
                                               "--extent",
                                               "stretch",
                                               "--points",
                                               "512",
                                               "--resample",
                                               "average",
                                               "--heights",
                                               "metres:absolute"};
        const std::vector<std::string> theirs = {
            "-q", "-overwrite", "-r", "average", "-ts", "512", "512", dem, (dir / "g.tif").string()};
        const zq::bench::RatioSpread a =
            zq::bench::RepeatNearGoal([&] { return Ratio(quarrex, ours, gdalwarp, theirs, oursMs, theirsMs); }, 1.0);
        std::printf("average 12000x10000 to 512^2: ours %.1f ms, gdalwarp %.1f ms (medians)\n", oursMs, theirsMs);
        zq::bench::PrintRatioRow("average 12000x10000 to 512^2: gdalwarp / quarrex, whole processes", a, ">=", 1.0);
    }
    fs::remove_all(dir);
    return rc;
}
