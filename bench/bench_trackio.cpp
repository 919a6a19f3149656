// Loading and saving a track with a 409 x 409 terrain, against reading and
// writing the same number of bytes raw. Prints ratios; the goal is at most 3x.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "scene/FileSystem.h"
#include "scene/TrackFile.h"

namespace {

using zq::bench::MedianMicros;

// Times track loading and saving against raw file access on identical bytes, then decoding and
// encoding in memory alone. MakeTrack fills a track whose 409 * 409 = 167281 heights far outnumber
// its other records. main saves it, reads the file back and writes those bytes out as the raw
// file; this setup has to finish before any timing, because the later steps use both files and the
// byte buffer.
zq::TrackData MakeTrack() {
    zq::TrackData d;
    d.Vertices.resize(60);
    d.Segments.Segments.resize(60);
    d.ConnectorLists.resize(60);
    for (auto& l : d.ConnectorLists) l.Connectors.resize(3);
    d.FreeNodes.resize(100);
    d.Tubes.resize(200);
    d.Trees.resize(300);
    zq::TerrainChunk& t = d.Terra;
    t.Present = true;
    t.PointsX = t.PointsZ = 409;
    t.SpacingX = t.SpacingZ = 1024.0f / 409;
    t.GroundTexture = "teratextures\\GrassTerrain.jpg";
    t.Heights.Allocate(409, 409);
    // The fixed seed gives the same heights on each run of the program, so timings compare like
    // with like.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> h(-10.0f, 150.0f);
    for (int r = 0; r < 409; ++r)
        for (int c = 0; c < 409; ++c) t.Heights(r, c) = h(rng);
    return d;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "zq-bench-trackio";
    fs::create_directories(dir);
    const std::string track = (dir / "big.zytrack").string();
    const std::string raw = (dir / "raw.bin").string();

    zq::TrackData data = MakeTrack();
    zq::FileBuffer buffer;
    zq::SaveTrack(track, data, buffer);
    std::vector<uint8_t> bytes;
    zq::ReadWholeFile(track, bytes);
    zq::WriteFileAtomic(raw, bytes);
    const int runs = 31;

    const double load = MedianMicros(runs, [&] {
        // The track and buffer are new in each run, so a load includes their allocation, just as
        // the raw read below starts from an empty vector.
        zq::TrackData d;
        zq::FileBuffer b;
        zq::LoadTrack(track, d, b);
    });
    const double rawRead = MedianMicros(runs, [&] {
        std::vector<uint8_t> b;
        zq::ReadWholeFile(raw, b);
    });
    const double save = MedianMicros(runs, [&] { zq::SaveTrack(track, data, buffer); });
    const double rawWrite = MedianMicros(runs, [&] { zq::WriteFileAtomic(raw, bytes); });
    // Works from the bytes already read, which separates the parsing cost from file access.
    const double decode = MedianMicros(runs, [&] {
        zq::TrackData d;
        zq::DecodeTrack(bytes, d);
    });
    const double encode = MedianMicros(runs, [&] { zq::EncodeTrack(data, buffer); });

    std::printf("track with 409 x 409 terrain: %zu bytes\n", bytes.size());
    std::printf("load  %9.0f us   raw read  %9.0f us   ratio %.2f\n", load, rawRead, load / rawRead);
    std::printf("save  %9.0f us   raw write %9.0f us   ratio %.2f\n", save, rawWrite, save / rawWrite);
    // Sums the times before dividing, so the slower pair weighs more: loads of 900 against 300 and
    // saves of 1500 against 700 give 2400 / 1000 = 2.40, not the mean of 3.00 and 2.14.
    std::printf("load + save ratio %.2f (goal <= 3)\n", (load + save) / (rawRead + rawWrite));
    std::printf("in memory: decode %.0f us, encode %.0f us\n", decode, encode);
    fs::remove_all(dir);
    return 0;
}
