// The editing hot paths: a sculpt step against a full mesh rebuild, the
// whole-terrain filter per point, and erosion (a thermal iteration against a
// filter pass, a hydraulic run against mesh rebuilds). The undo history has
// its own rows (bench_history). Prints the ratios the goals are stated in.

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "editing/Brushes.h"
#include "editing/Erosion.h"
#include "editing/MatrixFilter.h"
#include "editing/Sculpt.h"
#include "mesh/TerrainMesh.h"

namespace {

using namespace zq;

// Builds a square terrain that is 1024 units wide at any resolution, since the spacing is 1024 /
// points (about 2.5 units at 409). Heights are a repeatable sawtooth of whole numbers from 0 to
// 49: at z = 2, x = 3 gives 21 + 26 = 47, and x = 4 gives 54, which wraps to 4.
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
        // The sign flips after each step, so long runs alternate between +1 and -1 instead of
        // pushing the same spot one way for thousands of iterations.
        delta = -delta;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SculptStepRadius20);

// One step of each brush at radius 20 on 409 x 409, normals included (Slope
// and Path a strip as wide as the brush, a quarter of it long, as a drag
// lays them; Stamp a 64 x 64 cone; Clone from 30 m away).
void BrushStepRadius20(benchmark::State& state) {
    Terrain t = Grid(409);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    s.SculptSize = 20;
    s.SculptTool = SculptCurve;
    BrushSettings b;
    b.Kind = static_cast<BrushKind>(state.range(0));
    b.StrengthPercent = 50;
    b.TargetHeight = 20.0f;
    b.CloneOffsetX = 30.0f;
    StampGrid cone{64, 64, std::vector<float>(64 * 64)};
    for (int32_t r = 0; r < 64; ++r)
        for (int32_t c = 0; c < 64; ++c)
            cone.Values[static_cast<std::size_t>(r * 64 + c)] =
                static_cast<float>(std::max(0.0, 1.0 - std::hypot(c - 31.5, r - 31.5) / 31.5));
    NormaliseStamp(cone);  // as the stamp's loaders leave it
    const Vector3D cursor{10.0f, 0.0f, -20.0f};
    const double width = 41.0 * t.SpacingX;
    Strip strip{cursor, Vector3D{static_cast<float>(cursor.x + width / 4), 0.0f, cursor.z}, 10.0, 14.0, width};
    float delta = 1.0f;
    for (auto _ : state) {
        if (b.Kind == BrushKind::Slope || b.Kind == BrushKind::Path)
            StripStep(t, mesh, s.SculptTool, b.StrengthPercent, strip);
        else
            BrushStep(t, mesh, s, b, cursor, delta, 12.0f, &cone);
        delta = -delta;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BrushStepRadius20)->DenseRange(0, kBrushCount - 1);

// Three of main's figures rest on this time: the sculpt ratio, the mesh share subtracted from the
// filter, and the hydraulic ratio. Its grid must stay the same size as theirs.
void FullMeshRebuild409(benchmark::State& state) {
    const Terrain t = Grid(409);
    TerrainMesh mesh;
    for (auto _ : state) {
        BuildTerrainMesh(t, mesh);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullMeshRebuild409);

// One filter pass over the whole grid (the mesh rebuilt with it), per run.
void FilterWholeTerrain(benchmark::State& state, int32_t points) {
    Terrain t = Grid(points);
    TerrainMesh mesh;
    DocumentState doc;
    doc.TerrainPresent = true;
    const FilterPreset p = FilterPresetAt(1);
    for (auto _ : state) {
        ApplyMatrixFilter(t, mesh, doc, p.Matrix, static_cast<float>(p.Factor), false, {}, 0);
        benchmark::ClobberMemory();
    }
}

void WholeTerrainFilter512(benchmark::State& state) {
    FilterWholeTerrain(state, 512);
    // The flags turn points per second into seconds per point, which the console shows with an SI
    // prefix: a pass of 2.62 ms over 262144 points reads as about 10n.
    state.counters["ns_per_point"] =
        benchmark::Counter(512.0 * 512.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(WholeTerrainFilter512);

// Rolling hills for the droplets to run down (the sawtooth above has no
// valleys worth the name).
Terrain Hills(int32_t points) {
    // Grid supplies the size and spacing; every height is then overwritten with a value between 12
    // and 88 (50 plus or minus 30 and 8).
    Terrain t = Grid(points);
    for (int32_t z = 0; z < points; ++z)
        for (int32_t x = 0; x < points; ++x)
            t.Heights(z, x) = static_cast<float>(50.0 + 30.0 * std::sin(x * 0.05) * std::cos(z * 0.07) +
                                                 8.0 * std::sin(x * 0.31 + z * 0.17));
    return t;
}

// Runs at 409 rather than 512 so that main can subtract FullMeshRebuild409 from it.
void WholeTerrainFilter409(benchmark::State& state) { FilterWholeTerrain(state, 409); }
BENCHMARK(WholeTerrainFilter409);

// Twenty iterations a run, so the setup of the working copy counts as it
// does in a real run.
constexpr int32_t kThermalIterations = 20;

// One timed run covers kThermalIterations iterations; main divides by the same constant to get the
// cost of one.
void ThermalErosion409(benchmark::State& state) {
    const Terrain start = Grid(409);
    Terrain t = start;
    for (auto _ : state) {
        ErodeThermal(t, WholeTerrainWindow(t), ThermalSettings{kThermalIterations, 35.0f});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ThermalErosion409);

// Shared with main, which divides it by the run's seconds to get droplets per second.
constexpr int32_t kDroplets = 200000;

// Arg: threads (0 = one per core, as the editor runs it).
void HydraulicErosion409(benchmark::State& state) {
    const Terrain start = Hills(409);
    HydraulicSettings s;
    s.Droplets = kDroplets;
    for (auto _ : state) {
        state.PauseTiming();
        Terrain t = start;
        state.ResumeTiming();
        ErodeHydraulic(t, WholeTerrainWindow(t), s, static_cast<int32_t>(state.range(0)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(HydraulicErosion409)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);



}  // namespace

int main(int argc, char** argv) {
    zq::bench::RatioReporter reporter;
    zq::bench::RunWithRepetitions(argc, argv, "--benchmark_repetitions=5", reporter);
    auto& s = reporter.seconds;
    const auto has = [&](const char* n) { return reporter.Has(n); };
    // About 100 points in a full rebuild for each one a step touches: the
    // row sits at its goal, so it shows the spread of its repetitions.
    if (has("SculptStepRadius20") && has("FullMeshRebuild409"))
        zq::bench::PrintRatioRow("sculpt step (radius 20): a full BuildTerrainMesh on 409 x 409 / one step,",
                                 reporter.Ratio("FullMeshRebuild409", "SculptStepRadius20"), ">=", 100);
    for (int32_t k = 0; k < kBrushCount; ++k) {
        const std::string name = "BrushStepRadius20/" + std::to_string(k);
        if (!has(name.c_str()) || !has("FullMeshRebuild409")) continue;
        const std::string what = std::string(BrushName(static_cast<BrushKind>(k))) +
                                 " brush step (radius 20): a full BuildTerrainMesh on 409 x 409 / one step,";
        zq::bench::PrintRatioRow(what.c_str(), reporter.Ratio("FullMeshRebuild409", name.c_str()), ">=", 100);
    }
    if (has("WholeTerrainFilter512"))
        std::cout << "whole-terrain filter on 512 x 512 (mesh rebuild included): "
                  << s["WholeTerrainFilter512"] / (512.0 * 512.0) * 1e9 << " ns per point\n";
    if (has("ThermalErosion409") && has("WholeTerrainFilter409") && has("FullMeshRebuild409")) {
        // The filter always rebuilds the mesh; its pass alone is the rest.
        const double filterPass = s["WholeTerrainFilter409"] - s["FullMeshRebuild409"];
        const double thermal = s["ThermalErosion409"] / kThermalIterations;
        if (filterPass > 0.0)
            std::cout << "one thermal iteration on 409 x 409 costs " << thermal / filterPass
                      << "x one matrix filter pass (goal <= 2; " << thermal / (409.0 * 409.0) * 1e9 << " ns against "
                      << filterPass / (409.0 * 409.0) * 1e9 << " ns per point)\n";
    }
    if (has("HydraulicErosion409/0") && has("FullMeshRebuild409")) {
        const double all = s["HydraulicErosion409/0"];
        std::cout << "hydraulic erosion, " << kDroplets << " droplets on 409 x 409: " << kDroplets / all
                  << " droplets per second on " << std::thread::hardware_concurrency() << " cores";
        if (has("HydraulicErosion409/1")) std::cout << ", " << s["HydraulicErosion409/1"] / all << " times one core";
        std::cout << std::endl;
        const std::string what =
            "hydraulic erosion, " + std::to_string(kDroplets) + " droplets on 409 x 409, against a full BuildTerrainMesh,";
        zq::bench::PrintRatioRow(what.c_str(), reporter.Ratio("HydraulicErosion409/0", "FullMeshRebuild409"), "<", 20);
    }
    benchmark::Shutdown();
    return 0;
}
