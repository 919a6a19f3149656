#include "generators/TerrainGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editing/Erosion.h"
#include "generators/TerrainSettings.h"
#include "scene/World.h"

namespace zq {
namespace {

// Zero marks a point not yet set, which works because generation stores no value below 1. Only the
// returned number is rounded, for the centre average; the map keeps the unrounded height.
int32_t RoundedMidpoint(GeneratorState& state, RandomSource& random, int16_t xa, int16_t ya, int16_t xm, int16_t ym,
                        int16_t xb, int16_t yb) {
    // A point already set by the neighbouring rectangle is reused, which
    // keeps shared edges seamless.
    int32_t v = RoundHalfEven(state.Map(xm, ym));
    if (v == 0) v = RoundHalfEven(DisplaceMidpoint(state, random, xa, ya, xm, ym, xb, yb));
    return v;
}

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void GenerateMap(GeneratorState& state, RandomSource& random, uint32_t seed, int16_t w, int16_t h, int16_t r) {
    if (w < 1 || h < 1 || r < 1) return;
    // Caps the random span, so the corners start between 1 and 256.
    if (r > 255) r = 255;
    state.Roughness = r;
    state.MapWidth = w;
    state.MapHeight = h;
    // The extra row and column hold the far edges of the last cells. The zero fill is required: a
    // value left from an earlier map would be taken as already set and never regenerated.
    state.GeneratorMap.assign(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1), 0.0f);
    random.Seed(seed);
    const auto corner = [&](int32_t x, int32_t y) {
        state.Map(x, y) = static_cast<float>(static_cast<double>(random.NextSingle()) * state.Roughness + 1.0);
    };
    corner(0, 0);
    corner(w, 0);
    corner(0, h);
    corner(w, h);
    state.Depth = 0;
    SubdivideMap(state, random, 0, 0, w, h);
}

// Sets the midpoints of the four edges, then the centre, then repeats for the four quarters until
// both sides are shorter than 2. The order of the steps and quarters fixes the order of the random
// draws, so changing it gives another map for the same seed.
void SubdivideMap(GeneratorState& state, RandomSource& random, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x2 - x1 < 2 && y2 - y1 < 2) return;
    // Raised only after the early return and lowered again at the end, so sibling quarters see the
    // same depth. DisplaceMidpoint divides by it, which makes finer levels change the height less.
    state.Depth += 1;
    const auto mx = static_cast<int16_t>(RoundHalfEven((x1 + x2) / 2.0));
    const auto my = static_cast<int16_t>(RoundHalfEven((y1 + y2) / 2.0));
    const int32_t t = RoundedMidpoint(state, random, x1, y1, mx, y1, x2, y1);
    const int32_t r = RoundedMidpoint(state, random, x2, y1, x2, my, x2, y2);
    const int32_t b = RoundedMidpoint(state, random, x1, y2, mx, y2, x2, y2);
    const int32_t l = RoundedMidpoint(state, random, x1, y1, x1, my, x1, y2);
    // The centre takes no random draw: edges of 10, 20, 30 and 40 give 102 * 0.25 = 25.5. In a
    // rectangle one cell wide the centre falls on an edge point that is already set, and the test
    // keeps that value.
    if (state.Map(mx, my) == 0.0f) state.Map(mx, my) = static_cast<float>(t + r + b + l + 2) * 0.25f;
    SubdivideMap(state, random, x1, y1, mx, my);
    SubdivideMap(state, random, mx, y1, x2, my);
    SubdivideMap(state, random, mx, my, x2, y2);
    SubdivideMap(state, random, x1, my, mx, y2);
    state.Depth -= 1;
}

float DisplaceMidpoint(GeneratorState& state, RandomSource& random, int16_t xa, int16_t ya, int16_t xm, int16_t ym,
                       int16_t xb, int16_t yb) {
    // Only SubdivideMap calls this with a depth; a stray depth of 0 must not
    // divide by zero.
    const int32_t depth = std::max(state.Depth, 1);
    // This is a whole-number division: roughness 100 and a draw of 0.5 give 50, which is 16 at
    // depth 3. Once the depth exceeds the rounded draw, the step is 0.
    const int32_t step = RoundHalfEven(static_cast<double>(random.NextSingle()) * state.Roughness) / depth;
    float offset = static_cast<float>(step);
    // The second draw picks the sign, negative below 0.5. It is taken even for a step of 0, so
    // each displaced point uses exactly two draws.
    if (static_cast<int32_t>(2.0f * random.NextSingle()) == 0) offset = -offset;
    float v = (state.Map(xa, ya) + state.Map(xb, yb) + 1.0f) * 0.5f + offset;
    // The lower limit keeps a set point from becoming 0, which RoundedMidpoint would read as
    // unset.
    if (v < 1.0f) v = 1.0f;
    if (v > 250.0f) v = 250.0f;
    state.Map(xm, ym) = v;
    return v;
}

