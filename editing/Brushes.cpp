#include "editing/Brushes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "editing/WindowEdits.h"
#include "scene/World.h"

namespace zq {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The point's world position by the world-to-grid lookup's own reckoning,
// so a brush centred on a cursor is centred on the cursor's point.
double PointWorldX(const Terrain& t, int32_t x) { return x * static_cast<double>(t.SpacingX) - kTerrainHalfSize; }
double PointWorldZ(const Terrain& t, int32_t z) { return z * static_cast<double>(t.SpacingZ) - kTerrainHalfSize; }

float& At(Terrain& t, int32_t x, int32_t z) {
    return t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
}
float At(const Terrain& t, int32_t x, int32_t z) {
    return t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
}

// Scratch space a step reuses (one per thread), so a step allocates nothing
// once the first has run.
std::vector<float>& Scratch(int k) {
    static thread_local std::vector<float> buffers[3];
    return buffers[k];
}
std::vector<double>& ScratchSums(int k) {
    static thread_local std::vector<double> buffers[2];
    return buffers[k];
}

double Share(int32_t strengthPercent) { return std::clamp(strengthPercent, 1, 100) / 100.0; }

double Limit(const Terrain& t, double v) {
    return std::clamp(v, static_cast<double>(SculptFloor(t)), static_cast<double>(kHeightCeiling));
}

void RefreshNormals(TerrainMesh& mesh, const EffectWindow& w) {
    if (w.Left > w.Right || w.Top > w.Bottom) return;
    UpdateTerrainNormalCells(mesh, w.Left, w.Right + 1, w.Top - 1, w.Bottom);
}

// The columns a step wrote in each row of its window (first > last: none),
// so the normals are worked out again only for the cells around them (a
// round falloff leaves the window's corners as they were, a strip most of
// what lies beside its ends).
struct Written {
    int32_t First;
    int32_t Last;
};

std::vector<Written>& CurrentWritten() {
    static thread_local std::vector<Written> rows;
    return rows;
}

// Starts a step's record: nothing written yet.
std::vector<Written>& WrittenRows(const EffectWindow& w) {
    std::vector<Written>& rows = CurrentWritten();
    rows.assign(static_cast<std::size_t>(std::max(w.Bottom - w.Top + 1, 0)), Written{1, 0});
    return rows;
}

// A cell's normals take the points of its own row and the row below, the
// cell's column and the one before: so cell row z follows point rows z and
// z + 1, and cell column x points x - 1 and x.
void RefreshWrittenNormals(TerrainMesh& mesh, const EffectWindow& w, const std::vector<Written>& rows) {
    if (w.Left > w.Right || w.Top > w.Bottom) return;
    const int32_t count = w.Bottom - w.Top + 1;
    for (int32_t r = -1; r < count; ++r) {
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t k = r; k <= r + 1; ++k) {
            if (k < 0 || k >= count) continue;
            const Written& span = rows[static_cast<std::size_t>(k)];
            if (span.First > span.Last) continue;
            first = std::min(first, span.First);
            last = std::max(last, span.Last);
        }
        if (first > last) continue;
        UpdateTerrainNormalCells(mesh, first, last + 1, w.Top + r, w.Top + r);
    }
}

