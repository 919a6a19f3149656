/*
 * Measures a traced track against the terrain grid, which is centred on the world origin. Ground
 * heights are interpolated between control points; MeasureClearance takes one under each trace
 * point and gathers the low points into ranges, and TrackProfile then lays that report's samples
 * end to end along the track. ClearanceWarningPoints works separately from the report: it compares
 * trace points with the control points' own heights and returns flags for the grid.
 */
#include "editing/Clearance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zq {
namespace {

// Grid coordinate (column or row, fractional) of a world coordinate, or false
// outside 0..count-1.
bool GridCoordinate(double world, float spacing, int32_t count, int32_t& cell, int32_t& next, double& frac) {
    if (count < 1 || !(spacing > 0.0f) || !std::isfinite(spacing)) return false;
    // With count 5 and spacing 2, world -4 gives u = 0 and world 3 gives 3.5, that is cell 3, next
    // 4, frac 0.5.
    const double u = world / spacing + (count - 1) / 2.0;
    // Written as a negated range so that NaN is refused as well.
    if (!(u >= 0.0 && u <= count - 1)) return false;
    // On the last point the cell steps back by one, so next stays in the grid and frac becomes 1.
    // A grid one point wide gives cell 0, next 0, frac 0.
    cell = std::min(static_cast<int32_t>(std::floor(u)), std::max(count - 2, 0));
    next = std::min(cell + 1, count - 1);
    frac = u - cell;
    return true;
}

}  // namespace

// Interpolates along x on the two rows around the point, then along z between the results. On
// false, height is left as it was.
bool GroundHeightAt(const Terrain& terrain, double x, double z, double& height) {
    if (!GridCoversCounts(terrain)) return false;
    int32_t c0, c1, r0, r1;
    double fx, fz;
    if (!GridCoordinate(x, terrain.SpacingX, terrain.PointsX, c0, c1, fx) ||
        !GridCoordinate(z, terrain.SpacingZ, terrain.PointsZ, r0, r1, fz))
        return false;
    const auto h = [&](int32_t row, int32_t col) {
        return static_cast<double>(terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)));
    };
    const double top = h(r0, c0) + (h(r0, c1) - h(r0, c0)) * fx;
    const double bottom = h(r1, c0) + (h(r1, c1) - h(r1, c0)) * fx;
    height = top + (bottom - top) * fz;
    return true;
}

ClearanceReport MeasureClearance(const Terrain& terrain, const TrackTrace& trace, float threshold) {
    ClearanceReport report;
    report.Threshold = threshold;
    for (std::size_t s = 0; s < trace.Segments.size(); ++s) {
        const std::vector<TracePoint>& points = trace.Segments[s].Points;
        // Reset for each segment, so a range never runs across a segment boundary.
        bool inRun = false;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const TracePoint& tp = points[j];
            PointClearance pc;
            pc.Segment = static_cast<int32_t>(s);
            pc.Point = static_cast<int32_t>(j);
            pc.Distance = tp.Distance;
            pc.Position = tp.Position;
            double ground = 0.0;
            pc.HasGround = GroundHeightAt(terrain, tp.Position.x, tp.Position.z, ground);
            if (pc.HasGround) {
                pc.Ground = static_cast<float>(ground);
                pc.Clearance = static_cast<float>(tp.Position.y - ground);
                ++report.Points;
                // HasMin is tested first so that the first measured clearance replaces the initial
                // 0, which would otherwise hide a minimum above it.
                if (!report.HasMin || pc.Clearance < report.MinClearance) report.MinClearance = pc.Clearance;
                report.HasMin = true;
            }
            // The comparison is strict, and a point without ground ends a run too. With threshold
            // 2, clearances 3, 1.5, -0.5, 2 give one range over points 1 to 2, with minimum -0.5
            // and Tunnel set.
            const bool below = pc.HasGround && pc.Clearance < threshold;
            if (below) {
                ++report.PointsBelow;
                if (!inRun) {
                    ClearanceRange r;
                    r.Segment = pc.Segment;
                    r.FirstPoint = pc.Point;
                    r.From = pc.Distance;
                    r.MinClearance = pc.Clearance;
                    report.Ranges.push_back(r);
                }
                ClearanceRange& r = report.Ranges.back();
                r.LastPoint = pc.Point;
                r.To = pc.Distance;
                r.MinClearance = std::min(r.MinClearance, pc.Clearance);
                r.Tunnel = r.Tunnel || pc.Clearance < 0.0f;
            }
            inRun = below;
            // Points without ground are kept as well, so the profile has no gaps in its points.
            report.Samples.push_back(pc);
        }
    }
    return report;
}

