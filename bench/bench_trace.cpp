// Tracing a 20-vertex, ~2 km track: time per trace point (the goal is well
// under 1 us, so opening or moving a track never waits on it).

#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/TrackTrace.h"

namespace {

// A hilly, banked loop of radius 318 m (about 2 km round) with tangent handles.
zq::TrackData LoopTrack() {
    constexpr int kVertices = 20;
    constexpr double kRadius = 318.0;
    const double step = 2.0 * zq::kPi / kVertices;
    const double reach = 4.0 / 3.0 * std::tan(step / 4.0) * kRadius;
    zq::TrackData track;
    track.Track.Style = 9;
    track.Segments.ClosedCircuit = true;
    for (int i = 0; i < kVertices; ++i) {
        const double a = step * i;
        const float y = static_cast<float>(20.0 + 15.0 * std::sin(3.0 * a));
        const auto at = [&](double along) {
            // Anticlockwise seen from above; the tangent points along +a.
            return zq::Vector3D{static_cast<float>(kRadius * std::cos(a) - along * std::sin(a)), y,
                                static_cast<float>(-kRadius * std::sin(a) - along * std::cos(a))};
        };
        zq::BezierVertex v;
        v.Position = at(0.0);
        v.HandleIn = at(-reach);
        v.HandleOut = at(reach);
        v.Roll = static_cast<float>(0.4 * std::sin(2.0 * a));
        v.VertexFlagC = i % 5 == 4;
        track.Vertices.push_back(v);
        zq::Segment s;
        s.SegmentType = i % 5;
        track.Segments.Segments.push_back(s);
    }
    return track;
}

void BM_TraceTrack(benchmark::State& state) {
    const zq::TrackData track = LoopTrack();
    zq::TrackTrace trace;
    double points = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zq::TraceTrack(track, trace));
        benchmark::ClobberMemory();
    }
    for (const zq::TracedSegment& s : trace.Segments) points += s.PointCount;
    double length = 0;
    for (const zq::TracedSegment& s : trace.Segments) length += s.Length;
    state.counters["points"] = points;
    state.counters["metres"] = length;
    state.counters["per_point"] =
        benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceTrack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
