#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "EditFixture.h"
#include "editing/Brushes.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using test::CursorAt;

// Rough ground: a sum of waves no brush leaves alone, every point different.
Terrain RoughTerrain(int32_t cols = 61, int32_t rows = 53) {
    Terrain t = test::MakeTerrain(cols, rows, 0.0f, true);
    for (int32_t z = 0; z < rows; ++z)
        for (int32_t x = 0; x < cols; ++x)
            t.Heights(z, x) = static_cast<float>(20.0 + 6.0 * std::sin(x * 0.9) * std::cos(z * 1.3) +
                                                 3.0 * std::sin(x * 2.7 + z * 1.9) + 0.05 * x);
    return t;
}

struct Brushed {
    Terrain terrain;
    TerrainMesh mesh;
    explicit Brushed(Terrain t) : terrain(std::move(t)) { BuildTerrainMesh(terrain, mesh); }
    float H(int32_t x, int32_t z) const { return terrain.Heights(z, x); }
};

SculptSettings Shape(int16_t size, SculptTools tool = SculptSquare) {
    SculptSettings s;
    s.SculptSize = size;
    s.SculptTool = tool;
    return s;
}

BrushSettings Kind(BrushKind kind, int32_t strength = 100) {
    BrushSettings b;
    b.Kind = kind;
    b.StrengthPercent = strength;
    return b;
}

// Mean |discrete Laplacian| over the points of the window (its neighbours may lie outside it).
double Roughness(const Terrain& t, const EffectWindow& w) {
    double sum = 0.0;
    int n = 0;
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) {
            const double lap = t.Heights(z, x - 1) + t.Heights(z, x + 1) + t.Heights(z - 1, x) + t.Heights(z + 1, x) -
                               4.0 * t.Heights(z, x);
            sum += std::abs(lap);
            ++n;
        }
    return sum / n;
}

bool InWindow(const EffectWindow& w, int32_t x, int32_t z) {
    return x >= w.Left && x <= w.Right && z >= w.Top && z <= w.Bottom;
}

TEST(SmoothBrush, LowersTheRoughnessInsideAndChangesNothingOutside) {
    for (int32_t radius = kMinSmoothRadius; radius <= kMaxSmoothRadius; ++radius)
        for (SculptTools tool : {SculptSquare, SculptPyramid, SculptCurve}) {
            Brushed b(RoughTerrain());
            const Terrain before = b.terrain;
            BrushSettings brush = Kind(BrushKind::Smooth);
            brush.SmoothRadius = radius;
            const EffectWindow w = BrushStep(b.terrain, b.mesh, Shape(8, tool), brush, CursorAt(30, 26), 0.0f, 0.0f);
            EXPECT_LT(Roughness(b.terrain, w), 0.8 * Roughness(before, w)) << "radius " << radius << " tool " << tool;
            // Where the brush has its full weight, much more.
            const EffectWindow inner{w.Cx, w.Cz, w.Cx - 3, w.Cx + 3, w.Cz - 3, w.Cz + 3};
            EXPECT_LT(Roughness(b.terrain, inner), 0.5 * Roughness(before, inner)) << "radius " << radius;
            for (int32_t z = 0; z < before.PointsZ; ++z)
                for (int32_t x = 0; x < before.PointsX; ++x)
                    if (!InWindow(w, x, z)) {
                        ASSERT_EQ(b.H(x, z), before.Heights(z, x)) << x << "," << z;
                    }
            // The mesh follows the grid.
            EXPECT_EQ(b.mesh.Vertex(30, 26).y, b.H(30, 26));
        }
}

TEST(SmoothBrush, LeavesHolesAloneAndDoesNotSpreadThem) {
    Brushed b(RoughTerrain());
    b.terrain.Heights(26, 30) = NAN;
    BrushStep(b.terrain, b.mesh, Shape(4), Kind(BrushKind::Smooth), CursorAt(30, 26), 0.0f, 0.0f);
    EXPECT_TRUE(std::isnan(b.H(30, 26)));
    for (int32_t z = 22; z <= 30; ++z)
        for (int32_t x = 26; x <= 34; ++x)
            if (x != 30 || z != 26) {
                EXPECT_TRUE(std::isfinite(b.H(x, z))) << x << "," << z;
            }
}

