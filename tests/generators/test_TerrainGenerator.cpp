#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ScriptedRandom.h"
#include "editing/Clearance.h"
#include "generators/TerrainGenerator.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using testing_support::ScriptedRandom;

// Builds the state as it stands after a Generate, but with one known value everywhere. The map has
// a point more than its size in each direction, so indices run from 0 to 256 inclusive. Both
// shifts start out equal.
GeneratorState FlatMap(float value, int32_t waterShift = 100) {
    GeneratorState s;
    s.GeneratorMap.assign(static_cast<std::size_t>(s.MapWidth + 1) * (s.MapHeight + 1), value);
    s.Generated = true;
    s.WaterShift = waterShift;
    s.ShiftAtGenerate = waterShift;
    return s;
}

// Puts all points into a single segment. PointCount is a field of its own beside the vector and
// has to be set to match it.
TrackTrace TraceThrough(std::vector<Vector3D> points) {
    TrackTrace trace;
    TracedSegment seg;
    for (const Vector3D& p : points) {
        TracePoint tp;
        tp.Position = p;
        seg.Points.push_back(tp);
    }
    seg.PointCount = static_cast<int32_t>(seg.Points.size());
    trace.Segments.push_back(seg);
    return trace;
}

TEST(TerrainGenerator, RoughnessIsTheSliderSumCappedAt255) {
    const struct {
        int32_t maxLand, water;
        float roughness;
    } cases[] = {{150, 200, 255.0f}, {10, 10, 20.0f}, {150, 100, 250.0f}};
    // 150 + 200 = 350 is capped at 255, while 10 + 10 = 20 and 150 + 100 = 250 stay as they are.
    for (const auto& c : cases) {
        GeneratorState s;
        SeededRandom random;
        GenerateRequest request;
        request.maxLandSlider = c.maxLand;
        request.waterSlider = c.water;
        RunGenerate(s, random, request, TrackTrace{}, false);
        EXPECT_EQ(s.Roughness, c.roughness) << c.maxLand << "+" << c.water;
        EXPECT_EQ(s.ShiftAtGenerate, c.water);
        EXPECT_TRUE(s.Generated);
    }
}

TEST(TerrainGenerator, DisplacementShrinksByIntegerDivisionByDepth) {
    // Roughness 20: the largest draw gives round(19.99998) = 20, then 20 / depth.
    const struct {
        int32_t depth;
        float up;  // d2 >= 0.5 keeps the sign
    } cases[] = {{1, 20.0f}, {2, 10.0f}, {3, 6.0f}, {7, 2.0f}, {8, 2.0f}};
    // The division drops the fraction: 20 / 3 gives 6 and 20 / 8 gives 2. Depths 7 and 8 therefore
    // move a point equally far.
    for (const auto& c : cases) {
        for (const bool down : {false, true}) {
            GeneratorState s = FlatMap(0.0f);
            s.Roughness = 20.0f;
            s.Depth = c.depth;
            s.Map(0, 0) = 100.0f;
            s.Map(2, 0) = 101.0f;
            // The first draw sets the size of the displacement, the second its sign; 0.4999 and
            // 0.5 lie on either side of the switch.
            ScriptedRandom random({0.9999999f, down ? 0.4999f : 0.5f});
            const float v = DisplaceMidpoint(s, random, 0, 0, 1, 0, 2, 0);
            // (100 + 101 + 1) / 2 = 101, the raised mean.
            EXPECT_EQ(v, 101.0f + (down ? -c.up : c.up)) << "depth " << c.depth;
            EXPECT_EQ(s.Map(1, 0), v);
            EXPECT_EQ(random.count, 2u);
        }
    }
}

TEST(TerrainGenerator, MidpointsAreKeptWithin1To250) {
    GeneratorState s = FlatMap(0.0f);
    s.Roughness = 255.0f;
    s.Depth = 1;
    // The raised mean is (2 + 2 + 1) / 2 = 2.5 and the draw of 0.9 at roughness 255 moves it by
    // about 230, far below 1. From 240 the same move upwards passes 250.
    s.Map(0, 0) = s.Map(2, 0) = 2.0f;
    ScriptedRandom low({0.9f, 0.1f});
    EXPECT_EQ(DisplaceMidpoint(s, low, 0, 0, 1, 0, 2, 0), 1.0f);
    s.Map(0, 0) = s.Map(2, 0) = 240.0f;
    ScriptedRandom high({0.9f, 0.9f});
    EXPECT_EQ(DisplaceMidpoint(s, high, 0, 0, 1, 0, 2, 0), 250.0f);
}