// Outside the map the height is the water line, so softening pulls the borders towards the water.
// The last row and column, at MapWidth and MapHeight, still belong to the map.
float NeighbourHeight(const GeneratorState& state, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x > state.MapWidth || y > state.MapHeight) return static_cast<float>(state.WaterShift);
    return state.Map(x, y);
}

// Works in place, so a cell sees softened values above and to its left and old values below and to
// its right. The weights add up to 10, which keeps flat inner ground level. On a map flat at 50
// with a water shift of 20, the first corner has half its weight outside and becomes (250 + 100) /
// 10 = 35.
void SoftenMap(GeneratorState& state) {
    if (!state.HasMap()) return;
    static constexpr int kWeights[3][3] = {{1, 1, 1}, {1, 2, 1}, {1, 1, 1}};
    for (int32_t y = 0; y <= state.MapHeight; ++y)
        for (int32_t x = 0; x <= state.MapWidth; ++x) {
            double sum = 0.0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += kWeights[dy + 1][dx + 1] * static_cast<double>(NeighbourHeight(state, x + dx, y + dy));
            state.Map(x, y) = static_cast<float>(sum / 10.0);
        }
}

float GetShiftedHeight(const GeneratorState& state, int32_t x, int32_t y, int32_t liveWaterShift) {
    x = std::clamp(x, 0, state.MapWidth);
    y = std::clamp(y, 0, state.MapHeight);
    return state.Map(x, y) - static_cast<float>(liveWaterShift);
}

// Takes a height relative to the water line and stores it raised by the shift. Coordinates off the
// map land on the nearest border cell, as in GetShiftedHeight, so both touch the same cell. The
// stored value may be zero or negative; zero means unset only while the map is being subdivided.
void SetShiftedHeight(GeneratorState& state, int32_t x, int32_t y, float value, int32_t liveWaterShift) {
    x = std::clamp(x, 0, state.MapWidth);
    y = std::clamp(y, 0, state.MapHeight);
    state.Map(x, y) = value + static_cast<float>(liveWaterShift);
}

void CutTrackPath(GeneratorState& state, const TrackTrace& trace, bool trackLoaded, int32_t liveWaterShift) {
    const float sx = static_cast<float>(kTerrainSize) / static_cast<float>(state.MapWidth);
    const float sz = static_cast<float>(kTerrainSize) / static_cast<float>(state.MapHeight);
    if (!trackLoaded || !state.HasMap()) return;
    for (const TracedSegment& segment : trace.Segments)
        for (const TracePoint& point : segment.Points) {
            const float limit = point.Position.y - 4.0f;
            const int32_t gx = WorldToControlPoint(point.Position.x, sx);
            const int32_t gz = WorldToControlPoint(point.Position.z, sz);
            for (int32_t z = gz - 1; z <= gz + 1; ++z)
                for (int32_t x = gx - 1; x <= gx + 1; ++x)
                    if (GetShiftedHeight(state, x, z, liveWaterShift) > limit)
                        SetShiftedHeight(state, x, z, limit, liveWaterShift);
        }
    HoldTrackCorridor(state, trace, liveWaterShift);
}

