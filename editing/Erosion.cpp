#include "editing/Erosion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "editing/Sculpt.h"
#include "editing/TileScheduler.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZQ_EROSION_SSE2 1
#else
#define ZQ_EROSION_SSE2 0
#endif
#if ZQ_EROSION_SSE2 && defined(__GNUC__)
#include <immintrin.h>
#define ZQ_EROSION_AVX 1
#else
#define ZQ_EROSION_AVX 0
#endif

namespace zq {
namespace {

constexpr double kPi = 3.14159265358979323846;

EffectWindow CutToTerrain(const Terrain& terrain, EffectWindow w) {
    w.Left = std::max(w.Left, 0);
    w.Top = std::max(w.Top, 0);
    w.Right = std::min(w.Right, terrain.PointsX - 1);
    w.Bottom = std::min(w.Bottom, terrain.PointsZ - 1);
    return w;
}

bool Empty(const EffectWindow& w) { return w.Left > w.Right || w.Top > w.Bottom; }

// A setting kept within lo..hi; not a number counts as lo.
float Within(float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; }

float Limited(float h) { return std::min(std::max(h, kHeightFloorWater), kHeightCeiling); }

// ------------------------------------------------------------------ thermal

// The area's heights with a border of one point all round. The border holds
// a height no point reaches and no outflow, so points outside the area
// neither give nor take material and every point runs the same code.
struct ThermalBuffers {
    int32_t width = 0;   // area points per row
    int32_t height = 0;  // area rows
    std::size_t stride = 0;
    std::vector<float> heights, next, outflow, share;

