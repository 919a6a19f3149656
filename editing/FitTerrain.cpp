#include "editing/FitTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "editing/Clearance.h"
#include "editing/WindowEdits.h"
#include "geometry/mMath3D.h"

namespace zq {
namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();
// Sweeps of the embankment's settling along the track: past a few dozen the
// ground under the demo track moves by millimetres.
constexpr int kEmbankSweeps = 32;
// How far apart the embankment holds the ground under the envelope's edges
// (and at every cell border they cross).
constexpr double kEnvelopeStep = 0.25;

// What the corridor asks of one control point: the nearest trace point's
// target height and distance², and the bound set by the trace points whose
// cell it is a corner of.
struct PointNeed {
    float Dist2 = kNone;
    float Target = 0.0f;
    // Can only become true when embanking, because carving does not test for tunnels.
    bool NearestInTunnel = false;
    bool Forced = false;
    // Means something only while Forced is set; the 0 here is not a target.
    float ForcedTarget = 0.0f;
};

// The box of control points the work covers: columns Left..Right, rows Top..Bottom.
struct Box {
    int32_t Left = 0, Right = -1, Top = 0, Bottom = -1;
    int32_t Width() const { return Right - Left + 1; }
    bool Contains(int32_t col, int32_t row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
    std::size_t Index(int32_t col, int32_t row) const {
        return static_cast<std::size_t>(row - Top) * static_cast<std::size_t>(Width()) +
               static_cast<std::size_t>(col - Left);
    }
};

// The control points within `grow` of the extent minX..maxX, minZ..maxZ, cut
// to the grid and to `limit`; empty (Left > Right) when nothing is left.
Box BoxAround(const Terrain& terrain, double minX, double maxX, double minZ, double maxZ, double grow,
              const EffectWindow* limit) {
    const double x0 = (1.0 - terrain.PointsX) * terrain.SpacingX / 2.0;
    const double z0 = (1.0 - terrain.PointsZ) * terrain.SpacingZ / 2.0;
    const auto index = [](double v, int32_t count) {
        return static_cast<int32_t>(std::clamp(v, -1.0, static_cast<double>(count)));
    };
    Box box;
    box.Left = std::max(0, index(std::floor((minX - grow - x0) / terrain.SpacingX), terrain.PointsX));
    box.Right = std::min(terrain.PointsX - 1, index(std::ceil((maxX + grow - x0) / terrain.SpacingX), terrain.PointsX));
    box.Top = std::max(0, index(std::floor((minZ - grow - z0) / terrain.SpacingZ), terrain.PointsZ));
    box.Bottom =
        std::min(terrain.PointsZ - 1, index(std::ceil((maxZ + grow - z0) / terrain.SpacingZ), terrain.PointsZ));
    if (limit) {
        box.Left = std::max(box.Left, limit->Left);
        box.Right = std::min(box.Right, limit->Right);
        box.Top = std::max(box.Top, limit->Top);
        box.Bottom = std::min(box.Bottom, limit->Bottom);
    }
    return box;
}

class Corridor {
public:
    Corridor(const Terrain& terrain, const Box& box)
        : box_(box),
          sx_(terrain.SpacingX),
          sz_(terrain.SpacingZ),
          x0_((1.0 - terrain.PointsX) * terrain.SpacingX / 2.0),
          z0_((1.0 - terrain.PointsZ) * terrain.SpacingZ / 2.0),
          needs_(static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Bottom - box.Top + 1)) {}

    PointNeed& At(int32_t col, int32_t row) { return needs_[box_.Index(col, row)]; }

