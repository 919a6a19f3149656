#pragma once

// The traced track: every segment sampled into points about half a metre
// apart, each with a position, its distance along the segment and a frame
// that follows the curve and carries the bank; and from those, the world
// positions of the rails and spine (the rail samples) that the track drawing
// uses. Readers (drawing, 3DS export, generator corridor, tree placement, the
// track move) only look at it while DocumentState::TrackLoaded is true.

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/mMath3D.h"
#include "geometry/mMatrix3D.h"
#include "scene/SceneModel.h"

namespace zq {

struct TracePoint {
    Matrix3D Frame;         // rotation only, bank included; forward -Z, up +Y, right +X
    Matrix3D Transform;     // translation to Position x Frame: track-local to world
    float T = 0.0f;         // Bezier parameter (0 for point 0)
    float Bank = 0.0f;      // radians, Atan2(Frame m4, Frame m5); 0 where no bank correction ran
    float Distance = 0.0f;  // path length from the segment start (0 for point 0)
    Vector3D Position;      // world position
};

struct TracedSegment {
    int32_t PointCount = 0;
    float Length = 0.0f;  // BezierLength's estimate, not the summed distance
    std::vector<TracePoint> Points;
};

constexpr int kRailSlots = 7;

// Positions of the track's longitudinal members at one trace point. Slot 0 is
// the spine or centre line, 1 and 2 the right and left rail; slots the style
// does not use hold (0, 0, 0).
struct RailSample {
    int16_t SegmentType = 0;
    std::array<Vector3D, kRailSlots> Slots{};
};

struct TrackTrace {
    std::vector<TracedSegment> Segments;  // one per track Segment
    std::vector<RailSample> RailSamples;  // the count is RailSamples.size()
};

// Offset of a rail slot in the point's local frame (x right, y up, z = 0).
struct RailOffset {
    float x = 0.0f;
    float y = 0.0f;
};

// Fills `offsets` with the slots `style` uses and returns how many (slots
// 0..count-1); 0 for a style without rails (above 12 or negative).
int StyleRailOffsets(int32_t style, std::array<RailOffset, kRailSlots>& offsets);

// Where supports meet the track, in the local frame: the slot-0 y offset of
// the style, 0 for a style without rails.
float ConnectorDepth(int32_t style);

// Traces the whole track into `trace` and builds its rail samples. False,
// leaving `trace` untouched, when the track has fewer than two segments or
// fewer Bezier vertices than segments (a segment would have no end point).
bool TraceTrack(const TrackData& track, TrackTrace& trace);

// Traces segment i into trace.Segments[i]; needs trace.Segments[i - 1]
// complete for i > 0 and the vertices checked by TraceTrack.
void TraceSegment(const TrackData& track, TrackTrace& trace, int32_t i);

// Polyline length of the curve sampled at t = 0.005, 0.010, ... (t summed in
// single precision).
float BezierLength(const Vector3D& start, const Vector3D& startHandle, const Vector3D& end, const Vector3D& endHandle);

// The absolute-roll turn from bank `current` to bank `target`: the smaller of
// target - current and target - (current + 2 pi), preferring the second on a
// tie. Not always the shortest turn; this is the turn tracks were built with.
double AbsoluteBankDelta(double current, double target);

void ClearRailSamples(TrackTrace& trace);
void AddRailSample(TrackTrace& trace, const std::array<Vector3D, kRailSlots>& slots, int16_t segmentType);

// All rail samples from trace.Segments, plus for a closed circuit a copy of
// sample 0 that closes the rails onto the start.
void BuildRailSamples(const TrackData& track, TrackTrace& trace);

}  // namespace zq
