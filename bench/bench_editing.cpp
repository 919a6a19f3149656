// The editing hot paths: a sculpt step against a full mesh rebuild, taking an
// undo level against a bare copy of the same floats, and the whole-terrain
// filter per point. Prints the ratios the goals are stated in.

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "editing/History.h"
#include "editing/MatrixFilter.h"
#include "editing/Sculpt.h"
#include "render/TerrainMesh.h"

namespace {

using namespace zq;

Terrain Grid(int32_t points) {
    Terrain t;
    t.PointsX = points;
    t.PointsZ = points;
    t.SpacingX = 1024.0f / static_cast<float>(points);
    t.SpacingZ = t.SpacingX;
    t.GroundRepeats = 4.0f;
    t.WaterRepeats = 8.0f;
    t.Heights.Allocate(points, points);
    for (int32_t z = 0; z < points; ++z)
        for (int32_t x = 0; x < points; ++x) t.Heights(z, x) = static_cast<float>((x * 7 + z * 13) % 50);
    return t;
}

void SculptStepRadius20(benchmark::State& state) {
    Terrain t = Grid(409);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 20;
    float delta = 1.0f;
    for (auto _ : state) {
        SculptAtCursor(t, mesh, s, Vector3D{10.0f, 0.0f, -20.0f}, delta);
        delta = -delta;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SculptStepRadius20);

void FullMeshRebuild409(benchmark::State& state) {
    const Terrain t = Grid(409);
    TerrainMesh mesh;
    for (auto _ : state) {
        BuildTerrainMesh(t, mesh);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullMeshRebuild409);

void PushUndo512FullStack(benchmark::State& state) {
    const Terrain t = Grid(512);
    auto history = std::make_unique<UndoHistory>();
    DocumentState doc;
    ResetHistory(*history, doc);
    for (int i = 0; i < kHistoryLevels; ++i) PushUndo(*history, t, doc);
    for (auto _ : state) {
        PushUndo(*history, t, doc);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PushUndo512FullStack);

void Memcpy512(benchmark::State& state) {
    const Terrain t = Grid(512);
    std::vector<float> slot(static_cast<std::size_t>(kHistorySide) * kHistorySide);
    for (auto _ : state) {
        for (int32_t z = 0; z < 512; ++z)
            std::memcpy(slot.data() + static_cast<std::size_t>(z) * kHistorySide,
                        t.Heights.Row(static_cast<std::size_t>(z)), 512 * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy512);

void WholeTerrainFilter512(benchmark::State& state) {
    Terrain t = Grid(512);
    TerrainMesh mesh;
    DocumentState doc;
    doc.TerrainPresent = true;
    const FilterPreset p = FilterPresetAt(1);
    for (auto _ : state) {
        ApplyMatrixFilter(t, mesh, doc, p.Matrix, static_cast<float>(p.Factor), false, {}, 0);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_point"] =
        benchmark::Counter(512.0 * 512.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WholeTerrainFilter512);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = zq::bench::WithRepetitions(argc, argv, "--benchmark_repetitions=5");
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    zq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    const auto has = [&](const char* n) { return s.count(n) && s[n] > 0.0; };
    if (has("SculptStepRadius20") && has("FullMeshRebuild409"))
        std::cout << "sculpt step (radius 20) is " << s["FullMeshRebuild409"] / s["SculptStepRadius20"]
                  << "x cheaper than a full BuildTerrainMesh on 409 x 409 (goal >= 100)\n";
    if (has("PushUndo512FullStack") && has("Memcpy512"))
        std::cout << "PushUndo on 512 x 512 costs " << s["PushUndo512FullStack"] / s["Memcpy512"]
                  << "x a plain memcpy of the same floats (goal <= 2)\n";
    if (has("WholeTerrainFilter512"))
        std::cout << "whole-terrain filter on 512 x 512 (mesh rebuild included): "
                  << s["WholeTerrainFilter512"] / (512.0 * 512.0) * 1e9 << " ns per point\n";
    benchmark::Shutdown();
    return 0;
}