    // Offers trace point `p` (target height `target`) to every control point within `reach`.
    void Offer(const Vector3D& p, float target, bool tunnel, double reach) {
        const int32_t c0 =
            std::max(box_.Left, static_cast<int32_t>(std::max(std::ceil((p.x - reach - x0_) / sx_), -1.0)));
        const int32_t c1 =
            std::min(box_.Right, static_cast<int32_t>(std::min(std::floor((p.x + reach - x0_) / sx_), 1e9)));
        const int32_t r0 =
            std::max(box_.Top, static_cast<int32_t>(std::max(std::ceil((p.z - reach - z0_) / sz_), -1.0)));
        const int32_t r1 =
            std::min(box_.Bottom, static_cast<int32_t>(std::min(std::floor((p.z + reach - z0_) / sz_), 1e9)));
        const double reach2 = reach * reach;
        for (int32_t row = r0; row <= r1; ++row) {
            const double dz = z0_ + sz_ * row - p.z;
            for (int32_t col = c0; col <= c1; ++col) {
                const double dx = x0_ + sx_ * col - p.x;
                const double d2 = dx * dx + dz * dz;
                if (d2 > reach2) continue;
                PointNeed& n = At(col, row);
                if (d2 < n.Dist2) {
                    n.Dist2 = static_cast<float>(d2);
                    n.Target = target;
                    n.NearestInTunnel = tunnel;
                }
            }
        }
    }

    // Binds the four control points of the cell under `p` (fewer at the grid's edge).
    void Bind(const Terrain& terrain, const Vector3D& p, float target, bool lowering) {
        const double u = (p.x - x0_) / sx_, v = (p.z - z0_) / sz_;
        if (!(u >= 0.0 && u <= terrain.PointsX - 1 && v >= 0.0 && v <= terrain.PointsZ - 1)) return;
        BindCell(terrain, static_cast<int32_t>(std::floor(u)), static_cast<int32_t>(std::floor(v)), target, lowering);
    }

    // Binds the corners col..col+1, row..row+1 (those on the grid).
    void BindCell(const Terrain& terrain, int32_t col, int32_t row, float target, bool lowering) {
        for (int32_t r = row; r <= std::min(row + 1, terrain.PointsZ - 1); ++r)
            for (int32_t c = col; c <= std::min(col + 1, terrain.PointsX - 1); ++c) {
                if (!box_.Contains(c, r)) continue;
                PointNeed& n = At(c, r);
                if (!n.Forced)
                    n.ForcedTarget = target;
                else
                    n.ForcedTarget = lowering ? std::min(n.ForcedTarget, target) : std::max(n.ForcedTarget, target);
                n.Forced = true;
            }
    }

private:
    Box box_;
    double sx_, sz_, x0_, z0_;
    std::vector<PointNeed> needs_;
};

bool Finite(const Vector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The envelope's lowest edges at trace point `tp` offered to the corridor:
// a carve binds every cell under them to Clearance below their lowest point
// over it; an embankment holds points along them a quarter metre apart and at every
// cell border.
void OfferEnvelope(const Terrain& terrain, const TracePoint& tp, const FitSettings& settings, bool tunnel, double reach,
                   Corridor& corridor, std::vector<GroundPiece>& pieces, std::vector<Vector3D>& held) {
    const bool carve = settings.Mode == FitMode::Carve;
    const EnvelopeEdges e = LowEdges(tp, settings.Train);
    const auto target = [&](double y) { return static_cast<float>(y - settings.Clearance); };
    for (const Vector3D* far : {&e.A, &e.B}) {
        SplitAtCells(terrain, e.Low, *far, pieces);
        for (const GroundPiece& piece : pieces) {
            corridor.Offer(piece.From, target(piece.From.y), tunnel, reach);
            corridor.Offer(piece.To, target(piece.To.y), tunnel, reach);
            if (tunnel) continue;
            if (carve) {
                corridor.BindCell(terrain, piece.Col, piece.Row, target(std::min(piece.From.y, piece.To.y)), true);
                continue;
            }
            // Over one cell the ground along the edge is a smooth curve, so
            // points close together along it hold all of it.
            const double dx = piece.To.x - piece.From.x, dy = piece.To.y - piece.From.y, dz = piece.To.z - piece.From.z;
            const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
            const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(length / kEnvelopeStep)));
            for (int32_t k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const Vector3D p{static_cast<float>(piece.From.x + dx * t), static_cast<float>(piece.From.y + dy * t),
                                 static_cast<float>(piece.From.z + dz * t)};
                corridor.Bind(terrain, p, target(p.y), false);
                held.push_back(p);
            }
        }
    }
}