    std::size_t Index(int32_t x, int32_t z) const {
        return static_cast<std::size_t>(z + 1) * stride + static_cast<std::size_t>(x + 1);
    }
};

constexpr float kWall = 1.0e30f;

// The eight neighbours: offsets into the padded buffer and the height
// difference that is just the talus slope over each one's distance.
struct Neighbours {
    std::ptrdiff_t offset[8];
    float talus[8];
};

Neighbours ThermalNeighbours(const Terrain& terrain, float talusDegrees, std::size_t stride) {
    const double angle = std::clamp(static_cast<double>(talusDegrees), 0.0, 89.0);
    const double slope = std::tan(angle * kPi / 180.0);
    const double sx = terrain.SpacingX;
    const double sz = terrain.SpacingZ;
    const double diagonal = std::sqrt(sx * sx + sz * sz);
    const auto s = static_cast<std::ptrdiff_t>(stride);
    Neighbours n{};
    const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    const int dz[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (int k = 0; k < 8; ++k) {
        n.offset[k] = dz[k] * s + dx[k];
        const double distance = dx[k] == 0 ? sz : dz[k] == 0 ? sx : diagonal;
        n.talus[k] = static_cast<float>(slope * distance);
    }
    return n;
}

// What each point gives: half its largest excess over the talus, shared
// among its lower neighbours in proportion to their own excess. Halving
// makes a lone steep pair meet the talus exactly in one step and keeps the
// simultaneous moves of neighbours from overshooting.
void ThermalOutflow(ThermalBuffers& b, const Neighbours& n) {
    for (int32_t z = 0; z < b.height; ++z) {
        const std::size_t row = b.Index(0, z);
        const float* h = b.heights.data() + row;
        float* out = b.outflow.data() + row;
        float* share = b.share.data() + row;
        for (int32_t x = 0; x < b.width; ++x) {
            const float here = h[x];
            float total = 0.0f;
            float largest = 0.0f;
            for (int k = 0; k < 8; ++k) {
                const float e = std::max(0.0f, here - h[x + n.offset[k]] - n.talus[k]);
                total += e;
                largest = std::max(largest, e);
            }
            const float give = 0.5f * largest;
            out[x] = give;
            share[x] = total > 0.0f ? give / total : 0.0f;
        }
    }
}

// Each point loses what it gives and gains its share of every higher
// neighbour's outflow, read from the heights before the step (so the order
// of the points does not matter and material is conserved).
void ThermalInflow(ThermalBuffers& b, const Neighbours& n) {
    for (int32_t z = 0; z < b.height; ++z) {
        const std::size_t row = b.Index(0, z);
        const float* h = b.heights.data() + row;
        const float* out = b.outflow.data() + row;
        const float* share = b.share.data() + row;
        float* next = b.next.data() + row;
        for (int32_t x = 0; x < b.width; ++x) {
            const float here = h[x];
            float gain = 0.0f;
            for (int k = 0; k < 8; ++k) {
                // From neighbour k towards here: the opposite direction's talus.
                const std::ptrdiff_t o = n.offset[k];
                gain += share[x + o] * std::max(0.0f, h[x + o] - here - n.talus[7 - k]);
            }
            next[x] = here - out[x] + gain;
        }
    }
}

// ---------------------------------------------------------------- hydraulic

// SplitMix64: small and the same numbers on every machine for the same seed.
class DropletRandom {
public:
    explicit DropletRandom(uint32_t seed) : state_(0x45524F53494F4E00ull ^ seed) {}
    // A uniform double in [0, 1).
    double Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    uint64_t state_;
};

constexpr float kGravity = 4.0f;
// What a droplet may still carry on the level; it takes nothing there.
constexpr float kMinCapacity = 0.01f;
// Water lifts grains only where its slope, speed and water together pass
// this (as a river moves its bed only above a critical stream power): slow
// sheet flow on a hillside or a flat leaves them as they are, and a gully
// stops deepening once its bed is gentle enough for the water it carries,
// so the terrain comes to rest however many droplets run. Without it every
// droplet took from every slope, and enough of them washed the hills into
// the valleys until the terrain was flat.
constexpr float kEntrainment = 0.875f;
// Droplets run in batches. Each batch cuts the area into tiles of this many
// points, shifted by half a tile from one batch to the next.
constexpr int32_t kTileSize = 64;
constexpr int32_t kBatchDroplets = 8192;

// A tile: its points (inclusive) and the positions a droplet may run from
// while in it (Min <= position < End). Those keep a droplet's reads and its
// brush inside the tile's points, one point short of a side shared with
// another tile, so droplets of different tiles never meet and the tiles of a
// batch can run in any order. A droplet that reaches the margin waits for
// a later batch, whose tiles are shifted half a tile: there it is far from
// every edge and runs on as if there had been none.
struct DropletTile {
    int32_t Left, Top, Right, Bottom;
    float MinX, MinZ, EndX, EndZ;
};

struct Brush {
    int32_t radius = 0;
    std::vector<int32_t> dx, dz;
    std::vector<std::ptrdiff_t> offset;  // into the height grid
    std::vector<float> weight;           // sums to 1

    // The same brush as groups of four or eight points along its rows, for
    // droplets far enough inside their tile: a row is read and written a
    // group at a time, the points of a group beside the brush with weight 0
    // (they move nothing and keep their value). One run of groups over all
    // rows keeps the loop's branch the same at every call. The layout
    // depends on the radius alone, never on the processor.
    int32_t group = 4;
    std::vector<std::ptrdiff_t> groups;     // first point of each, from the centre
    std::vector<float> padded;              // `group` weights for each group
    int32_t reachLeft = 0, reachRight = 0;  // the columns the groups cover, from the centre
};

// Each row's groups end at its last point, or start at the brush's first
// column when that is further left; the columns they cover past the brush
// on the right are what a layout costs.
void LayBrushGroups(Brush& b, int32_t width) {
    b.group = width;
    b.groups.clear();
    b.padded.clear();
    b.reachLeft = b.radius;
    b.reachRight = b.radius;
    for (std::size_t i = 0; i < b.weight.size();) {
        const std::size_t first = i;
        while (i < b.weight.size() && b.dz[i] == b.dz[first]) ++i;
        const int32_t a = b.dx[first], last = b.dx[i - 1];
        const int32_t count = (last - a + width) / width;
        const int32_t start = std::max(-b.radius, last + 1 - count * width);
        b.reachRight = std::max(b.reachRight, start + count * width - 1);
        const std::ptrdiff_t rowCentre = b.offset[first] - a;
        const std::size_t base = b.padded.size();
        b.padded.resize(base + static_cast<std::size_t>(count * width), 0.0f);
        for (int32_t g = 0; g < count; ++g) b.groups.push_back(rowCentre + start + g * width);
        for (std::size_t j = first; j < i; ++j)
            b.padded[base + static_cast<std::size_t>(b.dx[j] - start)] = b.weight[j];
    }
}

Brush MakeBrush(int32_t radius, std::size_t stride) {
    Brush b;
    b.radius = radius;
    double sum = 0.0;
    std::vector<double> raw;
    for (int32_t z = -radius; z <= radius; ++z)
        for (int32_t x = -radius; x <= radius; ++x) {
            const double d = std::sqrt(static_cast<double>(x * x + z * z));
            if (d > radius) continue;
            const double w = radius + 1.0 - d;
            b.dx.push_back(x);
            b.dz.push_back(z);
            b.offset.push_back(static_cast<std::ptrdiff_t>(z) * static_cast<std::ptrdiff_t>(stride) + x);
            raw.push_back(w);
            sum += w;
        }
    for (double w : raw) b.weight.push_back(static_cast<float>(w / sum));
    // Eight at a time unless that reaches further past the brush than four.
    LayBrushGroups(b, 4);
    const int32_t reachOfFour = b.reachRight;
    LayBrushGroups(b, 8);
    if (b.reachRight > reachOfFour) LayBrushGroups(b, 4);
    return b;
}

enum class BrushWay { Take, Lay };

// The grouped brush: each point gets the same operations as one point after
// the other (minimum and maximum with their operands in the same order, so
// even signed zeros agree); `level` is the floor a take keeps to or the
// ceiling a lay keeps under. The moves are summed in eight lanes, a point's
// lane being its place in its group, which waits far less on each addition
// than one running sum. The lanes are the same whether a processor takes
// them eight at a time or four, so every machine gets the same sum.
#if ZQ_EROSION_SSE2
template <BrushWay way, int halves>
float BrushGroups4(float* middle, const Brush& b, float amount, float level) {
    const __m128 each = _mm_set1_ps(amount);
    const __m128 zero = _mm_setzero_ps();
    const __m128 limit = _mm_set1_ps(level);
    __m128 sums[2] = {zero, zero};
    const float* weight = b.padded.data();
    for (const std::ptrdiff_t offset : b.groups)
        for (int half = 0; half < halves; ++half, weight += 4) {
            float* group = middle + offset + 4 * half;
            const __m128 h = _mm_loadu_ps(group);
            const __m128 share = _mm_mul_ps(each, _mm_loadu_ps(weight));
            __m128 m;
            if constexpr (way == BrushWay::Take) {
                m = _mm_max_ps(_mm_min_ps(_mm_sub_ps(h, limit), share), zero);
                _mm_storeu_ps(group, _mm_sub_ps(h, m));
            } else {
                m = _mm_max_ps(_mm_min_ps(_mm_sub_ps(limit, h), share), zero);
                _mm_storeu_ps(group, _mm_add_ps(h, m));
            }
            sums[half] = _mm_add_ps(sums[half], m);
        }
    __m128 sum = _mm_add_ps(sums[0], sums[1]);
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
    return _mm_cvtss_f32(sum);
}
#endif

#if ZQ_EROSION_AVX
template <BrushWay way>
__attribute__((target("avx"))) float BrushGroups8(float* middle, const Brush& b, float amount, float level) {
    const __m256 each = _mm256_set1_ps(amount);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 limit = _mm256_set1_ps(level);
    __m256 sums = zero;
    const float* weight = b.padded.data();
    for (const std::ptrdiff_t offset : b.groups) {
        float* group = middle + offset;
        const __m256 h = _mm256_loadu_ps(group);
        const __m256 share = _mm256_mul_ps(each, _mm256_loadu_ps(weight));
        weight += 8;
        __m256 m;
        if constexpr (way == BrushWay::Take) {
            m = _mm256_max_ps(_mm256_min_ps(_mm256_sub_ps(h, limit), share), zero);
            _mm256_storeu_ps(group, _mm256_sub_ps(h, m));
        } else {
            m = _mm256_max_ps(_mm256_min_ps(_mm256_sub_ps(limit, h), share), zero);
            _mm256_storeu_ps(group, _mm256_add_ps(h, m));
        }
        sums = _mm256_add_ps(sums, m);
    }
    __m128 sum = _mm_add_ps(_mm256_castps256_ps128(sums), _mm256_extractf128_ps(sums, 1));
    sum = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(sum, sum, 1));
    return _mm_cvtss_f32(sum);
}

bool HasAvx() { return __builtin_cpu_supports("avx"); }
#else
bool HasAvx() { return false; }
#endif

std::atomic<bool> gWideBrushAllowed{true};

struct Droplet {
    float x = 0.0f, z = 0.0f;
    float dirX = 0.0f, dirZ = 0.0f;
    float speed = 1.0f, water = 1.0f, sediment = 0.0f;
    float descended = 0.0f;  // the height its last step went down (negative: up)
    int32_t steps = 0;
};

enum class DropletState { Running, Stopped, Waiting };

struct DropletRun {
    float* grid = nullptr;
    std::size_t stride = 0;
    float spacingX = 1.0f;
    float spacingZ = 1.0f;
    float perX = 1.0f;  // 1 / spacing
    float perZ = 1.0f;
    bool square = true;  // equal spacings
    bool wide = false;   // the brush eight points at a time
    bool holes = false;  // the area holds heights that are not finite
    float areaLeft = 0.0f, areaTop = 0.0f, areaRight = 0.0f, areaBottom = 0.0f;
    const HydraulicSettings* settings = nullptr;
    const Brush* brush = nullptr;