// Moves every finite point of the window `share` x weight of the way to
// what `target` gives for it.
template <typename Target>
void PullWindow(Terrain& t, TerrainMesh& mesh, const EffectWindow& w, int16_t tool, int32_t size, double share,
                const Target& target, std::vector<Written>* written = nullptr) {
    // The Square tool weighs every point alike, whatever the window (the
    // terrace over the whole terrain); the others have a window of radius `size`.
    const double* table = tool == SculptSquare ? nullptr : SculptWeightTable(tool, size);
    const int32_t n = 2 * size + 1;
    for (int32_t z = w.Top; z <= w.Bottom; ++z) {
        float* row = t.Heights.Row(static_cast<std::size_t>(z));
        const int32_t dz = z - w.Cz;
        const double* weights = table && std::abs(dz) <= size ? table + (dz + size) * n + size : nullptr;
        // The row's vertices, found once (none where the mesh was built for fewer points).
        Vector3D* vertices = z < mesh.PointsZ ? &mesh.Vertex(0, z) : nullptr;
        const int32_t meshColumns = mesh.PointsX;
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const double h = row[x];
            if (!std::isfinite(h)) continue;
            const int32_t dx = x - w.Cx;
            const double weight = (tool == SculptSquare              ? 1.0
                                   : weights && std::abs(dx) <= size ? weights[dx]
                                                                     : SculptWeight(tool, dx, dz, size)) *
                                  share;
            if (weight <= 0.0) continue;
            const double goal = target(x, z, h);
            if (!std::isfinite(goal)) continue;
            const float now = static_cast<float>(weight >= 1.0 ? goal : h + (goal - h) * weight);
            if (vertices && x < meshColumns) vertices[x].y = now;
            row[x] = now;
            first = std::min(first, x);
            last = x;
        }
        if (written && first <= last) (*written)[static_cast<std::size_t>(z - w.Top)] = Written{first, last};
    }
}

// ------------------------------------------------------------ the brushes

void RaiseLower(Terrain& t, TerrainMesh& mesh, const SculptSettings& sculpt, const EffectWindow& w,
                const Vector3D& cursor, float delta, double share) {
    // The sculpt step on the grid, then each point only the strength's share
    // of its change (a point that was not finite put back as it was), each
    // written once into the grid and its vertex, and the normals worked out
    // from the heights the step leaves.
    std::vector<float>& before = Scratch(0);
    before.clear();
    for (int32_t z = w.Top; z <= w.Bottom; ++z) {
        const float* row = t.Heights.Row(static_cast<std::size_t>(z));
        before.insert(before.end(), row + w.Left, row + w.Right + 1);
    }
    SculptAtCursor(t, sculpt, cursor, delta);
    // Only the cells around a vertex whose height moved need their normals
    // again; the others come out as they were.
    std::vector<Written>& written = WrittenRows(w);
    std::size_t k = 0;
    for (int32_t z = w.Top; z <= w.Bottom; ++z) {
        float* row = t.Heights.Row(static_cast<std::size_t>(z));
        Vector3D* vertices = z < mesh.PointsZ ? &mesh.Vertex(0, z) : nullptr;
        const int32_t meshColumns = mesh.PointsX;
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t x = w.Left; x <= w.Right; ++x, ++k) {
            const double h = before[k];
            float now = row[x];
            if (!std::isfinite(h))
                now = before[k];
            else if (share < 1.0)
                now = static_cast<float>(h + (now - h) * share);
            row[x] = now;
            if (!vertices || x >= meshColumns) continue;
            float& y = vertices[x].y;
            if (std::memcmp(&y, &now, sizeof(float)) == 0) continue;
            y = now;
            first = std::min(first, x);
            last = x;
        }
        if (first <= last) written[static_cast<std::size_t>(z - w.Top)] = Written{first, last};
    }
    RefreshWrittenNormals(mesh, w, written);
}

