// Erosion: thermal slides material down to the talus slope and keeps every
// grain; hydraulic droplets carry material downhill, the same bytes for the
// same seed whatever the thread count; both stay inside their area, the
// editor's height range and the editable points.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "EditFixture.h"
#include "editing/Erosion.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

double Total(const Terrain& t) {
    double sum = 0.0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) sum += t.Heights(z, x);
    return sum;
}

// The steepest slope, in degrees, between any two neighbours (diagonals too).
double SteepestDegrees(const Terrain& t) {
    double steepest = 0.0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            for (int dz = 0; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dz == 0 && dx <= 0) continue;
                    const int32_t nx = x + dx, nz = z + dz;
                    if (nx < 0 || nx >= t.PointsX || nz >= t.PointsZ) continue;
                    const double run = std::hypot(dx * t.SpacingX, dz * t.SpacingZ);
                    const double rise = std::fabs(static_cast<double>(t.Heights(z, x)) - t.Heights(nz, nx));
                    steepest = std::max(steepest, std::atan2(rise, run) * kDegrees);
                }
    return steepest;
}

float Highest(const Terrain& t) {
    float h = -1e9f;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) h = std::max(h, t.Heights(z, x));
    return h;
}

float Lowest(const Terrain& t) {
    float h = 1e9f;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) h = std::min(h, t.Heights(z, x));
    return h;
}

Terrain Spaced(Terrain t, float sx, float sz) {
    t.SpacingX = sx;
    t.SpacingZ = sz;
    return t;
}

Terrain Spike() {
    Terrain t = test::MakeTerrain(31, 31, 2.0f);
    t.Heights(15, 15) = 60.0f;
    return Spaced(t, 2.0f, 2.0f);
}

Terrain Cliff() {
    // A 30 m wall down the middle, on a grid with unequal spacings.
    Terrain t = test::MakeTerrain(40, 24, 0.0f);
    for (int32_t z = 0; z < 24; ++z)
        for (int32_t x = 0; x < 20; ++x) t.Heights(z, x) = 30.0f;
    return Spaced(t, 1.5f, 2.5f);
}

// A cone of 100 m over ground at 5 m, well inside a 161 x 161 grid.
Terrain Cone() {
    Terrain t = Spaced(test::MakeTerrain(161, 161, 5.0f), 2.0f, 2.0f);
    for (int32_t z = 0; z < 161; ++z)
        for (int32_t x = 0; x < 161; ++x) {
            const double d = std::hypot(x - 80.0, z - 80.0) * 2.0;
            t.Heights(z, x) = static_cast<float>(std::max(5.0, 105.0 - d * 1.0));
        }
    return t;
}

// ------------------------------------------------------------------ thermal

struct ThermalCase {
    const char* name;
    std::function<Terrain()> make;
    float talus;
    int32_t iterations;
};

class ThermalSettles : public ::testing::TestWithParam<ThermalCase> {};

