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

namespace {

// Every trace point measured by `measure` (true with the ground and the
// clearance when the point has ground), and the runs below `threshold`.
template <typename Measure>
ClearanceReport MeasureWith(const TrackTrace& trace, float threshold, Measure&& measure) {
    ClearanceReport report;
    report.Threshold = threshold;
    std::size_t total = 0;
    for (const TracedSegment& seg : trace.Segments) total += seg.Points.size();
    report.Samples.reserve(total);
    for (std::size_t s = 0; s < trace.Segments.size(); ++s) {
        const std::vector<TracePoint>& points = trace.Segments[s].Points;
        bool inRun = false;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const TracePoint& tp = points[j];
            PointClearance pc;
            pc.Segment = static_cast<int32_t>(s);
            pc.Point = static_cast<int32_t>(j);
            pc.Distance = tp.Distance;
            pc.Position = tp.Position;
            double ground = 0.0, clearance = 0.0;
            pc.HasGround = measure(tp, ground, clearance);
            if (pc.HasGround) {
                pc.Ground = static_cast<float>(ground);
                pc.Clearance = static_cast<float>(clearance);
                ++report.Points;
                if (!report.HasMin || pc.Clearance < report.MinClearance) report.MinClearance = pc.Clearance;
                report.HasMin = true;
            }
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
            report.Samples.push_back(pc);
        }
    }
    return report;
}

// The grid coordinate (fractional column or row) of a world coordinate.
double GridUnits(double world, float spacing, int32_t count) { return world / spacing + (count - 1) / 2.0; }

}  // namespace

ClearanceReport MeasureClearance(const Terrain& terrain, const TrackTrace& trace, float threshold) {
    return MeasureWith(trace, threshold, [&](const TracePoint& tp, double& ground, double& clearance) {
        if (!GroundHeightAt(terrain, tp.Position.x, tp.Position.z, ground)) return false;
        clearance = tp.Position.y - ground;
        return true;
    });
}

bool EnvelopeValid(const Envelope& e) {
    const auto ok = [](float v) { return std::isfinite(v) && v > 0.0f && v <= kMaxEnvelopeSize; };
    return ok(e.Width) && ok(e.Height);
}

EnvelopeEdges LowEdges(const TracePoint& tp, const Envelope& e) {
    // Corners in the frame: 0 bottom right, 1 bottom left, 2 top left, 3 top
    // right, so each corner's neighbours are the ones before and after it.
    const double half = e.Width * 0.5;
    const double local[4][2] = {{half, 0.0}, {-half, 0.0}, {-half, e.Height}, {half, e.Height}};
    const float* f = tp.Frame.m;
    Vector3D corner[4];
    int low = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = local[i][0], y = local[i][1];
        corner[i] = {static_cast<float>(tp.Position.x + f[0] * x + f[1] * y),
                     static_cast<float>(tp.Position.y + f[4] * x + f[5] * y),
                     static_cast<float>(tp.Position.z + f[8] * x + f[9] * y)};
        if (corner[i].y < corner[low].y) low = i;
    }
    return {corner[low], corner[(low + 3) % 4], corner[(low + 1) % 4]};
}

void SplitAtCells(const Terrain& terrain, const Vector3D& p, const Vector3D& q, std::vector<GroundPiece>& pieces) {
    pieces.clear();
    if (!GridCoversCounts(terrain) || terrain.PointsX < 1 || terrain.PointsZ < 1 || !(terrain.SpacingX > 0.0f) ||
        !(terrain.SpacingZ > 0.0f))
        return;
    const double u0 = GridUnits(p.x, terrain.SpacingX, terrain.PointsX);
    const double u1 = GridUnits(q.x, terrain.SpacingX, terrain.PointsX);
    const double v0 = GridUnits(p.z, terrain.SpacingZ, terrain.PointsZ);
    const double v1 = GridUnits(q.z, terrain.SpacingZ, terrain.PointsZ);
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return;
    // Where the line crosses whole grid units, as fractions of its length;
    // a line over more cells than a train is long keeps them on the heap.
    const double span = std::abs(u1 - u0) + std::abs(v1 - v0);
    if (!(span < 1e6)) return;
    double local[64];
    std::vector<double> many;
    double* cuts = local;
    if (span + 4.0 > 64.0) {
        many.resize(static_cast<std::size_t>(span) + 4);
        cuts = many.data();
    }
    int n = 0;
    cuts[n++] = 0.0;
    const auto crossings = [&](double a, double b) {
        if (a == b) return;
        const double lo = std::min(a, b), hi = std::max(a, b);
        for (double k = std::floor(lo) + 1.0; k < hi; k += 1.0) cuts[n++] = (k - a) / (b - a);
    };
    crossings(u0, u1);
    crossings(v0, v1);
    cuts[n++] = 1.0;
    std::sort(cuts, cuts + n);
    const auto at = [&](double t) {
        return Vector3D{static_cast<float>(p.x + (q.x - p.x) * t), static_cast<float>(p.y + (q.y - p.y) * t),
                        static_cast<float>(p.z + (q.z - p.z) * t)};
    };
    for (int i = 0; i + 1 < n; ++i) {
        const double t0 = cuts[i], t1 = cuts[i + 1];
        if (!(t1 > t0) && n > 2) continue;
        const double tm = (t0 + t1) * 0.5;
        const double u = u0 + (u1 - u0) * tm, v = v0 + (v1 - v0) * tm;
        if (!(u >= 0.0 && u <= terrain.PointsX - 1 && v >= 0.0 && v <= terrain.PointsZ - 1)) continue;
        GroundPiece piece;
        piece.Col = std::min(static_cast<int32_t>(std::floor(u)), std::max(terrain.PointsX - 2, 0));
        piece.Row = std::min(static_cast<int32_t>(std::floor(v)), std::max(terrain.PointsZ - 2, 0));
        piece.From = at(t0);
        piece.To = at(t1);
        pieces.push_back(piece);
    }
}