// The new height of a point with height h and need n.
double Shaped(double h, const PointNeed& n, const FitSettings& s) {
    const bool carve = s.Mode == FitMode::Carve;
    double v = h;
    const bool near = n.Dist2 != kNone && !(!carve && n.NearestInTunnel);
    if (near) {
        const double d = std::sqrt(static_cast<double>(n.Dist2));
        double w = 1.0;
        if (d > s.HalfWidth) w = s.BankWidth > 0.0f ? 1.0 - (d - s.HalfWidth) / s.BankWidth : 0.0;
        w = std::clamp(w, 0.0, 1.0);
        const double full =
            carve ? std::min(h, static_cast<double>(n.Target)) : std::max(h, static_cast<double>(n.Target));
        v = h + (full - h) * w;
    }
    if (n.Forced)
        v = carve ? std::min(v, static_cast<double>(n.ForcedTarget)) : std::max(v, static_cast<double>(n.ForcedTarget));
    // The limits stop the change; they never move a point the other way.
    if (carve) return std::max(v, std::min(h, static_cast<double>(kFitFloor)));
    return std::min(v, std::max(h, static_cast<double>(kFitCeiling)));
}

// One trace point's say over the embankment: the ground under it is the
// bilinear blend of up to four control points and must stay at or below Limit.
struct Footprint {
    int32_t Count = 0;
    std::size_t Point[4] = {};  // box indices of the corners the work may raise
    double Weight[4] = {};
    double Fixed = 0.0;  // the part of the ground the work does not change
    double Limit = 0.0;
};

// The corners and bilinear weights of the ground under world (x, z), laid out
// exactly as the clearance measure reads them (the last cell takes the far
// edge); false off the grid.
bool GroundCorners(const Terrain& terrain, double x, double z, int32_t col[2], int32_t row[2], double& fx, double& fz) {
    const auto axis = [](double world, float spacing, int32_t count, int32_t cell[2], double& frac) {
        const double u = world / spacing + (count - 1) / 2.0;
        if (!(u >= 0.0 && u <= count - 1)) return false;
        cell[0] = std::min(static_cast<int32_t>(std::floor(u)), std::max(count - 2, 0));
        cell[1] = std::min(cell[0] + 1, count - 1);
        frac = u - cell[0];
        return true;
    };
    return axis(x, terrain.SpacingX, terrain.PointsX, col, fx) && axis(z, terrain.SpacingZ, terrain.PointsZ, row, fz);
}