// Each point toward the mean of the points within `radius` of it (itself
// included), weighted (r + 1 - |i|)(r + 1 - |j|): a tent that also takes out
// a point-to-point zigzag. The weights split into a pass along rows and one
// along columns; points that are not finite take no part.
void Smooth(Terrain& t, TerrainMesh& mesh, const SculptSettings& sculpt, const EffectWindow& w, int32_t radius,
            double share) {
    const int32_t r = std::clamp(radius, kMinSmoothRadius, kMaxSmoothRadius);
    const int32_t left = std::max(w.Left - r, 0), right = std::min(w.Right + r, t.PointsX - 1);
    const int32_t cols = w.Right - w.Left + 1;
    std::array<double, 2 * kMaxSmoothRadius + 1> tent{};
    for (int32_t i = -r; i <= r; ++i) tent[static_cast<std::size_t>(i + r)] = r + 1 - std::abs(i);
    // Row sums of value x weight and of weight, for every source row the window's points reach.
    const int32_t top = std::max(w.Top - r, 0), bottom = std::min(w.Bottom + r, t.PointsZ - 1);
    const int32_t rows = bottom - top + 1;
    std::vector<double>& sum = ScratchSums(0);
    std::vector<double>& mass = ScratchSums(1);
    sum.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0.0);
    mass.assign(sum.size(), 0.0);
    for (int32_t z = top; z <= bottom; ++z) {
        const float* row = t.Heights.Row(static_cast<std::size_t>(z));
        const std::size_t base = static_cast<std::size_t>(z - top) * static_cast<std::size_t>(cols);
        const auto rowPass = [&](auto radius) {
            constexpr int32_t R = decltype(radius)::value;
            for (int32_t x = w.Left; x <= w.Right; ++x) {
                double s = 0.0, m = 0.0;
                for (int32_t i = x - R; i <= x + R; ++i) {
                    if (i < left || i > right) continue;
                    const double v = row[i];
                    if (!std::isfinite(v)) continue;
                    const double k = tent[static_cast<std::size_t>(i - x + R)];
                    s += k * v;
                    m += k;
                }
                sum[base + static_cast<std::size_t>(x - w.Left)] = s;
                mass[base + static_cast<std::size_t>(x - w.Left)] = m;
            }
        };
        // The radius known to the compiler, so the few taps of each point are laid out flat.
        if (r == 1)
            rowPass(std::integral_constant<int32_t, 1>{});
        else if (r == 2)
            rowPass(std::integral_constant<int32_t, 2>{});
        else
            rowPass(std::integral_constant<int32_t, 3>{});
    }
    std::vector<float>& next = Scratch(1);
    next.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(w.Bottom - w.Top + 1), 0.0f);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            double s = 0.0, m = 0.0;
            for (int32_t j = std::max(z - r, top); j <= std::min(z + r, bottom); ++j) {
                const std::size_t at = static_cast<std::size_t>(j - top) * static_cast<std::size_t>(cols) +
                                       static_cast<std::size_t>(x - w.Left);
                const double k = tent[static_cast<std::size_t>(j - z + r)];
                s += k * sum[at];
                m += k * mass[at];
            }
            next[static_cast<std::size_t>(z - w.Top) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(x - w.Left)] = m > 0.0 ? static_cast<float>(s / m) : NAN;
        }
    PullWindow(
        t, mesh, w, sculpt.SculptTool, sculpt.SculptSize, share,
        [&](int32_t x, int32_t z, double) {
            return static_cast<double>(next[static_cast<std::size_t>(z - w.Top) * static_cast<std::size_t>(cols) +
                                            static_cast<std::size_t>(x - w.Left)]);
        },
        &CurrentWritten());
}

double TerraceTarget(const Terrain& t, double h, double step, double sharpness) {
    const double stepped = step * std::nearbyint(h / step);
    return Limit(t, h + (stepped - h) * std::clamp(sharpness, 0.0, 1.0));
}

// The stamp's value (0..1) at (u, v) in -1..1 across the brush, bilinear
// between its samples; 0 outside it.
struct StampSampler {
    const StampGrid& grid;
    double lowest = 0.0;
    double range = 0.0;

    explicit StampSampler(const StampGrid& g) : grid(g) {
        if (g.Normalised) {
            range = 1.0;
            return;
        }
        double lo = INFINITY, hi = -INFINITY;
        for (float v : g.Values)
            if (std::isfinite(v)) {
                lo = std::min<double>(lo, v);
                hi = std::max<double>(hi, v);
            }
        lowest = std::isfinite(lo) ? lo : 0.0;
        range = std::isfinite(lo) ? hi - lo : 0.0;
    }