TEST(SetHeightBrush, FullStrengthSquareMakesTheAreaThatHeight) {
    Brushed b(RoughTerrain());
    BrushSettings brush = Kind(BrushKind::SetHeight);
    brush.TargetHeight = 12.5f;
    const EffectWindow w = BrushStep(b.terrain, b.mesh, Shape(5), brush, CursorAt(10, 40), 0.0f, 0.0f);
    EXPECT_EQ(w.Right - w.Left, 10);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x) EXPECT_EQ(b.H(x, z), 12.5f);
    EXPECT_NE(b.H(w.Right + 1, 40), 12.5f);
}

// One step at 50 % moves each point half as far as one at 100 %.
TEST(BrushStrength, HalfStrengthMovesHalfAsFar) {
    for (BrushKind kind : {BrushKind::SetHeight, BrushKind::Flatten})
        for (SculptTools tool : {SculptSquare, SculptCurve}) {
            Brushed full(RoughTerrain()), half(RoughTerrain());
            const Terrain before = full.terrain;
            BrushSettings brush = Kind(kind, 100);
            brush.TargetHeight = 30.0f;
            const float startHeight = before.Heights(20, 20);
            BrushStep(full.terrain, full.mesh, Shape(6, tool), brush, CursorAt(20, 20), 0.0f, startHeight);
            brush.StrengthPercent = 50;
            BrushStep(half.terrain, half.mesh, Shape(6, tool), brush, CursorAt(20, 20), 0.0f, startHeight);
            int moved = 0;
            for (int32_t z = 14; z <= 26; ++z)
                for (int32_t x = 14; x <= 26; ++x) {
                    const double h0 = before.Heights(z, x);
                    const double m100 = full.H(x, z) - h0, m50 = half.H(x, z) - h0;
                    EXPECT_NEAR(m50, 0.5 * m100, 1e-4) << x << "," << z;
                    moved += std::abs(m100) > 0.01;
                }
            EXPECT_GT(moved, 100);
        }
}

TEST(SlopeBrush, CentreLineRunsLinearlyAndIsLevelAcross) {
    for (SculptTools tool : {SculptSquare, SculptPyramid, SculptCurve}) {
        Brushed b(RoughTerrain(81, 61));
        // A ramp from (10, 30) at 5 m to (70, 30) at 20 m, 8 m wide.
        Strip s{CursorAt(10, 30), CursorAt(70, 30), 5.0, 20.0, 8.0};
        StripStep(b.terrain, b.mesh, tool, 100, s);
        for (int32_t x = 10; x <= 70; ++x) {
            const double expected = 5.0 + 15.0 * (x - 10) / 60.0;
            EXPECT_NEAR(b.H(x, 30), expected, 1e-3) << "x " << x;
            for (int32_t across = -4; across <= 4; ++across) EXPECT_NEAR(b.H(x, 30 + across), b.H(x, 30), 1e-3);
        }
        // Beyond the strip and its fade nothing moves.
        const Terrain fresh = RoughTerrain(81, 61);
        EXPECT_EQ(b.H(40, 30 + 4 + 5), fresh.Heights(30 + 4 + 5, 40));
    }
}

TEST(SlopeBrush, ADiagonalRampIsLinearAlongItsCentreLine) {
    Brushed b(RoughTerrain(81, 81));
    Strip s{CursorAt(10, 10), CursorAt(70, 70), 40.0, 10.0, 6.0};
    StripStep(b.terrain, b.mesh, SculptSquare, 100, s);
    for (int32_t i = 10; i <= 70; ++i) EXPECT_NEAR(b.H(i, i), 40.0 - 30.0 * (i - 10) / 60.0, 1e-3);
    // Level across: the two points beside the centre line at the same distance along it.
    for (int32_t i = 20; i <= 60; ++i) EXPECT_NEAR(b.H(i + 1, i - 1), b.H(i, i), 1e-3);
}