// An embankment raises each point toward its nearest trace point, but on a
// slope a point is also a corner under lower trace points, and the ground
// between the corners is what the rider passes over. So every open trace
// point (not in a tunnel) bounds the bilinear ground under it by the higher
// of its target and the ground it had, and the corners under trace points are
// settled together:
// - each starts capped by the lowest bound of the trace points it lies under;
// - sweeps along the track then move the corners of each trace point toward
//   the height that puts it exactly at its bound (each corner by its weight),
//   kept between the ground it had and its shaped height; this is what lets a
//   slope's corners share the work instead of the first one taking it all;
// - trace point by trace point, the raises under one still too high are
//   scaled down together (which only ever lowers the ground elsewhere);
// - last, each corner takes what room its trace points have left, up to its
//   shaped height.
// Nothing ends below where it was, and no open trace point above its bound.
void HoldUnderTrack(const Terrain& terrain, const Box& box, const std::vector<Vector3D>& points,
                    const FitSettings& settings, std::vector<double>& next) {
    const auto height = [&](int32_t col, int32_t row) {
        return static_cast<double>(terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)));
    };
    std::vector<Footprint> feet;
    for (const Vector3D& position : points) {
        int32_t col[2], row[2];
        double fx = 0.0, fz = 0.0;
        if (!GroundCorners(terrain, position.x, position.z, col, row, fx, fz)) continue;
        Footprint f;
        double before = 0.0;
        const auto corner = [&](int32_t c, int32_t r, double w) {
            before += w * height(c, r);
            if (!box.Contains(c, r)) {
                f.Fixed += w * height(c, r);
                return;
            }
            const std::size_t at = box.Index(c, r);
            for (int32_t k = 0; k < f.Count; ++k)
                if (f.Point[k] == at) {
                    f.Weight[k] += w;
                    return;
                }
            f.Point[f.Count] = at;
            f.Weight[f.Count] = w;
            ++f.Count;
        };
        corner(col[0], row[0], (1.0 - fx) * (1.0 - fz));
        corner(col[1], row[0], fx * (1.0 - fz));
        corner(col[0], row[1], (1.0 - fx) * fz);
        corner(col[1], row[1], fx * fz);
        if (position.y - before < 0.0) continue;  // a tunnel: the ground over it is not the rider's
        f.Limit = std::max(static_cast<double>(position.y) - settings.Clearance, before);
        if (f.Count > 0) feet.push_back(f);
    }
    if (feet.empty()) return;

    const auto original = [&](std::size_t at) {
        const auto w = static_cast<std::size_t>(box.Width());
        return height(box.Left + static_cast<int32_t>(at % w), box.Top + static_cast<int32_t>(at / w));
    };
    // Which trace points each corner lies under, grouped by corner.
    struct Use {
        std::size_t Point;
        std::size_t Foot;
        double Weight;
    };
    std::vector<Use> uses;
    for (std::size_t i = 0; i < feet.size(); ++i)
        for (int32_t k = 0; k < feet[i].Count; ++k)
            if (feet[i].Weight[k] > 0.0) uses.push_back({feet[i].Point[k], i, feet[i].Weight[k]});
    std::sort(uses.begin(), uses.end(),
              [](const Use& a, const Use& b) { return a.Point != b.Point ? a.Point < b.Point : a.Foot < b.Foot; });

    // The shaped height stays the most a corner may reach.
    std::vector<double> highest(next.size(), kNone);
    for (std::size_t u = 0; u < uses.size();) {
        const std::size_t at = uses[u].Point;
        double cap = kNone;
        for (; u < uses.size() && uses[u].Point == at; ++u) cap = std::min(cap, feet[uses[u].Foot].Limit);
        highest[at] = next[at];
        next[at] = std::max(original(at), std::min(next[at], cap));
    }

    const auto ground = [&](const Footprint& f) {
        double g = f.Fixed;
        for (int32_t k = 0; k < f.Count; ++k) g += f.Weight[k] * next[f.Point[k]];
        return g;
    };
    for (int sweep = 0; sweep < kEmbankSweeps; ++sweep)
        for (const Footprint& f : feet) {
            double w2 = 0.0;
            for (int32_t k = 0; k < f.Count; ++k) w2 += f.Weight[k] * f.Weight[k];
            if (!(w2 > 0.0)) continue;
            const double step = (f.Limit - ground(f)) / w2;
            for (int32_t k = 0; k < f.Count; ++k) {
                const std::size_t at = f.Point[k];
                const double h = original(at);
                next[at] = std::clamp(next[at] + step * f.Weight[k], h, std::max(h, highest[at]));
            }
        }

    for (const Footprint& f : feet) {
        const double g = ground(f);
        if (!(g > f.Limit)) continue;
        double raised = 0.0;
        for (int32_t k = 0; k < f.Count; ++k) raised += f.Weight[k] * (next[f.Point[k]] - original(f.Point[k]));
        const double keep = raised > 0.0 ? std::clamp(1.0 - (g - f.Limit) / raised, 0.0, 1.0) : 0.0;
        for (int32_t k = 0; k < f.Count; ++k) {
            const double h = original(f.Point[k]);
            next[f.Point[k]] = h + (next[f.Point[k]] - h) * keep;
        }
    }

    // A corner's room only shrinks as others rise, so one pass fills it all.
    std::vector<double> under(feet.size());
    for (std::size_t i = 0; i < feet.size(); ++i) under[i] = ground(feet[i]);
    for (std::size_t u = 0; u < uses.size();) {
        const std::size_t at = uses[u].Point;
        std::size_t end = u;
        double room = highest[at] - next[at];
        for (; end < uses.size() && uses[end].Point == at; ++end)
            room = std::min(room, (feet[uses[end].Foot].Limit - under[uses[end].Foot]) / uses[end].Weight);
        if (room > 0.0) {
            next[at] += room;
            for (std::size_t e = u; e < end; ++e) under[uses[e].Foot] += uses[e].Weight * room;
        }
        u = end;
    }
}