    double Value(int32_t c, int32_t r) const {
        const float v = grid.Values[static_cast<std::size_t>(r) * static_cast<std::size_t>(grid.Cols) +
                                    static_cast<std::size_t>(c)];
        if (!std::isfinite(v)) return 0.0;
        if (grid.Normalised) return v;                    // taken 0..1 already: (v - 0) / 1 is v
        return range > 0.0 ? (v - lowest) / range : 1.0;  // a flat stamp stamps flat
    }

    double At(double u, double v) const {
        if (!(std::abs(u) <= 1.0 && std::abs(v) <= 1.0)) return 0.0;
        const double gx = (u + 1.0) * 0.5 * (grid.Cols - 1), gz = (v + 1.0) * 0.5 * (grid.Rows - 1);
        const int32_t c0 = std::min(static_cast<int32_t>(gx), grid.Cols - 1),
                      r0 = std::min(static_cast<int32_t>(gz), grid.Rows - 1);
        const int32_t c1 = std::min(c0 + 1, grid.Cols - 1), r1 = std::min(r0 + 1, grid.Rows - 1);
        const double fx = gx - c0, fz = gz - r0;
        return (Value(c0, r0) * (1 - fx) + Value(c1, r0) * fx) * (1 - fz) +
               (Value(c0, r1) * (1 - fx) + Value(c1, r1) * fx) * fz;
    }
};

void Stamp(Terrain& t, TerrainMesh& mesh, const SculptSettings& sculpt, const BrushSettings& brush,
           const EffectWindow& w, const StampGrid& stamp, double share) {
    if (stamp.Cols < 1 || stamp.Rows < 1 ||
        stamp.Values.size() != static_cast<std::size_t>(stamp.Cols) * static_cast<std::size_t>(stamp.Rows))
        return;
    const StampSampler sampler(stamp);
    const double a = brush.StampAngle * kPi / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double reach = std::max<double>(sculpt.SculptSize, 0.5);
    // Each column's and row's place across the brush, divided out once.
    static thread_local std::vector<double> across, down;
    across.clear();
    down.clear();
    for (int32_t x = w.Left; x <= w.Right; ++x) across.push_back((x - w.Cx) / reach);
    for (int32_t z = w.Top; z <= w.Bottom; ++z) down.push_back((z - w.Cz) / reach);
    PullWindow(
        t, mesh, w, sculpt.SculptTool, sculpt.SculptSize, share,
        [&](int32_t x, int32_t z, double h) {
            // Turned by the angle about the centre, then laid over the brush.
            const double dx = across[static_cast<std::size_t>(x - w.Left)],
                         dz = down[static_cast<std::size_t>(z - w.Top)];
            const double u = dx * ca + dz * sa, v = -dx * sa + dz * ca;
            return Limit(t, h + brush.StampHeight * sampler.At(u, v));
        },
        &CurrentWritten());
}

void Clone(Terrain& t, TerrainMesh& mesh, const SculptSettings& sculpt, const BrushSettings& brush,
           const EffectWindow& w, double share) {
    const int32_t ox = static_cast<int32_t>(std::lround(brush.CloneOffsetX / t.SpacingX));
    const int32_t oz = static_cast<int32_t>(std::lround(brush.CloneOffsetZ / t.SpacingZ));
    if (ox == 0 && oz == 0) return;
    // The source as it was before the step, so an offset smaller than the
    // brush copies the ground once rather than its own copy again.
    const int32_t cols = w.Right - w.Left + 1;
    std::vector<float>& source = Scratch(2);
    source.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(w.Bottom - w.Top + 1), NAN);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const int32_t sx = x + ox, sz = z + oz;
            if (sx >= 0 && sz >= 0 && sx < t.PointsX && sz < t.PointsZ)
                source[static_cast<std::size_t>(z - w.Top) * static_cast<std::size_t>(cols) +
                       static_cast<std::size_t>(x - w.Left)] = At(t, sx, sz);
        }
    PullWindow(
        t, mesh, w, sculpt.SculptTool, sculpt.SculptSize, share,
        [&](int32_t x, int32_t z, double) {
            return static_cast<double>(source[static_cast<std::size_t>(z - w.Top) * static_cast<std::size_t>(cols) +
                                              static_cast<std::size_t>(x - w.Left)]);
        },
        &CurrentWritten());
}