TEST(PathBrush, KeepsTheStartHeightAlongTheCentreLine) {
    Brushed b(RoughTerrain(81, 61));
    const float start = b.H(12, 20);
    // The editor lays steps along the drag; each is a strip at the start height.
    const int32_t points[][2] = {{12, 20}, {25, 24}, {40, 33}, {55, 33}, {66, 45}};
    for (std::size_t k = 0; k + 1 < std::size(points); ++k) {
        Strip s{CursorAt(points[k][0], points[k][1]), CursorAt(points[k + 1][0], points[k + 1][1]), start, start, 5.0};
        StripStep(b.terrain, b.mesh, SculptCurve, 100, s);
    }
    for (std::size_t k = 0; k + 1 < std::size(points); ++k)
        for (int32_t i = 0; i <= 10; ++i) {
            const double x = points[k][0] + (points[k + 1][0] - points[k][0]) * i / 10.0;
            const double z = points[k][1] + (points[k + 1][1] - points[k][1]) * i / 10.0;
            EXPECT_NEAR(b.H(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(z))), start, 1e-3);
        }
}

TEST(TerraceBrush, SharpnessOneLeavesEveryPointOnAStep) {
    for (SculptTools tool : {SculptSquare, SculptPyramid}) {
        Brushed b(RoughTerrain());
        BrushSettings brush = Kind(BrushKind::Terrace);
        brush.TerraceStep = 2.5f;
        brush.TerraceSharpness = 1.0f;
        const EffectWindow w = BrushStep(b.terrain, b.mesh, Shape(7, tool), brush, CursorAt(30, 26), 0.0f, 0.0f);
        for (int32_t z = w.Top; z <= w.Bottom; ++z)
            for (int32_t x = w.Left; x <= w.Right; ++x) {
                if (tool != SculptSquare && SculptWeight(tool, x - w.Cx, z - w.Cz, 7) < 1.0) continue;
                const double h = b.H(x, z);
                EXPECT_NEAR(h, 2.5 * std::round(h / 2.5), 1e-3) << x << "," << z;
            }
    }
    // Sharpness 0 leaves the ground as it was.
    Brushed soft(RoughTerrain());
    const Terrain before = soft.terrain;
    BrushSettings brush = Kind(BrushKind::Terrace);
    brush.TerraceSharpness = 0.0f;
    BrushStep(soft.terrain, soft.mesh, Shape(7), brush, CursorAt(30, 26), 0.0f, 0.0f);
    EXPECT_EQ(test::CountChanged(before, soft.terrain), 0);
}

TEST(NoiseBrush, TheSameSeedGivesTheSameBytes) {
    auto noisy = [](uint32_t seed) {
        Brushed b(RoughTerrain());
        BrushSettings brush = Kind(BrushKind::Noise, 70);
        brush.NoiseAmplitude = 3.0f;
        brush.NoiseFeatureSize = 9.0f;
        brush.NoiseSeed = seed;
        for (int32_t k = 0; k < 5; ++k)
            BrushStep(b.terrain, b.mesh, Shape(9, SculptCurve), brush, CursorAt(20 + 4 * k, 26), 0.0f, 0.0f);
        return b.terrain;
    };
    const Terrain a = noisy(7), again = noisy(7), other = noisy(8);
    ASSERT_EQ(a.Heights.StorageRows() * a.Heights.StorageCols(),
              again.Heights.StorageRows() * again.Heights.StorageCols());
    EXPECT_EQ(std::memcmp(a.Heights.Row(0), again.Heights.Row(0),
                          a.Heights.StorageRows() * a.Heights.StorageCols() * sizeof(float)),
              0);
    EXPECT_GT(test::CountChanged(a, other), 200);
    const Terrain fresh = RoughTerrain();
    EXPECT_GT(test::CountChanged(a, fresh), 300);
    // The change stays within the amplitude at full weight.
    for (int32_t x = 0; x < 61; ++x) EXPECT_LE(std::abs(a.Heights(26, x) - fresh.Heights(26, x)), 5 * 3.0 * 0.7 + 1e-3);
}

