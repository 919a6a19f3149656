// The effect area of the falloff tools is shaded by their weight; the
// vertex arrays draw the very same picture as the vertex-by-vertex pass.

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "editing/Sculpt.h"

namespace zq::test {
namespace {

// 64 x 64 points 16 m apart, flat, seen from straight above.
void AimAtFlatGround(OffscreenFrame& f, int16_t tool) {
    f.SetTerrain(FlatTerrain(64, 64, 0.0f));
    f.view.ViewTextures = false;
    f.view.ViewWater = false;
    f.LookDown(1400.0f);
    f.sculptSize = 6;
    f.sculptTool = tool;
    // The cursor on control point (32, 32) by the editor's lookup.
    f.cursor = {32.0f * 16.0f - 512.0f, 0.0f, 32.0f * 16.0f - 512.0f};
}

TEST(BrushShading, FalloffToolsFadeTheEffectColourTowardTheEdge) {
    for (int16_t tool : {int16_t{SculptPyramid}, int16_t{SculptCurve}}) {
        OffscreenFrame f(256, 256);
        ZQ_START_OR_SKIP(f, true);
        f.view.NoLights = true;
        AimAtFlatGround(f, tool);
        f.Draw();
        const Rgb effect = ToRgb(f.colors[ColorEffectArea]);
        const Rgb ground = ToRgb(f.colors[ColorGround]);
        // Cell (x, z) spans columns x-1..x: the centre cell, one halfway out, one outside.
        const auto cellCentre = [&](int32_t x, int32_t z) {
            return Vector3D{ControlPointX(f.terrain, x) - 8.0f, 0.0f, ControlPointZ(f.terrain, z) + 8.0f};
        };
        const Rgb centre = f.AtWorld(cellCentre(32, 31));  // beside the cursor marker
        const Rgb middle = f.AtWorld(cellCentre(36, 32));
        const Rgb outside = f.AtWorld(cellCentre(45, 32));
        EXPECT_TRUE(centre.Near(effect, 40)) << "tool " << tool << " centre " << centre.r << "," << centre.g << "," << centre.b << " middle " << middle.r << "," << middle.g << "," << middle.b;
        EXPECT_FALSE(middle.Near(effect, 20)) << "tool " << tool;
        EXPECT_FALSE(middle.Near(ground, 20)) << "tool " << tool;
        EXPECT_TRUE(outside.Near(ground, 1)) << "tool " << tool;
        // Red runs from the ground's toward the effect's, never past either.
        EXPECT_GT(centre.r, middle.r);
        EXPECT_GT(middle.r, outside.r);
    }
}

TEST(BrushShading, VertexArraysDrawTheSamePicture) {
    for (int16_t tool : {int16_t{SculptSquare}, int16_t{SculptPyramid}, int16_t{SculptCurve}})
        for (bool textures : {false, true}) {
            OffscreenFrame f(200, 150);
            ZQ_START_OR_SKIP(f);
            AimAtFlatGround(f, tool);
            f.view.ViewTextures = textures;
            f.camera = {-35.0f, 20.0f, {60.0f, 220.0f, 300.0f}};
            f.state.FastPath = false;
            const std::vector<uint8_t> reference = f.Draw();
            f.state.FastPath = true;
            EXPECT_EQ(f.Draw(), reference) << "tool " << tool << " textures " << textures;
        }
}

TEST(BrushShading, SquareFillsTheAreaWithTheEffectColour) {
    OffscreenFrame f(256, 256);
    ZQ_START_OR_SKIP(f, true);
    f.view.NoLights = true;
    AimAtFlatGround(f, SculptSquare);
    f.Draw();
    const Rgb effect = ToRgb(f.colors[ColorEffectArea]);
    EXPECT_TRUE(f.AtWorld({ControlPointX(f.terrain, 37) - 8.0f, 0.0f, ControlPointZ(f.terrain, 30) + 8.0f}).Near(effect, 1));
}

}  // namespace
}  // namespace zq::test