    float& At(int32_t x, int32_t z) const {
        return grid[static_cast<std::size_t>(z) * stride + static_cast<std::size_t>(x)];
    }

    // Height and downhill-facing gradient (per metre) at a position inside a cell.
    void Sample(int32_t ix, int32_t iz, float u, float v, float& h, float& gx, float& gz) const {
        const float* p = grid + static_cast<std::size_t>(iz) * stride + static_cast<std::size_t>(ix);
        const float nw = p[0], ne = p[1], sw = p[stride], se = p[stride + 1];
        gx = ((ne - nw) * (1.0f - v) + (se - sw) * v) * perX;
        gz = ((sw - nw) * (1.0f - u) + (se - ne) * u) * perZ;
        h = nw * (1.0f - u) * (1.0f - v) + ne * u * (1.0f - v) + sw * (1.0f - u) * v + se * u * v;
    }

    float HeightAt(float px, float pz) const {
        const auto ix = static_cast<int32_t>(px);
        const auto iz = static_cast<int32_t>(pz);
        const float u = px - static_cast<float>(ix);
        const float v = pz - static_cast<float>(iz);
        const float* p = grid + static_cast<std::size_t>(iz) * stride + static_cast<std::size_t>(ix);
        return p[0] * (1.0f - u) * (1.0f - v) + p[1] * u * (1.0f - v) + p[stride] * (1.0f - u) * v +
               p[stride + 1] * u * v;
    }

