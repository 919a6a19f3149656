// Carving the demo track's corridor into a 409 x 409 terrain against one
// BuildTerrainMesh of the same grid: a carve should never cost more than a
// redraw of the mesh.

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "editing/Clearance.h"
#include "editing/FitTerrain.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "scene/TrackFile.h"

namespace {

using namespace zq;

// Loads, traces and resamples the demo track once, then times height fitting, mesh building and
// clearance measuring on that shared scene. Demo hands the scene out as a const reference, so
// FitCorridor works on its own copy of the terrain while the mesh and clearance rows read the
// shared one. main then divides the two corridor times by the mesh time, finding each row by its
// function's name.
struct DemoScene {
    bool ok = false;
    TrackData track;
    TrackTrace trace;
    Terrain terrain;  // the demo's ground resampled onto 409 x 409 points
};

// The local static runs its lambda once, at the first call. If loading or tracing fails, the scene
// comes back with ok still false and the resampled terrain unfilled.
const DemoScene& Demo() {
    static const DemoScene scene = [] {
        DemoScene s;
        FileBuffer buffer;
        if (!LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", s.track, buffer) ||
            !TraceTrack(s.track, s.trace))
            return s;
        const Terrain& demo = s.track.Terra;
        Terrain& t = s.terrain;
        // Must come before the grid is set, so that the 409-point size, spacing and heights below
        // have the last word over the demo's own.
        CopyTerrainFields(demo, t);
        t.PointsX = t.PointsZ = 409;
        // 409 steps of 1024 / 409, about 2.504 each, keep the side at 1024.
        t.SpacingX = t.SpacingZ = 1024.0f / 409.0f;
        t.Heights.Allocate(409, 409);
        for (int32_t z = 0; z < 409; ++z)
            for (int32_t x = 0; x < 409; ++x) {
                double h = 0.0;
                // A point for which the demo yields no ground height becomes 0, whatever the call
                // left in h.
                if (!GroundHeightAt(demo, ControlPointX(t, x), ControlPointZ(t, z), h)) h = 0.0;
                t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = static_cast<float>(h);
            }
        s.ok = true;
        return s;
    }();
    return scene;
}

void FitCorridor(benchmark::State& state, FitMode mode) {
    const DemoScene& demo = Demo();
    if (!demo.ok) {
        state.SkipWithError("demo track not found");
        return;
    }
    Terrain t = demo.terrain;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    FitSettings s;
    s.Mode = mode;
    // Deep enough that the whole corridor changes, not only where the ground is close.
    s.Clearance = mode == FitMode::Carve ? 8.0f : -8.0f;
    int64_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The fit changes the heights, so each iteration starts again from the demo's. Without
        // this, later iterations would time a corridor that is already fitted. The copy is kept
        // out of the measured time.
        t.Heights = demo.terrain.Heights;
        state.ResumeTiming();
        changed = FitTerrainToTrack(t, mesh, demo.trace, s);
        benchmark::ClobberMemory();
    }
    state.counters["points_changed"] = static_cast<double>(changed);
}

void CarveDemoCorridor409(benchmark::State& state) { FitCorridor(state, FitMode::Carve); }
BENCHMARK(CarveDemoCorridor409)->Unit(benchmark::kMillisecond);

void EmbankDemoCorridor409(benchmark::State& state) { FitCorridor(state, FitMode::Embank); }
BENCHMARK(EmbankDemoCorridor409)->Unit(benchmark::kMillisecond);

void MeshBuild409(benchmark::State& state) {
    const Terrain& t = Demo().terrain;
    TerrainMesh mesh;
    for (auto _ : state) {
        BuildTerrainMesh(t, mesh);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MeshBuild409)->Unit(benchmark::kMillisecond);

void DemoClearance(benchmark::State& state) {
    const DemoScene& demo = Demo();
    for (auto _ : state) benchmark::DoNotOptimize(MeasureClearance(demo.terrain, demo.trace, 2.0f).Points);
}
BENCHMARK(DemoClearance)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    zq::bench::RatioReporter reporter;
    zq::bench::RunWithRepetitions(argc, argv, "--benchmark_repetitions=5", reporter);
    auto& s = reporter.seconds;
    const auto has = [&](const char* n) { return reporter.Has(n); };
    // Both rows must have run, since a benchmark filter can leave either out and the ratio needs
    // both.
    if (has("CarveDemoCorridor409") && has("MeshBuild409"))
        std::cout << "carving the demo corridor on 409 x 409 costs " << s["CarveDemoCorridor409"] / s["MeshBuild409"]
                  << "x one BuildTerrainMesh of the grid (goal <= 1)\n";
    if (has("EmbankDemoCorridor409") && has("MeshBuild409"))
        std::cout << "embanking the demo corridor on 409 x 409 costs " << s["EmbankDemoCorridor409"] / s["MeshBuild409"]
                  << "x one BuildTerrainMesh of the grid (goal <= 1)\n";
    benchmark::Shutdown();
    return 0;
}