TEST(TerrainGenerator, EveryMapPointIsReachedAndStaysWithinItsRange) {
    GeneratorState s;
    SeededRandom random;
    GenerateMap(s, random, 4242, 256, 256, 255);
    ASSERT_TRUE(s.HasMap());
    // DisplaceMidpoint divides by Depth, so the count must be back at 0 once the map is finished.
    EXPECT_EQ(s.Depth, 0);
    for (int32_t y = 0; y <= 256; ++y)
        for (int32_t x = 0; x <= 256; ++x) {
            const float v = s.Map(x, y);
            // A point left at 0 would fail this lower bound, which is how a gap in the subdivision
            // shows up.
            ASSERT_GE(v, 1.0f) << x << "," << y;
            ASSERT_LT(v, 256.0f) << x << "," << y;
            const bool corner = (x == 0 || x == 256) && (y == 0 || y == 256);
            // Edge midpoints stop at 250; a centre averages four of them plus a half.
            if (!corner) {
                ASSERT_LE(v, 250.5f) << x << "," << y;
            }
        }
}

TEST(TerrainGenerator, TheSameSeedGivesTheSameTerrain) {
    // State and random source are new on each call, so nothing but the seed can make two maps
    // differ.
    const auto generate = [](uint32_t seed) {
        GeneratorState s;
        SeededRandom random;
        GenerateRequest request;
        request.seed = seed;
        RunGenerate(s, random, request, TraceThrough({{0, 10, 0}, {30, 12, 0}}), true);
        return s.GeneratorMap;
    };
    EXPECT_EQ(generate(7), generate(7));
    EXPECT_NE(generate(7), generate(8));
}

TEST(TerrainGenerator, InvalidSizesOrRoughnessDoNothing) {
    GeneratorState s;
    SeededRandom random;
    // A width of 0 and a roughness of 0 are each refused before a map exists.
    GenerateMap(s, random, 1, 0, 256, 20);
    GenerateMap(s, random, 1, 256, 256, 0);
    EXPECT_FALSE(s.HasMap());
    // Modifiers before the first Generate leave the (empty) map alone.
    SoftenMap(s);
    CutTrackPath(s, TraceThrough({{0, 0, 0}}), true, 100);
    EXPECT_TRUE(s.GeneratorMap.empty());
}

TEST(TerrainGenerator, GeneratedHeightsConvertAsOkDoes) {
    const struct {
        float map;
        bool water;
        int32_t shift;
        float height;
    } cases[] = {
        {1.0f, true, 200, -10.0f},    // -199 clamped
        {10.0f, false, 100, 0.0f},    // 5.8 - 100 < 0
        {255.0f, false, 10, 137.9f},  // 147.9 - 10
        {250.0f, true, 10, 150.0f},   // 240 clamped
        {120.0f, true, 100, 20.0f},
    };
    // With water the height is map - shift, kept within -10 and 150. Without it the map value is
    // first scaled by 0.58, as in 255 x 0.58 = 147.9, and the result does not go below 0. That
    // factor has no exact float, hence the comparison with a tolerance.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(GeneratedHeight(c.map, c.water, c.shift, c.shift), c.height) << c.map;
}

