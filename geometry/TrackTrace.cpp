#include "geometry/TrackTrace.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zq {
namespace {

// Curve evaluations per metre of estimated length, and the path length between
// stored points.
constexpr double kStepsPerMetre = 10.0;
constexpr double kPointSpacing = 0.5;
constexpr float kLengthStep = 0.005f;

// A segment beyond this estimated length is not given a reserved point list up
// front (its points are still appended one by one).
constexpr float kReserveLimit = 100000.0f;
// Longest track the tracer accepts, in metres (its estimated length).
constexpr double kMaxTraceLength = 100000.0;

struct StyleRow {
    int count;
    RailOffset offsets[kRailSlots];
};

// The distinct slot layouts (x right, y up); slot 0 is also the depth at
// which supports meet the track.
const StyleRow kRows[] = {
    {3, {{0.0f, -0.3f}, {0.5f, 0.0f}, {-0.5f, 0.0f}}},
    {5, {{0.0f, -0.6f}, {0.6f, 0.0f}, {-0.6f, 0.0f}, {0.6f, -0.6f}, {-0.6f, -0.6f}}},
    {5, {{0.0f, 0.6f}, {0.6f, 0.0f}, {-0.6f, 0.0f}, {0.6f, 0.6f}, {-0.6f, 0.6f}}},
    {5, {{0.0f, -0.3f}, {0.6f, 0.0f}, {-0.6f, 0.0f}, {0.2f, -0.3f}, {-0.2f, -0.3f}}},
    {5, {{0.0f, 0.3f}, {0.6f, 0.0f}, {-0.6f, 0.0f}, {0.2f, 0.3f}, {-0.2f, 0.3f}}},
    {3, {{0.0f, -1.0f}, {0.5f, 0.0f}, {-0.5f, 0.0f}}},
    {7, {{0.0f, -0.2f}, {0.3f, 0.0f}, {-0.3f, 0.0f}, {0.3f, -0.2f}, {-0.3f, -0.2f}, {0.5f, 0.0f}, {-0.5f, 0.0f}}},
};

// The layout of each style 0..12.
const int kStyleRow[13] = {0, 1, 2, 3, 4, 5, 3, 3, 3, 6, 6, 6, 6};

const StyleRow* RowOfStyle(int32_t style) {
    if (style < 0 || style > 12) return nullptr;
    return &kRows[kStyleRow[style]];
}

// Turns `frame` by the yaw and then the pitch that point its forward axis
// (-Z) along `dir`, given in the frame's own coordinates. No roll is added.
void TurnTowards(Matrix3D& frame, const Vector3D& dir) {
    const double x = dir.x, y = dir.y, z = dir.z;
    const double pitch = Atan2(y, std::sqrt(x * x + z * z));
    const double yaw = Atan2(-x, -z);
    Matrix3D turn;
    MatrixRotateY(turn, static_cast<float>(yaw));
    MatrixMultiply(frame, frame, turn);
    MatrixRotateX(turn, static_cast<float>(pitch));
    MatrixMultiply(frame, frame, turn);
}

TracePoint MakePoint(const Matrix3D& frame, const Vector3D& position, float t, float distance) {
    TracePoint p;
    p.Frame = frame;
    MatrixTranslate(p.Transform, position.x, position.y, position.z);
    MatrixMultiply(p.Transform, p.Transform, frame);
    p.T = t;
    p.Distance = distance;
    p.Position = position;
    return p;
}

// Rolls the segment's frames about their forward axis, linearly in the point
// index, by `total` radians at the last point.
void RollSegment(TracedSegment& seg, double total) {
    const int32_t m = seg.PointCount - 1;
    Matrix3D roll;
    for (int32_t j = 0; j <= m; ++j) {
        TracePoint& p = seg.Points[static_cast<std::size_t>(j)];
        MatrixRotateZ(roll, static_cast<float>(total / m * j));
        MatrixMultiply(p.Frame, p.Frame, roll);
        MatrixMultiply(p.Transform, p.Transform, roll);
        p.Bank = static_cast<float>(Atan2(p.Frame.m[4], p.Frame.m[5]));
    }
}

// Brings the segment's bank to the roll of `end`: relative rolls add to the
// inherited bank, absolute ones turn to it.
void CorrectBank(TracedSegment& seg, const BezierVertex& end) {
    // A segment of one point has nothing to spread the roll over (the ratio
    // roll / 0 would put NaN into its frame and into every segment after it);
    // it keeps the frame it inherited.
    if (seg.PointCount < 2) return;
    if (end.VertexFlagC) {
        RollSegment(seg, end.Roll);
        return;
    }
    const Matrix3D& last = seg.Points.back().Frame;
    const double delta = AbsoluteBankDelta(Atan2(last.m[4], last.m[5]), end.Roll);
    if (delta == 0.0) return;
    RollSegment(seg, delta);
}

}  // namespace

int StyleRailOffsets(int32_t style, std::array<RailOffset, kRailSlots>& offsets) {
    offsets = {};
    const StyleRow* row = RowOfStyle(style);
    if (!row) return 0;
    for (int s = 0; s < row->count; ++s) offsets[static_cast<std::size_t>(s)] = row->offsets[s];
    return row->count;
}

float ConnectorDepth(int32_t style) {
    const StyleRow* row = RowOfStyle(style);
    return row ? row->offsets[0].y : 0.0f;
}

