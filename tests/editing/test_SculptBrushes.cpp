/*
 * Pins the sculpt brushes down in two ways. A long run of strokes with the Square tool is reduced
 * to one number over the raw bytes of the grid, so that even a tiny change in a height shows. The
 * Pyramid and Curve tools are then measured against Square: from the same starting heights, each
 * point must move by the tool's weight times what Square does there, and the normals must equal
 * those of a full rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "EditFixture.h"
#include "editing/Sculpt.h"

namespace zq {
namespace {

using test::CursorAt;

// FNV-1a over the bytes of every height, spare column and row included.
uint64_t Fingerprint(const Terrain& t) {
    uint64_t h = 1469598103934665603ull;
    for (std::size_t z = 0; z < t.Heights.StorageRows(); ++z)
        for (std::size_t x = 0; x < t.Heights.StorageCols(); ++x) {
            uint32_t bits;
            const float v = t.Heights(z, x);
            // Copying the bits keeps 0 and -0 apart, and the shifts below take the low byte first
            // on any machine.
            std::memcpy(&bits, &v, 4);
            for (int k = 0; k < 4; ++k) {
                h ^= (bits >> (8 * k)) & 0xFFu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// A run of strokes of every size and both modes, raising and lowering, near
// the middle and over the edges, with and without water.
Terrain SquareStrokes(bool water) {
    Terrain t = test::MakeTerrain(37, 29, 0.0f, water);
    for (int32_t z = 0; z < 29; ++z)
        for (int32_t x = 0; x < 37; ++x) t.Heights(z, x) = static_cast<float>((x * 13 + z * 7) % 23) * 0.75f - 3.0f;
    // One point just under the ceiling of 150 brings that limit into play; the others start
    // between -3 and 13.5.
    t.Heights(5, 5) = 149.0f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    SculptSettings s;
    int step = 0;
    for (int16_t size = 0; size <= kMaxSculptSize; ++size)
        for (SculptModes mode : {SculptRelational, SculptAbsolute}) {
            s.SculptSize = size;
            s.SculptMode = mode;
            // Column runs from -1 to 38 at most and row from -1 to 30, so some windows are centred
            // just outside the 37 by 29 grid.
            const int32_t col = (size * 7) % 40 - 1, row = (size * 5) % 32 - 1;
            // step keeps counting over the whole run, so the scale cycles 1, 2, 3 against five
            // deltas: 1.5 is used times 1 in the first round and times 3 in the second.
            for (float delta : {1.5f, -2.25f, 0.3f, -7.0f, 11.0f})
                SculptAtCursor(t, mesh, s, CursorAt(col, row), delta * static_cast<float>(1 + (step++ % 3)));
        }
    return t;
}

TEST(SquareTool, GivesTheSameBytesAsEver) {
    EXPECT_EQ(Fingerprint(SquareStrokes(false)), 4301457846974747062ull) << "fingerprint of the Square tool before the falloff brushes";
    EXPECT_EQ(Fingerprint(SquareStrokes(true)), 10488970221049851014ull);
}

// Pyramid is 1 - d / (size + 1) with d the larger of the two offsets: (2, -1) at size 3 gives 1 -
// 2 / 4 = 0.5. Curve puts the straight distance r into (1 + cos(pi * r / (size + 1))) / 2, so (1,
// 1) at size 1 gives about 0.197, and (4, 4) at size 3, farther out than 4, gives 0. Tool 3 is
// none of the three tools and weighs 0.
TEST(SculptWeight, FallsOffFromTheCentre) {
    const double curveDiagonal = (1.0 + std::cos(3.14159265358979323846 * std::sqrt(2.0) / 2.0)) / 2.0;
    const struct {
        int16_t tool;
        int32_t dx, dz, size;
        double weight;
    } cases[] = {
        {SculptSquare, 3, -2, 3, 1.0},     {SculptPyramid, 0, 0, 1, 1.0},  {SculptPyramid, 1, 0, 1, 0.5},
        {SculptPyramid, -1, 1, 1, 0.5},    {SculptPyramid, 2, -1, 3, 0.5}, {SculptPyramid, 0, 0, 0, 1.0},
        {SculptCurve, 0, 0, 1, 1.0},       {SculptCurve, 1, 0, 1, 0.5},    {SculptCurve, 1, 1, 1, curveDiagonal},
        {SculptCurve, 0, -2, 3, 0.5},      {SculptCurve, 4, 4, 3, 0.0},    {SculptCurve, 0, 0, 0, 1.0},
        {3, 0, 0, 1, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SculptWeight(c.tool, c.dx, c.dz, c.size), c.weight, 1e-12)
            << "tool " << c.tool << " at " << c.dx << "," << c.dz << " size " << c.size;
}

struct BrushCase {
    int16_t size;
    SculptModes mode;
    float delta;
    bool water;
};

class FalloffBrush : public ::testing::TestWithParam<BrushCase> {};

// Each falloff tool changes every point by its weight times the change the
// Square tool makes there from the same heights.
TEST_P(FalloffBrush, ChangesEachPointByItsWeightOfTheSquareChange) {
    const BrushCase& c = GetParam();
    Terrain start = test::MakeTerrain(45, 45, 0.0f, c.water);
    for (int32_t z = 0; z < 45; ++z)
        for (int32_t x = 0; x < 45; ++x) start.Heights(z, x) = static_cast<float>((x * 5 + z * 11) % 17) * 0.5f - 2.0f;
    // This centre lets even the size 20 window, columns 2..42 and rows 1..41, fit inside the grid.
    const Vector3D cursor = CursorAt(22, 21);
    SculptSettings s;
    s.SculptSize = c.size;
    s.SculptMode = c.mode;
    Terrain square = start;
    TerrainMesh squareMesh;
    BuildTerrainMesh(square, squareMesh);
    // The settings still hold the default Square tool here; the loop below changes it.
    SculptAtCursor(square, squareMesh, s, cursor, c.delta);
    for (SculptTools tool : {SculptPyramid, SculptCurve}) {
        Terrain t = start;
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        s.SculptTool = tool;
        SculptAtCursor(t, mesh, s, cursor, c.delta);
        int changed = 0;
        for (int32_t z = 0; z < 45; ++z)
            for (int32_t x = 0; x < 45; ++x) {
                const double h = start.Heights(z, x);
                const double w = std::abs(x - 22) <= c.size && std::abs(z - 21) <= c.size
                                     ? SculptWeight(tool, x - 22, z - 21, c.size)
                                     : 0.0;
                // Square's change is already limited, and the weight applies after that: at size
                // 20 and delta -6 on dry land, a height of 5 drops by 5 to the floor, and 7 steps
                // out Pyramid takes 14 / 21 of that, ending near 1.67.
                const double want = w * (square.Heights(z, x) - h);
                EXPECT_NEAR(t.Heights(z, x) - h, want, 2e-6 * (1.0 + std::abs(h)))
                    << "tool " << tool << " at " << x << "," << z;
                changed += t.Heights(z, x) != start.Heights(z, x);
            }
        // If Square itself changed nothing, the comparison above would pass with no work done.
        EXPECT_GT(changed, 0);
        TerrainMesh rebuilt;
        BuildTerrainMesh(t, rebuilt);
        EXPECT_EQ(mesh.TerrainNormals, rebuilt.TerrainNormals) << "normals follow the heights";
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndModes, FalloffBrush,
                         ::testing::Values(BrushCase{0, SculptAbsolute, 2.0f, false},
                                           BrushCase{1, SculptRelational, 1.0f, false},
                                           BrushCase{1, SculptAbsolute, -3.0f, true},
                                           BrushCase{3, SculptRelational, -1.5f, true},
                                           BrushCase{5, SculptAbsolute, 4.0f, false},
                                           BrushCase{8, SculptRelational, 2.5f, false},
                                           BrushCase{20, SculptAbsolute, -6.0f, false},
                                           BrushCase{20, SculptRelational, 3.0f, true}));

}  // namespace
}  // namespace zq