TEST_P(ThermalSettles, ToTheTalusSlopeKeepingEveryGrain) {
    const ThermalCase& c = GetParam();
    Terrain t = c.make();
    test::MarkSpare(t);
    const double before = Total(t);
    const double steepBefore = SteepestDegrees(t);
    ASSERT_GT(steepBefore, c.talus + 10.0);
    ThermalSettings s;
    s.TalusDegrees = c.talus;
    s.Iterations = c.iterations;
    ASSERT_TRUE(ErodeThermal(t, WholeTerrainWindow(t), s));
    EXPECT_LE(SteepestDegrees(t), c.talus + 0.1);
    EXPECT_NEAR(Total(t), before, 1e-5 * std::fabs(before) + 1e-3);
    EXPECT_TRUE(test::SpareIntact(t));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThermalSettles,
                         ::testing::Values(ThermalCase{"spike", Spike, 35.0f, 3000},
                                           ThermalCase{"spike_steep_talus", Spike, 60.0f, 3000},
                                           ThermalCase{"cliff", Cliff, 35.0f, 6000},
                                           ThermalCase{"cliff_gentle_talus", Cliff, 20.0f, 8000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Thermal, LeavesFlatGroundAndGentleSlopesAlone) {
    Terrain flat = test::MakeTerrain(12, 9, 7.25f);
    Terrain ramp = test::MakeTerrain(12, 9);
    for (int32_t z = 0; z < 9; ++z)
        for (int32_t x = 0; x < 12; ++x) ramp.Heights(z, x) = 0.5f * static_cast<float>(x);  // 26.6 degrees
    for (Terrain* t : {&flat, &ramp}) {
        const Terrain before = *t;
        ASSERT_TRUE(ErodeThermal(*t, WholeTerrainWindow(*t), ThermalSettings{200, 35.0f}));
        EXPECT_EQ(test::CountChanged(before, *t), 0);
    }
}

TEST(Thermal, OneStepBringsALoneSteepPairToTheTalus) {
    // Two points 10 m apart in height, 1 m apart: half the excess moves, so
    // the pair ends exactly on the 45 degree slope.
    Terrain t = test::TerrainFromRows({{10.0f, 0.0f}});
    ASSERT_TRUE(ErodeThermal(t, WholeTerrainWindow(t), ThermalSettings{1, 45.0f}));
    EXPECT_NEAR(t.Heights(0, 0), 5.5f, 1e-5);
    EXPECT_NEAR(t.Heights(0, 1), 4.5f, 1e-5);
}

TEST(Thermal, InsideTheEffectAreaOnly) {
    Terrain t = Spike();
    test::MarkSpare(t);
    const Terrain before = t;
    const double total = Total(t);
    ErosionRequest r;
    r.Process = ErosionProcess::Thermal;
    r.Thermal.Iterations = 500;
    r.EffectAreaOnly = true;
    // Cursor on the spike, radius 3: the 7 x 7 square 12..18.
    const Vector3D cursor{15.0f * 2.0f - 512.0f, 0.0f, 15.0f * 2.0f - 512.0f};
    ASSERT_TRUE(RunErosion(t, r, cursor, 3));
    int changedInside = 0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) {
            const bool inside = x >= 12 && x <= 18 && z >= 12 && z <= 18;
            if (!inside) {
                ASSERT_EQ(t.Heights(z, x), before.Heights(z, x)) << x << "," << z;
            }
            changedInside += inside && t.Heights(z, x) != before.Heights(z, x);
        }
    EXPECT_GT(changedInside, 20);
    EXPECT_LT(t.Heights(15, 15), 20.0f);
    EXPECT_NEAR(Total(t), total, 1e-3);
    EXPECT_TRUE(test::SpareIntact(t));
}

TEST(Thermal, StopsWhenProgressSaysSo) {
    Terrain t = Spike();
    int calls = 0;
    const bool done = ErodeThermal(t, WholeTerrainWindow(t), ThermalSettings{1000, 35.0f}, [&](double share) {
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
        return ++calls < 5;
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, 5);
}

// Heights that are not finite (from a hostile file or an overflowing edit)
// take part in neither erosion: they stay exactly as they were, and every
// other point stays finite and within the editor's range.
struct Hole {
    int32_t x, z;
    float h;
};
const Hole kHoles[] = {{80, 60, std::numeric_limits<float>::infinity()},
                       {70, 80, -std::numeric_limits<float>::infinity()},
                       {95, 85, std::numeric_limits<float>::quiet_NaN()},
                       {0, 40, std::numeric_limits<float>::infinity()}};

Terrain ConeWithHoles() {
    Terrain t = Cone();
    for (const Hole& h : kHoles) t.Heights(h.z, h.x) = h.h;
    return t;
}

void ExpectHolesKeptAndTheRestFinite(const Terrain& before, const Terrain& t) {
    int changed = 0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) {
            const float b = before.Heights(z, x), h = t.Heights(z, x);
            if (!std::isfinite(b)) {
                ASSERT_TRUE(std::isnan(b) ? std::isnan(h) : h == b) << x << "," << z;
                continue;
            }
            ASSERT_TRUE(std::isfinite(h)) << x << "," << z;
            ASSERT_GE(h, -10.0f);
            ASSERT_LE(h, 150.0f);
            changed += h != b;
        }
    EXPECT_GT(changed, 1000);
}

TEST(Thermal, HeightsThatAreNotFiniteTakeNoPart) {
    const Terrain before = ConeWithHoles();
    Terrain t = before;
    double total = 0.0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            if (std::isfinite(t.Heights(z, x))) total += t.Heights(z, x);
    ASSERT_TRUE(ErodeThermal(t, WholeTerrainWindow(t), ThermalSettings{300, 30.0f}));
    ExpectHolesKeptAndTheRestFinite(before, t);
    double after = 0.0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            if (std::isfinite(t.Heights(z, x))) after += t.Heights(z, x);
    EXPECT_NEAR(after, total, 1e-5 * total);
}

// ---------------------------------------------------------------- hydraulic

HydraulicSettings Drops(int32_t droplets, uint32_t seed) {
    HydraulicSettings s;
    s.Droplets = droplets;
    s.Seed = seed;
    return s;
}

Terrain ErodedCone(uint32_t seed, int32_t threads, int32_t droplets = 30000) {
    Terrain t = Cone();
    test::MarkSpare(t);
    EXPECT_TRUE(ErodeHydraulic(t, WholeTerrainWindow(t), Drops(droplets, seed), threads));
    return t;
}

TEST(Hydraulic, SameSeedSameBytesWhateverTheThreads) {
    const Terrain one = ErodedCone(7, 1);
    const Terrain again = ErodedCone(7, 1);
    const Terrain three = ErodedCone(7, 3);
    const Terrain many = ErodedCone(7, 16);
    EXPECT_TRUE(one.Heights == again.Heights);
    EXPECT_TRUE(one.Heights == three.Heights);
    EXPECT_TRUE(one.Heights == many.Heights);
    const Terrain other = ErodedCone(8, 3);
    EXPECT_GT(test::CountChanged(one, other), 1000);
}

// The other cores run ahead of the thread that started the work while it
// is held up telling the progress: batches then overlap far more than on an
// idle machine, and the bytes must still be those of one core. Both the
// smallest and the widest brush (the margins kept free around each tile).
TEST(Hydraulic, SameBytesWhenTheStartingThreadFallsBehind) {
    for (const int32_t radius : {1, kMaxErosionRadius}) {
        HydraulicSettings s = Drops(60000, 11);
        s.Radius = radius;
        Terrain one = Cone();
        ASSERT_TRUE(ErodeHydraulic(one, WholeTerrainWindow(one), s, 1));
        Terrain many = Cone();
        std::vector<double> told;
        ASSERT_TRUE(ErodeHydraulic(many, WholeTerrainWindow(many), s, 16, [&](double done) {
            told.push_back(done);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return true;
        }));
        EXPECT_TRUE(one.Heights == many.Heights) << "radius " << radius;
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(told.back(), 1.0);
    }
}

// Eight points at a time (where the processor has AVX) and four give the
// same bytes, whatever the brush; a wider group must not reach past the
// points the tile owns either (the thread counts would then disagree).
TEST(Hydraulic, SameBytesEightOrFourPointsAtATime) {
    for (int32_t radius = 1; radius <= kMaxErosionRadius; ++radius) {
        HydraulicSettings s = Drops(20000, 5);
        s.Radius = radius;
        Terrain wide = Cone();
        ASSERT_TRUE(ErodeHydraulic(wide, WholeTerrainWindow(wide), s, 16));
        AllowWideErosionBrush(false);
        Terrain narrow = Cone();
        const bool ran = ErodeHydraulic(narrow, WholeTerrainWindow(narrow), s, 1);
        AllowWideErosionBrush(true);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(wide.Heights == narrow.Heights) << "radius " << radius;
    }
}

TEST(Hydraulic, CarriesMaterialDownTheCone) {
    const Terrain before = Cone();
    const Terrain after = ErodedCone(3, 0, 60000);
    EXPECT_TRUE(test::SpareIntact(after));
    // The peak wears down, the foot (where the slope meets the ground, 50 m
    // from the top) fills up.
    EXPECT_LT(Highest(after), Highest(before) - 1.0f);
    double footBefore = 0.0, footAfter = 0.0;
    for (int32_t z = 0; z < 161; ++z)
        for (int32_t x = 0; x < 161; ++x) {
            const double d = std::hypot(x - 80.0, z - 80.0) * 2.0;
            if (d < 90.0 || d > 110.0) continue;
            footBefore += before.Heights(z, x);
            footAfter += after.Heights(z, x);
        }
    EXPECT_GT(footAfter, footBefore + 50.0);
    // Nothing is made from nothing; what a droplet cannot lay without
    // raising ground above its own level runs off with it, the rest stays.
    const double total = Total(before);
    EXPECT_LE(Total(after), total + 1e-6 * total);
    EXPECT_GT(Total(after), 0.8 * total);
    // Something really moved: points changed by more than a centimetre.
    int moved = 0;
    for (int32_t z = 0; z < 161; ++z)
        for (int32_t x = 0; x < 161; ++x) moved += std::fabs(after.Heights(z, x) - before.Heights(z, x)) > 0.01f;
    EXPECT_GT(moved, 2000);
}

// The demo track's terrain: 205 x 205 points 5 m apart, hills to 60 m
// round a basin with a lake.
Terrain DemoTerrain() {
    TrackData data;
    FileBuffer buffer;
    const Status loaded = LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", data, buffer);
    EXPECT_TRUE(loaded) << loaded.Text();
    return data.Terra;
}

// The mean size of the heights' Laplacian (metres): small on smooth ground,
// large where single points stand out from their neighbours.
double Roughness(const Terrain& t) {
    double sum = 0.0;
    int64_t count = 0;
    for (int32_t z = 1; z + 1 < t.PointsZ; ++z)
        for (int32_t x = 1; x + 1 < t.PointsX; ++x) {
            const double h = t.Heights(z, x);
            sum += std::fabs(static_cast<double>(t.Heights(z, x - 1)) + t.Heights(z, x + 1) + t.Heights(z - 1, x) +
                             t.Heights(z + 1, x) - 4.0 * h);
            ++count;
        }
    return sum / static_cast<double>(count);
}

float LargestRise(const Terrain& before, const Terrain& after) {
    float rise = -std::numeric_limits<float>::infinity();
    for (int32_t z = 0; z < before.PointsZ; ++z)
        for (int32_t x = 0; x < before.PointsX; ++x) rise = std::max(rise, after.Heights(z, x) - before.Heights(z, x));
    return rise;
}

struct DemoOutcome {
    float highest, rise;
    double roughness;
};

DemoOutcome ErodeDemo(const Terrain& demo, int32_t droplets) {
    Terrain t = demo;
    EXPECT_TRUE(ErodeHydraulic(t, WholeTerrainWindow(t), Drops(droplets, 1)));
    return {Highest(t), LargestRise(demo, t), Roughness(t)};
}

// What a user sees after many droplets on the demo terrain: gullies and
// sediment, never peaks. Water builds nothing above where it runs, so the
// highest point never rises and no point climbs far; the ground does not
// turn to stipple (the roughness stays near the original's) and more
// droplets do not make it worse and worse. Before, 2,000,000 droplets gave
// a point 51 m up and a hundred times the roughness.
TEST(Hydraulic, DemoTerrainWearsWithoutPeaks) {
    const Terrain demo = DemoTerrain();
    ASSERT_EQ(demo.PointsX, 205);
    const float highest = Highest(demo);
    const double roughness = Roughness(demo);
    double previous = 0.0;
    for (const int32_t droplets : {500000, 2000000}) {
        const DemoOutcome o = ErodeDemo(demo, droplets);
        EXPECT_LE(o.highest, highest + 0.05f) << droplets;
        EXPECT_LE(o.rise, 10.0f) << droplets;
        EXPECT_LT(o.roughness, 3.0 * roughness) << droplets;
        if (previous > 0.0) {
            EXPECT_LT(o.roughness, 1.25 * previous) << droplets;
        }
        previous = o.roughness;
    }
}

// The same at the counts a user may ask for, up to the dialog's maximum; too
// slow for every run: --gtest_also_run_disabled_tests prints the table.
TEST(Hydraulic, DISABLED_DemoTerrainTable) {
    const Terrain demo = DemoTerrain();
    const float highest = Highest(demo);
    const double roughness = Roughness(demo);
    std::printf("droplets | highest point (m) | largest rise (m) | roughness (m, x original)\n");
    std::printf("%8d | %17.3f | %16s | %.4f\n", 0, highest, "-", roughness);
    double previous = 0.0;
    for (const int32_t droplets : {50000, 500000, 2000000, 10000000}) {
        const DemoOutcome o = ErodeDemo(demo, droplets);
        std::printf("%8d | %17.3f | %16.3f | %.4f (x%.2f)\n", droplets, o.highest, o.rise, o.roughness,
                    o.roughness / roughness);
        EXPECT_LE(o.highest, highest + 0.05f) << droplets;
        EXPECT_LE(o.rise, 10.0f) << droplets;
        EXPECT_LT(o.roughness, 3.0 * roughness) << droplets;
        // The terrain comes to rest: the last five times as many droplets
        // roughen it hardly more.
        if (droplets == 10000000) {
            EXPECT_LT(o.roughness, 1.1 * previous);
        }
        previous = o.roughness;
    }
}

TEST(Hydraulic, HeightsThatAreNotFiniteTakeNoPart) {
    const Terrain before = ConeWithHoles();
    Terrain one = before;
    ASSERT_TRUE(ErodeHydraulic(one, WholeTerrainWindow(one), Drops(60000, 4), 1));
    ExpectHolesKeptAndTheRestFinite(before, one);
    Terrain many = before;
    ASSERT_TRUE(ErodeHydraulic(many, WholeTerrainWindow(many), Drops(60000, 4), 16));
    for (int32_t z = 0; z < one.PointsZ; ++z)
        for (int32_t x = 0; x < one.PointsX; ++x) {
            const float a = one.Heights(z, x), b = many.Heights(z, x);
            ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << x << "," << z;
        }
}

TEST(Hydraulic, FlatGroundStaysFlat) {
    Terrain t = test::MakeTerrain(70, 50, 12.5f);
    const Terrain before = t;
    ASSERT_TRUE(ErodeHydraulic(t, WholeTerrainWindow(t), Drops(5000, 1)));
    EXPECT_EQ(test::CountChanged(before, t), 0);
}

TEST(Hydraulic, HeightsStayInTheEditorsRange) {
    // Walls from the floor to the ceiling: droplets dig at -10 and pile at 150.
    Terrain t = test::MakeTerrain(90, 90);
    for (int32_t z = 0; z < 90; ++z)
        for (int32_t x = 0; x < 90; ++x) t.Heights(z, x) = ((x / 6 + z / 9) % 2) ? 150.0f : -10.0f;
    HydraulicSettings s = Drops(40000, 5);
    s.Capacity = 200.0f;
    s.ErosionRate = 1.0f;
    s.DepositionRate = 1.0f;
    ASSERT_TRUE(ErodeHydraulic(t, WholeTerrainWindow(t), s));
    EXPECT_GE(Lowest(t), -10.0f);
    EXPECT_LE(Highest(t), 150.0f);
}

TEST(Hydraulic, InsideTheEffectAreaOnly) {
    Terrain t = Cone();
    test::MarkSpare(t);
    const Terrain before = t;
    ErosionRequest r;
    r.Process = ErosionProcess::Hydraulic;
    r.Hydraulic = Drops(20000, 11);
    r.EffectAreaOnly = true;
    // Radius 20 around point (60, 70), on the cone's flank.
    const Vector3D cursor{60.0f * 2.0f - 512.0f, 0.0f, 70.0f * 2.0f - 512.0f};
    ASSERT_TRUE(RunErosion(t, r, cursor, 20));
    int changedInside = 0;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) {
            const bool inside = x >= 40 && x <= 80 && z >= 50 && z <= 90;
            if (!inside) {
                ASSERT_EQ(t.Heights(z, x), before.Heights(z, x)) << x << "," << z;
            }
            changedInside += inside && t.Heights(z, x) != before.Heights(z, x);
        }
    EXPECT_GT(changedInside, 500);
    EXPECT_TRUE(test::SpareIntact(t));
}