// Every change lands in the grid and the mesh together; each row keeps the
// span it changed so only the cells around it get new normals. Returns how
// many control points changed.
int32_t WriteBack(Terrain& terrain, TerrainMesh* mesh, const Box& box, const std::vector<double>& next, bool carve) {
    std::vector<int32_t> spanLo(static_cast<std::size_t>(terrain.PointsZ), terrain.PointsX);
    std::vector<int32_t> spanHi(static_cast<std::size_t>(terrain.PointsZ), -1);
    int32_t changed = 0;
    for (int32_t row = box.Top; row <= box.Bottom; ++row) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = box.Left; col <= box.Right; ++col) {
            const float h = heights[col];
            const double want = next[box.Index(col, row)];
            float v = static_cast<float>(want);
            // Rounded to a single, a change never overshoots what was asked:
            // the embankment's bound under the track is met exactly.
            if (!carve && v != h && (v > want) == (v > h)) v = std::nextafter(v, h);
            if (v == h) continue;
            if (mesh)
                StoreHeight(terrain, *mesh, col, row, v);
            else
                terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)) = v;
            spanLo[static_cast<std::size_t>(row)] = std::min(spanLo[static_cast<std::size_t>(row)], col);
            spanHi[static_cast<std::size_t>(row)] = std::max(spanHi[static_cast<std::size_t>(row)], col);
            ++changed;
        }
    }
    // Cell (x, z) has the corners x-1..x of rows z..z+1.
    if (!mesh) return changed;
    for (int32_t z = std::max(box.Top - 1, 0); z <= std::min(box.Bottom, terrain.PointsZ - 2); ++z) {
        const int32_t lo = std::min(spanLo[static_cast<std::size_t>(z)], spanLo[static_cast<std::size_t>(z) + 1]);
        const int32_t hi = std::max(spanHi[static_cast<std::size_t>(z)], spanHi[static_cast<std::size_t>(z) + 1]);
        if (lo <= hi) UpdateTerrainNormalCells(*mesh, lo, hi + 1, z, z);
    }
    return changed;
}

}  // namespace

bool FitSettingsValid(const FitSettings& s) {
    const auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    return within(s.Clearance, -kMaxFitClearance, kMaxFitClearance) && within(s.HalfWidth, 0.0f, kMaxFitWidth) &&
           within(s.BankWidth, 0.0f, kMaxFitWidth) && (s.Mode == FitMode::Carve || s.Mode == FitMode::Embank) &&
           (!s.FitEnvelope || EnvelopeValid(s.Train));
}

static int32_t CutPortalsOn(Terrain& terrain, TerrainMesh* mesh, const TrackTrace& trace,
                            const PortalSettings& settings, const EffectWindow* limit);