TEST(NoiseBrush, AddsTheNoiseOfEachPointsPlace) {
    Brushed b(RoughTerrain());
    const Terrain before = b.terrain;
    BrushSettings brush = Kind(BrushKind::Noise);
    brush.NoiseAmplitude = 1.5f;
    brush.NoiseFeatureSize = 7.0f;
    brush.NoiseSeed = 99;
    const EffectWindow w = BrushStep(b.terrain, b.mesh, Shape(8), brush, CursorAt(30, 26), 0.0f, 0.0f);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x)
            EXPECT_EQ(b.H(x, z),
                      static_cast<float>(before.Heights(z, x) + 1.5 * BrushNoise(x - 512.0, z - 512.0, 7.0, 99)))
                << x << "," << z;
}

TEST(NoiseBrush, ValuesStayWithinOneAndVaryWithTheFeatureSize) {
    double lo = 1.0, hi = -1.0;
    for (int32_t i = 0; i < 2000; ++i) {
        const double v = BrushNoise(i * 0.37 - 300.0, i * 0.71 - 200.0, 10.0, 3);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.3);
    EXPECT_GT(hi, 0.3);
    EXPECT_EQ(BrushNoise(1.0, 2.0, 0.0, 3), 0.0);
}

TEST(CloneBrush, CopiesTheSourceExactly) {
    Brushed b(RoughTerrain());
    const Terrain before = b.terrain;
    BrushSettings brush = Kind(BrushKind::Clone);
    brush.CloneOffsetX = 17.0f;
    brush.CloneOffsetZ = -9.0f;
    const EffectWindow w = BrushStep(b.terrain, b.mesh, Shape(6), brush, CursorAt(25, 30), 0.0f, 0.0f);
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x)
            EXPECT_EQ(b.H(x, z), before.Heights(z - 9, x + 17)) << x << "," << z;
}

TEST(CloneBrush, AnOverlappingOffsetCopiesTheGroundAsItWas) {
    Brushed b(RoughTerrain());
    const Terrain before = b.terrain;
    BrushSettings brush = Kind(BrushKind::Clone);
    brush.CloneOffsetX = 2.0f;
    BrushStep(b.terrain, b.mesh, Shape(6), brush, CursorAt(25, 30), 0.0f, 0.0f);
    for (int32_t x = 19; x <= 31; ++x) EXPECT_EQ(b.H(x, 30), before.Heights(30, x + 2));
}

TEST(CloneBrush, ASourceOffTheGridLeavesThosePointsAlone) {
    Brushed b(RoughTerrain());
    const Terrain before = b.terrain;
    BrushSettings brush = Kind(BrushKind::Clone);
    brush.CloneOffsetX = -30.0f;
    BrushStep(b.terrain, b.mesh, Shape(6), brush, CursorAt(25, 30), 0.0f, 0.0f);
    EXPECT_EQ(b.H(19, 30), before.Heights(30, 19));  // source column -11
    EXPECT_EQ(b.H(31, 30), before.Heights(30, 1));
}

// A cone: 1 at the centre falling to 0 at the edge, like a radial gradient picture.
StampGrid Cone(int32_t n) {
    StampGrid g{n, n, std::vector<float>(static_cast<std::size_t>(n) * n)};
    const double c = (n - 1) / 2.0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t col = 0; col < n; ++col)
            g.Values[static_cast<std::size_t>(r) * n + col] =
                static_cast<float>(255.0 * std::max(0.0, 1.0 - std::hypot(col - c, r - c) / c));
    return g;
}

TEST(StampBrush, AConeRaisesACone) {
    Brushed b(test::MakeTerrain(41, 41, 10.0f));
    BrushSettings brush = Kind(BrushKind::Stamp);
    brush.StampHeight = 8.0f;
    const StampGrid cone = Cone(64);
    BrushStep(b.terrain, b.mesh, Shape(10), brush, CursorAt(20, 20), 0.0f, 0.0f, &cone);
    EXPECT_NEAR(b.H(20, 20), 18.0, 0.3);
    // The rise falls linearly with the distance from the centre, alike in every direction.
    for (int32_t d = 0; d <= 10; ++d) {
        const double expected = 10.0 + 8.0 * (1.0 - d / 10.0);
        EXPECT_NEAR(b.H(20 + d, 20), expected, 0.35) << d;
        EXPECT_NEAR(b.H(20, 20 - d), expected, 0.35) << d;
    }
    EXPECT_NEAR(b.H(27, 27), 10.0 + 8.0 * (1.0 - std::hypot(7, 7) / 10.0), 0.35);
    EXPECT_EQ(b.H(31, 20), 10.0f);
}

