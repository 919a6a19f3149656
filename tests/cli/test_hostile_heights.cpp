// Hostile height-data files through quarrex convert, made here (the rasters
// by GDAL's own Python bindings): a raster that names other files to read (an
// ERDAS Imagine image's external data file), a tiny GeoTIFF claiming a raster
// of terabytes, a run-length grey Targa of too many pixels, and band scales
// that overflow. Each must give a clear error or a bounded run, and leave
// every other file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"

// The sanitizers reserve address space of their own and add to every
// allocation: no address-space cap and no memory bound is checked under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZQ_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZQ_UNDER_SANITIZER 1
#endif
#endif

namespace zq {
namespace {

namespace fs = std::filesystem;

#ifdef ZQ_UNDER_SANITIZER
constexpr long kPeakBoundKb = 1L << 40;
#else
constexpr long kPeakBoundKb = 256 * 1024;
#endif

constexpr const char* kPython = "/usr/bin/python3";

bool HaveGdalPython() {
    return fs::exists(kPython) && fixture::RunProcess(kPython, {"-c", "from osgeo import gdal"}).exitCode == 0;
}

// Runs a Python script with GDAL's bindings in `dir`; fails the test when it fails.
void Python(const std::string& dir, const std::string& script) {
    const auto r = fixture::RunProcess(kPython, {"-c", "import os; os.chdir('" + dir + "')\n" + script});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

struct Finished {
    int exitCode = -1;
    std::string out, err;
    long peakKb = 0;  // the child's peak resident memory
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// quarrex with `args`, run in `dir` with its standard input a pipe nobody
// writes (a read of it would wait for ever), its address space capped at
// 1 GB (outside the sanitizers), its processor time at a minute and its whole run at two, so that a
// regression fails instead of swapping or hanging the suite.
Finished Quarrex(const std::string& dir, const std::vector<std::string>& args) {
    const std::string outPath = dir + "/.quarrex-out", errPath = dir + "/.quarrex-err";
    int hold[2];
    if (::pipe(hold) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::dup2(hold[0], 0);
        ::close(hold[1]);
        FILE* out = std::fopen(outPath.c_str(), "w");
        FILE* err = std::fopen(errPath.c_str(), "w");
        if (!out || !err) ::_exit(126);
        ::dup2(fileno(out), 1);
        ::dup2(fileno(err), 2);
#ifndef ZQ_UNDER_SANITIZER
        rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        rlimit cpu{60, 60};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(120);  // kept across exec: a run waiting on a pipe ends too
        std::vector<char*> argv{const_cast<char*>(QUARREX_EXE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QUARREX_EXE, argv.data());
        ::_exit(127);
    }
    ::close(hold[0]);
    Finished run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.peakKb = usage.ru_maxrss;
    }
    ::close(hold[1]);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

// Every file under `dir` (links as links) with its contents; the runs' own
// output files left out.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().starts_with(".quarrex-")) continue;
        if (e.is_symlink())
            files[e.path().string()] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[e.path().string()] = Slurp(e.path().string());
        else
            files[e.path().string()] = "(other)";
    }
    return files;
}

class HostileHeights : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveGdalPython()) GTEST_SKIP() << "no GDAL Python bindings";
        dir = fixture::TempDir("hostile-heights");
    }
    std::string dir;
};