TEST(Hydraulic, AtTheGridsEdgesAndOnTinyAreas) {
    // A tilted plane runs every droplet off the east edge; a 2 x 2 area still
    // has a cell to run in. Nothing outside the points may change.
    Terrain t = test::MakeTerrain(9, 7);
    for (int32_t z = 0; z < 7; ++z)
        for (int32_t x = 0; x < 9; ++x) t.Heights(z, x) = 50.0f - 4.0f * static_cast<float>(x);
    test::MarkSpare(t);
    ASSERT_TRUE(ErodeHydraulic(t, WholeTerrainWindow(t), Drops(3000, 2)));
    EffectWindow tiny;
    tiny.Left = 7;
    tiny.Right = 8;
    tiny.Top = 5;
    tiny.Bottom = 6;
    const Terrain before = t;
    ASSERT_TRUE(ErodeHydraulic(t, tiny, Drops(500, 2)));
    for (int32_t z = 0; z < 7; ++z)
        for (int32_t x = 0; x < 9; ++x)
            if (x < 7 || z < 5) {
                EXPECT_EQ(t.Heights(z, x), before.Heights(z, x));
            }
    EXPECT_TRUE(test::SpareIntact(t));
    EXPECT_GE(Lowest(t), -10.0f);
}

TEST(Hydraulic, StopsWhenProgressSaysSo) {
    Terrain t = Cone();
    int calls = 0;
    EXPECT_FALSE(ErodeHydraulic(t, WholeTerrainWindow(t), Drops(100000, 1), 2, [&](double) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace zq