    // Moves up to `amount` between the ground and the droplet over the brush
    // around point (cx, cz): Take lowers points, never below `level` (nor the
    // floor), Lay raises them, never above `level` (nor the ceiling). A brush
    // cut by the area's edge shares the amount among its points inside;
    // heights that are not finite neither give nor take. Returns what moved.
    using Way = BrushWay;
    template <Way way>
    float Brushed(int32_t cx, int32_t cz, float amount, float level, const DropletTile& tile) const {
        if (!(amount > 0.0f)) return 0.0f;
        level = way == Way::Take ? std::max(level, kHeightFloorWater) : std::min(level, kHeightCeiling);
        const Brush& b = *brush;
        const std::size_t n = b.weight.size();
        const auto move = [amount, level](float& h, float share) {
            if constexpr (way == Way::Take) {
                const float take = std::max(0.0f, std::min(amount * share, h - level));
                h -= take;
                return take;
            } else {
                const float put = std::max(0.0f, std::min(amount * share, level - h));
                h += put;
                return put;
            }
        };
        float moved = 0.0f;
        if (!holes) {
#if ZQ_EROSION_SSE2
            if (cx - b.reachLeft >= tile.Left && cx + b.reachRight <= tile.Right && cz - b.radius >= tile.Top &&
                cz + b.radius <= tile.Bottom) {
                float* middle = &At(cx, cz);
#if ZQ_EROSION_AVX
                if (wide && b.group == 8) return BrushGroups8<way>(middle, b, amount, level);
#endif
                if (b.group == 8) return BrushGroups4<way, 2>(middle, b, amount, level);
                return BrushGroups4<way, 1>(middle, b, amount, level);
            }
#endif
            if (cx - b.radius >= tile.Left && cx + b.radius <= tile.Right && cz - b.radius >= tile.Top &&
                cz + b.radius <= tile.Bottom) {
                float* centre = &At(cx, cz);
                for (std::size_t i = 0; i < n; ++i) moved += move(centre[b.offset[i]], b.weight[i]);
                return moved;
            }
        }
        const auto takesPart = [&](std::size_t i) {
            const int32_t x = cx + b.dx[i], z = cz + b.dz[i];
            return x >= tile.Left && x <= tile.Right && z >= tile.Top && z <= tile.Bottom && std::isfinite(At(x, z));
        };
        float inside = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            if (takesPart(i)) inside += b.weight[i];
        if (!(inside > 0.0f)) return 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            if (takesPart(i)) moved += move(At(cx + b.dx[i], cz + b.dz[i]), b.weight[i] / inside);
        return moved;
    }

    // The point nearest a position.
    static int32_t Nearest(float p) { return static_cast<int32_t>(p + 0.5f); }

    // Whether the cell holding a position has four finite corners.
    bool FiniteCell(float px, float pz) const {
        const float* p = grid + static_cast<std::size_t>(pz) * stride + static_cast<std::size_t>(px);
        return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[stride]) && std::isfinite(p[stride + 1]);
    }