TEST(TerrainGenerator, OkReplacesTheTerrainWith256SquaredAtSpacing4) {
    GeneratorState s;
    SeededRandom random;
    RunGenerate(s, random, GenerateRequest{}, TrackTrace{}, false);
    Terrain terrain;
    terrain.PointsX = terrain.PointsZ = 205;
    terrain.Heights.Allocate(205, 205);
    DocumentState doc;
    doc.TerrainModified = true;
    UndoHistory history;
    StartHistory(history, false);
    TerrainMesh mesh;
    ASSERT_TRUE(ApplyGeneratedTerrain(s, true, 100, 150, terrain, doc, history, mesh));

    EXPECT_EQ(terrain.PointsX, 256);
    EXPECT_EQ(terrain.PointsZ, 256);
    EXPECT_EQ(terrain.SpacingX, 4.0f);
    EXPECT_EQ(terrain.SpacingZ, 4.0f);
    EXPECT_TRUE(terrain.WaterEnabled);
    EXPECT_EQ(terrain.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(terrain.DetailRepeats, 150.0f);
    ASSERT_EQ(terrain.Heights.StorageCols(), 257u);
    ASSERT_EQ(terrain.Heights.StorageRows(), 257u);
    for (std::size_t i = 0; i <= 256; ++i) {
        EXPECT_EQ(terrain.Heights(256, i), 0.0f);
        EXPECT_EQ(terrain.Heights(i, 256), 0.0f);
    }
    EXPECT_EQ(terrain.Heights(17, 33), GeneratedHeight(s.Map(33, 17), true, 100, 100));
    EXPECT_TRUE(doc.TerrainPresent);
    EXPECT_TRUE(doc.TerrainModified);  // generated work is not saved yet
    EXPECT_EQ(mesh.PointsX, 256);
    // One step, which brings the old terrain back.
    EXPECT_EQ(UndoName(history), "Auto-Generate");
    UndoChange(DocumentDoor{terrain, mesh, doc, history});
    EXPECT_EQ(terrain.PointsX, 205);
    EXPECT_FALSE(doc.TerrainModified);
}

TEST(TerrainGenerator, OkWithoutAMapChangesNothing) {
    GeneratorState s;
    Terrain terrain;
    DocumentState doc;
    UndoHistory history;
    TerrainMesh mesh;
    EXPECT_FALSE(ApplyGeneratedTerrain(s, true, 100, 150, terrain, doc, history, mesh));
    EXPECT_EQ(terrain.PointsX, 0);
    EXPECT_FALSE(doc.TerrainPresent);
}

TEST(TerrainGenerator, CutAtTheCornerLowersTheClampedTwoByTwoBlock) {
    GeneratorState s = FlatMap(150.0f);  // 50 above the shift of 100
    // World -512 is cell -512 / 4 + 128 = 0. The block around it covers -1 to 1, and clamping
    // leaves 0 and 1. The limit is 2 - 4 = -2 relative to the shift, a map value of 98.
    CutTrackPath(s, TraceThrough({{-512.0f, 2.0f, -512.0f}}), true, 100);
    for (int32_t y = 0; y <= 1; ++y)
        for (int32_t x = 0; x <= 1; ++x) EXPECT_LE(GetShiftedHeight(s, x, y, 100), -2.0f) << x << "," << y;
    EXPECT_EQ(s.Map(2, 0), 150.0f);
    EXPECT_EQ(s.Map(0, 2), 150.0f);
    EXPECT_EQ(s.Map(2, 2), 150.0f);
}

TEST(TerrainGenerator, CutComparesAgainstTheLiveWaterShift) {
    // Centre cell (128, 128) is world (0, 0); limit Y - 4 = 6 above the live shift.
    GeneratorState s = FlatMap(150.0f, 100);
    // The shift passed in is 130 while the state holds 100: the cut leaves 130 + 6 = 136, where
    // the stored shift would have given 106.
    CutTrackPath(s, TraceThrough({{0.0f, 10.0f, 0.0f}}), true, 130);
    for (int32_t y = 127; y <= 129; ++y)
        for (int32_t x = 127; x <= 129; ++x) EXPECT_EQ(s.Map(x, y), 136.0f);
    EXPECT_EQ(s.Map(130, 128), 150.0f);
    // Ground already below the limit is left alone.
    CutTrackPath(s, TraceThrough({{0.0f, 50.0f, 0.0f}}), true, 130);
    // The limit is now 130 + 50 - 4 = 176, above the 136 already there. A cut only lowers ground
    // and never fills it up.
    EXPECT_EQ(s.Map(128, 128), 136.0f);
}

TEST(TerrainGenerator, CutOutsideTheSquareLowersTheBorderAndNeedsATrack) {
    GeneratorState s = FlatMap(150.0f);
    const TrackTrace trace = TraceThrough({{2000.0f, 0.0f, 0.0f}});
    CutTrackPath(s, trace, false, 100);
    EXPECT_EQ(s.Map(256, 128), 150.0f);
    // World 2000 is cell 628. Each index of the block is clamped by itself, so 627, 628 and 629
    // all land on 256 and column 255 stays untouched; clamping just the centre would have cut 255
    // too. The limit is 100 + 0 - 4 = 96.
    CutTrackPath(s, trace, true, 100);
    EXPECT_EQ(s.Map(256, 128), 96.0f);
    EXPECT_EQ(s.Map(255, 128), 150.0f);
}

TEST(TerrainGenerator, SoftenWorksInPlaceAndPullsTheRimTowardsTheShift) {
    GeneratorState s = FlatMap(200.0f, 100);
    // The corner has no softened neighbours yet, so its 150, halfway between 200 and 100, means
    // that points inside and outside the map weigh equally there.
    SoftenMap(s);
    // First point: three rows of outside neighbours at 100 around the corner.
    EXPECT_EQ(s.Map(0, 0), 150.0f);
    for (int32_t i = 0; i <= 256; i += 32) {
        EXPECT_LT(s.Map(i, 0), 200.0f);
        EXPECT_LT(s.Map(0, i), 200.0f);
        EXPECT_LT(s.Map(256, i), 200.0f);
        EXPECT_LT(s.Map(i, 256), 200.0f);
        EXPECT_GT(s.Map(i, 256), 100.0f);
    }
    // (1, 1) sees only map neighbours, but three of them were softened earlier
    // in the same pass.
    EXPECT_LT(s.Map(1, 1), 200.0f);
    // The dip at the rim is carried inwards by the pass but fades from point to point, and 128
    // points in nothing of it remains.
    EXPECT_EQ(s.Map(128, 128), 200.0f);
}

TEST(TerrainGenerator, PreviewColoursFollowTheWaterBox) {
    GeneratorState s = FlatMap(0.0f, 100);
    // Differs from the live shift of 100 on purpose: a dry 80 is 80 - 50 = 30 green, but measured
    // against 100 it would be clamped to 0.
    s.ShiftAtGenerate = 50;
    const struct {
        float map;
        bool water;
        uint8_t r, g, b;
    } cases[] = {
        {80.0f, true, 0, 0, 235},  // 20 under water: 255 - 10 * 2
        {1.0f, true, 0, 0, 156},   // 99 under: 255 - 99
        {110.0f, true, 0, 58, 0},  // land: d + 48
        {250.0f, true, 0, 198, 0}, {255.0f, true, 0, 203, 0},
        {80.0f, false, 0, 30, 0},  // against the shift at generation
        {10.0f, false, 0, 0, 0},   // clamped at 0
    };
    for (const auto& c : cases) {
        s.Map(5, 7) = c.map;
        RgbImage preview;
        DrawPreview(s, c.water, preview);
        ASSERT_EQ(preview.width, 256);
        ASSERT_EQ(preview.height, 256);
        const std::size_t at = preview.Offset(5, 7);
        EXPECT_EQ(preview.rgb[at], c.r) << c.map;
        EXPECT_EQ(preview.rgb[at + 1], c.g) << c.map;
        EXPECT_EQ(preview.rgb[at + 2], c.b) << c.map;
    }
    // A map cut far below the water line still gives a valid colour.
    s.Map(5, 7) = -500.0f;
    // 600 under water gives 255 - 600 = -345, which has to be clamped to 0 before it is stored as
    // a byte.
    RgbImage preview;
    DrawPreview(s, true, preview);
    EXPECT_EQ(preview.rgb[preview.Offset(5, 7) + 2], 0);
}

TEST(TerrainGenerator, BothBoxesCutSoftenSoftenAndCutAgain) {
    // After the final cut every cell around the track meets the limit.
    GeneratorState s;
    SeededRandom random;
    GenerateRequest request;
    request.seed = 99;
    std::vector<Vector3D> line;
    // Points lie 1 apart and cells 4 apart, so the line skips no cell. It stays well inside the
    // map, which lets the loops below look one cell to each side without a bounds check.
    for (int i = 0; i < 200; ++i) line.push_back({-100.0f + i, 5.0f, 20.0f});
    // Softening averages the trench with the higher ground beside it and can lift it above the
    // limit, which is why a cut has to come last.
    RunGenerate(s, random, request, TraceThrough(line), true);
    for (const Vector3D& p : line) {
        const int32_t gx = WorldToControlPoint(p.x, 4.0f), gz = WorldToControlPoint(p.z, 4.0f);
        // The limit is 5 - 4 = 1 above the shift, for the full three by three block and not just
        // the cell under the track.
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) ASSERT_LE(GetShiftedHeight(s, gx + dx, gz + dz, 100), 1.0f);
    }
}