// ------------------------------------------------------------ noise

uint32_t Hash(int32_t x, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(z) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Lattice(int32_t x, int32_t z, uint32_t seed) { return Hash(x, z, seed) / 2147483647.5 - 1.0; }

double ValueNoise(double x, double z, uint32_t seed) {
    const double fx = std::floor(x), fz = std::floor(z);
    const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    double u = x - fx, v = z - fz;
    u = u * u * (3.0 - 2.0 * u);
    v = v * v * (3.0 - 2.0 * v);
    const double a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    const double c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

// BrushNoise at every point of the window by the same arithmetic: per
// octave, the lattice cell and blend of each column and each row are found
// once and the lattice corners hashed once.
constexpr uint32_t kOctaves = 4;
constexpr uint32_t kOctaveSeedStep = 0x68E31DA4u;

struct Axis {
    std::vector<int32_t> cell;
    std::vector<double> blend;
};

void AxisOf(Axis& a, int32_t first, int32_t last, double (*world)(const Terrain&, int32_t), const Terrain& t,
            double freq) {
    a.cell.clear();
    a.blend.clear();
    for (int32_t i = first; i <= last; ++i) {
        const double u = world(t, i) * freq, f = std::floor(u);
        double b = u - f;
        b = b * b * (3.0 - 2.0 * b);
        a.cell.push_back(static_cast<int32_t>(f));
        a.blend.push_back(b);
    }
}

const std::vector<double>& WindowNoise(const Terrain& t, const EffectWindow& w, double featureSize, uint32_t seed) {
    static thread_local std::vector<double> sum;
    static thread_local std::vector<double> lattice;
    static thread_local std::vector<double> along;
    static thread_local Axis ax, az;
    const int32_t cols = w.Right - w.Left + 1, rows = w.Bottom - w.Top + 1;
    sum.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0.0);
    if (!(featureSize > 0.0)) return sum;
    double norm = 0.0, amp = 1.0, freq = 1.0 / featureSize;
    for (uint32_t octave = 0; octave < kOctaves; ++octave) {
        const uint32_t s = seed + octave * kOctaveSeedStep;
        AxisOf(ax, w.Left, w.Right, PointWorldX, t, freq);
        AxisOf(az, w.Top, w.Bottom, PointWorldZ, t, freq);
        const int32_t x0 = ax.cell.front(), x1 = ax.cell.back() + 1;
        const int32_t z0 = az.cell.front(), z1 = az.cell.back() + 1;
        const int32_t lw = x1 - x0 + 1;
        lattice.resize(static_cast<std::size_t>(lw) * static_cast<std::size_t>(z1 - z0 + 1));
        for (int32_t j = z0; j <= z1; ++j)
            for (int32_t i = x0; i <= x1; ++i)
                lattice[static_cast<std::size_t>((j - z0) * lw + (i - x0))] = Lattice(i, j, s);
        // Each lattice row blended along x at every column once: the rows of
        // points between two lattice rows share them.
        const int32_t lh = z1 - z0 + 1;
        along.resize(static_cast<std::size_t>(lh) * static_cast<std::size_t>(cols));
        for (int32_t j = 0; j < lh; ++j) {
            const double* cells = &lattice[static_cast<std::size_t>(j * lw)];
            double* blended = &along[static_cast<std::size_t>(j) * static_cast<std::size_t>(cols)];
            for (int32_t c = 0; c < cols; ++c) {
                const int32_t i = ax.cell[static_cast<std::size_t>(c)] - x0;
                const double u = ax.blend[static_cast<std::size_t>(c)];
                const double a = cells[i], b = cells[i + 1];
                blended[c] = a + (b - a) * u;
            }
        }
        for (int32_t r = 0; r < rows; ++r) {
            const double v = az.blend[static_cast<std::size_t>(r)];
            const double* low = &along[static_cast<std::size_t>(az.cell[static_cast<std::size_t>(r)] - z0) *
                                       static_cast<std::size_t>(cols)];
            const double* high = low + cols;
            double* out = &sum[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols)];
            for (int32_t c = 0; c < cols; ++c) out[c] += amp * (low[c] * (1 - v) + high[c] * v);
        }
        norm += amp;
        amp *= 0.5;
        freq *= 2.0;
    }
    for (double& v : sum) v /= norm;
    return sum;
}

}  // namespace

