// make_textures: writes the default ground, detail and water textures that the
// land and water presets name, so an editor installed without the simulator
// still shows a textured landscape.
//
//   make_textures OUTPUT_FOLDER      (the committed set lives in data/teratextures)
//
// Every texture is procedural and periodic (its noise lattices wrap at the
// picture's edges), so it tiles without seams at any repeat count. Sides are
// powers of two because the texture upload does not rescale. Same output on
// every run: the noise comes from an integer hash, never from a clock.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scene/FileSystem.h"

namespace {

constexpr double kTau = 6.283185307179586;

struct Rgb {
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    // The clamp lets shaders pass raw thresholds such as (dry - 0.6) * 1.5: a negative weight
    // leaves `a` untouched, one above 1 gives pure `b`.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// Colour ramp through evenly spaced stops.
Rgb Ramp(const std::vector<Rgb>& stops, double t) {
    // Needs at least two stops. With three, t = 0.75 becomes 1.5: segment 1, halfway. At t = 1 the
    // scaled value is 2, and the min keeps segment 1 with weight 1, exactly the last stop.
    t = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    const std::size_t i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    return Mix(stops[i], stops[i + 1], t - static_cast<double>(i));
}

// Quintic fade from 0 to 1 whose first and second derivatives are zero at both ends, so
// neighbouring noise cells join without visible creases.
double Smooth(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

double Unit(uint32_t h) { return static_cast<double>(h) / 4294967295.0; }

// C++ remainders keep the sign of the dividend: -1 with period 8 gives -1, then 7 after adding the
// period. The second remainder brings values that were already positive back into range.
int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice of `period` cells that wraps: (u, v) in [0, 1)
// covers the lattice once, so the picture's left edge meets its right edge.
double PeriodicNoise(double u, double v, int period, uint32_t seed) {
    const double x = u * period, y = v * period;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - x0), fy = Smooth(y - y0);
    // Wrapping before hashing is what makes the noise periodic: with period 8, column 8 reads the
    // same value as column 0.
    auto at = [&](int i, int j) { return Unit(Hash(Wrap(i, period), Wrap(j, period), seed)); };
    const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// Fractal sum of octaves whose periods double, normalised to 0..1.
double Fbm(double u, double v, int period, int octaves, uint32_t seed, double gain = 0.5) {
    // norm collects the same weights as sum, so the weighted average stays in 0..1: three octaves
    // at gain 0.5 divide by 1.75. At least one octave is needed, or the division is by zero.
    double sum = 0.0, amp = 1.0, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // A fractional shift per octave keeps the octaves' lattice points
        // apart (value noise shows its grid where they coincide); a constant
        // shift keeps the sum periodic.
        const uint32_t s = seed + static_cast<uint32_t>(o) * 101u;
        // The shift may push the coordinates past 1, which PeriodicNoise accepts because it wraps
        // its lattice. The periods stay whole numbers (8, 16, 32), and that keeps each octave
        // seamless.
        sum += amp * PeriodicNoise(u + Unit(Hash(o, 1, s)), v + Unit(Hash(o, 2, s)), period << o, s);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

// Cellular noise with one feature point per cell of a wrapping lattice:
// distances (in cells) to the nearest and second nearest point.
struct Cells {
    // f1 is small around a feature point and draws spots and rings; f2 - f1 falls to zero midway
    // between two points and draws cracks and seams.
    double f1, f2;
};

Cells PeriodicCells(double u, double v, int period, uint32_t seed) {
    const double x = u * period, y = v * period;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    Cells c{9.0, 9.0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int wx = Wrap(cx + i, period), wy = Wrap(cy + j, period);
            // The hash takes the wrapped cell but the position keeps the unwrapped one, so a
            // neighbour across the edge has the same jitter and still lies at its true distance.
            // The altered seed gives y an offset of its own.
            const double px = cx + i + Unit(Hash(wx, wy, seed)), py = cy + j + Unit(Hash(wx, wy, seed ^ 0x5BD1E995u));
            const double d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

using Shader = std::function<Rgb(double u, double v)>;

struct TextureSpec {
    const char* name;
    int side;
    Shader shade;
};

// ---------------------------------------------------------------- ground

// Ground textures repeat ten or more times across the terrain: their
// largest features stay small and of low contrast, so the repeat does not
// show as a pattern from above.
Rgb Grass(double u, double v) {
    const double body = Fbm(u, v, 8, 5, 11);
    const double blades = PeriodicNoise(u, v, 256, 12);
    const double dry = Fbm(u, v, 6, 3, 13);
    // Averaged octaves crowd around the middle, so the sum is stretched: 0.083 and below reaches
    // the darkest stop, 0.917 and above the lightest. Several other ramps do the same with their
    // own factors.
    Rgb c = Ramp({{52, 90, 32}, {72, 114, 42}, {94, 136, 52}}, body * 1.2 - 0.1);
    c = Mix(c, Rgb{124, 134, 66}, (dry - 0.6) * 1.5);
    return Scale(c, 0.86 + 0.28 * blades);
}

Rgb Dirt(double u, double v) {
    const double body = Fbm(u, v, 4, 6, 21);
    const Cells pebbles = PeriodicCells(u, v, 48, 22);
    Rgb c = Ramp({{82, 58, 38}, {118, 86, 58}, {150, 116, 82}}, body * 1.3 - 0.15);
    // A pebble is a disc around a feature point: no tint from 0.28 cells outward, half at 0.155,
    // full within 0.03.
    c = Mix(c, Rgb{168, 150, 126}, (0.28 - pebbles.f1) * 4.0);
    return Scale(c, 0.9 + 0.2 * PeriodicNoise(u, v, 256, 23));
}

Rgb Rock(double u, double v) {
    const double body = Fbm(u, v, 4, 6, 31);
    const Cells slabs = PeriodicCells(u, v, 8, 32);
    Rgb c = Ramp({{84, 82, 78}, {122, 118, 112}, {160, 156, 150}}, body * 1.3 - 0.15);
    // Zero on the border between two slabs and 1 once the distances differ by 0.125 cells, so the
    // cracks are thin lines at 0.55 of the normal brightness.
    const double crack = std::clamp((slabs.f2 - slabs.f1) * 8.0, 0.0, 1.0);
    return Scale(c, (0.55 + 0.45 * crack) * (0.88 + 0.24 * PeriodicNoise(u, v, 128, 33)));
}

Rgb Sand(double u, double v) {
    const double warp = Fbm(u, v, 4, 4, 41);
    // The factors of u and v must be whole numbers: crossing the picture adds 3 or 18 full turns,
    // so the sine meets itself at the edges. warp is periodic already and may have any factor.
    const double ripple = 0.5 + 0.5 * std::sin(kTau * (18.0 * v + 3.0 * u + 2.5 * warp));
    Rgb c = Ramp({{190, 164, 114}, {214, 192, 140}, {232, 214, 166}}, Fbm(u, v, 4, 5, 42) * 1.2 - 0.1);
    return Scale(c, 0.9 + 0.1 * ripple + 0.08 * (PeriodicNoise(u, v, 256, 43) - 0.5));
}

Rgb Snow(double u, double v) {
    const double drift = Fbm(u, v, 4, 6, 51);
    Rgb c = Ramp({{196, 208, 226}, {232, 238, 246}, {252, 253, 255}}, drift * 1.4 - 0.2);
    return Scale(c, 0.97 + 0.05 * PeriodicNoise(u, v, 256, 52));
}

Rgb Mud(double u, double v) {
    const double body = Fbm(u, v, 4, 6, 61);
    const double wet = Fbm(u, v, 6, 4, 62);
    Rgb c = Ramp({{60, 44, 30}, {88, 66, 44}, {110, 86, 60}}, body * 1.3 - 0.15);
    c = Mix(c, Rgb{58, 60, 58}, (wet - 0.6) * 6.0);  // puddles
    return Scale(c, 0.92 + 0.16 * PeriodicNoise(u, v, 128, 63));
}

Rgb Sandstone(double u, double v) {
    const double warp = Fbm(u, v, 4, 5, 71);
    const double band = 0.5 + 0.5 * std::sin(kTau * (12.0 * v + 1.0 * u + 3.0 * warp));
    Rgb c = Ramp({{168, 96, 58}, {198, 132, 84}, {222, 168, 116}}, 0.25 + 0.6 * band);
    return Scale(c, 0.88 + 0.24 * PeriodicNoise(u, v, 128, 72));
}

Rgb Lunar(double u, double v) {
    const double body = Fbm(u, v, 4, 6, 81);
    double shade = 0.55 + 0.45 * body;
    for (int layer = 0; layer < 2; ++layer) {
        const Cells craters = PeriodicCells(u, v, layer == 0 ? 6 : 16, 82 + layer);
        const double r = 0.34;
        // The bowl factor climbs from 0.78 at the centre to 1 at the radius, so there is no step
        // where the rim takes over.
        if (craters.f1 < r) shade *= 0.78 + 0.22 * (craters.f1 / r);        // bowl
        shade += 0.25 * std::exp(-std::pow((craters.f1 - r) / 0.04, 2.0));  // rim
    }
    return Scale(Rgb{150, 150, 148}, std::clamp(shade, 0.0, 1.5) * (0.94 + 0.12 * PeriodicNoise(u, v, 256, 84)));
}

Rgb Lavarock(double u, double v) {
    const double body = Fbm(u, v, 4, 6, 91);
    const Cells flows = PeriodicCells(u, v, 7, 92);
    Rgb c = Ramp({{30, 27, 26}, {56, 50, 46}, {86, 76, 70}}, body * 1.3 - 0.15);
    // Inverse of the crack in Rock: 1 on the border between flows, 0 from a difference of 0.1.
    // Squaring it below narrows the glow, so a difference of 0.05 gives 0.25 instead of 0.5.
    const double seam = std::clamp(1.0 - (flows.f2 - flows.f1) * 10.0, 0.0, 1.0);
    return Mix(c, Rgb{236, 96, 24}, seam * seam * (0.6 + 0.4 * Fbm(u, v, 8, 3, 93)));
}

// Detail textures are laid over the ground many times: fine, mostly neutral
// grain around mid grey so they modulate whatever lies under them.
Shader Detail(const Rgb& tint, uint32_t seed, int cells) {
    // Capture by value copies the colour behind the `tint` reference. The lambda outlives this
    // call, and the temporary that Textures passes is gone by the time it runs.
    return [=](double u, double v) {
        const double grain = Fbm(u, v, 16, 4, seed);
        const Cells lumps = PeriodicCells(u, v, cells, seed + 5);
        const double shade = 0.78 + 0.36 * grain + 0.12 * std::clamp(lumps.f2 - lumps.f1, 0.0, 1.0);
        return Scale(tint, shade);
    };
}

// ---------------------------------------------------------------- water

Shader Water(Rgb deep, Rgb light, Rgb caustic, double causticWeight, uint32_t seed) {
    return [=](double u, double v) {
        const double waves = Fbm(u, v, 4, 5, seed);
        const Cells net = PeriodicCells(u, v, 10, seed + 1);
        // Bell curve over the gap between the two distances: 1 on a cell border, 0.37 at a
        // difference of 0.08. The borders join up into a net of light.
        const double lines = std::exp(-std::pow((net.f2 - net.f1) / 0.08, 2.0));
        return Mix(Mix(deep, light, waves * 1.4 - 0.2), caustic, causticWeight * lines);
    };
}

Rgb Ice(double u, double v, const Rgb& base, uint32_t seed) {
    const Cells plates = PeriodicCells(u, v, 6, seed);
    const double frost = Fbm(u, v, 8, 5, seed + 1);
    Rgb c = Mix(base, Rgb{250, 252, 255}, frost * 0.8 - 0.2);
    const double crack = std::exp(-std::pow((plates.f2 - plates.f1) / 0.05, 2.0));
    return Mix(c, Scale(base, 0.62), crack);
}

Rgb Bubbles(double u, double v) {
    Rgb c = Mix(Rgb{30, 96, 170}, Rgb{70, 150, 214}, Fbm(u, v, 4, 4, 161));
    for (int layer = 0; layer < 2; ++layer) {
        const Cells b = PeriodicCells(u, v, layer == 0 ? 8 : 14, 162 + layer);
        const double r = layer == 0 ? 0.3 : 0.22;
        // Peaks at f1 = r rather than at the point itself, which draws the outline of a bubble.
        // The next line adds a half-strength ring at 0.45 of that radius.
        c = Mix(c, Rgb{230, 244, 255}, std::exp(-std::pow((b.f1 - r) / 0.035, 2.0)));
        c = Mix(c, Rgb{255, 255, 255}, std::exp(-std::pow((std::hypot(b.f1, 0.0) - r * 0.45) / 0.03, 2.0)) * 0.5);
    }
    return c;
}

Rgb Slime(double u, double v) {
    const double blobs = Fbm(u, v, 4, 5, 171);
    const Cells cells = PeriodicCells(u, v, 9, 172);
    Rgb c = Ramp({{48, 110, 18}, {96, 176, 36}, {168, 226, 70}}, blobs * 1.4 - 0.2);
    return Mix(c, Rgb{210, 250, 120}, std::exp(-std::pow(cells.f1 / 0.12, 2.0)) * 0.7);
}

Rgb LavaWater(double u, double v) {
    const double heat = Fbm(u, v, 4, 6, 181);
    const Cells crust = PeriodicCells(u, v, 6, 182);
    Rgb c = Ramp({{150, 20, 0}, {228, 84, 8}, {255, 196, 48}}, heat * 1.5 - 0.25);
    // Plates are dark away from the borders: 0 up to a difference of 0.08, 1 from 0.28. The melt
    // therefore glows in the channels between them.
    const double plate = std::clamp((crust.f2 - crust.f1) * 5.0 - 0.4, 0.0, 1.0);
    return Mix(c, Rgb{46, 24, 18}, plate * 0.8);
}

std::vector<TextureSpec> Textures() {
    return {
        {"GrassTerrain.jpg", 512, Grass},
        {"DirtTerrain.jpg", 512, Dirt},
        {"RockTerrain.jpg", 512, Rock},
        {"SandTerrain.jpg", 512, Sand},
        {"SnowTerrain.jpg", 512, Snow},
        {"MudTerrain.jpg", 512, Mud},
        {"SandstoneTerrain.jpg", 512, Sandstone},
        {"LunarTerrain.jpg", 512, Lunar},
        {"LavarockTerrain.jpg", 512, Lavarock},
        {"GrassDetail.jpg", 256, Detail({118, 134, 104}, 201, 24)},
        {"DirtDetail.jpg", 256, Detail({134, 118, 100}, 211, 32)},
        {"RockDetail.jpg", 256, Detail({126, 124, 120}, 221, 12)},
        {"SandDetail.jpg", 256, Detail({138, 128, 108}, 231, 40)},
        {"MultiDetail.jpg", 256, Detail({128, 128, 122}, 241, 20)},
        {"TropicalWater.jpg", 256, Water({22, 130, 160}, {90, 210, 210}, {210, 250, 245}, 0.55, 101)},
        {"DeepseaWater.jpg", 256, Water({8, 30, 74}, {28, 72, 128}, {70, 120, 170}, 0.25, 111)},
        {"MurkyWater.jpg", 256, Water({54, 62, 38}, {96, 104, 66}, {120, 124, 86}, 0.2, 121)},
        {"IceWater.jpg", 256,
         [](double u, double v) {
             return Ice(u, v, {150, 200, 226}, 131);
         }},
        {"FrozenWater.jpg", 256,
         [](double u, double v) {
             return Ice(u, v, {208, 224, 238}, 141);
         }},
        {"PoolWater.jpg", 256, Water({30, 112, 210}, {80, 176, 246}, {220, 246, 255}, 0.7, 151)},
        {"BubblesWater.jpg", 256, Bubbles},
        {"SlimeWater.jpg", 256, Slime},
        {"LavaWater.jpg", 256, LavaWater},
    };
}

// Clamping comes before the cast, since a value outside 0 to 255 would wrap in a uchar: 260 would
// turn into 4, nearly black.
int Channel(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0))); }

bool Write(const TextureSpec& texture, const std::string& folder) {
    QImage image(texture.side, texture.side, QImage::Format_RGB888);
    for (int y = 0; y < texture.side; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < texture.side; ++x) {
            const Rgb c = texture.shade(static_cast<double>(x) / texture.side, static_cast<double>(y) / texture.side);
            row[3 * x + 0] = static_cast<uchar>(Channel(c.r));
            row[3 * x + 1] = static_cast<uchar>(Channel(c.g));
            row[3 * x + 2] = static_cast<uchar>(Channel(c.b));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85)) return false;
    const std::vector<uint8_t> bytes(jpeg.begin(), jpeg.end());
    return zq::WriteFileAtomic(folder + "/" + texture.name, bytes).IsOk();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures OUTPUT_FOLDER\n");
        return 64;
    }
    std::error_code ignored;
    // The error_code overload does not throw. A folder that cannot be made shows up below as
    // failed writes.
    std::filesystem::create_directories(argv[1], ignored);
    int failures = 0;
    for (const TextureSpec& texture : Textures()) {
        // A failure is counted and the loop goes on, so one run reports each texture that could
        // not be written.
        if (!Write(texture, argv[1])) {
            std::fprintf(stderr, "make_textures: cannot write %s/%s\n", argv[1], texture.name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 2;
}