// The fit on the grid, and on the mesh with it where one is given.
static int32_t FitOn(Terrain& terrain, TerrainMesh* mesh, const TrackTrace& trace, const FitSettings& settings,
                     const EffectWindow* limit) {
    if (!FitSettingsValid(settings) || !GridCoversCounts(terrain) || terrain.PointsX < 1 || terrain.PointsZ < 1 ||
        !(terrain.SpacingX > 0.0f) || !(terrain.SpacingZ > 0.0f))
        return 0;
    const bool carve = settings.Mode == FitMode::Carve;
    const double reach = static_cast<double>(settings.HalfWidth) + settings.BankWidth;
    // The envelope's edges reach this far from the trace points.
    const double margin =
        settings.FitEnvelope ? std::hypot(settings.Train.Width * 0.5, static_cast<double>(settings.Train.Height)) : 0.0;

    // The work covers the trace's extent grown by the reach, cut to the grid and the limit.
    double minX = kNone, maxX = -kNone, minZ = kNone, maxZ = -kNone;
    for (const TracedSegment& seg : trace.Segments)
        for (const TracePoint& tp : seg.Points) {
            if (!Finite(tp.Position)) continue;
            minX = std::min(minX, static_cast<double>(tp.Position.x));
            maxX = std::max(maxX, static_cast<double>(tp.Position.x));
            minZ = std::min(minZ, static_cast<double>(tp.Position.z));
            maxZ = std::max(maxZ, static_cast<double>(tp.Position.z));
        }
    if (!(minX <= maxX)) return 0;
    const Box box = BoxAround(terrain, minX, maxX, minZ, maxZ, reach + margin, limit);
    if (box.Left > box.Right || box.Top > box.Bottom) return 0;

    Corridor corridor(terrain, box);
    std::vector<GroundPiece> pieces;
    // The points whose ground the embankment holds below them.
    std::vector<Vector3D> held;
    for (const TracedSegment& seg : trace.Segments)
        for (const TracePoint& tp : seg.Points) {
            if (!Finite(tp.Position)) continue;
            const float target = static_cast<float>(static_cast<double>(tp.Position.y) - settings.Clearance);
            double ground = 0.0;
            const bool tunnel =
                !carve && GroundHeightAt(terrain, tp.Position.x, tp.Position.z, ground) && tp.Position.y - ground < 0.0;
            corridor.Offer(tp.Position, target, tunnel, reach);
            if (!tunnel) corridor.Bind(terrain, tp.Position, target, carve);
            if (!tunnel && !carve) held.push_back(tp.Position);
            if (settings.FitEnvelope) OfferEnvelope(terrain, tp, settings, tunnel, reach, corridor, pieces, held);
        }

    // The shaped height of every point of the box (unchanged where the
    // corridor asks nothing).
    std::vector<double> next(static_cast<std::size_t>(box.Width()) *
                             static_cast<std::size_t>(box.Bottom - box.Top + 1));
    for (int32_t row = box.Top; row <= box.Bottom; ++row) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = box.Left; col <= box.Right; ++col) {
            const PointNeed& n = corridor.At(col, row);
            const double h = heights[col];
            next[box.Index(col, row)] = n.Dist2 == kNone && !n.Forced ? h : Shaped(h, n, settings);
        }
    }
    if (!carve) HoldUnderTrack(terrain, box, held, settings, next);

    return WriteBack(terrain, mesh, box, next, carve);
}

namespace {

// The trace points in track order with the ground under them.
struct RiderPoint {
    Vector3D P;
    bool HasGround = false;
    double Ground = 0.0;
};

std::vector<RiderPoint> TrackOrder(const Terrain& terrain, const TrackTrace& trace) {
    std::vector<RiderPoint> points;
    for (const TracedSegment& seg : trace.Segments)
        for (const TracePoint& tp : seg.Points) {
            RiderPoint r;
            r.P = tp.Position;
            r.HasGround = Finite(tp.Position) && GroundHeightAt(terrain, tp.Position.x, tp.Position.z, r.Ground);
            points.push_back(r);
        }
    return points;
}

std::vector<TunnelStretch> Tunnels(const std::vector<RiderPoint>& points, const PortalSettings& s) {
    const double deep = static_cast<double>(s.Train.Height) + s.Cover;
    const auto inTunnel = [&](std::size_t i) { return points[i].HasGround && points[i].Ground - points[i].P.y > deep; };
    // Still under ground the rider would meet: the approach goes on.
    const auto covered = [&](std::size_t i) {
        return points[i].HasGround && !inTunnel(i) && points[i].Ground > points[i].P.y - s.Clearance;
    };
    std::vector<TunnelStretch> tunnels;
    const auto n = static_cast<int32_t>(points.size());
    for (int32_t i = 0; i < n;) {
        if (!inTunnel(static_cast<std::size_t>(i))) {
            ++i;
            continue;
        }
        TunnelStretch t;
        t.First = i;
        while (i < n && inTunnel(static_cast<std::size_t>(i))) ++i;
        t.Last = i - 1;
        t.CutBeforeLast = t.First - 1;
        t.CutBeforeFirst = t.First;
        while (t.CutBeforeFirst > 0 && covered(static_cast<std::size_t>(t.CutBeforeFirst - 1))) --t.CutBeforeFirst;
        t.CutAfterFirst = t.Last + 1;
        t.CutAfterLast = t.Last;
        while (t.CutAfterLast + 1 < n && covered(static_cast<std::size_t>(t.CutAfterLast + 1))) ++t.CutAfterLast;
        tunnels.push_back(t);
    }
    return tunnels;
}

}  // namespace