TEST(StampBrush, ANormalisedStampStampsAlike) {
    StampGrid cone = Cone(64), once = Cone(64);
    NormaliseStamp(once);
    EXPECT_TRUE(once.Normalised);
    EXPECT_EQ(once.Values[32 * 64 + 32] <= 1.0f, true);
    BrushSettings brush = Kind(BrushKind::Stamp);
    brush.StampHeight = 8.0f;
    Brushed a(test::MakeTerrain(41, 41, 10.0f)), b(test::MakeTerrain(41, 41, 10.0f));
    BrushStep(a.terrain, a.mesh, Shape(10), brush, CursorAt(20, 20), 0.0f, 0.0f, &cone);
    BrushStep(b.terrain, b.mesh, Shape(10), brush, CursorAt(20, 20), 0.0f, 0.0f, &once);
    for (int32_t x = 10; x <= 30; ++x) EXPECT_NEAR(a.H(x, 20), b.H(x, 20), 1e-5);
}

TEST(StampBrush, TurnsWithTheAngle) {
    // A bar along the stamp's columns: turned a quarter, it lies along the rows.
    StampGrid bar{9, 9, std::vector<float>(81, 0.0f)};
    for (int32_t c = 0; c < 9; ++c) bar.Values[4 * 9 + c] = 1.0f;
    BrushSettings brush = Kind(BrushKind::Stamp);
    brush.StampHeight = 4.0f;
    Brushed flat(test::MakeTerrain(21, 21, 0.0f)), turned(test::MakeTerrain(21, 21, 0.0f));
    BrushStep(flat.terrain, flat.mesh, Shape(4), brush, CursorAt(10, 10), 0.0f, 0.0f, &bar);
    brush.StampAngle = 90.0f;
    BrushStep(turned.terrain, turned.mesh, Shape(4), brush, CursorAt(10, 10), 0.0f, 0.0f, &bar);
    EXPECT_NEAR(flat.H(13, 10), 4.0, 1e-4);
    EXPECT_NEAR(flat.H(10, 13), 0.0, 1e-4);
    EXPECT_NEAR(turned.H(10, 13), 4.0, 1e-4);
    EXPECT_NEAR(turned.H(13, 10), 0.0, 1e-4);
}

TEST(RaiseLowerBrush, IsTheSculptStepAtFullStrengthAndItsShareBelow) {
    Brushed design(RoughTerrain()), full(RoughTerrain()), quarter(RoughTerrain());
    const Terrain before = design.terrain;
    SculptSettings s = Shape(5, SculptPyramid);
    s.SculptMode = SculptAbsolute;
    SculptAtCursor(design.terrain, design.mesh, s, CursorAt(30, 26), 2.0f);
    BrushStep(full.terrain, full.mesh, s, Kind(BrushKind::RaiseLower), CursorAt(30, 26), 2.0f, 0.0f);
    BrushStep(quarter.terrain, quarter.mesh, s, Kind(BrushKind::RaiseLower, 25), CursorAt(30, 26), 2.0f, 0.0f);
    EXPECT_EQ(test::CountChanged(design.terrain, full.terrain), 0);
    for (int32_t x = 25; x <= 35; ++x) {
        const double moved = design.H(x, 26) - before.Heights(26, x);
        EXPECT_NEAR(quarter.H(x, 26) - before.Heights(26, x), 0.25 * moved, 1e-5);
    }
}

