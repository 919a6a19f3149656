// Import and export at the largest structure, with the ratios the exchange
// code is held to.
// Whole processes, each run the same way (spawned, reading its input from the
// same disk, several runs, medians):
//   `quarrex convert` .ter -> .3ds of 409 x 409 against `assimp export` of the
//   same mesh .obj -> .3ds (>= 3x faster); .ter -> .obj against `assimp
//   export` .3ds -> .obj (>= 2x faster); a 513 x 513 Terragen file to raw
//   heights against `gdal_translate` of the same file to raw (faster).
// In-process (labelled so): the whole 3DS export of 409 x 409 costs at most
// 2x writing the same bytes to the same disk; the linear pool scan stays as
// the reference the export must match byte for byte.
// The external tools are skipped (and their rows not printed) when missing.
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
#include "mesh/TerrainMesh.h"
#include "scene/FileSystem.h"

namespace {

using zq::bench::MedianMillis;

std::string Tool(const char* name) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string p = std::string(dir) + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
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

// Medians of `runs` whole-process runs of ours and theirs, alternately (a
// busy machine slows both alike): theirs / ours. -1 when a run fails.
double ProcessRatio(const std::string& ours, const std::vector<std::string>& ourArgs, const std::string& theirs,
                    const std::vector<std::string>& theirArgs, int runs, double* oursMs, double* theirsMs) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        const zq::bench::ProcessRun o = zq::bench::RunProcess(ours, ourArgs);
        const zq::bench::ProcessRun t = zq::bench::RunProcess(theirs, theirArgs);
        if (!o.ok || !t.ok) return -1;
        a.push_back(o.millis);
        b.push_back(t.millis);
    }
    *oursMs = zq::bench::Median(a);
    *theirsMs = zq::bench::Median(b);
    return *theirsMs / *oursMs;
}

// A whole-process row, repeated while it sits within its noise of the goal.
bool ProcessRow(const char* what, const std::string& ours, const std::vector<std::string>& ourArgs,
                const std::string& theirs, const std::vector<std::string>& theirArgs, double goal) {
    double oursMs = 0, theirsMs = 0;
    bool failed = false;
    std::vector<double> allOurs, allTheirs;
    const zq::bench::RatioSpread s = zq::bench::RepeatNearGoal(
        [&] {
            const double r = ProcessRatio(ours, ourArgs, theirs, theirArgs, 3, &oursMs, &theirsMs);
            failed = failed || r < 0;
            allOurs.push_back(oursMs);
            allTheirs.push_back(theirsMs);
            return r;
        },
        goal);
    if (failed) {
        std::printf("%s: a run failed\n", what);
        return false;
    }
    std::printf("%s, whole processes: ours %.1f ms, theirs %.1f ms (medians)\n", what, zq::bench::Median(allOurs),
                zq::bench::Median(allTheirs));
    zq::bench::PrintRatioRow((std::string(what) + ", whole processes").c_str(), s, ">=", goal);
    return true;
}

