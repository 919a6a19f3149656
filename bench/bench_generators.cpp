// The generators' hot paths: a whole Generate (map, cut, two soften passes,
// cut), one soften pass against a plain copy of the map, the texture painter
// on the largest grid, and the tree loop that runs out of room on a long
// track. Prints the ratios and per-item costs.

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "generators/CustomTexture.h"
#include "generators/TerrainGenerator.h"
#include "generators/TreePlacement.h"

namespace {

using namespace zq;

// A loop of trace points half a metre apart around the scene area.
TrackTrace LongTrack() {
    TrackTrace trace;
    TracedSegment seg;
    for (int i = 0; i < 4000; ++i) {
        TracePoint p;
        // 4000 steps of 0.0015708 radians make 6.2832, one full turn, so the last point ends one
        // step short of the first. At radius 150 a step is about 0.24 long.
        const float a = static_cast<float>(i) * 0.0015708f;
        p.Position = {150.0f * std::cos(a), 20.0f, 150.0f * std::sin(a)};
        seg.Points.push_back(p);
    }
    // Set once the points are complete and before the push below, which copies the segment into
    // the trace; a later change to seg would not reach it.
    seg.PointCount = static_cast<int32_t>(seg.Points.size());
    trace.Segments.push_back(seg);
    return trace;
}

void GenerateWithCut(benchmark::State& state) {
    const TrackTrace trace = LongTrack();
    SeededRandom random;
    GenerateRequest request;
    for (auto _ : state) {
        // A fresh state in each iteration keeps one run's map from carrying over into the next, so
        // its construction is part of the measured time.
        GeneratorState s;
        // Moves to a new seed each time, so the row averages over different maps instead of
        // repeating one.
        request.seed += 1;
        RunGenerate(s, random, request, trace, true);
        benchmark::DoNotOptimize(s.GeneratorMap.data());
    }
}
BENCHMARK(GenerateWithCut);

void SoftenPass(benchmark::State& state) {
    GeneratorState s;
    SeededRandom random;
    // main divides this row's time by 257 * 257 = 66049 map points, so a change of size here needs
    // the same change there. CopyMap uses the same arguments to keep the ratio between equal maps.
    GenerateMap(s, random, 1, 256, 256, 250);
    for (auto _ : state) {
        // Softens in place: each pass works on the result of the one before, and the map is not
        // generated again.
        SoftenMap(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SoftenPass);

void CopyMap(benchmark::State& state) {
    GeneratorState s;
    SeededRandom random;
    GenerateMap(s, random, 1, 256, 256, 250);
    // Lives outside the loop so that, after the first iteration, the assignment reuses its storage
    // and the row measures copying rather than allocation.
    std::vector<float> copy;
    for (auto _ : state) {
        copy = s.GeneratorMap;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(CopyMap);

void CustomTexture512(benchmark::State& state) {
    Terrain t;
    t.PointsX = t.PointsZ = 512;
    t.Heights.Allocate(512, 512);
    for (int32_t z = 0; z < 512; ++z)
        for (int32_t x = 0; x < 512; ++x) t.Heights(z, x) = static_cast<float>((x * 7 + z * 13) % 50);
    // The heights above follow a fixed pattern from 0 to 49, the same in every run: x = 3, z = 5
    // gives (21 + 65) % 50 = 36.
    SeededRandom random;
    RgbImage image;
    for (auto _ : state) {
        ComputeCustomTexture(t, CustomTextureSettings{}, random, image);
        benchmark::DoNotOptimize(image.rgb.data());
    }
}
BENCHMARK(CustomTexture512);

void SaveTextureBuild205(benchmark::State& state) {
    RgbImage preview;
    preview.Allocate(205, 205);
    // The cast keeps the low eight bits, so byte 9 gets 279 - 256 = 23. Since 31 is odd, any 256
    // consecutive bytes take every value once.
    for (std::size_t i = 0; i < preview.rgb.size(); ++i) preview.rgb[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) {
        RgbImage out = BuildSaveTexture(preview);
        benchmark::DoNotOptimize(out.rgb.data());
    }
}
BENCHMARK(SaveTextureBuild205);

void TreesWorstCase(benchmark::State& state) {
    // Every candidate is tested against the track and then refused by the
    // height: 2001 attempts, each over half the trace points.
    const TrackTrace trace = LongTrack();
    Terrain t;
    t.PointsX = t.PointsZ = 205;
    t.SpacingX = t.SpacingZ = 1024.0f / 205.0f;
    t.Heights.Allocate(205, 205);
    TreePlacementOptions options;
    options.Count = 500;
    // The refusals described above rest on this bound. With a height the ground reaches, trees
    // would be placed and the row would time a different path.
    options.MinHeight = 100;
    SeededRandom random;
    std::vector<Tree> trees;
    for (auto _ : state) {
        PlaceTrees(trees, options, {t, true, trace}, random, 1);
        benchmark::DoNotOptimize(trees.data());
    }
}
BENCHMARK(TreesWorstCase);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    // The count test comes first so that s[n] is read only for a row that ran. Requiring a
    // positive time also keeps CopyMap from being a zero divisor below.
    const auto has = [&](const char* n) { return s.count(n) && s[n] > 0.0; };
    const double points = 257.0 * 257.0;
    // Times are in seconds: a pass of 100 us over 66049 points prints about 1.5 ns per point.
    if (has("SoftenPass") && has("CopyMap"))
        std::cout << "soften pass: " << s["SoftenPass"] / points * 1e9 << " ns per map point, "
                  << s["SoftenPass"] / s["CopyMap"] << "x a plain copy of the map\n";
    if (has("GenerateWithCut"))
        std::cout << "Generate with both boxes and a 4000-point track: " << s["GenerateWithCut"] * 1e3 << " ms\n";
    if (has("CustomTexture512"))
        std::cout << "texture painter on 512 x 512: " << s["CustomTexture512"] / (512.0 * 512.0) * 1e9
                  << " ns per control point\n";
    if (has("SaveTextureBuild205"))
        std::cout << "stretch to 512 x 512 and two smoothing passes: " << s["SaveTextureBuild205"] * 1e3 << " ms\n";
    // The 2001 and 2000 in this text are fixed words, not measured counts, and must be edited by
    // hand if the tree options or LongTrack change.
    if (has("TreesWorstCase"))
        std::cout << "2001 refused tree candidates against 2000 tested trace points: " << s["TreesWorstCase"] * 1e3
                  << " ms\n";
    benchmark::Shutdown();
    return 0;
}
