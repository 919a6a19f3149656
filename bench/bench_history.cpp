// The undo history on 512 x 512: undoing a radius-20 sculpt stroke against
// restoring a whole-grid snapshot (what an undo level cost before: the
// current heights copied out, the level's copied in, the mesh rebuilt),
// what recording a step adds to the edit it records (a stroke, a filter
// pass), and the memory 1,000 strokes hold. Prints the ratios the goals are
// stated in.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "document/DocumentChanges.h"
#include "editing/MatrixFilter.h"
#include "editing/Sculpt.h"
#include "mesh/TerrainMesh.h"

namespace {

using namespace zq;

constexpr int32_t kPoints = 512;
constexpr int32_t kStrokeSteps = 8;  // mouse moves in one stroke

Terrain Grid() {
    Terrain t;
    t.PointsX = t.PointsZ = kPoints;
    t.SpacingX = t.SpacingZ = 1024.0f / static_cast<float>(kPoints);
    t.GroundRepeats = 4.0f;
    t.WaterRepeats = 8.0f;
    t.Heights.Allocate(kPoints, kPoints);
    for (int32_t z = 0; z < kPoints; ++z)
        for (int32_t x = 0; x < kPoints; ++x) t.Heights(z, x) = static_cast<float>((x * 7 + z * 13) % 50);
    return t;
}

// A document with its door.
struct Doc {
    Terrain terrain = Grid();
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    Doc() {
        doc.TerrainPresent = true;
        BuildTerrainMesh(terrain, mesh);
        StartHistory(history, false);
    }
    DocumentDoor Door() { return DocumentDoor{terrain, mesh, doc, history}; }
};

SculptSettings Brush() {
    SculptSettings s;
    s.SculptSize = 20;
    return s;
}

Vector3D StrokePoint(int32_t i, float originX, float originZ) {
    return Vector3D{originX + 2.0f * static_cast<float>(i), 0.0f, originZ + static_cast<float>(i)};
}

void Stroke(const DocumentDoor& door, float x, float z) {
    BeginStroke(door);
    for (int32_t i = 0; i < kStrokeSteps; ++i) SculptStep(door, Brush(), StrokePoint(i, x, z), 0.5f);
    EndStroke(door);
}

// Undo and Redo of one stroke in turn: each swaps the stroke's tiles and
// updates the mesh inside them.
void UndoStroke512(benchmark::State& state) {
    Doc d;
    Stroke(d.Door(), 10.0f, -20.0f);
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            UndoChange(d.Door());
        else
            RedoChange(d.Door());
        undo = !undo;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(UndoStroke512);

// The whole-grid level: the current heights out, the level's in, the mesh rebuilt.
void RestoreSnapshot512(benchmark::State& state) {
    Doc d;
    std::vector<float> level(static_cast<std::size_t>(kPoints + 1) * (kPoints + 1));
    std::vector<float> redo(level.size());
    for (auto _ : state) {
        for (int32_t z = 0; z < kPoints; ++z) {
            float* row = d.terrain.Heights.Row(static_cast<std::size_t>(z));
            std::memcpy(redo.data() + static_cast<std::size_t>(z) * (kPoints + 1), row, kPoints * sizeof(float));
            std::memcpy(row, level.data() + static_cast<std::size_t>(z) * (kPoints + 1), kPoints * sizeof(float));
        }
        BuildTerrainMesh(d.terrain, d.mesh);
        std::swap(level, redo);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RestoreSnapshot512);

// A stroke through the door (recorded) against the same sculpt steps alone.
void StrokeRecorded512(benchmark::State& state) {
    Doc d;
    SetHistoryBudget(d.history, 0);  // twenty strokes kept, as many dropped
    int32_t n = 0;
    for (auto _ : state) {
        const float x = static_cast<float>((n * 97) % 800) - 400.0f, z = static_cast<float>((n * 61) % 800) - 400.0f;
        Stroke(d.Door(), x, z);
        ++n;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StrokeRecorded512);

void StrokeAlone512(benchmark::State& state) {
    Doc d;
    int32_t n = 0;
    for (auto _ : state) {
        const float x = static_cast<float>((n * 97) % 800) - 400.0f, z = static_cast<float>((n * 61) % 800) - 400.0f;
        for (int32_t i = 0; i < kStrokeSteps; ++i)
            SculptAtCursor(d.terrain, d.mesh, Brush(), StrokePoint(i, x, z), 0.5f);
        ++n;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StrokeAlone512);

// A whole-terrain filter pass through the door (every tile kept) and alone.
void FilterRecorded512(benchmark::State& state) {
    Doc d;
    SetHistoryBudget(d.history, 0);
    const FilterPreset p = FilterPresetAt(1);
    for (auto _ : state) {
        EditHeights(d.Door(), "Filter", [&](Terrain& t, TerrainMesh& m) {
            ApplyMatrixFilter(t, m, d.doc, p.Matrix, static_cast<float>(p.Factor), false, {}, 0);
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FilterRecorded512);

void FilterAlone512(benchmark::State& state) {
    Doc d;
    const FilterPreset p = FilterPresetAt(1);
    for (auto _ : state) {
        ApplyMatrixFilter(d.terrain, d.mesh, d.doc, p.Matrix, static_cast<float>(p.Factor), false, {}, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FilterAlone512);

// 1,000 strokes at places spread over the grid, all kept.
void PrintStrokeMemory() {
    auto d = std::make_unique<Doc>();
    SetHistoryBudget(d->history, std::size_t{1} << 40);
    constexpr int32_t kStrokes = 1000;
    for (int32_t n = 0; n < kStrokes; ++n) {
        const float x = static_cast<float>((n * 397) % 900) - 450.0f, z = static_cast<float>((n * 211) % 900) - 450.0f;
        Stroke(d->Door(), x, z);
    }
    const double mb = static_cast<double>(d->history.Bytes) / (1024.0 * 1024.0);
    std::printf(
        "history of %d radius-20 strokes on 512 x 512 (%zu steps kept): %.1f (goal <= 64) MB, %.0f bytes per stroke\n",
        kStrokes, d->history.undo.size(), mb, static_cast<double>(d->history.Bytes) / kStrokes);
}

}  // namespace

int main(int argc, char** argv) {
    zq::bench::RatioReporter reporter;
    zq::bench::RunWithRepetitions(argc, argv, "--benchmark_repetitions=5", reporter);
    const auto has = [&](const char* n) { return reporter.Has(n); };
    if (has("UndoStroke512") && has("RestoreSnapshot512"))
        zq::bench::PrintRatioRow("undo of a radius-20 stroke on 512 x 512: a whole-grid snapshot restored / one undo,",
                                 reporter.Ratio("RestoreSnapshot512", "UndoStroke512"), ">=", 50);
    // What recording adds, as a share of the edit: (recorded - alone) / alone.
    auto added = [&](const char* recorded, const char* alone) {
        zq::bench::RatioSpread s = reporter.Ratio(recorded, alone);
        s.median -= 1.0;
        s.min -= 1.0;
        s.max -= 1.0;
        return s;
    };
    if (has("StrokeRecorded512") && has("StrokeAlone512"))
        zq::bench::PrintRatioRow("recording a stroke's step: what it adds / the stroke's sculpt steps,",
                                 added("StrokeRecorded512", "StrokeAlone512"), "<=", 1);
    if (has("FilterRecorded512") && has("FilterAlone512"))
        zq::bench::PrintRatioRow("recording a filter pass's step: what it adds / the pass,",
                                 added("FilterRecorded512", "FilterAlone512"), "<=", 1);
    PrintStrokeMemory();
    benchmark::Shutdown();
    return 0;
}
