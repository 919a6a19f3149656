// Tracing a 20-vertex, ~2 km track: time per trace point (the goal is well
// under 1 us, so opening or moving a track never waits on it). Then the same
// on loops of about 1k, 10k and 100k trace points (tools/LongTrack.h): the
// cost per point stays flat (100k against 1k at most 1.25x).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "BenchSupport.h"
#include "geometry/TrackTrace.h"
#include "tools/LongTrack.h"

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

double TracePoints(const zq::TrackTrace& trace) {
    double points = 0;
    for (const zq::TracedSegment& s : trace.Segments) points += s.PointCount;
    return points;
}

void BM_TraceLongTrack(benchmark::State& state) {
    const zq::TrackData track = zq::tools::LongLoopTrackOfPoints(state.range(0));
    zq::TrackTrace trace;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zq::TraceTrack(track, trace));
        benchmark::ClobberMemory();
    }
    state.counters["points"] = TracePoints(trace);
    state.counters["per_point"] = benchmark::Counter(TracePoints(trace), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceLongTrack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Microseconds per trace point on the loop of about `points` points (median
// of runs that together take some 0.2 s).
double MicrosPerPoint(int64_t points) {
    const zq::TrackData track = zq::tools::LongLoopTrackOfPoints(points);
    zq::TrackTrace trace;
    zq::TraceTrack(track, trace);
    const double traced = TracePoints(trace);
    const double once = zq::bench::MedianMicros(1, [&] { zq::TraceTrack(track, trace); });
    const int runs = static_cast<int>(std::clamp(200000.0 / std::max(once, 1.0), 3.0, 201.0));
    return zq::bench::MedianMicros(runs, [&] { zq::TraceTrack(track, trace); }) / traced;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double small = 0, middle = 0, large = 0;
    const zq::bench::RatioSpread flat = zq::bench::RepeatNearGoal(
        [&] {
            small = MicrosPerPoint(1000);
            middle = MicrosPerPoint(10000);
            large = MicrosPerPoint(100000);
            return large / small;
        },
        1.25);
    std::printf("trace cost per point: %.3f us at 1k points, %.3f us at 10k, %.3f us at 100k (last repeat)\n", small,
                middle, large);
    zq::bench::PrintRatioRow("trace cost per point, 100k trace points / 1k", flat, "<=", 1.25);
    benchmark::Shutdown();
    return 0;
}