TEST(Brushes, NonFiniteHeightsStayUntouched) {
    StampGrid cone = Cone(16);
    for (int32_t k = 0; k < kBrushCount; ++k) {
        Brushed b(RoughTerrain());
        b.terrain.Heights(26, 30) = NAN;
        b.terrain.Heights(27, 31) = INFINITY;
        BrushSettings brush = Kind(static_cast<BrushKind>(k));
        brush.CloneOffsetX = 3.0f;
        BrushStep(b.terrain, b.mesh, Shape(5, SculptCurve), brush, CursorAt(30, 26), 1.0f, 15.0f, &cone);
        StripStep(b.terrain, b.mesh, SculptCurve, 100, Strip{CursorAt(20, 26), CursorAt(40, 27), 5.0, 9.0, 6.0});
        EXPECT_TRUE(std::isnan(b.H(30, 26))) << BrushName(static_cast<BrushKind>(k));
        EXPECT_EQ(b.H(31, 27), INFINITY) << BrushName(static_cast<BrushKind>(k));
    }
}

TEST(Brushes, KeepToTheGridAtItsEdges) {
    StampGrid cone = Cone(16);
    for (int32_t k = 0; k < kBrushCount; ++k) {
        Brushed b(RoughTerrain(31, 27));
        test::MarkSpare(b.terrain);
        BrushSettings brush = Kind(static_cast<BrushKind>(k));
        brush.CloneOffsetX = -4.0f;
        for (const Vector3D& at : {CursorAt(0, 0), CursorAt(30, 26), CursorAt(45, -20)})
            BrushStep(b.terrain, b.mesh, Shape(20, SculptPyramid), brush, at, 1.0f, 5.0f, &cone);
        StripStep(b.terrain, b.mesh, SculptCurve, 100, Strip{CursorAt(-10, -10), CursorAt(40, 40), 5.0, 9.0, 12.0});
        EXPECT_TRUE(test::SpareIntact(b.terrain)) << BrushName(static_cast<BrushKind>(k));
    }
}

TEST(StripWeight, BlendsTheSidesByTheFalloff) {
    EXPECT_EQ(StripWeight(SculptSquare, 3.9, 4.0, 1.0), 1.0);
    EXPECT_EQ(StripWeight(SculptSquare, 4.1, 4.0, 1.0), 0.0);
    EXPECT_NEAR(StripWeight(SculptPyramid, 5.0, 4.0, 1.0), 0.5, 1e-12);
    EXPECT_NEAR(StripWeight(SculptCurve, 5.0, 4.0, 1.0), 0.5, 1e-12);
    EXPECT_EQ(StripWeight(SculptCurve, 6.0, 4.0, 1.0), 0.0);
    EXPECT_EQ(StripWeight(SculptPyramid, NAN, 4.0, 1.0), 0.0);
}

// The demo track's terrain: 205 x 205 points 5 m apart, hills round a lake.
Terrain DemoTerrain() {
    TrackData data;
    FileBuffer buffer;
    const Status loaded = LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", data, buffer);
    EXPECT_TRUE(loaded) << loaded.Text();
    return data.Terra;
}

Vector3D DemoPoint(const Terrain& t, int32_t col, int32_t row) {
    return {col * t.SpacingX - 512.0f, 0.0f, row * t.SpacingZ - 512.0f};
}

// Where a drag over the demo ground goes: the middle, the hills and every
// edge and corner, where the window is cut short.
std::vector<Vector3D> DemoStroke(const Terrain& t) {
    std::vector<Vector3D> at;
    for (const auto& [c, r] : std::vector<std::pair<int32_t, int32_t>>{
             {102, 102}, {40, 160}, {0, 0}, {204, 204}, {0, 120}, {204, 7}, {90, 0}, {11, 204}, {150, 60}})
        at.push_back(DemoPoint(t, c, r));
    return at;
}

bool SameNormals(const TerrainMesh& a, const TerrainMesh& b) {
    return a.TerrainNormals.size() == b.TerrainNormals.size() &&
           std::memcmp(a.TerrainNormals.data(), b.TerrainNormals.data(), a.TerrainNormals.size() * sizeof(Vector3D)) ==
               0;
}