// Relies on the samples being grouped by segment. If segment 0 ends at distance 10 and segment 1
// has points at 0 and 4, those two lie at 10 and 14. The first segment starts at 0 because last is
// still 0 when it is entered.
std::vector<ProfilePoint> TrackProfile(const ClearanceReport& report) {
    std::vector<ProfilePoint> profile;
    profile.reserve(report.Samples.size());
    double start = 0.0, last = 0.0;
    int32_t segment = -1;
    for (const PointClearance& p : report.Samples) {
        if (p.Segment != segment) {
            start += last;
            last = 0.0;
            segment = p.Segment;
        }
        last = p.Distance;
        profile.push_back({start + p.Distance, p});
    }
    return profile;
}

std::vector<uint8_t> ClearanceWarningPoints(const Terrain& terrain, const TrackTrace& trace, float threshold,
                                            float reach) {
    std::vector<uint8_t> flags;
    if (!GridCoversCounts(terrain) || terrain.PointsX < 1 || terrain.PointsZ < 1 || !(terrain.SpacingX > 0.0f) ||
        !(terrain.SpacingZ > 0.0f))
        return flags;
    const int32_t C = terrain.PointsX, R = terrain.PointsZ;
    flags.assign(static_cast<std::size_t>(C) * static_cast<std::size_t>(R), 0);
    const double sx = terrain.SpacingX, sz = terrain.SpacingZ;
    // World position of column 0 and row 0, the same layout as in GridCoordinate: 5 columns spaced
    // 2 apart start at -4.
    const double x0 = (1.0 - C) * sx / 2.0, z0 = (1.0 - R) * sz / 2.0;
    const double reach2 = static_cast<double>(reach) * reach;
    for (const TracedSegment& segment : trace.Segments)
        for (const TracePoint& tp : segment.Points) {
            const Vector3D& p = tp.Position;
            // A NaN coordinate would slip through the range test below and reach the integer
            // casts, where its conversion is undefined.
            if (!std::isfinite(p.x) || !std::isfinite(p.z) || !std::isfinite(p.y)) continue;
            // The columns and rows of the square around the point. With x0 = -4, sx = 2, p.x = 1
            // and reach 4, the columns run from ceil(0.5) = 1 to floor(4.5) = 4.
            const double colLo = std::ceil((p.x - reach - x0) / sx), colHi = std::floor((p.x + reach - x0) / sx);
            const double rowLo = std::ceil((p.z - reach - z0) / sz), rowHi = std::floor((p.z + reach - z0) / sz);
            // Tested while still double, so a point far off the grid is dropped before its bounds
            // are cast to int32_t.
            if (colHi < 0 || rowHi < 0 || colLo > C - 1 || rowLo > R - 1) continue;
            const int32_t c0 = static_cast<int32_t>(std::max(colLo, 0.0));
            const int32_t c1 = static_cast<int32_t>(std::min(colHi, C - 1.0));
            const int32_t r0 = static_cast<int32_t>(std::max(rowLo, 0.0));
            const int32_t r1 = static_cast<int32_t>(std::min(rowHi, R - 1.0));
            for (int32_t row = r0; row <= r1; ++row) {
                const double dz = z0 + sz * row - p.z;
                const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
                for (int32_t col = c0; col <= c1; ++col) {
                    const double dx = x0 + sx * col - p.x;
                    // Drops the corners of the square, leaving a circle; squared distances avoid a
                    // square root.
                    if (dx * dx + dz * dz > reach2) continue;
                    // Uses the control point's own height, so a bank beside the track is flagged
                    // even where the ground right under the track is low enough. Flags are only
                    // ever set, so overlapping trace points may come in any order.
                    if (static_cast<double>(p.y) - heights[col] < threshold)
                        flags[static_cast<std::size_t>(row) * static_cast<std::size_t>(C) +
                              static_cast<std::size_t>(col)] = 1;
                }
            }
        }
    return flags;
}

}  // namespace zq
