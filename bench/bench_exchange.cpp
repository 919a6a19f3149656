// Import and export at the largest structure, with the ratios the exchange
// code is held to:
//   3DS export of 409 x 409 with the indexed pool against the scan (>= 100x)
//   and against `assimp export` OBJ -> 3DS of the same mesh (>= 3x faster);
//   OBJ export of 409 x 409 against `assimp export` 3DS -> OBJ (>= 2x faster);
//   Terragen import of a 513 x 513 file against `gdal_translate` to raw (faster).
// The external tools are skipped (and their ratios not printed) when missing.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "exchange/Export3DS.h"
#include "exchange/ObjExport.h"
#include "exchange/Terragen.h"
#include "render/TerrainMesh.h"
#include "scene/FileSystem.h"

extern char** environ;

namespace {

using zq::bench::MedianMillis;

std::string Tool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string p = std::string(dir) + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// Runs a program with its output discarded; true when it exits with 0.
bool Run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

zq::Terrain BigTerrain(int32_t n) {
    zq::Terrain t;
    t.PointsX = t.PointsZ = n;
    t.SpacingX = t.SpacingZ = static_cast<float>(1024.0 / n);
    t.GroundRepeats = 10;
    t.WaterRepeats = 50;
    t.WaterEnabled = true;
    t.Heights.Allocate(n, n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(-10.0f, 150.0f);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) t.Heights(static_cast<std::size_t>(r), static_cast<std::size_t>(c)) = h(rng);
    return t;
}

std::vector<uint8_t> TerragenFile(int32_t n) {
    std::vector<uint8_t> b;
    auto chars = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    auto u16 = [&](uint32_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const char* magic = "TERRAGENTERRAIN ";
    b.insert(b.end(), magic, magic + 16);
    chars("SIZE");
    u16(static_cast<uint32_t>(n - 1));
    u16(0);
    chars("XPTS");
    u16(static_cast<uint32_t>(n));
    u16(0);
    chars("YPTS");
    u16(static_cast<uint32_t>(n));
    u16(0);
    chars("ALTW");
    u16(80);
    u16(0);
    std::mt19937 rng(3);
    for (int32_t i = 0; i < n * n; ++i) u16(rng() & 0xFFFF);
    chars("EOF ");
    return b;
}

void Ratio(const char* what, double ours, double theirs, double goal) {
    std::printf("%-52s ours %9.2f ms  other %9.2f ms  ratio %7.1fx  (goal >= %.0fx)\n", what, ours, theirs,
                theirs / ours, goal);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-exchange-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string obj = (dir / "t.obj").string(), ours3ds = (dir / "t.3ds").string();

    const zq::Terrain terrain = BigTerrain(409);
    zq::TerrainMesh mesh;
    zq::BuildTerrainMesh(terrain, mesh);
    const zq::TrackTrace noTrack;
    const zq::Export3DSOptions options;

    zq::Model3DS model;
    // Medians of several runs each: the fast export is short enough for a
    // busy machine to move a single timing by half.
    const double fast =
        MedianMillis(11, [&] { zq::Export3DSToFile(terrain, false, noTrack, options, ours3ds, model); });
    zq::Model3DS slowModel;
    slowModel.LinearPoolSearch = true;
    const double slow = MedianMillis(
        3, [&] { zq::Export3DSToFile(terrain, false, noTrack, options, (dir / "scan.3ds").string(), slowModel); });
    Ratio("3DS export 409^2: indexed pool vs scan", fast, slow, 100);
    {  // where the fast export's time goes
        const zq::Export3DSSnapshot snap = zq::Take3DSSnapshot(terrain, false, noTrack, options);
        std::vector<uint8_t> bytes;
        const double snapMs = MedianMillis(5, [&] { zq::Take3DSSnapshot(terrain, false, noTrack, options); });
        const double buildMs = MedianMillis(5, [&] { zq::Build3DSModel(snap, options, model, nullptr); });
        const double encodeMs = MedianMillis(5, [&] { zq::Encode3DSFile(model, bytes); });
        const double writeMs = MedianMillis(5, [&] { zq::WriteFileAtomic(ours3ds, bytes); });
        // The pool search alone, without the file (information: the goal is
        // for the whole export, disk included).
        zq::Model3DS scanModel;
        scanModel.LinearPoolSearch = true;
        const double scanBuildMs = MedianMillis(1, [&] { zq::Build3DSModel(snap, options, scanModel, nullptr); });
        std::printf("3DS model 409^2 alone: indexed pool vs scan ours %.2f ms other %.2f ms ratio %.1fx\n", buildMs,
                    scanBuildMs, scanBuildMs / buildMs);
        // What streaming buys: the same export with the model built first and
        // the file encoded and written after it.
        const std::string whole = (dir / "whole.3ds").string();
        double streamedMs = 0, sequentialMs = 0;
        for (int round = 0; round < 3; ++round) {  // interleaved: a busy machine moves both alike
            streamedMs += MedianMillis(7, [&] { zq::Export3DSToFile(terrain, false, noTrack, options, ours3ds, model); });
            sequentialMs += MedianMillis(7, [&] {
                const zq::Export3DSSnapshot s = zq::Take3DSSnapshot(terrain, false, noTrack, options);
                zq::Build3DSModel(s, options, model, nullptr);
                zq::Write3DSFile(model, whole);
            });
        }
        std::printf("3DS export 409^2: streamed vs built, then written ours %.2f ms other %.2f ms ratio %.2fx\n",
                    streamedMs / 3, sequentialMs / 3, sequentialMs / streamedMs);
        // The export streams: each object is encoded and written when it is done.
        std::printf(
            "3DS export phases, each alone: snapshot %.2f ms, model %.2f ms, encode %.2f ms, write %.2f ms "
            "(%zu bytes)\n",
            snapMs, buildMs, encodeMs, writeMs, bytes.size());
    }

    const double objMs = MedianMillis(5, [&] { zq::WriteObjFile(obj, terrain, mesh, ","); });
    const std::string assimp = Tool("assimp");
    if (!assimp.empty()) {
        const std::string their3ds = (dir / "assimp.3ds").string(), theirObj = (dir / "assimp.obj").string();
        const double a3ds = MedianMillis(3, [&] { Run(assimp, {"export", obj, their3ds}); });
        Ratio("3DS export 409^2 vs assimp export OBJ -> 3DS", fast, a3ds, 3);
        const double aObj = MedianMillis(3, [&] { Run(assimp, {"export", ours3ds, theirObj}); });
        Ratio("OBJ export 409^2 vs assimp export 3DS -> OBJ", objMs, aObj, 2);
    } else {
        std::printf("assimp not installed: OBJ export %.2f ms, 3DS export %.2f ms\n", objMs, fast);
    }

    const std::string ter = (dir / "t.ter").string();
    zq::WriteFileAtomic(ter, TerragenFile(513));
    zq::ImportGrid grid;
    const double readMs = MedianMillis(5, [&] { zq::ReadTerragenFile(ter, grid); });
    const std::string gdal = Tool("gdal_translate");
    if (!gdal.empty()) {
        const double g = MedianMillis(3, [&] { Run(gdal, {"-q", "-of", "EHdr", ter, (dir / "t.bil").string()}); });
        Ratio("Terragen import 513^2 vs gdal_translate to raw", readMs, g, 1);
    } else {
        std::printf("gdal_translate not installed: Terragen import %.2f ms\n", readMs);
    }
    fs::remove_all(dir);
    return 0;
}