// An HFA image names its external data file (.ige) by any path: absolute,
// up out of its folder, a device, a link leading out, a pipe. Each is
// refused before anything of it is read; the image that names its own .ige
// beside it still imports.
TEST_F(HostileHeights, AnImageNamingAFileOutsideItsFolderIsRefused) {
    fs::create_directories(dir + "/src");
    fs::create_directories(dir + "/elsewhere");
    Python(dir, R"(
from osgeo import gdal
import numpy as np, shutil
base = 'src/' + 'a' * 120
d = gdal.GetDriverByName('HFA').Create(base + '.img', 16, 16, 1, gdal.GDT_Int16, ['USE_SPILL=YES'])
d.GetRasterBand(1).WriteArray((np.arange(256).reshape(16, 16) * 2).astype('int16'))
d = None
shutil.copy(base + '.ige', 'elsewhere/outside.ige')
data = open(base + '.img', 'rb').read()
old = ('a' * 120 + '.ige').encode()
at = data.find(old)
assert at > 0
for name, target in [('absolute', '/etc/passwd'), ('up', '../elsewhere/outside.ige'), ('device', '/dev/stdin'),
                     ('link', 'link.ige'), ('pipe', 'pipe.ige'), ('outside', ')" +
                    dir + R"(/elsewhere/outside.ige')]:
    name_bytes = target.encode()
    assert len(name_bytes) <= len(old), target
    patched = data[:at] + name_bytes + b'\0' * (len(old) - len(name_bytes)) + data[at + len(old):]
    open('src/' + name + '.img', 'wb').write(patched)
)");
    fs::create_symlink("../elsewhere/outside.ige", dir + "/src/link.ige");
    ASSERT_EQ(::mkfifo((dir + "/src/pipe.ige").c_str(), 0600), 0);
    const auto before = Snapshot(dir);

    struct Case {
        const char* image;
        std::string name, why;
    };
    const Case cases[] = {
        {"absolute.img", "/etc/passwd", "outside its own folder"},
        {"up.img", "../elsewhere/outside.ige", "outside its own folder"},
        {"device.img", "/dev/stdin", "outside its own folder"},
        {"outside.img", dir + "/elsewhere/outside.ige", "outside its own folder"},
        {"link.img", "link.ige", "which leads outside its own folder"},
        {"pipe.img", "pipe.ige", "which is not a regular file"},
    };
    for (const Case& c : cases) {
        // Run from the image's own folder: a bare name leaves GDAL nothing to
        // put before an absolute external name.
        const Finished run = Quarrex(dir + "/src", {"convert", c.image, "out.zytera"});
        EXPECT_EQ(run.exitCode, 2) << c.image << ": " << run.err;
        EXPECT_NE(run.err.find("refers to " + c.name + ","), std::string::npos) << c.image << ": " << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << c.image << ": " << run.err;
        const Finished named = Quarrex(dir, {"convert", std::string("src/") + c.image, "out.zytera"});
        EXPECT_NE(named.exitCode, 0) << c.image << ": " << named.err;
    }
    EXPECT_EQ(Snapshot(dir), before) << "a refused import wrote or changed a file";

    const Finished own = Quarrex(dir + "/src", {"convert", std::string(120, 'a') + ".img", dir + "/own.zytera"});
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_TRUE(fs::exists(dir + "/own.zytera"));
}

// Files under a megabyte that claim rasters of a million samples a side
// with blocks that do not exist (a sparse GeoTIFF) once took minutes and
// more than a gigabyte. Now each is refused or read within 256 MB; the time
// taken goes to the report, not to an assertion.
TEST_F(HostileHeights, ATinyGeoTiffOfAHugeSparseRasterIsBounded) {
    Python(dir, R"(
from osgeo import gdal
for name, side, tile in [('sparse4096.tif', 1048576, 4096), ('sparse256.tif', 65536, 256),
                         ('sparse512.tif', 32768, 512)]:
    d = gdal.GetDriverByName('GTiff').Create(name, side, side, 1, gdal.GDT_Float64,
        ['TILED=YES', 'BLOCKXSIZE=%d' % tile, 'BLOCKYSIZE=%d' % tile, 'SPARSE_OK=TRUE', 'COMPRESS=DEFLATE'])
    d = None
)");
    for (const char* name : {"sparse4096.tif", "sparse256.tif", "sparse512.tif"}) {
        ASSERT_LT(fs::file_size(dir + "/" + name), 1u << 20) << name;
        const Finished run = Quarrex(dir, {"convert", name, "out.zytera"});
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2) << name << ": " << run.exitCode << " " << run.err;
        if (run.exitCode == 2) {
            EXPECT_NE(run.err.find("would decode"), std::string::npos) << name << ": " << run.err;
        }
        EXPECT_LT(run.peakKb, kPeakBoundKb) << name;
        fs::remove(dir + "/out.zytera");
    }
}

// Four megabytes of run-length grey Targa describe a quarter of a billion
// pixels: refused for their number at once, and no terrain file is written.
TEST_F(HostileHeights, ARunLengthGreyTargaOfTooManyPixelsIsRefused) {
    std::string tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x40, 8, 0x20};  // 16384 x 16384
    for (int i = 0; i < 16384 * 16384 / 128; ++i) tga += "\xff\x40";
    std::ofstream(dir + "/grey.tga", std::ios::binary) << tga;
    const Finished run = Quarrex(dir, {"convert", "grey.tga", "out.zytera", "--heights", "fit:0,100"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("16384 x 16384 is more than this import holds in memory"), std::string::npos) << run.err;
    EXPECT_LT(run.peakKb, kPeakBoundKb);
    EXPECT_FALSE(fs::exists(dir + "/out.zytera"));
}

// A large raster with overviews is read from the overview that fits: the
// terrain keeps its shape and the report names the raster's own size.
TEST_F(HostileHeights, ALargeRasterIsReadAtTheSizeTheTerrainNeeds) {
    Python(dir, R"(
from osgeo import gdal
import numpy as np
n = 6000
d = gdal.GetDriverByName('GTiff').Create('ramp.tif', n, n, 1, gdal.GDT_Float32, ['TILED=YES', 'COMPRESS=DEFLATE'])
row = (np.arange(n, dtype='float32') / (n - 1) * 100.0)
d.GetRasterBand(1).WriteArray(np.tile(row, (n, 1)))
d.BuildOverviews('NEAREST', [2, 4, 8])
d = None
)");
    const Finished run = Quarrex(dir, {"convert", "ramp.tif", "ramp.zytera", "--heights", "metres:0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("6000 x 6000 resampled to 512 x 512"), std::string::npos) << run.out;
    EXPECT_LT(run.peakKb, kPeakBoundKb);
    const auto heights = fixture::RunQuarrex({"heights", dir + "/ramp.zytera"});
    ASSERT_EQ(heights.exitCode, 0) << heights.err;
    std::istringstream lines(heights.out);
    std::string first;
    std::getline(lines, first);
    // West edge 0 m, east edge 100 m (within an overview's spacing), rising.
    std::vector<float> row;
    std::istringstream cells(first);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stof(cell));
    ASSERT_EQ(row.size(), 512u);
    EXPECT_NEAR(row.front(), 0.0f, 0.2f);
    EXPECT_NEAR(row.back(), 100.0f, 0.2f);
    EXPECT_NEAR(row[256], 100.0f * 256 / 511, 0.5f);
}

// Band scales and offsets that overflow every height are no terrain (exit
// 2), not a flat one at the ceiling; a negative scale stands the data on its
// head, and its real lowest point is at the base.
TEST_F(HostileHeights, ScalesThatOverflowAreRefusedAndANegativeScaleKeepsTheBase) {
    Python(dir, R"(
from osgeo import gdal
import numpy as np
for name, scale, offset in [('inf.tif', 1.0, float('inf')), ('huge.tif', 1e308, 0.0), ('neg.tif', -1.0, 0.0)]:
    d = gdal.GetDriverByName('GTiff').Create(name, 4, 2, 1, gdal.GDT_Float32)
    d.GetRasterBand(1).WriteArray(np.array([[0, 10, 20, 30], [40, 50, 60, 70]], dtype='float32') + 1000)
    d.GetRasterBand(1).SetScale(scale)
    d.GetRasterBand(1).SetOffset(offset)
    d = None
)");
    for (const char* name : {"inf.tif", "huge.tif"}) {
        const Finished run = Quarrex(dir, {"convert", name, "out.zytera", "--heights", "metres"});
        EXPECT_EQ(run.exitCode, 2) << name << ": " << run.err;
        EXPECT_NE(run.err.find("no valid heights"), std::string::npos) << name << ": " << run.err;
        EXPECT_FALSE(fs::exists(dir + "/out.zytera")) << name;
    }
    const Finished run =
        Quarrex(dir, {"convert", "neg.tif", "neg.zytera", "--heights", "metres:5", "--extent", "stretch"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto heights = fixture::RunQuarrex({"heights", dir + "/neg.zytera"});
    ASSERT_EQ(heights.exitCode, 0) << heights.err;
    // Value 1070 (bottom right) is the lowest metres, -1070: 5 m; value 1000 is 75 m.
    std::istringstream lines(heights.out);
    std::string top, bottom;
    std::getline(lines, top);
    std::getline(lines, bottom);
    EXPECT_EQ(top.substr(0, top.find(',')), "75");
    EXPECT_EQ(bottom.substr(bottom.rfind(',') + 1), "5");
}

}  // namespace
}  // namespace zq