void HoldTrackCorridor(GeneratorState& state, const TrackTrace& trace, int32_t liveWaterShift) {
    if (!state.HasMap()) return;
    // The 3 x 3 cut above centres on the map point nearest each trace point
    // by the map's own cells, whose points sit half a cell from where the
    // terrain's points end up (OK keeps 256 x 256 of them, centred), and the
    // ground between cut and uncut points is what the rider passes over;
    // softening and erosion also wear at the corridor between cuts. So the
    // four points of the terrain cell under each trace point, where its
    // ground is read, come down to the limit as well: every trace point over
    // the terrain then clears it by 4 m (unless the height floor stops it).
    const int32_t points[2] = {state.MapWidth, state.MapHeight};
    const double spacing[2] = {static_cast<double>(kTerrainSize) / state.MapWidth,
                               static_cast<double>(kTerrainSize) / state.MapHeight};
    const auto shift = static_cast<float>(liveWaterShift);
    for (const TracedSegment& segment : trace.Segments)
        for (const TracePoint& point : segment.Points) {
            const Vector3D& p = point.Position;
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
            int32_t cell[2];
            bool over = true;
            const double world[2] = {p.x, p.z};
            for (int axis = 0; axis < 2; ++axis) {
                const double u = world[axis] / spacing[axis] + (points[axis] - 1) / 2.0;
                over = over && points[axis] >= 2 && u >= 0.0 && u <= points[axis] - 1;
                if (over) cell[axis] = std::min(static_cast<int32_t>(std::floor(u)), points[axis] - 2);
            }
            if (!over) continue;
            const float limit = p.y - 4.0f;
            for (int32_t y = cell[1]; y <= cell[1] + 1; ++y)
                for (int32_t x = cell[0]; x <= cell[0] + 1; ++x) {
                    float& v = state.Map(x, y);
                    if (!(v - shift > limit)) continue;
                    v = limit + shift;
                    // Rounded to a single the sum may land a hair above.
                    while (v - shift > limit) v = std::nextafter(v, -std::numeric_limits<float>::infinity());
                }
        }
}

void RunGenerate(GeneratorState& state, RandomSource& random, const GenerateRequest& request, const TrackTrace& trace,
                 bool trackLoaded) {
    // Stored before any map work because softening and erosion read the water shift from the
    // state. ShiftAtGenerate keeps the value of this run, since ApplyGeneratedTerrain may replace
    // WaterShift later.
    state.WaterShift = request.waterSlider;
    state.MaxLandShift = request.maxLandSlider;
    state.ShiftAtGenerate = state.WaterShift;
    // Land and water shift together form the roughness, so peaks can still rise above the water.
    // With water 20 and land 100 the corners lie from 1 to 121 in the map, or from -19 to 101
    // against the water line.
    GenerateMap(state, random, request.seed, static_cast<int16_t>(state.MapWidth),
                static_cast<int16_t>(state.MapHeight), static_cast<int16_t>(state.MaxLandShift + state.WaterShift));
    state.Generated = true;
    // Cut, blur, and cut again: after the last cut every cell near the
    // track meets the limit.
    if (request.soften) {
        if (request.cutTrack) CutTrackPath(state, trace, trackLoaded, request.waterSlider);
        SoftenMap(state);
        SoftenMap(state);
    }
    if (request.cutTrack) CutTrackPath(state, trace, trackLoaded, request.waterSlider);
    if (request.erode) {
        ErodeMap(state, request.seed);
        // Sediment may have settled in the corridor: cut it clear again.
        if (request.cutTrack) CutTrackPath(state, trace, trackLoaded, request.waterSlider);
    }
}

void ErodeMap(GeneratorState& state, uint32_t seed) {
    if (!state.HasMap()) return;
    // In metres against the water line, on the map's own 4-metre cells, so
    // the droplets see the slopes the terrain will have.
    Terrain ground;
    // A map 128 cells wide has 129 points but 128 gaps, so the spacing below divides by the cell
    // count and not by the number of points.
    ground.PointsX = state.MapWidth + 1;
    ground.PointsZ = state.MapHeight + 1;
    ground.SpacingX = static_cast<float>(kTerrainSize) / static_cast<float>(state.MapWidth);
    ground.SpacingZ = static_cast<float>(kTerrainSize) / static_cast<float>(state.MapHeight);
    ground.Heights.Allocate(ground.PointsX, ground.PointsZ);
    const auto shift = static_cast<float>(state.WaterShift);
    for (int32_t y = 0; y <= state.MapHeight; ++y)
        for (int32_t x = 0; x <= state.MapWidth; ++x)
            ground.Heights(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) = state.Map(x, y) - shift;
    HydraulicSettings settings;
    settings.Seed = seed;
    ErodeHydraulic(ground, WholeTerrainWindow(ground), settings);
    // Adds back the same shift that was taken off, so the map keeps its raised form for the
    // cutting, preview and terrain steps.
    for (int32_t y = 0; y <= state.MapHeight; ++y)
        for (int32_t x = 0; x <= state.MapWidth; ++x)
            state.Map(x, y) = ground.Heights(static_cast<std::size_t>(y), static_cast<std::size_t>(x)) + shift;
}