void NormaliseStamp(StampGrid& stamp) {
    if (stamp.Normalised || stamp.Cols < 1 || stamp.Rows < 1 ||
        stamp.Values.size() != static_cast<std::size_t>(stamp.Cols) * static_cast<std::size_t>(stamp.Rows))
        return;
    const StampGrid raw = stamp;
    const StampSampler sampler(raw);
    for (int32_t r = 0; r < stamp.Rows; ++r)
        for (int32_t c = 0; c < stamp.Cols; ++c)
            stamp.Values[static_cast<std::size_t>(r) * static_cast<std::size_t>(stamp.Cols) +
                         static_cast<std::size_t>(c)] = static_cast<float>(sampler.Value(c, r));
    stamp.Normalised = true;
}

std::string_view BrushName(BrushKind kind) {
    switch (kind) {
        case BrushKind::RaiseLower:
            return "Raise/Lower";
        case BrushKind::Smooth:
            return "Smooth";
        case BrushKind::Flatten:
            return "Flatten";
        case BrushKind::SetHeight:
            return "Set Height";
        case BrushKind::Slope:
            return "Slope";
        case BrushKind::Path:
            return "Path";
        case BrushKind::Noise:
            return "Noise";
        case BrushKind::Terrace:
            return "Terrace";
        case BrushKind::Stamp:
            return "Stamp";
        case BrushKind::Clone:
            return "Clone";
    }
    return "Brush";
}

double BrushNoise(double x, double z, double featureSize, uint32_t seed) {
    if (!(featureSize > 0.0) || !std::isfinite(x) || !std::isfinite(z)) return 0.0;
    // Four octaves, each half the size and half the height of the one before.
    double sum = 0.0, norm = 0.0, amp = 1.0, freq = 1.0 / featureSize;
    for (uint32_t octave = 0; octave < kOctaves; ++octave) {
        sum += amp * ValueNoise(x * freq, z * freq, seed + octave * kOctaveSeedStep);
        norm += amp;
        amp *= 0.5;
        freq *= 2.0;
    }
    return sum / norm;
}

float HeightAtWorld(const Terrain& terrain, float x, float z) {
    if (terrain.PointsX < 1 || terrain.PointsZ < 1) return NAN;
    const int32_t c = std::clamp(WorldToControlPoint(x, terrain.SpacingX), 0, terrain.PointsX - 1);
    const int32_t r = std::clamp(WorldToControlPoint(z, terrain.SpacingZ), 0, terrain.PointsZ - 1);
    return At(terrain, c, r);
}

EffectWindow BrushWindow(const Terrain& terrain, const SculptSettings& sculpt, const Vector3D& cursor) {
    return EffectAreaWindow(terrain, cursor.x, cursor.z, sculpt.SculptSize, CentreClamp::LastPoint);
}