// An in-process timing against a peer's whole process: not like with like
// (the peer's start-up and file load are in its time), kept as information.
void InProcessInfo(const char* what, double ours, double theirs) {
    std::printf("%s: in-process ours %.1f ms, their whole process %.1f ms, ratio %.1f\n", what, ours,
                theirs, theirs / ours);
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-exchange-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string obj = (dir / "t.obj").string(), ours3ds = (dir / "t.3ds").string();
    const std::string quarrex = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "quarrex").string();
    int rc = 0;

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
    {  // the whole export against writing its bytes, and where its time goes
        std::vector<uint8_t> bytes;
        zq::Encode3DSFile(model, bytes);
        const std::string copy = (dir / "copy.3ds").string();
        const zq::bench::RatioSpread limit = zq::bench::RepeatNearGoal(
            [&] {
                const double exportMs =
                    MedianMillis(7, [&] { zq::Export3DSToFile(terrain, false, noTrack, options, ours3ds, model); });
                const double writeMs = MedianMillis(7, [&] { zq::WriteFileAtomic(copy, bytes); });
                return exportMs / writeMs;
            },
            2.0);
        zq::bench::PrintRatioRow("3DS 409^2 in-process: whole export / writing its bytes",
                                 limit, "<=", 2.0);

        // The linear pool scan is the reference: the export must write the
        // very same bytes.
        zq::Model3DS slowModel;
        slowModel.LinearPoolSearch = true;
        const std::string scan3ds = (dir / "scan.3ds").string();
        const double slow =
            MedianMillis(1, [&] { zq::Export3DSToFile(terrain, false, noTrack, options, scan3ds, slowModel); });
        std::vector<uint8_t> fastBytes, scanBytes;
        const bool same = zq::ReadWholeFile(ours3ds, fastBytes) && zq::ReadWholeFile(scan3ds, scanBytes) &&
                          !fastBytes.empty() && fastBytes == scanBytes;
        std::printf("3DS 409^2 in-process: pool scan (byte reference) costs %.1fx, same bytes: %s\n",
                    slow / fast, same ? "yes" : "NO");
        if (!same) rc = 1;

        const zq::Export3DSSnapshot snap = zq::Take3DSSnapshot(terrain, false, noTrack, options);
        const double snapMs = MedianMillis(5, [&] { zq::Take3DSSnapshot(terrain, false, noTrack, options); });
        const double buildMs = MedianMillis(5, [&] { zq::Build3DSModel(snap, options, model, nullptr); });
        const double encodeMs = MedianMillis(5, [&] { zq::Encode3DSFile(model, bytes); });
        const double writeMs = MedianMillis(5, [&] { zq::WriteFileAtomic(copy, bytes); });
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
        std::printf("3DS 409^2 in-process: streamed vs built, then written ours %.2f ms other %.2f ms ratio %.2fx\n",
                    streamedMs / 3, sequentialMs / 3, sequentialMs / streamedMs);
        // The export streams: each object is encoded and written when it is done.
        std::printf(
            "3DS export phases, each alone: snapshot %.2f ms, model %.2f ms, encode %.2f ms, write %.2f ms "
            "(%zu bytes)\n",
            snapMs, buildMs, encodeMs, writeMs, bytes.size());
    }

    // The whole-process rows start from one Terragen file of 409 x 409; the
    // peers read the mesh our tool makes of it.
    const std::string ter409 = (dir / "t409.ter").string(), mesh3ds = (dir / "mesh.3ds").string();
    const std::string meshObj = (dir / "mesh.obj").string();
    zq::WriteFileAtomic(ter409, TerragenFile(409));
    const bool haveQuarrex = zq::bench::RunProcess(quarrex, {"convert", ter409, mesh3ds}).ok &&
                             zq::bench::RunProcess(quarrex, {"convert", ter409, meshObj}).ok;
    if (!haveQuarrex) {
        std::printf("whole-process rows: %s convert did not run\n", quarrex.c_str());
        rc = 1;
    }

    const double objMs = MedianMillis(5, [&] { zq::WriteObjFile(obj, terrain, mesh, ","); });
    const std::string assimp = Tool("assimp");
    if (!assimp.empty()) {
        const std::string their3ds = (dir / "assimp.3ds").string(), theirObj = (dir / "assimp.obj").string();
        if (haveQuarrex) {
            if (!ProcessRow("3DS 409^2: quarrex .ter->.3ds vs assimp .obj->.3ds", quarrex,
                            {"convert", ter409, (dir / "q.3ds").string()}, assimp, {"export", meshObj, their3ds}, 3))
                rc = 1;
            if (!ProcessRow("OBJ 409^2: quarrex .ter->.obj vs assimp .3ds->.obj", quarrex,
                            {"convert", ter409, (dir / "q.obj").string()}, assimp, {"export", mesh3ds, theirObj}, 2))
                rc = 1;
        }
        std::vector<double> a3ds, aObj;
        for (int i = 0; i < 3; ++i) {
            a3ds.push_back(zq::bench::RunProcess(assimp, {"export", meshObj, their3ds}).millis);
            aObj.push_back(zq::bench::RunProcess(assimp, {"export", mesh3ds, theirObj}).millis);
        }
        InProcessInfo("3DS 409^2 vs assimp .obj->.3ds", fast, zq::bench::Median(a3ds));
        InProcessInfo("OBJ 409^2 vs assimp .3ds->.obj", objMs, zq::bench::Median(aObj));
    } else {
        std::printf("assimp not installed: in-process OBJ export %.2f ms, 3DS export %.2f ms\n", objMs, fast);
    }

    const std::string ter = (dir / "t.ter").string();
    zq::WriteFileAtomic(ter, TerragenFile(513));
    zq::ImportGrid grid;
    const double readMs = MedianMillis(5, [&] { zq::ReadTerragenFile(ter, grid); });
    const std::string gdal = Tool("gdal_translate");
    if (!gdal.empty()) {
        const std::string bil = (dir / "t.bil").string();
        if (haveQuarrex &&
            !ProcessRow("Terragen 513^2 to raw: quarrex .ter->.r16 vs gdal_translate",
                        quarrex, {"convert", ter, (dir / "t.r16").string()}, gdal, {"-q", "-of", "EHdr", ter, bil}, 1))
            rc = 1;
        std::vector<double> g;
        for (int i = 0; i < 3; ++i) g.push_back(zq::bench::RunProcess(gdal, {"-q", "-of", "EHdr", ter, bil}).millis);
        InProcessInfo("Terragen 513^2 read vs gdal_translate", readMs, zq::bench::Median(g));
    } else {
        std::printf("gdal_translate not installed: in-process Terragen import %.2f ms\n", readMs);
    }
    fs::remove_all(dir);
    return rc;
}
