// A ground texture named outside the application folder draws as a missing
// one: a pure red picture there must not reach the frame.

#include <gtest/gtest.h>

#include <filesystem>

#include "FakePlatform.h"
#include "Fixture.h"
#include "RenderFixture.h"
#include "render/Textures.h"

namespace zq {
namespace {

// A 4 x 4 uncompressed 24-bit Targa of one colour, written from the layout.
fixture::Bytes PlainTarga(uint8_t r, uint8_t g, uint8_t b) {
    fixture::Bytes t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0};
    for (int i = 0; i < 16; ++i) t.insert(t.end(), {b, g, r});
    return t;
}

std::size_t RedPixels(const test::OffscreenFrame& f) {
    std::size_t n = 0;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            const test::Rgb c = f.At(x, y);
            if (c.r > 100 && c.g < 30 && c.b < 30) ++n;
        }
    return n;
}

// The square seen from above, lit by nothing but its texture.
std::size_t RedPixelsWithGround(const std::string& appFolder, const std::string& groundTexture) {
    test::OffscreenFrame f(96, 72);
    if (!f.Start(true)) return SIZE_MAX;
    Terrain t = test::FlatTerrain(8, 8);
    t.GroundTexture = groundTexture;
    t.WaterEnabled = false;
    f.SetTerrain(t);
    f.view.ViewSkybox = f.view.ViewWater = false;
    f.view.NoLights = true;
    f.LookDown();
    fixture::FakePlatform platform;
    cDIBSection image;
    LoadTerrainTextures(f.state.Textures, f.terrain, appFolder, image, platform);
    f.Draw();
    return RedPixels(f);
}

TEST(TextureContainment, ARedPictureOutsideTheFolderNeverShows) {
    const std::string base = fixture::TempDir("render-containment");
    const std::string app = base + "/App";
    std::filesystem::create_directories(app + "/TeraTextures");
    fixture::WriteFile(base + "/red.tga", PlainTarga(255, 0, 0));
    fixture::WriteFile(app + "/TeraTextures/Red.tga", PlainTarga(255, 0, 0));

    // The probe sees red when the picture is where names may lead.
    const std::size_t inside = RedPixelsWithGround(app, "teratextures\\red.tga");
    if (inside == SIZE_MAX) GTEST_SKIP() << "no surfaceless EGL on this machine";
    ASSERT_GT(inside, 1000u);

    for (const std::string& name :
         {std::string("..\\red.tga"), std::string("teratextures\\..\\..\\red.tga"), base + "/red.tga",
          std::string("..\\..\\..\\..\\..\\..\\..\\..\\") + base.substr(1) + "/red.tga"})
        EXPECT_EQ(RedPixelsWithGround(app, name), 0u) << name;
}

}  // namespace
}  // namespace zq