EffectWindow BrushStep(Terrain& t, TerrainMesh& mesh, const SculptSettings& sculpt, const BrushSettings& brush,
                       const Vector3D& cursor, float delta, float flattenHeight, const StampGrid* stamp) {
    const EffectWindow w = BrushWindow(t, sculpt, cursor);
    if (w.Left > w.Right || w.Top > w.Bottom) return w;
    const double share = Share(brush.StrengthPercent);
    const int16_t tool = sculpt.SculptTool;
    const int32_t size = sculpt.SculptSize;
    std::vector<Written>& written = WrittenRows(w);
    switch (brush.Kind) {
        case BrushKind::RaiseLower:
            RaiseLower(t, mesh, sculpt, w, cursor, delta, share);
            return w;  // the sculpt step refreshed its normals
        case BrushKind::Smooth:
            Smooth(t, mesh, sculpt, w, brush.SmoothRadius, share);
            break;
        case BrushKind::Flatten:
        case BrushKind::Path:
            PullWindow(
                t, mesh, w, tool, size, share, [&](int32_t, int32_t, double) { return flattenHeight; }, &written);
            break;
        case BrushKind::SetHeight: {
            const double goal = Limit(t, brush.TargetHeight);
            PullWindow(
                t, mesh, w, tool, size, share, [&](int32_t, int32_t, double) { return goal; }, &written);
            break;
        }
        case BrushKind::Slope:
            break;  // a strip: StripStep
        case BrushKind::Noise: {
            const std::vector<double>& noise = WindowNoise(t, w, brush.NoiseFeatureSize, brush.NoiseSeed);
            const int32_t cols = w.Right - w.Left + 1;
            PullWindow(
                t, mesh, w, tool, size, share,
                [&](int32_t x, int32_t z, double h) {
                    return Limit(t, h + brush.NoiseAmplitude *
                                            noise[static_cast<std::size_t>((z - w.Top) * cols + (x - w.Left))]);
                },
                &written);
            break;
        }
        case BrushKind::Terrace:
            if (!(brush.TerraceStep > 0.0f)) break;
            PullWindow(
                t, mesh, w, tool, size, share,
                [&](int32_t, int32_t, double h) {
                    return TerraceTarget(t, h, brush.TerraceStep, brush.TerraceSharpness);
                },
                &written);
            break;
        case BrushKind::Stamp:
            if (stamp) Stamp(t, mesh, sculpt, brush, w, *stamp, share);
            break;
        case BrushKind::Clone:
            Clone(t, mesh, sculpt, brush, w, share);
            break;
    }
    RefreshWrittenNormals(mesh, w, written);
    return w;
}

void TerraceWindow(Terrain& terrain, TerrainMesh& mesh, const EffectWindow& w, float step, float sharpness,
                   int32_t strengthPercent) {
    if (!(step > 0.0f)) return;
    PullWindow(terrain, mesh, w, SculptSquare, 0, Share(strengthPercent),
               [&](int32_t, int32_t, double h) { return TerraceTarget(terrain, h, step, sharpness); });
    RefreshNormals(mesh, w);
}

// ------------------------------------------------------------ strips

namespace {

double StripFade(double half, double spacing) { return std::max(half * 0.5, spacing); }

}  // namespace

double StripWeight(int16_t tool, double distance, double half, double spacing) {
    if (!(distance > half)) return distance <= half ? 1.0 : 0.0;
    const double fade = StripFade(half, spacing);
    const double f = (distance - half) / fade;
    if (f >= 1.0) return 0.0;
    switch (tool) {
        case SculptPyramid:
            return 1.0 - f;
        case SculptCurve:
            return (1.0 + std::cos(kPi * f)) / 2.0;
        default:
            return 0.0;
    }
}