    // One step of a droplet: downhill with inertia, eroding where it speeds
    // up and depositing where it slows. A droplet that stops (dried up, on
    // flat ground, or off the area) lays what it still carries where it is,
    // as far as it may (see Stop).
    //
    // Each move keeps the ground below the water's own path, which is what
    // keeps many droplets from building needles: erosion never takes a point
    // below the height the droplet runs on to (a pit would catch the next
    // droplets, which fill it and raise its rim); a climbing droplet fills
    // the dip behind it no higher than where it climbs to; and sediment is
    // laid on a descent only where the droplet has just come down, no higher
    // than the droplet itself and no more than it came down, so none is laid
    // on a crest it has just gone over.
    DropletState Step(Droplet& d, const DropletTile& tile) const {
        if (!(d.x >= tile.MinX && d.x < tile.EndX && d.z >= tile.MinZ && d.z < tile.EndZ)) return DropletState::Waiting;
        const HydraulicSettings& s = *settings;
        // Heights that are not finite take no part: a droplet that reaches
        // one ends there, its sediment lost with it.
        if (holes && !FiniteCell(d.x, d.z)) return DropletState::Stopped;
        const auto ix = static_cast<int32_t>(d.x);
        const auto iz = static_cast<int32_t>(d.z);
        const float u = d.x - static_cast<float>(ix);
        const float v = d.z - static_cast<float>(iz);
        float h, gx, gz;
        Sample(ix, iz, u, v, h, gx, gz);
        float dirX = d.dirX * s.Inertia - gx * (1.0f - s.Inertia);
        float dirZ = d.dirZ * s.Inertia - gz * (1.0f - s.Inertia);
        const float length = std::sqrt(dirX * dirX + dirZ * dirZ);
        if (!(length > 1.0e-9f)) return Stop(d, h, tile);
        const float unit = 1.0f / length;
        dirX *= unit;
        dirZ *= unit;
        const float nx = d.x + dirX;
        const float nz = d.z + dirZ;
        if (!(nx >= areaLeft && nx < areaRight && nz >= areaTop && nz < areaBottom)) return Stop(d, h, tile);
        if (holes && !FiniteCell(nx, nz)) return DropletState::Stopped;
        const float next = HeightAt(nx, nz);
        const float dh = next - h;
        // Metres run: one point's spacing on a square grid.
        const float slope =
            square ? dh * perX : dh / std::sqrt(dirX * spacingX * dirX * spacingX + dirZ * spacingZ * dirZ * spacingZ);
        const float power = -slope * d.speed * d.water - kEntrainment;
        const float capacity = std::max(power * s.Capacity, kMinCapacity);
        const int32_t cx = Nearest(d.x), cz = Nearest(d.z);
        if (dh > 0.0f) {
            // Uphill it fills the dip behind it.
            d.sediment -= Brushed<Way::Lay>(cx, cz, std::min(dh, d.sediment), next, tile);
        } else if (d.sediment > capacity) {
            // Down a slope too gentle for its load it sheds some of the surplus.
            const float drop = std::min((d.sediment - capacity) * s.DepositionRate, std::max(d.descended, 0.0f));
            d.sediment -= Brushed<Way::Lay>(cx, cz, drop, h, tile);
        } else if (power > 0.0f) {
            // Never more than the drop to the next position.
            const float take = std::min((capacity - d.sediment) * s.ErosionRate, -dh);
            d.sediment += Brushed<Way::Take>(cx, cz, take, next, tile);
        }
        d.descended = -dh;
        d.speed = std::sqrt(std::max(0.0f, d.speed * d.speed - slope * kGravity));
        d.water *= 1.0f - s.Evaporation;
        d.x = nx;
        d.z = nz;
        d.dirX = dirX;
        d.dirZ = dirZ;
        if (++d.steps < s.Lifetime) return DropletState::Running;
        return Stop(d, next, tile);
    }

    // Where a droplet ends it lays what it still carries, no higher than
    // it is. Droplets end together in hollows and on flats, and laying each
    // one's whole load on one spot raised needles there; now a hollow fills
    // up to the water's level and no further, and what does not fit runs
    // off with the water.
    DropletState Stop(Droplet& d, float level, const DropletTile& tile) const {
        Brushed<Way::Lay>(Nearest(d.x), Nearest(d.z), d.sediment, level, tile);
        return DropletState::Stopped;
    }

    // A tile's droplets one after the other in their order, those carried
    // over from the batch before first; those that reach the margin go to
    // `waiting`, in the same order.
    void RunTile(std::vector<Droplet>& carried, std::vector<Droplet>& fresh, const DropletTile& tile,
                 std::vector<Droplet>& waiting) const {
        // The list is built in a vector of this thread's own: pushing onto
        // the batch's, beside other tiles' lists, would make the cores
        // running those fight over a cache line.
        std::vector<Droplet> left;
        left.swap(waiting);
        left.clear();
        for (std::vector<Droplet>* list : {&carried, &fresh})
            for (Droplet& d : *list) {
                DropletState state;
                do {
                    state = Step(d, tile);
                } while (state == DropletState::Running);
                if (state == DropletState::Waiting) left.push_back(d);
            }
        waiting.swap(left);
    }
};

// Where the tiles of a batch start along one side: every kTileSize points
// from `offset` past the area's first point, then one past its last.
std::vector<int32_t> TileStarts(int32_t first, int32_t last, int32_t offset) {
    std::vector<int32_t> starts{first};
    for (int32_t s = first + (offset > 0 ? offset : kTileSize); s <= last; s += kTileSize) starts.push_back(s);
    starts.push_back(last + 1);
    return starts;
}

int32_t TileOf(const std::vector<int32_t>& starts, float p) {
    const auto it = std::upper_bound(starts.begin(), starts.end(), static_cast<int32_t>(p));
    return static_cast<int32_t>(it - starts.begin()) - 1;
}

// One batch: its tiles, each with the droplets it runs in order (those left
// waiting by the batch before, then new ones) and those it leaves waiting.
struct Batch {
    std::vector<DropletTile> tiles;
    std::vector<std::vector<Droplet>> carried, fresh;
    std::vector<std::vector<Droplet>> waiting;
    int32_t tilesX = 0;
    std::vector<int32_t> cols, rows;

