#include "geometry/RidePath.h"

#include <algorithm>
#include <cmath>

namespace zq {
namespace {

constexpr double kRadToDeg = 180.0 / kPi;
// Points closer than this along the track are one station: the first point of
// a segment sits where the previous one ended.
constexpr double kSamePoint = 1e-6;

struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

V3 Of(const Vector3D& v) { return {v.x, v.y, v.z}; }
V3 Of(const double v[3]) { return {v[0], v[1], v[2]}; }
void Store(const V3& v, double out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(const V3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Norm(const V3& v) { return std::sqrt(Dot(v, v)); }
bool Finite(const V3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// v scaled to length 1, or false when it has none to speak of.
bool Normalised(const V3& v, V3& out) {
    const double l = Norm(v);
    if (!(l > 1e-9) || !std::isfinite(l)) return false;
    out = v * (1.0 / l);
    return true;
}
V3 Lerp(const V3& a, const V3& b, double t) { return a + (b - a) * t; }
Vector3D Single(const V3& v) { return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)}; }

// The frame's local axes in the world (its columns): right +X, up +Y, forward -Z.
V3 FrameUp(const Matrix3D& f) { return {f.m[1], f.m[5], f.m[9]}; }
V3 FrameForward(const Matrix3D& f) { return {-f.m[2], -f.m[6], -f.m[10]}; }

struct Point {
    V3 Centre, Forward, Up;
};

// The rider's frame at one trace point: the rails' centre line and their tilt
// where the style has rails, the trace's own frame where it has none.
bool RiderPoint(const TracePoint& tp, const RailSample* rails, Point& out) {
    V3 forward;
    if (!Normalised(FrameForward(tp.Frame), forward)) return false;
    V3 centre = Of(tp.Position);
    V3 up = FrameUp(tp.Frame);
    if (rails) {
        const V3 right = Of(rails->Slots[1]), left = Of(rails->Slots[2]);
        V3 across;
        if (Finite(right) && Finite(left) && Normalised(right - left, across)) {
            centre = (right + left) * 0.5;
            const V3 railsUp = Cross(across, forward);
            if (Norm(railsUp) > 1e-6) up = railsUp;
        }
    }
    // Up square to the view direction, so the roll is the rails' alone.
    if (!Normalised(up - forward * Dot(up, forward), up) || !Finite(centre)) return false;
    out = {centre, forward, up};
    return true;
}

}  // namespace

RidePath::RidePath(const TrackTrace& trace, const RideSettings& settings) : eyeHeight_(settings.EyeHeight) {
    std::size_t total = 0;
    for (const TracedSegment& s : trace.Segments) total += s.Points.size();
    const bool hasRails = trace.RailSamples.size() >= total;
    std::vector<Point> points;
    points.reserve(total + 1);
    std::size_t k = 0;
    for (const TracedSegment& s : trace.Segments)
        for (const TracePoint& tp : s.Points) {
            Point p;
            if (RiderPoint(tp, hasRails ? &trace.RailSamples[k] : nullptr, p)) points.push_back(p);
            ++k;
        }
    // A closed circuit's rails end with a copy of the first sample: the ride
    // runs on to the start.
    if (hasRails && trace.RailSamples.size() > total && !points.empty()) points.push_back(points.front());

    const double g = settings.Gravity;
    const double minSpeed = std::max(settings.MinSpeed, 1e-3);
    for (const Point& p : points) {
        Station st;
        if (!stations_.empty()) {
            const Station& last = stations_.back();
            const V3 step = p.Centre - Of(last.Centre);
            const double ds = Norm(step);
            if (ds < kSamePoint) continue;
            st.Along = last.Along + ds;
            // Energy per unit mass, doubled: v² grows by 2 g per metre of drop
            // and friction takes 2 mu g per metre run.
            const double energy = last.Speed * last.Speed - 2.0 * g * step.y - 2.0 * settings.Friction * g * ds;
            st.Speed = std::max(std::sqrt(std::max(energy, 0.0)), minSpeed);
            st.Time = last.Time + ds / ((last.Speed + st.Speed) * 0.5);
        } else {
            st.Speed = std::max(settings.StartSpeed, minSpeed);
        }
        Store(p.Centre, st.Centre);
        Store(p.Forward, st.Forward);
        Store(p.Up, st.Up);
        stations_.push_back(st);
    }
}

std::size_t RidePath::StationBefore(double along) const {
    const auto it = std::upper_bound(stations_.begin(), stations_.end(), along,
                                     [](double a, const Station& s) { return a < s.Along; });
    const std::size_t i = it == stations_.begin() ? 0 : static_cast<std::size_t>(it - stations_.begin()) - 1;
    return std::min(i, stations_.size() - 1);
}

RidePose RidePath::PoseAt(double along) const {
    RidePose pose;
    if (stations_.empty()) return pose;
    if (!(along >= 0.0)) along = 0.0;
    along = std::min(along, Length());
    const std::size_t i = StationBefore(along);
    const Station& a = stations_[i];
    const Station& b = stations_[std::min(i + 1, stations_.size() - 1)];
    const double span = b.Along - a.Along;
    const double t = span > 0.0 ? std::clamp((along - a.Along) / span, 0.0, 1.0) : 0.0;
    const V3 centre = Lerp(Of(a.Centre), Of(b.Centre), t);
    V3 forward, up;
    if (!Normalised(Lerp(Of(a.Forward), Of(b.Forward), t), forward)) forward = Of(a.Forward);
    V3 upRaw = Lerp(Of(a.Up), Of(b.Up), t);
    if (!Normalised(upRaw - forward * Dot(upRaw, forward), up)) up = Of(a.Up);

    pose.Along = along;
    pose.Eye = Single(centre + up * eyeHeight_);
    pose.Forward = Single(forward);
    pose.Up = Single(up);
    pose.Speed = a.Speed + (b.Speed - a.Speed) * t;
    pose.Height = centre.y;
    // The camera turns by yaw, then pitch, then roll: forward is
    // (-cos p sin y, sin p, -cos p cos y), and the roll is read off the up
    // vector against the unrolled camera's right and up.
    const double yaw = std::atan2(-forward.x, -forward.z);
    const double pitch = std::asin(std::clamp(forward.y, -1.0, 1.0));
    const V3 right0{std::cos(yaw), 0.0, -std::sin(yaw)};
    const V3 up0{std::sin(pitch) * std::sin(yaw), std::cos(pitch), std::sin(pitch) * std::cos(yaw)};
    const double roll = std::atan2(-Dot(up, right0), Dot(up, up0));
    pose.Yaw = static_cast<float>(yaw * kRadToDeg);
    pose.Pitch = static_cast<float>(pitch * kRadToDeg);
    pose.Roll = static_cast<float>(roll * kRadToDeg);
    return pose;
}

double RidePath::AlongAtTime(double seconds) const {
    if (stations_.empty()) return 0.0;
    if (!(seconds > 0.0)) return 0.0;
    if (seconds >= Duration()) return Length();
    const auto it = std::upper_bound(stations_.begin(), stations_.end(), seconds,
                                     [](double s, const Station& st) { return s < st.Time; });
    const std::size_t i = static_cast<std::size_t>(it - stations_.begin()) - 1;
    const Station& a = stations_[i];
    const Station& b = stations_[std::min(i + 1, stations_.size() - 1)];
    const double dt = b.Time - a.Time;
    return dt > 0.0 ? a.Along + (b.Along - a.Along) * (seconds - a.Time) / dt : a.Along;
}

int32_t RidePath::FrameCount(double fps) const {
    if (stations_.empty() || !(fps > 0.0) || !std::isfinite(fps)) return 0;
    const double frames = std::floor(Duration() * fps + 1e-9) + 1.0;
    return frames > 2e9 ? 2000000000 : static_cast<int32_t>(frames);
}

double RidePath::AlongAtFrame(int32_t index, double fps) const {
    if (!(fps > 0.0)) return 0.0;
    return AlongAtTime(static_cast<double>(index) / fps);
}

}  // namespace zq