static int32_t FitWithPortalsOn(Terrain& terrain, TerrainMesh* mesh, const TrackTrace& trace, const FitSettings& fit,
                                PortalSettings portals, const EffectWindow* limit) {
    portals.Clearance = fit.Clearance;
    portals.HalfWidth = fit.HalfWidth;
    if (fit.FitEnvelope) portals.Train = fit.Train;
    if (!FitSettingsValid(fit) || !PortalSettingsValid(portals)) return 0;
    // Which points the portals take, found before the cut changes the ground.
    const std::vector<TunnelStretch> tunnels = Tunnels(TrackOrder(terrain, trace), portals);
    const int32_t cut = CutPortalsOn(terrain, mesh, trace, portals, limit);
    std::vector<uint8_t> taken;
    for (const TunnelStretch& t : tunnels) {
        const int32_t from = std::min(t.First, t.CutBeforeFirst), to = std::max(t.Last, t.CutAfterLast);
        if (taken.size() < static_cast<std::size_t>(to) + 1) taken.resize(static_cast<std::size_t>(to) + 1, 0);
        for (int32_t i = from; i <= to; ++i) taken[static_cast<std::size_t>(i)] = 1;
    }
    // The rest of the track, a segment broken wherever points were taken.
    TrackTrace rest;
    std::size_t index = 0;
    for (const TracedSegment& seg : trace.Segments) {
        TracedSegment part;
        const auto flush = [&] {
            if (part.Points.empty()) return;
            part.PointCount = static_cast<int32_t>(part.Points.size());
            rest.Segments.push_back(std::move(part));
            part = TracedSegment{};
        };
        for (const TracePoint& tp : seg.Points) {
            if (index < taken.size() && taken[index]) {
                flush();
            } else {
                part.Points.push_back(tp);
            }
            ++index;
        }
        flush();
    }
    return cut + FitOn(terrain, mesh, rest, fit, limit);
}

bool PortalSettingsValid(const PortalSettings& s) {
    const auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    return within(s.Cover, 0.0f, kMaxFitClearance) && within(s.HalfWidth, 0.0f, kMaxFitWidth) &&
           std::isfinite(s.SlopeDegrees) && s.SlopeDegrees > 0.0f && s.SlopeDegrees < 90.0f &&
           within(s.Clearance, -kMaxFitClearance, kMaxFitClearance) && EnvelopeValid(s.Train);
}

std::vector<TunnelStretch> FindTunnels(const Terrain& terrain, const TrackTrace& trace, const PortalSettings& s) {
    if (!PortalSettingsValid(s)) return {};
    return Tunnels(TrackOrder(terrain, trace), s);
}