    // Phases 0 to 3 shift the tiles by half a tile across, down, both or
    // neither: a point near an edge across is far from every edge across in
    // the other two, so each point is well inside a tile in one of the four.
    void Cut(const EffectWindow& area, int32_t phase, int32_t margin) {
        const int32_t half = kTileSize / 2;
        cols = TileStarts(area.Left, area.Right, phase == 1 || phase == 2 ? half : 0);
        rows = TileStarts(area.Top, area.Bottom, phase == 1 || phase == 3 ? half : 0);
        tilesX = static_cast<int32_t>(cols.size()) - 1;
        const auto tilesZ = static_cast<int32_t>(rows.size()) - 1;
        tiles.clear();
        for (int32_t tz = 0; tz < tilesZ; ++tz)
            for (int32_t tx = 0; tx < tilesX; ++tx) {
                DropletTile t;
                t.Left = cols[static_cast<std::size_t>(tx)];
                t.Right = cols[static_cast<std::size_t>(tx) + 1] - 1;
                t.Top = rows[static_cast<std::size_t>(tz)];
                t.Bottom = rows[static_cast<std::size_t>(tz) + 1] - 1;
                // At the area's own edges a droplet may go to the last cell.
                t.MinX = static_cast<float>(t.Left == area.Left ? t.Left : t.Left + margin);
                t.EndX = static_cast<float>(t.Right == area.Right ? t.Right : t.Right - margin);
                t.MinZ = static_cast<float>(t.Top == area.Top ? t.Top : t.Top + margin);
                t.EndZ = static_cast<float>(t.Bottom == area.Bottom ? t.Bottom : t.Bottom - margin);
                tiles.push_back(t);
            }
        carried.resize(tiles.size());
        fresh.resize(tiles.size());
        waiting.resize(tiles.size());
        for (auto& list : carried) list.clear();
        for (auto& list : fresh) list.clear();
    }

    std::size_t TileAt(const Droplet& d) const {
        return static_cast<std::size_t>(TileOf(rows, d.z) * tilesX + TileOf(cols, d.x));
    }

    bool AnyWaiting() const {
        return std::any_of(waiting.begin(), waiting.end(), [](const auto& list) { return !list.empty(); });
    }
};

// Starts anywhere in the area's cells, drawn in order from the seed.
class DropletStarts {
public:
    DropletStarts(const EffectWindow& area, uint32_t seed)
        : area_(area),
          random_(seed),
          lastX_(std::nextafter(static_cast<float>(area.Right), static_cast<float>(area.Left))),
          lastZ_(std::nextafter(static_cast<float>(area.Bottom), static_cast<float>(area.Top))) {}

    Droplet Next() {
        Droplet d;
        d.x = std::min(static_cast<float>(area_.Left + random_.Next() * (area_.Right - area_.Left)), lastX_);
        d.z = std::min(static_cast<float>(area_.Top + random_.Next() * (area_.Bottom - area_.Top)), lastZ_);
        return d;
    }

private:
    EffectWindow area_;
    DropletRandom random_;
    float lastX_, lastZ_;
};

int32_t ThreadCount(int32_t asked) {
    if (asked > 0) return std::min(asked, 64);
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int32_t>(std::clamp(cores, 1u, 64u));
}

HydraulicSettings KeptInRange(HydraulicSettings s) {
    s.Inertia = Within(s.Inertia, 0.0f, 1.0f);
    s.ErosionRate = Within(s.ErosionRate, 0.0f, 1.0f);
    s.DepositionRate = Within(s.DepositionRate, 0.0f, 1.0f);
    s.Evaporation = Within(s.Evaporation, 0.0f, 1.0f);
    s.Capacity = Within(s.Capacity, 0.0f, 1.0e6f);
    s.Radius = std::clamp(s.Radius, 1, kMaxErosionRadius);
    s.Lifetime = std::clamp(s.Lifetime, 1, kMaxDropletLifetime);
    s.Droplets = std::clamp(s.Droplets, 0, kMaxErosionDroplets);
    return s;
}

// What every droplet of a run reads: the grid, its spacing, the area and the
// settings (which must outlive the run, as must the brush).
DropletRun MakeDropletRun(Terrain& terrain, const EffectWindow& area, const HydraulicSettings& s, const Brush& brush) {
    DropletRun run;
    run.grid = terrain.Heights.Row(0);
    run.stride = terrain.Heights.StorageCols();
    run.spacingX = terrain.SpacingX > 0.0f ? terrain.SpacingX : 1.0f;
    run.spacingZ = terrain.SpacingZ > 0.0f ? terrain.SpacingZ : 1.0f;
    run.perX = 1.0f / run.spacingX;
    run.perZ = 1.0f / run.spacingZ;
    run.square = run.spacingX == run.spacingZ;
    run.wide = HasAvx() && gWideBrushAllowed.load();
    for (int32_t z = area.Top; z <= area.Bottom && !run.holes; ++z)
        for (int32_t x = area.Left; x <= area.Right; ++x)
            if (!std::isfinite(terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)))) {
                run.holes = true;
                break;
            }
    run.settings = &s;
    run.brush = &brush;
    run.areaLeft = static_cast<float>(area.Left);
    run.areaTop = static_cast<float>(area.Top);
    run.areaRight = static_cast<float>(area.Right);
    run.areaBottom = static_cast<float>(area.Bottom);
    return run;
}

