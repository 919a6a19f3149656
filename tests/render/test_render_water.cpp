// The water pass: where it covers the ground and how much of it lets through.

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace zq::test {
namespace {

// Plain red ground and blue water, with textures and lights off, make each pixel's colour
// predictable from the blend alone, so the tests can compare almost exact bytes.
struct WaterFrame : OffscreenFrame {
    WaterFrame() {
        colors[ColorGround] = {1.0f, 0.0f, 0.0f};
        colors[ColorWater] = {0.0f, 0.0f, 1.0f};
        view.ViewTextures = false;
        view.NoLights = true;
        cursor = {-2000.0f, 0.0f, -2000.0f};  // marker and axis lines off the terrain
        LookDown();
    }
    // A cell is named by its higher column and its lower row: cell (x, z) spans columns x - 1 to x
    // and rows z to z + 1. On 8 x 8 points x therefore runs from 1 to 7 and z from 0 to 6.
    Vector3D CellCentre(int32_t x, int32_t z) const {
        return {(ControlPointX(terrain, x - 1) + ControlPointX(terrain, x)) / 2, 0.0f,
                (ControlPointZ(terrain, z) + ControlPointZ(terrain, z + 1)) / 2};
    }
};

TEST(RenderWater, OnePointBelowCoversExactlyItsCells) {
    WaterFrame f;
    ZQ_START_OR_SKIP(f, true);
    Terrain t = FlatTerrain(8, 8, 0.0f);
    t.WaterEnabled = true;
    t.Heights(4, 4) = -1.0f;
    f.SetTerrain(t);
    f.view.UseWaterTrans = false;
    f.Draw();
    const Rgb ground{255, 0, 0};
    const Rgb water{0, 0, 255};
    for (int32_t z = 0; z <= 6; ++z)
        for (int32_t x = 1; x <= 7; ++x) {
            // Column 4 is the right edge of cell 4 and the left edge of cell 5; row 4 likewise
            // bounds cells 3 and 4.
            const bool wet = (x == 4 || x == 5) && (z == 3 || z == 4);  // the cells with (4, 4) as a corner
            EXPECT_TRUE(f.AtWorld(f.CellCentre(x, z)).Near(wet ? water : ground, 1)) << x << "," << z;
        }
}

TEST(RenderWater, TranslucentLetsAQuarterThroughOpaqueHides) {
    WaterFrame f;
    ZQ_START_OR_SKIP(f, true);
    Terrain t = FlatTerrain(8, 8, -2.0f);
    t.WaterEnabled = true;
    f.SetTerrain(t);
    const Vector3D probe = f.CellCentre(3, 3);

    f.view.UseWaterTrans = true;
    f.view.WaterTrans = 0.75f;
    f.Draw();
    // Water covers 0.75 * 255 = 191 of blue and leaves 0.25 * 255 = 64 of red, rounded, hence the
    // tolerance of 1.
    EXPECT_TRUE(f.AtWorld(probe).Near(Rgb{64, 0, 191}, 1));

    f.view.UseWaterTrans = false;
    f.Draw();
    EXPECT_TRUE(f.AtWorld(probe).Near(Rgb{0, 0, 255}, 0));

    // Water switched off for the terrain, or hidden by the view: ground only.
    f.view.UseWaterTrans = true;
    f.view.ViewWater = false;
    f.Draw();
    EXPECT_TRUE(f.AtWorld(probe).Near(Rgb{255, 0, 0}, 0));
    // Turned back on so that the next result depends on the terrain's flag alone.
    f.view.ViewWater = true;
    f.terrain.WaterEnabled = false;
    f.Draw();
    EXPECT_TRUE(f.AtWorld(probe).Near(Rgb{255, 0, 0}, 0));
}

// Height 0 is the boundary itself: water needs ground strictly below it.
TEST(RenderWater, GroundAtOrAboveZeroGetsNoWater) {
    WaterFrame f;
    ZQ_START_OR_SKIP(f, true);
    Terrain t = FlatTerrain(8, 8, 0.0f);
    t.WaterEnabled = true;
    f.SetTerrain(t);
    f.view.UseWaterTrans = false;
    f.Draw();
    for (int32_t x = 1; x <= 7; ++x) EXPECT_TRUE(f.AtWorld(f.CellCentre(x, 3)).Near(Rgb{255, 0, 0}, 0));
}

}  // namespace
}  // namespace zq::test
