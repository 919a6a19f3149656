#pragma once

// Hand-made traces for the clearance and corridor tests: each segment is a
// list of world positions, with distances measured along them.

#include <cmath>
#include <vector>

#include "geometry/TrackTrace.h"
#include "geometry/mMatrix3D.h"
#include "scene/SceneModel.h"

namespace zq::test {

inline TrackTrace TraceOf(const std::vector<std::vector<Vector3D>>& segments) {
    TrackTrace trace;
    for (const auto& points : segments) {
        TracedSegment s;
        float distance = 0.0f;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (j > 0) {
                const Vector3D& a = points[j - 1];
                const Vector3D& b = points[j];
                distance +=
                    std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            }
            TracePoint p;
            p.Position = points[j];
            p.Distance = distance;
            s.Points.push_back(p);
        }
        s.PointCount = static_cast<int32_t>(s.Points.size());
        trace.Segments.push_back(s);
    }
    return trace;
}

// Gives every point the frame a tracer would: heading along the step to the
// next point (the last keeps its neighbour's heading), pitched with it, then
// banked by `bank` radians; the transforms follow.
inline void FrameAlong(TrackTrace& trace, float bank) {
    for (TracedSegment& s : trace.Segments)
        for (std::size_t j = 0; j < s.Points.size(); ++j) {
            if (s.Points.size() < 2) break;
            const std::size_t a = j + 1 < s.Points.size() ? j : j - 1;
            const Vector3D& p = s.Points[a].Position;
            const Vector3D& q = s.Points[a + 1].Position;
            const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
            Matrix3D f, r;
            MatrixIdentity(f);
            MatrixRotateY(r, std::atan2(-dx, -dz));
            MatrixMultiply(f, f, r);
            MatrixRotateX(r, std::atan2(dy, std::sqrt(dx * dx + dz * dz)));
            MatrixMultiply(f, f, r);
            MatrixRotateZ(r, bank);
            MatrixMultiply(f, f, r);
            TracePoint& tp = s.Points[j];
            tp.Frame = f;
            tp.Bank = bank;
            MatrixTranslate(r, tp.Position.x, tp.Position.y, tp.Position.z);
            MatrixMultiply(tp.Transform, r, f);
        }
}

// Points every `step` along X from x0 to x1 (inclusive) at height y, z = 0.
inline std::vector<Vector3D> Line(float x0, float x1, float step, float y) {
    std::vector<Vector3D> points;
    for (float x = x0; x <= x1 + 1e-4f; x += step) points.push_back({x, y, 0.0f});
    return points;
}

// A terrain of `points` x `points` control points `spacing` apart, centred on
// the origin, every height `fill`.
inline Terrain CentredTerrain(int32_t points, float spacing, float fill) {
    Terrain t;
    t.PointsX = points;
    t.PointsZ = points;
    t.SpacingX = spacing;
    t.SpacingZ = spacing;
    t.GroundRepeats = 1.0f;
    t.WaterRepeats = 1.0f;
    t.WaterEnabled = true;
    t.Heights.Allocate(points, points);
    for (int32_t z = 0; z < points; ++z)
        for (int32_t x = 0; x < points; ++x) t.Heights(z, x) = fill;
    return t;
}

}  // namespace zq::test
