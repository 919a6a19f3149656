#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "TraceFixture.h"
#include "editing/Clearance.h"
#include "editing/FitTerrain.h"
#include "geometry/TrackTrace.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using test::CentredTerrain;
using test::TraceOf;

// The corridor aims at the trace height minus the clearance, at full strength out to the half
// width, fading to nothing over the bank. With 2, 4 and 6 the target lies 2 below the trace and
// the effect ends 10 away from it.
FitSettings Fit(FitMode mode, float clearance, float half, float bank) {
    FitSettings s;
    s.Mode = mode;
    s.Clearance = clearance;
    s.HalfWidth = half;
    s.BankWidth = bank;
    return s;
}

// One trace point at (0, 5, 0) over a flat grid 1 m apart: the height a
// point at distance d ends at follows the corridor's profile.
struct ProfileCase {
    // Becomes the suffix of the test's name, so GoogleTest needs it unique within the suite and
    // free of spaces and punctuation.
    const char* name;
    FitMode mode;
    float ground;
    int32_t col, row;  // offset from the centre point
    // Computed in double and narrowed to float just before the comparison.
    double expected;
};

class FitProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(FitProfile, FullWithinTheHalfWidthThenFadingOverTheBank) {
    const ProfileCase& c = GetParam();
    Terrain t = CentredTerrain(9, 1.0f, c.ground);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    FitTerrainToTrack(t, mesh, TraceOf({{{0.0f, 5.0f, 0.0f}}}), Fit(c.mode, 2.0f, 1.0f, 2.0f));
    EXPECT_FLOAT_EQ(t.Heights(static_cast<std::size_t>(4 + c.row), static_cast<std::size_t>(4 + c.col)),
                    static_cast<float>(c.expected));
    EXPECT_EQ(mesh.Vertex(4 + c.col, 4 + c.row).y,
              t.Heights(static_cast<std::size_t>(4 + c.row), static_cast<std::size_t>(4 + c.col)));
}

