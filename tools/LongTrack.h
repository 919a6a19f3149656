#pragma once

// A closed, hilly, banked loop of any length for measuring how tracing
// scales: every segment is about 100 m of track with the same hills and roll
// per segment, so a longer track is more of the same, not a different one.

#include <cmath>
#include <cstdint>

#include "geometry/TrackTrace.h"

namespace zq::tools {

constexpr double kLongTrackSegmentMetres = 100.0;
// About what one segment of the loop traces to (a 2 km loop of 20 segments
// gives some 3,700 trace points).
constexpr int32_t kLongTrackPointsPerSegment = 184;

inline TrackData LongLoopTrack(int32_t vertices) {
    if (vertices < 3) vertices = 3;
    const double step = 2.0 * kPi / vertices;
    const double radius = kLongTrackSegmentMetres * vertices / (2.0 * kPi);
    const double reach = 4.0 / 3.0 * std::tan(step / 4.0) * radius;
    const double hills = vertices / 6.67;  // three hills every 20 segments
    TrackData track;
    track.Track.Style = 9;
    track.Segments.ClosedCircuit = true;
    for (int32_t i = 0; i < vertices; ++i) {
        const double a = step * i;
        const float y = static_cast<float>(20.0 + 15.0 * std::sin(hills * a));
        const auto at = [&](double along) {
            // Anticlockwise seen from above; the tangent points along +a.
            return Vector3D{static_cast<float>(radius * std::cos(a) - along * std::sin(a)), y,
                            static_cast<float>(-radius * std::sin(a) - along * std::cos(a))};
        };
        BezierVertex v;
        v.Position = at(0.0);
        v.HandleIn = at(-reach);
        v.HandleOut = at(reach);
        v.Roll = static_cast<float>(0.4 * std::sin(2.0 * hills / 3.0 * a));
        v.VertexFlagC = i % 5 == 4;
        track.Vertices.push_back(v);
        Segment s;
        s.SegmentType = i % 5;
        track.Segments.Segments.push_back(s);
    }
    return track;
}

// The loop whose trace has about `points` trace points.
inline TrackData LongLoopTrackOfPoints(int64_t points) {
    return LongLoopTrack(static_cast<int32_t>(std::llround(static_cast<double>(points) / kLongTrackPointsPerSegment)));
}

}  // namespace zq::tools