float BezierLength(const Vector3D& start, const Vector3D& startHandle, const Vector3D& end, const Vector3D& endHandle) {
    Vector3D prev = start, p, d;
    double length = 0.0;
    for (float t = kLengthStep; t <= 1.0f; t += kLengthStep) {
        BezierPoint(p, start, startHandle, end, endHandle, t);
        VectorFromTo(d, prev, p);
        length += VectorLength(d);
        prev = p;
    }
    return static_cast<float>(length);
}

double AbsoluteBankDelta(double current, double target) {
    const double a = target - current;
    const double b = target - (current + kTwoPi);
    return std::fabs(b) <= std::fabs(a) ? b : a;
}

void TraceSegment(const TrackData& track, TrackTrace& trace, int32_t i) {
    const std::size_t count = track.Segments.Segments.size();
    const std::size_t si = static_cast<std::size_t>(i);
    const std::size_t next = si + 1 > count - 1 ? 0 : si + 1;
    const BezierVertex& from = track.Vertices[si];
    const BezierVertex& to = track.Vertices[next];
    const Vector3D& p0 = from.Position;
    const Vector3D& h0 = from.HandleOut;
    const Vector3D& h1 = to.HandleIn;
    const Vector3D& p1 = to.Position;

    Matrix3D frame;
    if (i == 0) {
        // The track starts unbanked, facing along its first handle.
        Vector3D d;
        VectorFromTo(d, p0, h0);
        MatrixIdentity(frame);
        TurnTowards(frame, d);
    } else {
        frame = trace.Segments[si - 1].Points.back().Frame;
    }

    TracedSegment& seg = trace.Segments[si];
    seg.Points.clear();
    const float length = BezierLength(p0, h0, p1, h1);
    if (length < kReserveLimit) seg.Points.reserve(static_cast<std::size_t>(length * 2.0f) + 2);
    seg.Points.push_back(MakePoint(frame, p0, 0.0f, 0.0f));

    // A zero length gives an infinite step and no further point.
    const float dt = static_cast<float>(1.0 / (static_cast<double>(length) * kStepsPerMetre));
    Vector3D prev = p0, p, dir, local;
    Matrix3D inverse;
    double run = 0.0, total = 0.0;
    for (float t = dt; t <= 1.0f;) {
        BezierPoint(p, p0, h0, p1, h1, t);
        VectorFromTo(dir, prev, p);
        const double s = VectorLength(dir);
        run += s;
        total += s;
        if (run >= kPointSpacing) {
            run = 0.0;
            // The step in the previous frame's own coordinates.
            MatrixTranspose(inverse, frame);
            TransformPoint(local, inverse, dir);
            TurnTowards(frame, local);
            seg.Points.push_back(MakePoint(frame, p, t, static_cast<float>(total)));
        }
        prev = p;
        // With an infinite estimated length the step is 0, and on a huge one it
        // falls below the resolution of t: stop rather than loop forever.
        const float nextT = t + dt;
        if (!(nextT > t)) break;
        t = nextT;
    }

    seg.PointCount = static_cast<int32_t>(seg.Points.size());
    seg.Length = length;
    CorrectBank(seg, track.Vertices[(si + 1) % track.Vertices.size()]);
}

void ClearRailSamples(TrackTrace& trace) { trace.RailSamples.clear(); }

void AddRailSample(TrackTrace& trace, const std::array<Vector3D, kRailSlots>& slots, int16_t segmentType) {
    RailSample sample;
    sample.SegmentType = segmentType;
    sample.Slots = slots;
    trace.RailSamples.push_back(sample);
}

void BuildRailSamples(const TrackData& track, TrackTrace& trace) {
    ClearRailSamples(trace);
    std::array<RailOffset, kRailSlots> offsets;
    const int used = StyleRailOffsets(track.Track.Style, offsets);
    std::size_t total = 1;
    for (const TracedSegment& seg : trace.Segments) total += seg.Points.size();
    trace.RailSamples.reserve(total);

    const std::size_t count = std::min(trace.Segments.size(), track.Segments.Segments.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto type = static_cast<int16_t>(track.Segments.Segments[i].SegmentType);
        for (const TracePoint& point : trace.Segments[i].Points) {
            std::array<Vector3D, kRailSlots> slots{};
            for (int s = 0; s < used; ++s) {
                const RailOffset& o = offsets[static_cast<std::size_t>(s)];
                TransformPoint(slots[static_cast<std::size_t>(s)], point.Transform, Vector3D{o.x, o.y, 0.0f});
            }
            AddRailSample(trace, slots, type);
        }
    }
    if (track.Segments.ClosedCircuit && !trace.RailSamples.empty()) {
        const RailSample first = trace.RailSamples.front();
        trace.RailSamples.push_back(first);
    }
}

bool TraceTrack(const TrackData& track, TrackTrace& trace) {
    const std::size_t count = track.Segments.Segments.size();
    if (count < 2) return false;
    // Segment i needs vertex i (and its successor): refuse a track file whose
    // vertex list is shorter than its segment list instead of reading past it.
    if (track.Vertices.size() < count) return false;
    // A trace point every half metre: a damaged file with far-flung vertices
    // would otherwise cost millions of points. No coaster is anywhere near
    // this long, so such a track is refused rather than traced.
    double total = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const BezierVertex& from = track.Vertices[i];
        const BezierVertex& to = track.Vertices[i + 1 > count - 1 ? 0 : i + 1];
        total += BezierLength(from.Position, from.HandleOut, to.Position, to.HandleIn);
    }
    if (!(total <= kMaxTraceLength)) return false;
    trace.Segments.assign(count, TracedSegment{});
    for (std::size_t i = 0; i < count; ++i) TraceSegment(track, trace, static_cast<int32_t>(i));
    BuildRailSamples(track, trace);
    return true;
}

}  // namespace zq
