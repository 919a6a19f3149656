// One frame of a 409 x 409 textured, lit terrain with a track at 1024 x 768,
// offscreen: the vertex-array path with cells outside the view skipped
// against the straightforward vertex-by-vertex path, for (a) a camera 5 m
// above the ground looking across and (b) the whole terrain in view.
// Prints fast / reference time ratios (goals: a <= 0.33, b <= 0.8), both on
// the exact terrain. Then the level of detail against the exact fast path on
// 512 x 512: (c) the whole terrain in view (goal <= 0.4) and (d) a camera
// near the ground (goal <= 1.0, never slower), repeated near their goals.
// Last (e) a frame of the whole 512 x 512 terrain right after a radius-20
// sculpt step (the arrays patched where the step's notice says) against a
// frame with nothing changed: no more (goal <= 1.0; nothing compares the
// mesh any more to find what changed).

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "BenchTexture.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "editing/Sculpt.h"
#include "render/EglOffscreen.h"
#include "render/modOpenGL.h"
#include "render/modRender.h"
#include "workflow/TerrainPick.h"

namespace zq {
namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kPoints = 409;
constexpr int32_t kLargest = 512;

struct Scene {
    std::unique_ptr<OffscreenSurface> surface = std::make_unique<OffscreenSurface>(kWidth, kHeight);
    RenderState state;
    DocumentState doc;
    Terrain terrain;
    TerrainMesh mesh;
    TrackData track;
    TrackTrace trace;
    ViewOptions view;
    EditorColorTable colors = DefaultEditorColors();
    CameraState camera;
    Vector3D cursor{};
    bool ready = false;

    explicit Scene(int32_t points = kPoints) {
        if (!StartRenderer(state, *surface, kWidth, kHeight, false)) return;
        view.ExactTerrain = true;
        terrain.PointsX = terrain.PointsZ = points;
        terrain.SpacingX = terrain.SpacingZ = 1024.0f / points;
        terrain.GroundRepeats = 8.0f;
        terrain.WaterRepeats = 16.0f;
        terrain.WaterEnabled = true;
        terrain.Heights.Allocate(points, points);
        // The same hills in metres at every grid size.
        const double k = static_cast<double>(kPoints) / points;
        for (int32_t z = 0; z < points; ++z)
            for (int32_t x = 0; x < points; ++x)
                terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = static_cast<float>(
                    15.0 * std::sin(x * k * 0.05) * std::cos(z * k * 0.04) + 4.0 * std::sin(x * k * 0.3 + z * k * 0.2) + 3.0);
        BuildTerrainMesh(terrain, mesh);
        doc.TerrainPresent = true;
        state.Textures.GroundTexture = bench::MakeTexture(256);
        state.Textures.WaterTexture = bench::MakeTexture(128);
        AddRingTrack();
        ready = true;
    }
    ~Scene() { StopRenderer(state); }

    // A traced ring of rails 150 m across, 20 m up, with guide lines.
    void AddRingTrack() {
        Segment seg;
        track.Segments.Segments = {seg};
        TracedSegment traced;
        for (int i = 0; i <= 1900; ++i) {
            const double a = i * 2.0 * 3.14159265358979 / 1900.0;
            TracePoint p;
            p.Position = {static_cast<float>(150 * std::cos(a)), 20.0f, static_cast<float>(150 * std::sin(a))};
            p.Distance = static_cast<float>(i * 0.5);
            MatrixTranslate(p.Transform, p.Position.x, p.Position.y, p.Position.z);
            traced.Points.push_back(p);
            std::array<Vector3D, kRailSlots> slots{};
            slots[0] = p.Position;
            slots[1] = {p.Position.x * 1.004f, 20.0f, p.Position.z * 1.004f};
            slots[2] = {p.Position.x * 0.996f, 20.0f, p.Position.z * 0.996f};
            AddRailSample(trace, slots, 0);
        }
        traced.PointCount = static_cast<int32_t>(traced.Points.size());
        trace.Segments = {traced};
        doc.TrackLoaded = true;
    }