// The falloff's weights are worked out once per tool and size: a step on real
// ground still moves every point exactly its weight's share of the Square
// step's change, to the last bit, at every size and where the window is cut.
TEST(SculptFalloff, EveryPointMovesItsWeightsShareOnTheDemoGround) {
    for (const int16_t tool : {SculptPyramid, SculptCurve})
        for (const int16_t size : {int16_t{1}, int16_t{7}, int16_t{20}}) {
            Terrain t = DemoTerrain();
            SculptSettings s = Shape(size, static_cast<SculptTools>(tool));
            s.SculptMode = SculptAbsolute;
            int32_t wrong = 0;
            for (const Vector3D& at : DemoStroke(t)) {
                const Terrain before = t;
                const float delta = 10.0f;  // ten times a usual step
                const EffectWindow w = SculptAtCursor(t, s, at, delta);
                for (int32_t z = 0; z < t.PointsZ; ++z)
                    for (int32_t x = 0; x < t.PointsX; ++x) {
                        const double h = before.Heights(z, x);
                        float expected = static_cast<float>(h);
                        if (x >= w.Left && x <= w.Right && z >= w.Top && z <= w.Bottom) {
                            const double v = std::clamp(h + delta, static_cast<double>(SculptFloor(t)),
                                                        static_cast<double>(kHeightCeiling));
                            expected = static_cast<float>(h + (v - h) * SculptWeight(tool, x - w.Cx, z - w.Cz, size));
                        }
                        if (std::memcmp(&expected, &t.Heights(z, x), sizeof(float)) != 0) ++wrong;
                    }
            }
            EXPECT_EQ(wrong, 0) << "tool " << tool << " size " << size;
        }
}

// A stroke of each brush over the demo ground leaves the mesh as a full
// rebuild from the heights would make it: the vertices and, worked out only
// around what each step wrote, every normal. Raise/Lower at full strength is
// the sculpt step to the byte, and at a share its normals follow the heights
// it leaves.
TEST(Brushes, AStrokeOnTheDemoGroundLeavesTheMeshARebuildWouldMake) {
    StampGrid cone = Cone(64);
    NormaliseStamp(cone);
    for (const int16_t tool : {SculptSquare, SculptPyramid, SculptCurve})
        for (int32_t k = 0; k < kBrushCount; ++k)
            for (const int32_t strength : {100, 30}) {
                Brushed b(DemoTerrain());
                Brushed design(DemoTerrain());
                const SculptSettings s = Shape(20, static_cast<SculptTools>(tool));
                BrushSettings brush = Kind(static_cast<BrushKind>(k), strength);
                brush.TargetHeight = 35.0f;
                brush.NoiseAmplitude = 20.0f;
                brush.StampHeight = 50.0f;
                brush.CloneOffsetX = 60.0f;
                brush.CloneOffsetZ = -25.0f;
                Vector3D last = DemoPoint(b.terrain, 102, 102);
                for (const Vector3D& at : DemoStroke(b.terrain)) {
                    if (brush.Kind == BrushKind::Slope || brush.Kind == BrushKind::Path)
                        StripStep(b.terrain, b.mesh, tool, strength, Strip{last, at, 30.0, 45.0, 80.0});
                    else
                        BrushStep(b.terrain, b.mesh, s, brush, at, 10.0f, 30.0f, &cone);
                    if (brush.Kind == BrushKind::RaiseLower && strength == 100)
                        SculptAtCursor(design.terrain, design.mesh, s, at, 10.0f);
                    last = at;
                }
                TerrainMesh rebuilt;
                BuildTerrainMesh(b.terrain, rebuilt);
                const std::string what = std::string(BrushName(brush.Kind)) + " tool " + std::to_string(tool) + " at " +
                                         std::to_string(strength) + "%";
                EXPECT_GT(test::CountChanged(b.terrain, DemoTerrain()), 0) << what;
                EXPECT_EQ(std::memcmp(b.mesh.TerrainVertices.data(), rebuilt.TerrainVertices.data(),
                                      rebuilt.TerrainVertices.size() * sizeof(Vector3D)),
                          0)
                    << what;
                EXPECT_TRUE(SameNormals(b.mesh, rebuilt)) << what;
                if (brush.Kind == BrushKind::RaiseLower && strength == 100) {
                    EXPECT_EQ(test::CountChanged(design.terrain, b.terrain), 0) << what;
                    EXPECT_TRUE(SameNormals(design.mesh, b.mesh)) << what;
                }
            }
}

}  // namespace
}  // namespace zq