EffectWindow StripWindow(const Terrain& t, int16_t tool, const Strip& s) {
    EffectWindow w;
    const double half = s.Width * 0.5;
    const double spacing = std::min(t.SpacingX, t.SpacingZ);
    const double reach = half + (tool == SculptSquare ? 0.0 : StripFade(half, spacing));
    if (!std::isfinite(reach) || !(t.SpacingX > 0.0f) || !(t.SpacingZ > 0.0f) || t.PointsX < 1 || t.PointsZ < 1)
        return w;
    const double lo[2] = {std::min(s.From.x, s.To.x) - reach, std::min(s.From.z, s.To.z) - reach};
    const double hi[2] = {std::max(s.From.x, s.To.x) + reach, std::max(s.From.z, s.To.z) + reach};
    auto index = [](double world, double spacing, int32_t count, bool up) {
        const double i = (world + kTerrainHalfSize) / spacing;
        const double r = up ? std::floor(i) : std::ceil(i);
        return static_cast<int32_t>(std::clamp(r, -1.0, static_cast<double>(count)));
    };
    w.Left = std::max(index(lo[0], t.SpacingX, t.PointsX, false), 0);
    w.Right = std::min(index(hi[0], t.SpacingX, t.PointsX, true), t.PointsX - 1);
    w.Top = std::max(index(lo[1], t.SpacingZ, t.PointsZ, false), 0);
    w.Bottom = std::min(index(hi[1], t.SpacingZ, t.PointsZ, true), t.PointsZ - 1);
    w.Cx = w.Left;
    w.Cz = w.Top;
    return w;
}

EffectWindow StripStep(Terrain& t, TerrainMesh& mesh, int16_t tool, int32_t strengthPercent, const Strip& s) {
    const EffectWindow w = StripWindow(t, tool, s);
    if (w.Left > w.Right || w.Top > w.Bottom) return w;
    if (!std::isfinite(s.FromHeight) || !std::isfinite(s.ToHeight)) return w;
    const double share = Share(strengthPercent);
    const double half = s.Width * 0.5;
    const double spacing = std::min(t.SpacingX, t.SpacingZ);
    const double ax = s.From.x, az = s.From.z;
    const double ex = s.To.x - ax, ez = s.To.z - az;
    const double len2 = ex * ex + ez * ez;
    const double inverse = len2 > 0.0 ? 1.0 / len2 : 0.0;
    const double floor = SculptFloor(t);
    // Only the fade beside the strip needs its distance; the rest is in or out.
    const double reach = half + (tool == SculptSquare ? 0.0 : StripFade(half, spacing));
    const double half2 = half * half, reach2 = reach * reach;
    std::vector<Written>& written = WrittenRows(w);
    for (int32_t z = w.Top; z <= w.Bottom; ++z) {
        int32_t first = INT32_MAX, last = INT32_MIN;
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const double h = At(t, x, z);
            if (!std::isfinite(h)) continue;
            const double px = PointWorldX(t, x) - ax, pz = PointWorldZ(t, z) - az;
            // Along the strip 0 at A and 1 at B; across it, the distance from the centre line.
            const double along = std::clamp((px * ex + pz * ez) * inverse, 0.0, 1.0);
            const double dx = px - along * ex, dz = pz - along * ez;
            const double d2 = dx * dx + dz * dz;
            if (!(d2 < reach2) && !(d2 <= half2)) continue;
            const double weight = (d2 <= half2 ? 1.0 : StripWeight(tool, std::sqrt(d2), half, spacing)) * share;
            if (weight <= 0.0) continue;
            const double goal = std::clamp(s.FromHeight + (s.ToHeight - s.FromHeight) * along, floor,
                                           static_cast<double>(kHeightCeiling));
            StoreHeight(t, mesh, x, z, weight >= 1.0 ? goal : h + (goal - h) * weight);
            first = std::min(first, x);
            last = x;
        }
        if (first <= last) written[static_cast<std::size_t>(z - w.Top)] = Written{first, last};
    }
    RefreshWrittenNormals(mesh, w, written);
    return w;
}

}  // namespace zq