// The droplets of a run as the scheduler's work. Hundreds of thousands of
// droplets are seconds of work for one core. The tiles of a batch share no
// point, so the cores can take them in any order and the result is the
// same bytes as on one core: which thread runs a tile never changes what
// the tile's droplets do. A tile reads and writes only its own points and
// takes on only the waiting droplets of the tiles before that share a point
// with it, which is what the scheduler waits for.
class DropletBatches {
public:
    DropletBatches(const DropletRun& run, const EffectWindow& area, const ErosionProgress& progress)
        : run_(run),
          area_(area),
          progress_(progress),
          droplets_(run.settings->Droplets),
          starts_(area, run.settings->Seed),
          slots_(kSlots) {}

    TileWork Work() {
        TileWork work;
        work.WaitsForAll = [this](int32_t) { return WaitsForAll(); };
        work.Prepare = [this](int32_t seq, int32_t slot, std::vector<TileRect>& rects) {
            return Prepare(seq, slot, rects);
        };
        work.Load = [this](const TileJob& job) { return Load(job); };
        work.MakeRunner = [this]() -> TileRunner {
            const auto own = std::make_shared<const OwnRun>(run_);
            return [this, own](const TileJob& job) { RunTile(job, own->run); };
        };
        work.Progress = [this](int32_t done) { return Progress(done); };
        return work;
    }

private:
    static constexpr int32_t kSlots = TileScheduler::kSlots;

    struct Slot {
        Batch batch;
        int32_t dealt = 0;  // droplets dealt to this batch and those before
    };

    // Each thread runs droplets from its own copy of the settings and brush:
    // read at every step, they must not share a cache line with the lock
    // and the lists the threads write (that cost a third of the speed).
    struct OwnRun {
        HydraulicSettings settings;
        Brush brush;
        DropletRun run;
        explicit OwnRun(const DropletRun& shared) : settings(*shared.settings), brush(*shared.brush), run(shared) {
            run.settings = &settings;
            run.brush = &brush;
        }
    };

    Batch& BatchIn(int32_t slot) { return slots_[static_cast<std::size_t>(slot)].batch; }
    Batch& BatchBefore(int32_t slot) { return BatchIn((slot + kSlots - 1) % kSlots); }

    // Once every droplet is dealt, a batch runs only for droplets that wait,
    // known once the batches before are done.
    bool WaitsForAll() const { return started_ == droplets_; }

    bool Prepare(int32_t seq, int32_t slot, std::vector<TileRect>& rects) {
        if (started_ == droplets_ && !BatchBefore(slot).AnyWaiting()) return false;
        Slot& cur = slots_[static_cast<std::size_t>(slot)];
        Batch& b = cur.batch;
        b.Cut(area_, seq % 4, run_.settings->Radius + 1);
        const int32_t count = std::min(kBatchDroplets, droplets_ - started_);
        for (int32_t i = 0; i < count; ++i) {
            const Droplet d = starts_.Next();
            b.fresh[b.TileAt(d)].push_back(d);
        }
        started_ += count;
        cur.dealt = started_;
        for (auto& list : b.waiting) list.clear();
        for (const DropletTile& t : b.tiles) rects.push_back(TileRect{t.Left, t.Top, t.Right, t.Bottom});
        return true;
    }

    // Tiles with more droplets go first; those a tile takes on from the
    // batch before are counted by their tiles (done by now).
    std::size_t Load(const TileJob& job) {
        std::size_t load = BatchIn(job.Slot).fresh[job.Tile].size();
        if (job.Batch > 0)
            for (const std::size_t d : *job.Before) load += BatchBefore(job.Slot).waiting[d].size();
        return load;
    }

    void RunTile(const TileJob& job, const DropletRun& own) {
        Batch& b = BatchIn(job.Slot);
        // Its waiting droplets from the batch before, in that batch's tile
        // order.
        if (job.Batch > 0)
            for (const std::size_t d : *job.Before)
                for (const Droplet& dr : BatchBefore(job.Slot).waiting[d])
                    if (b.TileAt(dr) == job.Tile) b.carried[job.Tile].push_back(dr);
        own.RunTile(b.carried[job.Tile], b.fresh[job.Tile], b.tiles[job.Tile], b.waiting[job.Tile]);
    }

