// Colours and the camera reset: plain state, no GL.

#include <gtest/gtest.h>

#include "TerrainBuilder.h"
#include "picture/EditorColors.h"
#include "render/modRender.h"

namespace zq {
namespace {

TEST(EditorColors, DefaultsAndHalfIntensityCopies) {
    const EditorColorTable c = DefaultEditorColors();
    EXPECT_EQ(c[ColorStation], (EditorColor{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(c[ColorGround], (EditorColor{0.3f, 0.5f, 0.3f}));
    EXPECT_EQ(c[ColorWater], (EditorColor{0.2f, 0.4f, 0.5f}));
    // Five half-intensity copies start at index 11, in the order of the full colours they come
    // from. Entry 12, for instance, is the station's {1, 0.5, 0} halved to {0.5, 0.25, 0}.
    const EditorColor half[5] = {{0, 0, 0.5f}, {0.5f, 0.25f, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0, 0}};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(c[11 + i], half[i]) << i;

    // An edit to a full colour does not reach its copy until DeriveHalfColors runs. The brake's
    // copy is entry 15, and the effect area, which has no copy to derive, must stay as it was.
    EditorColorTable edited = c;
    edited[ColorBrake] = {0.2f, 0.6f, 1.0f};
    DeriveHalfColors(edited);
    EXPECT_EQ(edited[15], (EditorColor{0.1f, 0.3f, 0.5f}));
    EXPECT_EQ(edited[ColorEffectArea], c[ColorEffectArea]);
}

TEST(ResetCamera, AboveTheCentrePointOrTenWithoutTerrain) {
    // With 16 units between points the reset looks up 512 / 16 = 32, the point raised here. Until
    // TerrainPresent is set that height must not count, so the first reset gives 10.
    Terrain t = test::BuildTerrain(64, 64, 16.0f, 16.0f);
    t.Heights(32, 32) = 20.0f;
    DocumentState doc;
    CameraState cam{12.0f, 99.0f, {100.0f, 3.0f, -40.0f}};

    ResetCamera(cam, t, doc);
    EXPECT_EQ(cam.CameraPos.y, 10.0f);
    EXPECT_EQ(cam.CameraPitch, 0.0f);
    EXPECT_EQ(cam.CameraYaw, 0.0f);
    EXPECT_EQ(cam.CameraPos.x, 0.0f);
    EXPECT_EQ(cam.CameraPos.z, 0.0f);

    doc.TerrainPresent = true;
    ResetCamera(cam, t, doc);
    // The camera stands 5 above the ground: 20 + 5.
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 25.0f);
    t.Heights(32, 32) = -8.0f;  // under water: raised to 5
    ResetCamera(cam, t, doc);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 5.0f);
    // 512 / 8 = 64: one past the last point, so ground 0.
    t.SpacingX = 8.0f;
    t.Heights(32, 32) = 30.0f;
    ResetCamera(cam, t, doc);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 5.0f);
    t.SpacingX = 0.0f;  // a damaged spacing never reads outside the grid
    ResetCamera(cam, t, doc);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 5.0f);
}

}  // namespace
}  // namespace zq
