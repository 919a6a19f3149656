/*
 * Reshapes the height grid along a traced track, either lowering ground that stands above the
 * wanted height or raising ground that lies below it. One pass over the trace has Corridor
 * collect, for each control point in a bounding box, what the nearby trace points ask of it; a
 * second pass lets Shaped turn each need into a new height and writes it to the grid and the mesh.
 * No height changes until the whole trace has been gathered, so the ground tests all see the
 * untouched terrain. Normals are refreshed last, from the column span each row recorded.
 */
#include "editing/FitTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "editing/Clearance.h"
#include "editing/WindowEdits.h"

namespace zq {
namespace {

// Infinity loses to every finite distance, so it marks a point no trace point has reached, and it
// also seeds the extent search in FitTerrainToTrack.
constexpr float kNone = std::numeric_limits<float>::infinity();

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
    // The defaults make an empty box: its width is 0 and Contains rejects everything.
    int32_t Left = 0, Right = -1, Top = 0, Bottom = -1;
    int32_t Width() const { return Right - Left + 1; }
    bool Contains(int32_t col, int32_t row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

// Holds one PointNeed per control point of the box, row by row. The box must not be empty, since
// its size sets the allocation. The grid is centred on the origin: 5 points at spacing 2 put
// column 0 at x = -4 and column 4 at x = 4.
class Corridor {
public:
    Corridor(const Terrain& terrain, const Box& box)
        : box_(box),
          sx_(terrain.SpacingX),
          sz_(terrain.SpacingZ),
          x0_((1.0 - terrain.PointsX) * terrain.SpacingX / 2.0),
          z0_((1.0 - terrain.PointsZ) * terrain.SpacingZ / 2.0),
          needs_(static_cast<std::size_t>(box.Width()) * static_cast<std::size_t>(box.Bottom - box.Top + 1)) {}

    // Takes grid indices, not box-relative ones, and does no bounds check: callers must stay
    // inside the box.
    PointNeed& At(int32_t col, int32_t row) {
        return needs_[static_cast<std::size_t>(row - box_.Top) * static_cast<std::size_t>(box_.Width()) +
                      static_cast<std::size_t>(col - box_.Left)];
    }

    // Offers trace point `p` (target height `target`) to every control point within `reach`.
    void Offer(const Vector3D& p, float target, bool tunnel, double reach) {
        // Rounds inwards, so only columns within reach are visited. With column 0 at -4, spacing
        // 2, p.x = 1 and reach 2, the range is ceil(1.5) = 2 to floor(3.5) = 3, the columns at x =
        // 0 and x = 2.
        const int32_t c0 = std::max(box_.Left, static_cast<int32_t>(std::max(std::ceil((p.x - reach - x0_) / sx_), -1.0)));
        const int32_t c1 = std::min(box_.Right, static_cast<int32_t>(std::min(std::floor((p.x + reach - x0_) / sx_), 1e9)));
        const int32_t r0 = std::max(box_.Top, static_cast<int32_t>(std::max(std::ceil((p.z - reach - z0_) / sz_), -1.0)));
        const int32_t r1 = std::min(box_.Bottom, static_cast<int32_t>(std::min(std::floor((p.z + reach - z0_) / sz_), 1e9)));
        const double reach2 = reach * reach;
        for (int32_t row = r0; row <= r1; ++row) {
            const double dz = z0_ + sz_ * row - p.z;
            for (int32_t col = c0; col <= c1; ++col) {
                const double dx = x0_ + sx_ * col - p.x;
                const double d2 = dx * dx + dz * dz;
                // The index ranges describe a rectangle; this trims it to a circle.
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
        // Position in grid units: the whole part picks the cell, so u = 2.5 binds columns 2 and 3.
        // On the last column there is no further one, and the loop bound drops it.
        const double u = (p.x - x0_) / sx_, v = (p.z - z0_) / sz_;
        if (!(u >= 0.0 && u <= terrain.PointsX - 1 && v >= 0.0 && v <= terrain.PointsZ - 1)) return;
        const int32_t col = static_cast<int32_t>(std::floor(u)), row = static_cast<int32_t>(std::floor(v));
        for (int32_t r = row; r <= std::min(row + 1, terrain.PointsZ - 1); ++r)
            for (int32_t c = col; c <= std::min(col + 1, terrain.PointsX - 1); ++c) {
                // A limit can cut the box through the middle of a cell.
                if (!box_.Contains(c, r)) continue;
                PointNeed& n = At(c, r);
                // The first target is taken as it stands. Later ones keep the strictest, lowest
                // when lowering and highest when raising, so a corner shared by several trace
                // points satisfies them all.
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

// The new height of a point with height h and need n.
double Shaped(double h, const PointNeed& n, const FitSettings& s) {
    const bool carve = s.Mode == FitMode::Carve;
    double v = h;
    // When embanking, a point whose nearest trace point runs underground is not blended; a bound
    // from another trace point can still move it below.
    const bool near = n.Dist2 != kNone && !(!carve && n.NearestInTunnel);
    if (near) {
        const double d = std::sqrt(static_cast<double>(n.Dist2));
        double w = 1.0;
        // Full strength up to HalfWidth, then a linear fade. With HalfWidth 4, BankWidth 8 and d =
        // 6 the weight is 0.75, so carving from 10 towards 2 gives 4. The zero check avoids
        // dividing by an empty bank.
        if (d > s.HalfWidth) w = s.BankWidth > 0.0f ? 1.0 - (d - s.HalfWidth) / s.BankWidth : 0.0;
        w = std::clamp(w, 0.0, 1.0);
        const double full = carve ? std::min(h, static_cast<double>(n.Target)) : std::max(h, static_cast<double>(n.Target));
        v = h + (full - h) * w;
    }
    // Applied after the fade and at full strength, so cell corners under the track meet the target
    // even when the corridor is narrower than a cell.
    if (n.Forced) v = carve ? std::min(v, static_cast<double>(n.ForcedTarget)) : std::max(v, static_cast<double>(n.ForcedTarget));
    // The limits stop the change; they never move a point the other way.
    if (carve) return std::max(v, std::min(h, static_cast<double>(kFitFloor)));
    return std::min(v, std::max(h, static_cast<double>(kFitCeiling)));
}

}  // namespace

// Clearance may be negative, which puts the target above the track. NaN and infinities fail, and
// so does a Mode value outside the two known ones.
bool FitSettingsValid(const FitSettings& s) {
    const auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    return within(s.Clearance, -kMaxFitClearance, kMaxFitClearance) && within(s.HalfWidth, 0.0f, kMaxFitWidth) &&
           within(s.BankWidth, 0.0f, kMaxFitWidth) && (s.Mode == FitMode::Carve || s.Mode == FitMode::Embank);
}

// Returns how many control points changed; 0 also covers unusable settings or grid, a trace
// without finite points and an area that misses the grid. A null limit means the whole grid, and
// the limit's edges are inclusive.
int32_t FitTerrainToTrack(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit) {
    if (!FitSettingsValid(settings) || !GridCoversCounts(terrain) || terrain.PointsX < 1 || terrain.PointsZ < 1 ||
        !(terrain.SpacingX > 0.0f) || !(terrain.SpacingZ > 0.0f))
        return 0;
    const bool carve = settings.Mode == FitMode::Carve;
    const double reach = static_cast<double>(settings.HalfWidth) + settings.BankWidth;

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
    // Without a single finite trace point the extent stays inverted and this stops the work.
    if (!(minX <= maxX)) return 0;
    const double x0 = (1.0 - terrain.PointsX) * terrain.SpacingX / 2.0;
    const double z0 = (1.0 - terrain.PointsZ) * terrain.SpacingZ / 2.0;
    // Clamps before the cast, to one step outside the grid on either side, so a trace far off the
    // grid yields an empty box.
    const auto index = [](double v, int32_t count) {
        return static_cast<int32_t>(std::clamp(v, -1.0, static_cast<double>(count)));
    };
    Box box;
    // Rounds outwards, so that even at zero reach both columns around a trace point are in the box
    // for Bind.
    box.Left = std::max(0, index(std::floor((minX - reach - x0) / terrain.SpacingX), terrain.PointsX));
    box.Right = std::min(terrain.PointsX - 1, index(std::ceil((maxX + reach - x0) / terrain.SpacingX), terrain.PointsX));
    box.Top = std::max(0, index(std::floor((minZ - reach - z0) / terrain.SpacingZ), terrain.PointsZ));
    box.Bottom = std::min(terrain.PointsZ - 1, index(std::ceil((maxZ + reach - z0) / terrain.SpacingZ), terrain.PointsZ));
    // Only the box shrinks: trace points outside the limit still shape the control points inside
    // it.
    if (limit) {
        box.Left = std::max(box.Left, limit->Left);
        box.Right = std::min(box.Right, limit->Right);
        box.Top = std::max(box.Top, limit->Top);
        box.Bottom = std::min(box.Bottom, limit->Bottom);
    }
    if (box.Left > box.Right || box.Top > box.Bottom) return 0;

    Corridor corridor(terrain, box);
    for (const TracedSegment& seg : trace.Segments)
        for (const TracePoint& tp : seg.Points) {
            if (!Finite(tp.Position)) continue;
            const float target = static_cast<float>(static_cast<double>(tp.Position.y) - settings.Clearance);
            double ground = 0.0;
            // A trace point below the ground counts as a tunnel; where no ground height is found
            // it does not.
            const bool tunnel = !carve && GroundHeightAt(terrain, tp.Position.x, tp.Position.z, ground) &&
                                tp.Position.y - ground < 0.0;
            corridor.Offer(tp.Position, target, tunnel, reach);
            // A tunnel point is still offered above, so the ground nearest to it is recognised and
            // left alone instead of being claimed by an open stretch further off, but it binds no
            // corners.
            if (!tunnel) corridor.Bind(terrain, tp.Position, target, carve);
        }

    // Every change lands in the grid and the mesh together; each row keeps
    // the span it changed so only the cells around it get new normals.
    std::vector<int32_t> spanLo(static_cast<std::size_t>(terrain.PointsZ), terrain.PointsX);
    // Together with spanLo at PointsX this is an empty span, which leaves the minimum and maximum
    // below unaffected.
    std::vector<int32_t> spanHi(static_cast<std::size_t>(terrain.PointsZ), -1);
    int32_t changed = 0;
    for (int32_t row = box.Top; row <= box.Bottom; ++row) {
        float* heights = terrain.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = box.Left; col <= box.Right; ++col) {
            const PointNeed& n = corridor.At(col, row);
            if (n.Dist2 == kNone && !n.Forced) continue;
            const float h = heights[col];
            const float v = static_cast<float>(Shaped(h, n, settings));
            // Compared after rounding to float, so a change too small to store is neither written
            // nor counted.
            if (v == h) continue;
            StoreHeight(terrain, mesh, col, row, v);
            spanLo[static_cast<std::size_t>(row)] = std::min(spanLo[static_cast<std::size_t>(row)], col);
            spanHi[static_cast<std::size_t>(row)] = std::max(spanHi[static_cast<std::size_t>(row)], col);
            ++changed;
        }
    }
    // Cell (x, z) has the corners x-1..x of rows z..z+1.
    for (int32_t z = std::max(box.Top - 1, 0); z <= std::min(box.Bottom, terrain.PointsZ - 2); ++z) {
        // A cell row touches two control rows, so their spans are merged. Changes in columns 4..6
        // refresh cells 4..7, because column 6 is also a corner of cell 7.
        const int32_t lo = std::min(spanLo[static_cast<std::size_t>(z)], spanLo[static_cast<std::size_t>(z) + 1]);
        const int32_t hi = std::max(spanHi[static_cast<std::size_t>(z)], spanHi[static_cast<std::size_t>(z) + 1]);
        if (lo <= hi) UpdateTerrainNormalCells(mesh, lo, hi + 1, z, z);
    }
    return changed;
}

}  // namespace zq