static int32_t CutPortalsOn(Terrain& terrain, TerrainMesh* mesh, const TrackTrace& trace,
                            const PortalSettings& settings, const EffectWindow* limit) {
    if (!PortalSettingsValid(settings) || !GridCoversCounts(terrain) || terrain.PointsX < 1 || terrain.PointsZ < 1 ||
        !(terrain.SpacingX > 0.0f) || !(terrain.SpacingZ > 0.0f))
        return 0;
    const std::vector<RiderPoint> points = TrackOrder(terrain, trace);
    const std::vector<TunnelStretch> tunnels = Tunnels(points, settings);
    std::vector<uint8_t> role(points.size(), 0);  // 1 approach, 2 tunnel
    for (const TunnelStretch& t : tunnels) {
        for (int32_t i = t.First; i <= t.Last; ++i) role[static_cast<std::size_t>(i)] = 2;
        for (int32_t i = t.CutBeforeFirst; i <= t.CutBeforeLast; ++i) role[static_cast<std::size_t>(i)] = 1;
        for (int32_t i = t.CutAfterFirst; i <= t.CutAfterLast; ++i) role[static_cast<std::size_t>(i)] = 1;
    }
    // The banks rise from the cut's floor until they meet the ground: at
    // worst from its lowest floor to the highest ground.
    double minX = kNone, maxX = -kNone, minZ = kNone, maxZ = -kNone, lowest = kNone;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (role[i] != 1) continue;
        const Vector3D& p = points[i].P;
        minX = std::min(minX, static_cast<double>(p.x));
        maxX = std::max(maxX, static_cast<double>(p.x));
        minZ = std::min(minZ, static_cast<double>(p.z));
        maxZ = std::max(maxZ, static_cast<double>(p.z));
        lowest = std::min(lowest, static_cast<double>(p.y) - settings.Clearance);
    }
    if (!(minX <= maxX)) return 0;
    double highest = -kNone;
    for (int32_t row = 0; row < terrain.PointsZ; ++row) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < terrain.PointsX; ++col)
            highest = std::max(highest, static_cast<double>(heights[col]));
    }
    const double rise = std::tan(settings.SlopeDegrees * kPi / 180.0);
    const double reach =
        settings.HalfWidth + std::clamp((highest - lowest) / rise, 0.0, static_cast<double>(kMaxFitWidth));

    const Box box = BoxAround(terrain, minX, maxX, minZ, maxZ, reach, limit);
    if (box.Left > box.Right || box.Top > box.Bottom) return 0;

    // The tunnel's points claim the hill nearest them, so the cut and its
    // banks stop at the portal's face.
    Corridor corridor(terrain, box);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (role[i] == 0 || !Finite(points[i].P)) continue;
        const Vector3D& p = points[i].P;
        const float target = static_cast<float>(static_cast<double>(p.y) - settings.Clearance);
        corridor.Offer(p, target, role[i] == 2, reach);
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (role[i] == 1)
            corridor.Bind(terrain, points[i].P,
                          static_cast<float>(static_cast<double>(points[i].P.y) - settings.Clearance), true);

    std::vector<double> next(static_cast<std::size_t>(box.Width()) *
                             static_cast<std::size_t>(box.Bottom - box.Top + 1));
    // The ground under every tunnel point stays what it was, so the tunnel
    // stays a tunnel and a second cut finds its portals where the first left them.
    std::vector<uint8_t> keep(next.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (role[i] != 2) continue;
        int32_t col[2], row[2];
        double fx = 0.0, fz = 0.0;
        if (!GroundCorners(terrain, points[i].P.x, points[i].P.z, col, row, fx, fz)) continue;
        for (const int32_t r : row)
            for (const int32_t c : col)
                if (box.Contains(c, r)) keep[box.Index(c, r)] = 1;
    }
    for (int32_t row = box.Top; row <= box.Bottom; ++row) {
        const float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = box.Left; col <= box.Right; ++col) {
            const PointNeed& n = corridor.At(col, row);
            const double h = heights[col];
            double v = h;
            if (keep[box.Index(col, row)]) {
                next[box.Index(col, row)] = h;
                continue;
            }
            if (n.Dist2 != kNone && !n.NearestInTunnel) {
                const double d = std::sqrt(static_cast<double>(n.Dist2));
                v = std::min(h, n.Target + std::max(0.0, d - settings.HalfWidth) * rise);
            }
            if (n.Forced) v = std::min(v, static_cast<double>(n.ForcedTarget));
            next[box.Index(col, row)] = std::max(v, std::min(h, static_cast<double>(kFitFloor)));
        }
    }
    return WriteBack(terrain, mesh, box, next, true);
}

int32_t FitTerrainToTrack(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit) {
    return FitOn(terrain, &mesh, trace, settings, limit);
}
int32_t FitTerrainToTrack(Terrain& terrain, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit) {
    return FitOn(terrain, nullptr, trace, settings, limit);
}

int32_t CutPortals(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const PortalSettings& settings,
                   const EffectWindow* limit) {
    return CutPortalsOn(terrain, &mesh, trace, settings, limit);
}
int32_t CutPortals(Terrain& terrain, const TrackTrace& trace, const PortalSettings& settings,
                   const EffectWindow* limit) {
    return CutPortalsOn(terrain, nullptr, trace, settings, limit);
}

int32_t FitTerrainWithPortals(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& fit,
                              PortalSettings portals, const EffectWindow* limit) {
    return FitWithPortalsOn(terrain, &mesh, trace, fit, portals, limit);
}
int32_t FitTerrainWithPortals(Terrain& terrain, const TrackTrace& trace, const FitSettings& fit, PortalSettings portals,
                              const EffectWindow* limit) {
    return FitWithPortalsOn(terrain, nullptr, trace, fit, portals, limit);
}

}  // namespace zq