TEST(TerrainGenerator, ErodeAfterGeneratingWearsTheMapSeededAndKeepsTheTrackClear) {
    std::vector<Vector3D> line;
    for (int i = 0; i < 200; ++i) line.push_back({-100.0f + i, 5.0f, 20.0f});
    const auto generate = [&](bool erode, uint32_t seed) {
        GeneratorState s;
        SeededRandom random;
        GenerateRequest request;
        request.seed = seed;
        request.erode = erode;
        RunGenerate(s, random, request, TraceThrough(line), true);
        return s;
    };
    const GeneratorState plain = generate(false, 99);
    // Same seed and track as `plain`, so a difference between the two maps comes from the erosion
    // step.
    const GeneratorState eroded = generate(true, 99);
    int changed = 0;
    for (std::size_t i = 0; i < plain.GeneratorMap.size(); ++i)
        changed += plain.GeneratorMap[i] != eroded.GeneratorMap[i];
    // The map has 257 x 257 = 66049 points. Asking for more than 10000 changed ones shows wear
    // over a wide area, not just along the track.
    EXPECT_GT(changed, 10000);
    // Erosion must repeat with the seed too, down to the last bit of each value.
    EXPECT_EQ(generate(true, 99).GeneratorMap, eroded.GeneratorMap);
    // Sediment in the corridor is cut away again.
    for (const Vector3D& p : line) {
        const int32_t gx = WorldToControlPoint(p.x, 4.0f), gz = WorldToControlPoint(p.z, 4.0f);
        for (int32_t dz = -1; dz <= 1; ++dz)
            for (int32_t dx = -1; dx <= 1; ++dx) ASSERT_LE(GetShiftedHeight(eroded, gx + dx, gz + dz, 100), 1.0f);
    }
}