    void Frame() {
        RenderScene(state, RenderInputs{doc, terrain, mesh, track, trace, view, colors, camera, cursor, 2});
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Place(CameraState& c, bool across) {
    if (across) {
        c.CameraPitch = 0.0f;
        c.CameraYaw = 30.0f;
        c.CameraPos = {0.0f, TheScene().mesh.Vertex(kPoints / 2, kPoints / 2).y + 5.0f, 0.0f};
    } else {
        c.CameraPitch = -90.0f;
        c.CameraYaw = 0.0f;
        c.CameraPos = {0.0f, 1420.0f, 0.0f};
    }
}

void Frame(benchmark::State& st, bool across, bool fast) {
    Scene& s = TheScene();
    if (!s.ready) {
        st.SkipWithError("no surfaceless EGL");
        return;
    }
    Place(s.camera, across);
    s.state.FastPath = fast;
    s.Frame();  // the arrays are laid out once per mesh, not per frame
    for (auto _ : st) s.Frame();
}

BENCHMARK_CAPTURE(Frame, a_across_reference, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, a_across_fast, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, b_whole_reference, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Frame, b_whole_fast, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ground under the pointer in the same views: one pick per run, the
// pointer moving over the whole view from run to run.
void Pick(benchmark::State& st, bool across) {
    Scene& s = TheScene();
    Place(s.camera, across);
    const CellRange cells = MeshCellRange(s.terrain, s.mesh, s.view.ClipTerrain);
    int32_t i = 0, hits = 0;
    for (auto _ : st) {
        const double px = (i * 37) % kWidth + 0.5, py = (i * 53) % kHeight + 0.5;
        const TerrainHit hit = PickTerrain(s.mesh, cells, PointerRay(s.camera, px, py, kWidth, kHeight), kFarPlane * 2);
        hits += hit.Hit;
        benchmark::DoNotOptimize(hit);
        ++i;
    }
    st.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(Pick, a_across_pick, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Pick, b_whole_pick, false)->Unit(benchmark::kMicrosecond)->UseRealTime();


// One frame of the largest grid, exact or with the level of detail, in ms
// (the median of a few, each finished by the driver).
double LargestFrame(bool across, bool exact) {
    static Scene scene(kLargest);
    if (!scene.ready) return -1;
    Place(scene.camera, across);
    if (across) scene.camera.CameraPos.y = scene.mesh.Vertex(kLargest / 2, kLargest / 2).y + 5.0f;
    scene.view.ExactTerrain = exact;
    scene.Frame();  // chunks and their levels are prepared once, not per frame
    glFinish();
    return bench::MedianMillis(7, [&] {
        scene.Frame();
        glFinish();
    });
}

// Frames of the whole largest terrain: each after a radius-20 sculpt step
// (not timed) whose points are marked as the document's notice marks them,
// against frames with nothing changed, in turns.
double FrameAfterStrokeRatio() {
    static Scene scene(kLargest);
    if (!scene.ready) return -1.0;
    Place(scene.camera, false);
    scene.Frame();
    SculptSettings brush;
    brush.SculptSize = 20;
    float delta = 0.5f;
    std::vector<double> still, after;
    for (int i = 0; i < 7; ++i) {
        still.push_back(bench::MedianMillis(1, [&] { scene.Frame(); }));
        const Vector3D cursor{static_cast<float>(i * 37 % 300) - 150.0f, 0.0f,
                              static_cast<float>(i * 53 % 300) - 150.0f};
        SculptAtCursor(scene.terrain, scene.mesh, brush, cursor, delta);
        delta = -delta;
        const EffectWindow w = EffectAreaWindow(scene.terrain, cursor.x, cursor.z, brush.SculptSize);
        MarkTerrainChanged(scene.state, w.Left - 1, w.Right + 1, w.Top - 1, w.Bottom + 1);
        after.push_back(bench::MedianMillis(1, [&] { scene.Frame(); }));
    }
    return bench::Median(after) / bench::Median(still);
}

void PrintLevelOfDetailRows() {
    const bench::RatioSpread whole = bench::RepeatNearGoal([] { return LargestFrame(false, false) / LargestFrame(false, true); }, 0.4);
    bench::PrintRatioRow("(c) 512^2 whole terrain in view, level of detail / exact fast path", whole, "<=", 0.4);
    const bench::RatioSpread near = bench::RepeatNearGoal([] { return LargestFrame(true, false) / LargestFrame(true, true); }, 1.0);
    bench::PrintRatioRow("(d) 512^2 camera 5 m above the ground, level of detail / exact fast path", near, "<=", 1.0);
    const bench::RatioSpread stroke = bench::RepeatNearGoal(FrameAfterStrokeRatio, 1.0);
    bench::PrintRatioRow("(e) 512^2 whole terrain, a frame after a radius-20 sculpt step / a frame with nothing changed",
                         stroke, "<=", 1.0);
}

}  // namespace
}  // namespace zq

int main(int argc, char** argv) {
    // Five repetitions: rows (a) and (b) sit near their goals, so the table
    // shows the spread of the ratio over the repeats.
    std::vector<char*> args = zq::bench::WithRepetitions(argc, argv, "--benchmark_repetitions=5");
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    zq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    zq::bench::PrintRatioRow("(a) camera 5 m up looking across, fast / reference",
                             reporter.Ratio("a_across_fast", "a_across_reference"), "<=", 0.33);
    zq::bench::PrintRatioRow("(b) whole terrain in view, fast / reference",
                             reporter.Ratio("b_whole_fast", "b_whole_reference"), "<=", 0.8);
    zq::bench::PrintRatioRow("(f) camera across: a frame of the view / picking the ground under the pointer in it",
                             reporter.Ratio("a_across_fast", "a_across_pick"), ">=", 100);
    zq::bench::PrintRatioRow("(g) whole terrain: a frame of the view / picking the ground under the pointer in it",
                             reporter.Ratio("b_whole_fast", "b_whole_pick"), ">=", 100);
    zq::PrintLevelOfDetailRows();
    benchmark::Shutdown();
    return 0;
}