bool LineClearance(const Terrain& terrain, const Vector3D& p, const Vector3D& q, double& clearance, double& ground,
                   std::vector<GroundPiece>& scratch) {
    SplitAtCells(terrain, p, q, scratch);
    bool any = false;
    const int32_t C = terrain.PointsX, R = terrain.PointsZ;
    for (const GroundPiece& piece : scratch) {
        const int32_t c1 = std::min(piece.Col + 1, C - 1), r1 = std::min(piece.Row + 1, R - 1);
        const float* top = terrain.Heights.Row(static_cast<std::size_t>(piece.Row));
        const float* bottom = terrain.Heights.Row(static_cast<std::size_t>(r1));
        const double h00 = top[piece.Col], h10 = top[c1], h01 = bottom[piece.Col], h11 = bottom[c1];
        const double twist = h00 - h10 - h01 + h11;
        const auto cellGround = [&](double fx, double fz) {
            return h00 + (h10 - h00) * fx + (h01 - h00) * fz + twist * fx * fz;
        };
        const double fx0 = GridUnits(piece.From.x, terrain.SpacingX, C) - piece.Col;
        const double fz0 = GridUnits(piece.From.z, terrain.SpacingZ, R) - piece.Row;
        const double fx1 = GridUnits(piece.To.x, terrain.SpacingX, C) - piece.Col;
        const double fz1 = GridUnits(piece.To.z, terrain.SpacingZ, R) - piece.Row;
        const double g0 = cellGround(fx0, fz0), g1 = cellGround(fx1, fz1);
        const double c0 = piece.From.y - g0, c1v = piece.To.y - g1;
        const auto take = [&](double c, double g) {
            if (!any || c < clearance) {
                clearance = c;
                ground = g;
            }
            any = true;
        };
        take(c0, g0);
        take(c1v, g1);
        // Along the piece (s from 0 to 1) the clearance is c0 + b s + a s²,
        // a = -twist dfx dfz: its lowest point may lie inside.
        const double a = -twist * (fx1 - fx0) * (fz1 - fz0);
        if (a > 0.0) {
            const double b = c1v - c0 - a;
            const double s = -b / (2.0 * a);
            if (s > 0.0 && s < 1.0) {
                const double fx = fx0 + (fx1 - fx0) * s, fz = fz0 + (fz1 - fz0) * s;
                const double g = cellGround(fx, fz);
                take(piece.From.y + (piece.To.y - piece.From.y) * s - g, g);
            }
        }
    }
    return any;
}

ClearanceReport MeasureEnvelopeClearance(const Terrain& terrain, const TrackTrace& trace, const Envelope& envelope,
                                         float threshold) {
    std::vector<GroundPiece> scratch;
    return MeasureWith(trace, threshold, [&](const TracePoint& tp, double& ground, double& clearance) {
        if (!EnvelopeValid(envelope)) return false;
        const EnvelopeEdges e = LowEdges(tp, envelope);
        double c = 0.0, g = 0.0;
        bool any = false;
        for (const Vector3D* far : {&e.A, &e.B})
            if (LineClearance(terrain, e.Low, *far, c, g, scratch) && (!any || c < clearance)) {
                clearance = c;
                ground = g;
                any = true;
            }
        return any;
    });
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

void MarkEnvelope(std::vector<ProfilePoint>& profile, const ClearanceReport& envelope) {
    if (envelope.Samples.size() != profile.size()) return;
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const PointClearance& e = envelope.Samples[i];
        ProfilePoint& p = profile[i];
        if (e.Segment != p.Point.Segment || e.Point != p.Point.Point) continue;
        p.HasEnvelope = e.HasGround;
        p.EnvelopeClearance = e.Clearance;
        p.EnvelopeClose = e.HasGround && e.Clearance < envelope.Threshold;
    }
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