// The terrain OK makes from the map, with water or without.
Terrain Generated(const GeneratorState& s, bool water) {
    Terrain t;
    FillGeneratedTerrain(s, water, t);
    return t;
}

TEST(TerrainGenerator, TheCutHoldsUnderEveryTracePointOfTheTerrainsCells) {
    // The map's 3 x 3 cut is centred by the map's own cells, half a cell off
    // the terrain's points: a trace point at x = -2.1 lies over terrain
    // column 126, which that cut leaves alone. The ground read under each
    // trace point is still 4 m below it.
    const struct {
        float x, z;
    } places[] = {{-2.1f, 0.0f}, {2.0f, 2.0f}, {-509.9f, 509.9f}, {510.0f, -510.0f}, {0.3f, -3.7f}, {77.7f, 13.1f}};
    for (const auto& at : places) {
        GeneratorState s = FlatMap(150.0f);
        CutTrackPath(s, TraceThrough({{at.x, 10.0f, at.z}}), true, 100);
        for (const bool water : {true, false}) {
            double ground = 0.0;
            ASSERT_TRUE(GroundHeightAt(Generated(s, water), at.x, at.z, ground)) << at.x << "," << at.z;
            EXPECT_LE(ground, 6.0) << at.x << "," << at.z << (water ? " with water" : " without");
        }
    }
}

TEST(TerrainGenerator, HoldingTheCorridorLowersTheFourCornersOfTheCellUnderTheTrack) {
    GeneratorState s = FlatMap(150.0f);
    // x = -2.1 is terrain column 126.975, z = 5 row 128.75: cell (126, 128).
    HoldTrackCorridor(s, TraceThrough({{-2.1f, 10.0f, 5.0f}, {600.0f, 0.0f, 0.0f}}), 130);
    for (int32_t y = 0; y <= s.MapHeight; ++y)
        for (int32_t x = 0; x <= s.MapWidth; ++x) {
            const bool corner = (x == 126 || x == 127) && (y == 128 || y == 129);
            EXPECT_EQ(s.Map(x, y), corner ? 136.0f : 150.0f) << x << "," << y;
        }
    // Ground already below the limit stays.
    HoldTrackCorridor(s, TraceThrough({{-2.1f, 50.0f, 5.0f}}), 130);
    EXPECT_EQ(s.Map(126, 128), 136.0f);
}

// The demo track, traced.
TrackTrace DemoTrace() {
    TrackData data;
    FileBuffer buffer;
    TrackTrace trace;
    EXPECT_TRUE(LoadTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", data, buffer));
    EXPECT_TRUE(TraceTrack(data, trace));
    return trace;
}

TEST(TerrainGenerator, TheDemoTrackClearsTheGeneratedGroundBy4MetresForEverySeed) {
    // What the user looks at: the clearance along the whole track on the
    // terrain OK makes, for many landscapes, with and without erosion
    // (which lays sediment into the corridor) and without water (where the
    // map is squeezed to 58 % of its relief).
    const TrackTrace trace = DemoTrace();
    std::size_t points = 0;
    for (const TracedSegment& seg : trace.Segments) points += seg.Points.size();
    ASSERT_GT(points, 1000u);
    for (const bool erode : {false, true})
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            GeneratorState s;
            SeededRandom random;
            GenerateRequest request;
            request.seed = seed;
            request.erode = erode;
            RunGenerate(s, random, request, trace, true);
            for (const bool water : {true, false}) {
                const ClearanceReport r = MeasureClearance(Generated(s, water), trace, 4.0f);
                EXPECT_EQ(r.Points, static_cast<int32_t>(points)) << "the demo track lies over the terrain";
                EXPECT_GE(r.MinClearance, 4.0f - 0.001f)
                    << "seed " << seed << (erode ? ", eroded" : "") << (water ? "" : ", no water");
            }
        }
}

}  // namespace
}  // namespace zq