const double kRoot2 = std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(Corridor, FitProfile,
                         ::testing::Values(ProfileCase{"CarveUnder", FitMode::Carve, 10, 0, 0, 3},
                                           ProfileCase{"CarveAtHalfWidth", FitMode::Carve, 10, 1, 0, 3},
                                           ProfileCase{"CarveCellCornerAlwaysIncluded", FitMode::Carve, 10, 1, 1, 3},
                                           ProfileCase{"CarveDiagonal", FitMode::Carve, 10, -1, -1,
                                                       10 - 7 * (1 - (kRoot2 - 1) / 2)},
                                           ProfileCase{"CarveMidBank", FitMode::Carve, 10, 0, 2, 6.5},
                                           ProfileCase{"CarveBankEnd", FitMode::Carve, 10, 3, 0, 10},
                                           ProfileCase{"CarveNeverRaises", FitMode::Carve, 1, 0, 0, 1},
                                           ProfileCase{"EmbankUnder", FitMode::Embank, 0, 0, 0, 3},
                                           ProfileCase{"EmbankMidBank", FitMode::Embank, 0, -2, 0, 1.5},
                                           ProfileCase{"EmbankNeverLowers", FitMode::Embank, 4, 0, 0, 4},
                                           ProfileCase{"EmbankBeyond", FitMode::Embank, 0, -3, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A rolling terrain 81 x 81 points 1 m apart and a wavy loop over it.
Terrain Rolling(float base) {
    // Heights swing at most 4 either side of the base, so the base alone decides whether the loop
    // runs above the ground, through it or mostly below it.
    Terrain t = CentredTerrain(81, 1.0f, 0.0f);
    for (int32_t z = 0; z < 81; ++z)
        for (int32_t x = 0; x < 81; ++x)
            t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) =
                base + 4.0f * std::sin(0.3f * static_cast<float>(x)) * std::cos(0.2f * static_cast<float>(z));
    return t;
}

// An ellipse reaching 25 in x and 20 in z, well inside the grid's 40, with heights from 3 to 13.
// It is cut into two segments of 201 and 200 points, so the fit and the measurement must both walk
// more than one segment.
TrackTrace Loop() {
    std::vector<Vector3D> a, b;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0 * 2 * 3.14159265358979;
        const Vector3D p{static_cast<float>(25 * std::cos(t)), static_cast<float>(8 + 5 * std::sin(3 * t)),
                         static_cast<float>(20 * std::sin(t))};
        (i <= 200 ? a : b).push_back(p);
    }
    return TraceOf({a, b});
}

// Horizontal distance from a control point to the nearest trace point.
double Nearest(const Terrain& t, const TrackTrace& trace, int32_t col, int32_t row) {
    const double x = ControlPointX(t, col), z = ControlPointZ(t, row);
    // Starts far beyond real distances; a trace without points would return this value and count
    // as out of reach.
    double best = 1e30;
    for (const auto& s : trace.Segments)
        for (const auto& p : s.Points) best = std::min(best, std::hypot(p.Position.x - x, p.Position.z - z));
    return best;
}

TEST(FitTerrainToTrack, AfterACarveEveryTracePointClearsTheGround) {
    // Ground ranges of -4 to 4, 2 to 10 and 10 to 18 against a track between 3 and 13 run from
    // little carving to a deep cut.
    for (float base : {0.0f, 6.0f, 14.0f}) {
        Terrain t = Rolling(base);
        const Terrain before = t;
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        const TrackTrace trace = Loop();
        FitTerrainToTrack(t, mesh, trace, Fit(FitMode::Carve, 2, 4, 6));
        const ClearanceReport r = MeasureClearance(t, trace, 2.0f);
        EXPECT_EQ(r.Points, 401);
        EXPECT_GE(r.MinClearance, 2.0f - 0.001f) << "base " << base;
        for (int32_t z = 0; z < 81; ++z)
            for (int32_t x = 0; x < 81; ++x) {
                const float h0 = before.Heights(z, x), h1 = t.Heights(z, x);
                EXPECT_LE(h1, h0) << "never raised";
                // Half width 4 plus bank 6 ends the corridor at 10. The small margin keeps
                // rounding in the distance from failing a point right on that edge.
                if (Nearest(t, trace, x, z) > 10.0 + 1e-6) {
                    EXPECT_EQ(h1, h0) << x << "," << z;
                }
            }
        // The normals follow: a rebuild gives the very same mesh.
        TerrainMesh fresh;
        BuildTerrainMesh(t, fresh);
        EXPECT_EQ(fresh.TerrainNormals, mesh.TerrainNormals) << "base " << base;
        EXPECT_EQ(fresh.TerrainVertices, mesh.TerrainVertices);
    }
}

TEST(FitTerrainToTrack, CarveStopsAtTheFloor) {
    Terrain t = CentredTerrain(9, 1.0f, 5.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    // The target would be -9 - 2 = -11, which the fit holds at -10.
    FitTerrainToTrack(t, mesh, TraceOf({{{0.0f, -9.0f, 0.0f}}}), Fit(FitMode::Carve, 2, 1, 1));
    EXPECT_EQ(t.Heights(4, 4), -10.0f);
    t.Heights(4, 4) = -12.0f;  // already below the floor: left there
    FitTerrainToTrack(t, mesh, TraceOf({{{0.0f, -9.0f, 0.0f}}}), Fit(FitMode::Carve, 2, 1, 1));
    EXPECT_EQ(t.Heights(4, 4), -12.0f);
}

// The demo track (a real circuit with a lift, drops and curves) and its terrain.
struct DemoTrack {
    TrackData data;
    TrackTrace trace;
};

const DemoTrack& Demo() {
    static const DemoTrack demo = [] {
        DemoTrack d;
        FileBuffer buffer;
        EXPECT_TRUE(LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", d.data, buffer));
        EXPECT_TRUE(TraceTrack(d.data, d.trace));
        return d;
    }();
    return demo;
}

// The demo's ground with rolling hills 0..8 m added: some stretches of the
// track come within 2 m of it, some go under it, most stay well clear.
Terrain DemoHills() {
    Terrain t = Demo().data.Terra;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x)
            t.Heights(z, x) +=
                4.0f + 4.0f * std::sin(0.21f * static_cast<float>(x)) * std::cos(0.17f * static_cast<float>(z));
    return t;
}

// What an embankment did to the trace points over the grid.
struct EmbankOutcome {
    int open = 0, close = 0, tunnels = 0;  // by their clearance before: >= C, 0..C, < 0
    int broken = 0;                        // open or close points now below min(C, before) - 0.001
    double lowest = 1e30;                  // the least clearance - min(C, before) of those
    int withinTenth = 0;                   // open points that end within 0.1 m of C
    double excess = 0.0;                   // mean clearance - C over the open points
};

EmbankOutcome Embank(Terrain& t, const TrackTrace& trace, const FitSettings& s) {
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const ClearanceReport was = MeasureClearance(t, trace, s.Clearance);
    FitTerrainToTrack(t, mesh, trace, s);
    const ClearanceReport now = MeasureClearance(t, trace, s.Clearance);
    EmbankOutcome o;
    EXPECT_EQ(was.Samples.size(), now.Samples.size());
    for (std::size_t i = 0; i < now.Samples.size() && i < was.Samples.size(); ++i) {
        if (!was.Samples[i].HasGround) continue;
        const double c0 = was.Samples[i].Clearance, c1 = now.Samples[i].Clearance;
        if (c0 < 0.0) {
            ++o.tunnels;
            continue;
        }
        const double bound = std::min(static_cast<double>(s.Clearance), c0);
        o.lowest = std::min(o.lowest, c1 - bound);
        if (c1 < bound - 0.001) ++o.broken;
        if (c0 < s.Clearance) {
            ++o.close;
            continue;
        }
        ++o.open;
        o.withinTenth += c1 - s.Clearance < 0.1;
        o.excess += c1 - s.Clearance;
    }
    if (o.open > 0) o.excess /= o.open;
    for (int32_t z = 0; z < t.PointsZ; ++z)
        for (int32_t x = 0; x < t.PointsX; ++x) EXPECT_GE(t.Heights(z, x), before.Heights(z, x)) << "never lowered";
    // The normals follow: a rebuild gives the very same mesh.
    TerrainMesh fresh;
    BuildTerrainMesh(t, fresh);
    EXPECT_EQ(fresh.TerrainNormals, mesh.TerrainNormals);
    EXPECT_EQ(fresh.TerrainVertices, mesh.TerrainVertices);
    return o;
}

struct EmbankCase {
    const char* name;
    std::function<Terrain()> terrain;
    std::function<TrackTrace()> trace;
    FitSettings settings;
    bool hasClose, hasTunnels;
};

void PrintTo(const EmbankCase& c, std::ostream* os) { *os << c.name; }

class EmbankOnTracks : public ::testing::TestWithParam<EmbankCase> {};

// Embank raises the ground up to C below every open trace point and never
// above that, nor above where a close one already had it: on a slope, raising
// a corner toward a higher trace point must not lift the ground under a lower
// one. And it does raise: most open points end within a tenth of C.
TEST_P(EmbankOnTracks, RaisesTheGroundUpToTheClearanceAndNeverAbove) {
    const EmbankCase& c = GetParam();
    Terrain t = c.terrain();
    const EmbankOutcome o = Embank(t, c.trace(), c.settings);
    EXPECT_EQ(o.broken, 0) << "lowest clearance - min(C, before): " << o.lowest;
    EXPECT_GT(o.open, 0);
    EXPECT_EQ(o.close > 0, c.hasClose);
    EXPECT_EQ(o.tunnels > 0, c.hasTunnels);
    EXPECT_GE(o.withinTenth, o.open * 2 / 3);
    EXPECT_LT(o.excess, 0.25);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, EmbankOnTracks,
    ::testing::Values(
        EmbankCase{"LoopOverLowHills", [] { return Rolling(-6.0f); }, Loop, Fit(FitMode::Embank, 2, 4, 6), false,
                   false},
        EmbankCase{"LoopOverHills", [] { return Rolling(0.0f); }, Loop, Fit(FitMode::Embank, 2, 4, 6), true, false},
        EmbankCase{"LoopThroughHills", [] { return Rolling(6.0f); }, Loop, Fit(FitMode::Embank, 2, 4, 6), true, true},
        EmbankCase{"Demo", [] { return Demo().data.Terra; }, [] { return Demo().trace; }, Fit(FitMode::Embank, 2, 4, 6),
                   false, false},
        EmbankCase{"DemoNarrow", [] { return Demo().data.Terra; }, [] { return Demo().trace; },
                   Fit(FitMode::Embank, 3, 1, 0), false, false},
        EmbankCase{"DemoWide", [] { return Demo().data.Terra; }, [] { return Demo().trace; },
                   Fit(FitMode::Embank, 0.5f, 8, 12), false, false},
        EmbankCase{"DemoBuried", [] { return Demo().data.Terra; }, [] { return Demo().trace; },
                   Fit(FitMode::Embank, -3, 4, 6), false, false},
        EmbankCase{"DemoOverHills", DemoHills, [] { return Demo().trace; }, Fit(FitMode::Embank, 2, 4, 6), true, true},
        EmbankCase{"DemoOverHillsDeep", DemoHills, [] { return Demo().trace; }, Fit(FitMode::Embank, 5, 2, 3), true,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitTerrainToTrack, EmbankOnASlopeKeepsTheLowerPointsClear) {
    // The track runs level 1 m over the ground, then climbs steeply: the
    // level stretch keeps its ground exactly, the climb gets ground up to
    // 2 m under it, and no corner raised for the climb lifts the ground
    // under the level stretch or under a lower point of the climb.
    Terrain t = CentredTerrain(13, 1.0f, 0.0f);
    std::vector<Vector3D> points;
    for (float x = -5.0f; x <= 5.0f + 1e-4f; x += 0.25f) points.push_back({x, x < 0.0f ? 1.0f : 1.0f + 3.0f * x, 0.3f});
    const TrackTrace trace = TraceOf({points});
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    FitTerrainToTrack(t, mesh, trace, Fit(FitMode::Embank, 2, 2, 2));
    const ClearanceReport r = MeasureClearance(t, trace, 2.0f);
    for (const PointClearance& p : r.Samples) {
        const float x = p.Position.x;
        if (x < 0.0f) {
            EXPECT_EQ(p.Ground, 0.0f) << "x " << x;
        } else {
            EXPECT_GE(p.Clearance, std::min(2.0f, p.Position.y) - 0.001f) << "x " << x;
        }
        if (x >= 2.0f) {
            EXPECT_LT(p.Clearance, 2.1f) << "x " << x;
        }
    }
}

TEST(FitTerrainToTrack, EmbankOnTheLoopLeavesThePointsFarFromTheTrackAlone) {
    Terrain t = Rolling(0.0f);
    const Terrain before = t;
    const TrackTrace trace = Loop();
    Embank(t, trace, Fit(FitMode::Embank, 2, 4, 6));
    for (int32_t z = 0; z < 81; ++z)
        for (int32_t x = 0; x < 81; ++x)
            if (Nearest(t, trace, x, z) > 10.0 + 1e-6) {
                EXPECT_EQ(t.Heights(z, x), before.Heights(z, x)) << x << "," << z;
            }
}

TEST(FitTerrainToTrack, EmbankLeavesTheGroundOverATunnelAlone) {
    // The track dips through a hill: the points over it stay as they were.
    Terrain t = CentredTerrain(21, 1.0f, 0.0f);
    // Column 13 is x = 3, so from there eastwards the ground stands at 9, 4 above the track.
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t x = 13; x < 21; ++x) t.Heights(z, x) = 9.0f;
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    std::vector<Vector3D> line;
    // Steps of 0.5 are exact in float, so the last point lands on x = 10 and the line spans the
    // grid.
    for (float x = -10.0f; x <= 10.0f; x += 0.5f) line.push_back({x, 5.0f, 0.0f});
    FitTerrainToTrack(t, mesh, TraceOf({line}), Fit(FitMode::Embank, 2, 2, 0));
    EXPECT_EQ(t.Heights(10, 5), 3.0f) << "open ground under the track is raised";
    for (int32_t z = 8; z <= 12; ++z)
        for (int32_t x = 14; x < 21; ++x) EXPECT_EQ(t.Heights(z, x), before.Heights(z, x)) << x << "," << z;
}

TEST(FitTerrainToTrack, OnlyTheLimitChangesWhenOneIsGiven) {
    Terrain t = CentredTerrain(21, 1.0f, 10.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    std::vector<Vector3D> line;
    for (float x = -10.0f; x <= 10.0f; x += 0.5f) line.push_back({x, 5.0f, 0.0f});
    EffectWindow w;
    w.Left = 2;
    w.Right = 4;
    w.Top = 9;
    w.Bottom = 11;
    // Half width 1 with no bank covers rows 9 to 11 along the whole line. The window's bounds are
    // inclusive, so 3 columns by 3 rows change, and the return value counts those 9 points.
    const int32_t changed = FitTerrainToTrack(t, mesh, TraceOf({line}), Fit(FitMode::Carve, 2, 1, 0), &w);
    EXPECT_EQ(changed, 9);
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t x = 0; x < 21; ++x) {
            const bool inside = x >= 2 && x <= 4 && z >= 9 && z <= 11;
            EXPECT_EQ(t.Heights(z, x), inside ? 3.0f : 10.0f) << x << "," << z;
        }
}

TEST(FitTerrainToTrack, RefusesSettingsThatMakeNoCorridor) {
    Terrain t = CentredTerrain(5, 1.0f, 10.0f);
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    for (const FitSettings& s :
         {Fit(FitMode::Carve, NAN, 4, 6), Fit(FitMode::Carve, 2, -1, 6), Fit(FitMode::Carve, 2, 4, INFINITY),
          Fit(FitMode::Embank, 2, 100.5f, 6), Fit(FitMode::Carve, -201, 4, 6)}) {
        EXPECT_FALSE(FitSettingsValid(s));
        EXPECT_EQ(FitTerrainToTrack(t, mesh, TraceOf({{{0, 5, 0}}}), s), 0);
    }
    EXPECT_EQ(t.Heights, before.Heights);
    EXPECT_TRUE(FitSettingsValid(Fit(FitMode::Embank, -200, 100, 100)));
}

FitSettings EnvelopeFit(FitMode mode, float clearance, float half, float bank) {
    FitSettings s = Fit(mode, clearance, half, bank);
    s.FitEnvelope = true;
    return s;
}

// The loop banked into its turns by 40 degrees, over the rolling terrain.
TrackTrace BankedLoop() {
    TrackTrace trace = Loop();
    test::FrameAlong(trace, -0.7f);
    return trace;
}

TEST(FitTerrainToTrack, AfterAnEnvelopeCarveEveryEnvelopePointClearsTheGround) {
    struct Case {
        const char* name;
        std::function<Terrain()> terrain;
        std::function<TrackTrace()> trace;
    };
    const Case cases[] = {{"BankedLoopOverHills", [] { return Rolling(6.0f); }, BankedLoop},
                          {"BankedLoopOverLowHills", [] { return Rolling(0.0f); }, BankedLoop},
                          {"DemoOverHills", DemoHills, [] { return Demo().trace; }}};
    for (const Case& c : cases) {
        Terrain t = c.terrain();
        const Terrain before = t;
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        const TrackTrace trace = c.trace();
        const FitSettings s = EnvelopeFit(FitMode::Carve, 2, 4, 6);
        const ClearanceReport was = MeasureEnvelopeClearance(t, trace, s.Train, 2.0f);
        ASSERT_LT(was.MinClearance, 1.5f) << c.name << ": something to carve";
        EXPECT_GT(FitTerrainToTrack(t, mesh, trace, s), 0);
        const ClearanceReport now = MeasureEnvelopeClearance(t, trace, s.Train, 2.0f);
        EXPECT_EQ(now.Points, was.Points);
        EXPECT_GE(now.MinClearance, 1.999f) << c.name;
        EXPECT_EQ(now.PointsBelow, 0) << c.name;
        // The plain carve leaves the envelope short where the track banks.
        Terrain plain = c.terrain();
        TerrainMesh plainMesh;
        BuildTerrainMesh(plain, plainMesh);
        FitTerrainToTrack(plain, plainMesh, trace, Fit(FitMode::Carve, 2, 4, 6));
        EXPECT_LT(MeasureEnvelopeClearance(plain, trace, s.Train, 2.0f).MinClearance, 1.99f) << c.name;
        for (int32_t z = 0; z < t.PointsZ; ++z)
            for (int32_t x = 0; x < t.PointsX; ++x) ASSERT_LE(t.Heights(z, x), before.Heights(z, x)) << "never raised";
        TerrainMesh fresh;
        BuildTerrainMesh(t, fresh);
        EXPECT_EQ(fresh.TerrainNormals, mesh.TerrainNormals) << c.name;
    }
}

TEST(FitTerrainToTrack, AnEnvelopeEmbankmentRisesUnderTheTrainAndNeverIntoIt) {
    Terrain t = Rolling(-6.0f);
    const TrackTrace trace = BankedLoop();
    const FitSettings s = EnvelopeFit(FitMode::Embank, 2, 4, 6);
    const ClearanceReport was = MeasureEnvelopeClearance(t, trace, s.Train, 2.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    EXPECT_GT(FitTerrainToTrack(t, mesh, trace, s), 0);
    const ClearanceReport now = MeasureEnvelopeClearance(t, trace, s.Train, 2.0f);
    ASSERT_EQ(now.Samples.size(), was.Samples.size());
    int near = 0;
    for (std::size_t i = 0; i < now.Samples.size(); ++i) {
        const double bound = std::min(2.0, static_cast<double>(was.Samples[i].Clearance));
        // Held at points a quarter metre apart: between them the ground bulges by millimetres.
        EXPECT_GE(now.Samples[i].Clearance, bound - 0.01) << i;
        near += now.Samples[i].Clearance < 2.2f;
    }
    EXPECT_GT(near, static_cast<int>(now.Samples.size()) / 2) << "the ground came up";
}

// A straight track at 5 m along X through a ridge across it (17 m at x = 0,
// down to the plain at 0 by |x| = 30), over a grid 1 m apart.
Terrain Ridge() {
    Terrain t = CentredTerrain(101, 1.0f, 0.0f);
    for (int32_t z = 0; z < 101; ++z)
        for (int32_t x = 0; x < 101; ++x)
            t.Heights(z, x) = static_cast<float>(std::max(0.0, 17.0 - 17.0 * std::abs(x - 50.0) / 30.0));
    return t;
}

TEST(CutPortals, AStraightTrackThroughAHillGetsTwoCutsAndKeepsTheHill) {
    Terrain t = Ridge();
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const TrackTrace trace = TraceOf({test::Line(-45.0f, 45.0f, 0.5f, 5.0f)});
    const PortalSettings s;  // cover 3, half-width 4, 60 degrees, 2 m under the track
    const std::vector<TunnelStretch> found = FindTunnels(t, trace, s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_GT(CutPortals(t, mesh, trace, s), 0);

    // The tunnel is where the ridge stands more than 2.2 + 3 m over the
    // track: |x| < 30 (12 - 5.2) / 17 = 12. The approaches run on to where the
    // ground is 2 m under the track: |x| = 30 (1 - 3 / 17) = 24.7.
    const double mouth = 30.0 * (12.0 - 5.2) / 17.0, open = 30.0 * (1.0 - 3.0 / 17.0);
    const auto x = [&](int32_t i) { return trace.Segments[0].Points[static_cast<std::size_t>(i)].Position.x; };
    const TunnelStretch& tunnel = found[0];
    EXPECT_NEAR(x(tunnel.First), -mouth, 0.5);
    EXPECT_NEAR(x(tunnel.Last), mouth, 0.5);
    // Each cut's inner end meets the cover height; its outer end the open ground.
    EXPECT_EQ(tunnel.CutBeforeLast, tunnel.First - 1);
    EXPECT_EQ(tunnel.CutAfterFirst, tunnel.Last + 1);
    EXPECT_NEAR(x(tunnel.CutBeforeFirst), -open, 0.5);
    EXPECT_NEAR(x(tunnel.CutAfterLast), open, 0.5);
    double depthAtMouth = 0.0;
    ASSERT_TRUE(GroundHeightAt(before, x(tunnel.CutBeforeLast), 0.0, depthAtMouth));
    EXPECT_LE(depthAtMouth - 5.0, 5.2);
    EXPECT_GT(depthAtMouth - 5.0, 5.2 - 0.25);

    const ClearanceReport r = MeasureClearance(t, trace, 2.0f);
    int inCut = 0;
    for (const PointClearance& p : r.Samples) {
        const double ax = std::abs(p.Position.x);
        if (ax > mouth + 0.5 && ax < open) {
            EXPECT_GE(p.Clearance, 1.999f) << "the cut at x " << p.Position.x;
            ++inCut;
        }
        if (ax < mouth - 1.5) {
            EXPECT_LT(p.Clearance, -5.2f) << "still in the hill at x " << p.Position.x;
        }
    }
    EXPECT_GT(inCut, 20);
    const double rise = std::tan(60.0 * 3.14159265358979 / 180.0);
    for (int32_t row = 0; row < 101; ++row)
        for (int32_t col = 0; col < 101; ++col) {
            const double cx = col - 50.0, cz = row - 50.0;
            const float h0 = before.Heights(row, col), h1 = t.Heights(row, col);
            EXPECT_LE(h1, h0);
            // The hill over the tunnel stays, up to the portal's face.
            if (std::abs(cx) < mouth - 1.5) {
                EXPECT_EQ(h1, h0) << cx << "," << cz;
            }
            // Beyond the open ground nothing changes.
            if (std::abs(cx) > open + 1.0) {
                EXPECT_EQ(h1, h0) << cx << "," << cz;
            }
            // Beside the cut the banks rise at 60 degrees from its floor at 3 m.
            if (std::abs(cx) > mouth + 1.0 && std::abs(cx) < open - 1.0) {
                const double d = std::abs(cz);
                const double bank = 3.0 + std::max(0.0, d - 4.0) * rise;
                EXPECT_NEAR(h1, std::min(static_cast<double>(h0), bank), 1e-4) << cx << "," << cz;
            }
        }
    // A second cut finds nothing more to do; the hill still makes a tunnel.
    EXPECT_EQ(CutPortals(t, mesh, trace, s), 0);
    EXPECT_EQ(FindTunnels(t, trace, s).size(), 1u);
    TerrainMesh fresh;
    BuildTerrainMesh(t, fresh);
    EXPECT_EQ(fresh.TerrainNormals, mesh.TerrainNormals);
}

TEST(CutPortals, NoTunnelNoCut) {
    // Under a shallow hill (less than the cover over the train) the track is
    // no tunnel: carve is the tool for it, and portals leave it.
    Terrain t = CentredTerrain(41, 1.0f, 0.0f);
    for (int32_t z = 0; z < 41; ++z)
        for (int32_t x = 0; x < 41; ++x) t.Heights(z, x) = 8.0f;
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    EXPECT_TRUE(FindTunnels(t, TraceOf({test::Line(-15.0f, 15.0f, 0.5f, 5.0f)}), PortalSettings{}).empty());
    EXPECT_EQ(CutPortals(t, mesh, TraceOf({test::Line(-15.0f, 15.0f, 0.5f, 5.0f)}), PortalSettings{}), 0);
    EXPECT_EQ(t.Heights, before.Heights);
}

TEST(CutPortals, RefusesSettingsThatMakeNoPortal) {
    const auto with = [](float cover, float half, float slope) {
        PortalSettings s;
        s.Cover = cover;
        s.HalfWidth = half;
        s.SlopeDegrees = slope;
        return s;
    };
    EXPECT_TRUE(PortalSettingsValid(PortalSettings{}));
    EXPECT_TRUE(PortalSettingsValid(with(0.0f, 0.0f, 89.0f)));
    for (const PortalSettings& s : {with(-1, 4, 60), with(3, -1, 60), with(3, 4, 0), with(3, 4, 90), with(NAN, 4, 60),
                                    with(3, 101, 60), with(3, 4, INFINITY)})
        EXPECT_FALSE(PortalSettingsValid(s));
    Terrain t = Ridge();
    const Terrain before = t;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    EXPECT_EQ(CutPortals(t, mesh, TraceOf({test::Line(-45.0f, 45.0f, 0.5f, 5.0f)}), with(3, 4, 95)), 0);
    EXPECT_EQ(t.Heights, before.Heights);
}

TEST(CutPortals, FitWithPortalsCarvesTheTrackButKeepsTheHillOverTheTunnel) {
    const TrackTrace trace = TraceOf({test::Line(-45.0f, 45.0f, 0.5f, 5.0f)});
    Terrain withPortals = Ridge(), plain = Ridge();
    const Terrain before = Ridge();
    TerrainMesh a, b;
    BuildTerrainMesh(withPortals, a);
    BuildTerrainMesh(plain, b);
    EXPECT_GT(FitTerrainWithPortals(withPortals, a, trace, Fit(FitMode::Carve, 2, 4, 6), PortalSettings{}), 0);
    FitTerrainToTrack(plain, b, trace, Fit(FitMode::Carve, 2, 4, 6));
    // The plain carve cuts through the ridge; with portals the ridge stays
    // over the tunnel and only the approaches are cut.
    EXPECT_EQ(withPortals.Heights(50, 50), before.Heights(50, 50));
    EXPECT_EQ(plain.Heights(50, 50), 3.0f);
    const double mouth = 30.0 * (12.0 - 5.2) / 17.0;
    for (int32_t row = 0; row < 101; ++row)
        for (int32_t col = 0; col < 101; ++col)
            if (std::abs(col - 50.0) < mouth - 1.5) {
                EXPECT_EQ(withPortals.Heights(row, col), before.Heights(row, col)) << col << "," << row;
            }
    const ClearanceReport r = MeasureClearance(withPortals, trace, 2.0f);
    for (const PointClearance& p : r.Samples)
        if (std::abs(p.Position.x) > mouth + 0.5) {
            EXPECT_GE(p.Clearance, 1.999f) << p.Position.x;
        }
    TerrainMesh fresh;
    BuildTerrainMesh(withPortals, fresh);
    EXPECT_EQ(fresh.TerrainNormals, a.TerrainNormals);
}

}  // namespace
}  // namespace zq