// Leaves the picture untouched until a map has been generated. The extra last row and column are
// not drawn, which matches the points FillGeneratedTerrain copies.
void DrawPreview(const GeneratorState& state, bool waterChecked, RgbImage& out) {
    if (!state.Generated || !state.HasMap()) return;
    out.Allocate(state.MapWidth, state.MapHeight);
    for (int32_t y = 0; y < state.MapHeight; ++y)
        for (int32_t x = 0; x < state.MapWidth; ++x) {
            const float v = state.Map(x, y);
            if (waterChecked) {
                const float d = v - static_cast<float>(state.WaterShift);
                if (d < 0.0f) {
                    // Blue fades by one step per unit of depth: 20 below the water gives 255 - 10
                    // * 2 = 235.
                    const double depth = std::fabs(0.1 * static_cast<double>(d));
                    out.Set(x, y, 0, 0, ClampByte(RoundHalfEven(255.0 - 10.0 * depth)));
                } else {
                    // The added 48 keeps land at the shoreline visibly green instead of black; the
                    // colour is full from a height of 207.
                    out.Set(x, y, 0, ClampByte(std::min(255, RoundHalfEven(static_cast<double>(d) + 48.0))), 0);
                }
            } else {
                const float d = std::clamp(v - static_cast<float>(state.ShiftAtGenerate), 0.0f, 255.0f);
                out.Set(x, y, 0, ClampByte(RoundHalfEven(d)), 0);
            }
        }
}

// With water the map value only loses the shift: 100 with shift 20 gives 80. Without water it is
// scaled first and cannot go below 0: 100 gives 58 - 20 = 38, and 30 gives 17.4 - 20, which
// becomes 0. The common floor and ceiling apply to both.
float GeneratedHeight(float mapValue, bool waterChecked, int32_t waterShift, int32_t shiftAtGenerate) {
    float h;
    if (waterChecked) {
        h = mapValue - static_cast<float>(waterShift);
    } else {
        h = static_cast<float>(static_cast<double>(mapValue) * 0.58 - shiftAtGenerate);
        if (h < 0.0f) h = 0.0f;
    }
    if (h < kHeightFloorWater) h = kHeightFloorWater;
    if (h > kHeightCeiling) h = kHeightCeiling;
    return h;
}

bool ApplyGeneratedTerrain(GeneratorState& state, bool waterChecked, int32_t waterSlider, int32_t maxLandSlider,
                           Terrain& terrain, DocumentState& doc, UndoHistory& history, TerrainMesh& mesh) {
    return ApplyGeneratedTerrain(state, waterChecked, waterSlider, maxLandSlider,
                                 DocumentDoor{terrain, mesh, doc, history, nullptr});
}

bool ApplyGeneratedTerrain(GeneratorState& state, bool waterChecked, int32_t waterSlider, int32_t maxLandSlider,
                           const DocumentDoor& door) {
    if (!state.HasMap()) return false;
    state.WaterShift = waterSlider;
    state.MaxLandShift = maxLandSlider;
    return ReplaceTerrain(
        door,
        [&](Terrain& terrain) {
            FillGeneratedTerrain(state, waterChecked, terrain);
            return true;
        },
        ReplaceKind::Edit, "Auto-Generate");
}

void FillGeneratedTerrain(const GeneratorState& state, bool waterChecked, Terrain& terrain) {
    // Takes one point per cell, so the last row and column of the map are left out. The map must
    // have a size above zero, since the spacing divides by it.
    terrain.PointsX = state.MapWidth;
    terrain.PointsZ = state.MapHeight;
    terrain.SpacingX = static_cast<float>(kTerrainSize) / static_cast<float>(terrain.PointsX);
    terrain.SpacingZ = static_cast<float>(kTerrainSize) / static_cast<float>(terrain.PointsZ);
    ApplyDefaultTextures(terrain);
    terrain.Heights.Allocate(terrain.PointsX, terrain.PointsZ);
    terrain.WaterEnabled = waterChecked;
    for (int32_t z = 0; z < terrain.PointsZ; ++z) {
        float* row = terrain.Heights.Row(static_cast<std::size_t>(z));
        for (int32_t x = 0; x < terrain.PointsX; ++x)
            row[x] = GeneratedHeight(state.Map(x, z), waterChecked, state.WaterShift, state.ShiftAtGenerate);
    }
}

}  // namespace zq