    bool Progress(int32_t done) {
        const int32_t ran = done > 0 ? slots_[static_cast<std::size_t>((done - 1) % kSlots)].dealt : 0;
        return !progress_ || progress_(static_cast<double>(ran) / droplets_);
    }

    const DropletRun run_;
    const EffectWindow area_;
    const ErosionProgress& progress_;
    const int32_t droplets_;
    DropletStarts starts_;
    std::vector<Slot> slots_;
    int32_t started_ = 0;  // droplets dealt to a batch
};

}  // namespace

void AllowWideErosionBrush(bool allow) { gWideBrushAllowed.store(allow); }

EffectWindow WholeTerrainWindow(const Terrain& terrain) {
    EffectWindow w;
    w.Left = 0;
    w.Top = 0;
    w.Right = terrain.PointsX - 1;
    w.Bottom = terrain.PointsZ - 1;
    return w;
}

bool ErodeThermal(Terrain& terrain, const EffectWindow& window, const ThermalSettings& settings,
                  const ErosionProgress& progress) {
    const EffectWindow area = CutToTerrain(terrain, window);
    if (Empty(area) || !GridCoversCounts(terrain) || settings.Iterations <= 0) return true;
    ThermalBuffers b;
    b.width = area.Right - area.Left + 1;
    b.height = area.Bottom - area.Top + 1;
    b.stride = static_cast<std::size_t>(b.width) + 2;
    const std::size_t size = b.stride * (static_cast<std::size_t>(b.height) + 2);
    b.heights.assign(size, kWall);
    b.next.assign(size, kWall);
    b.outflow.assign(size, 0.0f);
    b.share.assign(size, 0.0f);
    // Heights that are not finite take no part, as in no filter: they stand
    // as walls (nothing flows to them), give nothing and stay as they are.
    std::vector<std::size_t> holes;
    for (int32_t z = 0; z < b.height; ++z)
        for (int32_t x = 0; x < b.width; ++x) {
            const float h =
                terrain.Heights(static_cast<std::size_t>(area.Top + z), static_cast<std::size_t>(area.Left + x));
            if (std::isfinite(h)) {
                b.heights[b.Index(x, z)] = h;
            } else {
                holes.push_back(b.Index(x, z));
            }
        }
    const Neighbours n = ThermalNeighbours(terrain, settings.TalusDegrees, b.stride);
    const int32_t iterations = std::min(settings.Iterations, kMaxErosionIterations);
    for (int32_t i = 0; i < iterations; ++i) {
        if (progress && !progress(static_cast<double>(i) / iterations)) return false;
        ThermalOutflow(b, n);
        for (const std::size_t i : holes) b.outflow[i] = b.share[i] = 0.0f;
        ThermalInflow(b, n);
        std::swap(b.heights, b.next);
    }
    for (int32_t z = 0; z < b.height; ++z)
        for (int32_t x = 0; x < b.width; ++x) {
            float& h = terrain.Heights(static_cast<std::size_t>(area.Top + z), static_cast<std::size_t>(area.Left + x));
            if (std::isfinite(h)) h = Limited(b.heights[b.Index(x, z)]);
        }
    if (progress) progress(1.0);
    return true;
}

bool ErodeHydraulic(Terrain& terrain, const EffectWindow& window, const HydraulicSettings& given, int32_t threads,
                    const ErosionProgress& progress) {
    const EffectWindow area = CutToTerrain(terrain, window);
    // A droplet needs a cell: at least two points each way.
    if (Empty(area) || area.Right == area.Left || area.Bottom == area.Top || !GridCoversCounts(terrain)) return true;
    const HydraulicSettings s = KeptInRange(given);
    if (s.Droplets == 0) return true;
    const Brush brush = MakeBrush(s.Radius, terrain.Heights.StorageCols());
    DropletBatches batches(MakeDropletRun(terrain, area, s, brush), area, progress);
    const bool completed = TileScheduler(ThreadCount(threads)).Run(batches.Work());
    if (completed && progress) progress(1.0);
    return completed;
}

EffectWindow ErosionArea(const Terrain& terrain, const ErosionRequest& request, const Vector3D& cursor,
                         int32_t sculptSize) {
    if (!request.EffectAreaOnly) return WholeTerrainWindow(terrain);
    return EffectAreaWindow(terrain, cursor.x, cursor.z, sculptSize);
}

bool RunErosion(Terrain& terrain, const ErosionRequest& request, const Vector3D& cursor, int32_t sculptSize,
                const ErosionProgress& progress) {
    const EffectWindow area = ErosionArea(terrain, request, cursor, sculptSize);
    if (request.Process == ErosionProcess::Thermal) return ErodeThermal(terrain, area, request.Thermal, progress);
    return ErodeHydraulic(terrain, area, request.Hydraulic, request.Threads, progress);
}

}  // namespace zq
