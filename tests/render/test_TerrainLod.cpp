// Distant terrain from fewer control points: the errors that choose a
// chunk's level, the levels chosen, sculpting refreshing only the chunks it
// touches, and the picture staying within a pixel of the exact terrain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "RenderFixture.h"
#include "geometry/TrackTrace.h"
#include "render/TerrainLod.h"
#include "scene/TrackFile.h"

namespace zq::test {
namespace {

Terrain Hills(int32_t n) {
    Terrain t = FlatTerrain(n, n, 0.0f);
    t.WaterEnabled = true;
    t.GroundRepeats = 8.0f;
    t.WaterRepeats = 8.0f;
    const double k = 96.0 / n;  // the same landscape at every grid size
    SetHeights(t, [k](int32_t x, int32_t z) {
        return 14.0 * std::sin(x * k * 0.11) * std::cos(z * k * 0.07) + 5.0 * std::sin(x * k * 0.37 + z * k * 0.21) +
               6.0;
    });
    return t;
}

TEST(TerrainLod, PlanesHaveNoErrorAndAPointLeftOutItsHeightAboveThem) {
    Terrain t = FlatTerrain(65, 65, 3.0f);
    SetHeights(t, [](int32_t x, int32_t z) { return 0.25 * x - 0.5 * z + 3.0; });
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    TerrainLod lod;
    MarkTerrainLod(lod, mesh, {});
    EXPECT_EQ(UpdateTerrainLod(lod, mesh), 4);  // 64 x 64 cells: 2 x 2 chunks
    for (const LodChunk& c : lod.Chunks)
        for (float e : c.Error) EXPECT_NEAR(e, 0.0f, 1e-4f);

    // A point at an odd column is left out from step 2 on; one on every
    // eighth row and column only from step 16 on.
    const auto raise = [&](int32_t x, int32_t z, float by) { SetVertexHeight(mesh, x, z, mesh.Vertex(x, z).y + by); };
    raise(37, 40, 2.0f);
    raise(8, 8, 4.0f);
    lod.At(0, 0).Dirty = lod.At(1, 1).Dirty = true;
    UpdateTerrainLod(lod, mesh);
    const LodChunk& b = lod.At(1, 1);
    EXPECT_NEAR(b.Error[1], 2.0f, 1e-4f);
    for (int32_t k = 1; k < kLodLevels; ++k) EXPECT_GE(b.Error[k], b.Error[k - 1]);
    const LodChunk& a = lod.At(0, 0);
    EXPECT_NEAR(a.Error[1], 2.0f, 1e-4f);  // its neighbours, from half way up
    EXPECT_NEAR(a.Error[3], 3.5f, 1e-4f);  // 7 of 8 points up to the next kept one
    EXPECT_NEAR(a.Error[4], 4.0f, 1e-4f);  // left out itself

    SetVertexHeight(mesh, 3, 3, std::numeric_limits<float>::quiet_NaN());
    lod.At(0, 0).Dirty = true;
    UpdateTerrainLod(lod, mesh);
    EXPECT_TRUE(std::isinf(lod.At(0, 0).Error[1]));  // never simplified
}

TEST(TerrainLod, NearChunksKeepEveryPointAndFarOnesFewer) {
    Terrain t = Hills(257);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    TerrainLod lod;
    MarkTerrainLod(lod, mesh, {});
    UpdateTerrainLod(lod, mesh);
    LodView view;
    view.PixelsPerUnit = 2.414 * 384;  // 45 degrees over 768 pixels
    view.CellPixels = 1e9;             // the height error alone first
    const LodChunk& c = lod.At(3, 3);
    view.Eye[0] = (c.Lo[0] + c.Hi[0]) / 2;
    view.Eye[2] = (c.Lo[2] + c.Hi[2]) / 2;
    view.Eye[1] = c.Hi[1] + 1.0;
    EXPECT_EQ(ChooseLevel(c, view), 0);
    view.Eye[1] = c.Hi[1] + 30000.0;
    EXPECT_EQ(ChooseLevel(c, view), kLodLevels - 1);
    // Between: the level's projected error stays under a pixel, the next one's does not.
    view.Eye[1] = c.Hi[1] + 600.0;
    const int32_t level = ChooseLevel(c, view);
    const double d = view.Eye[1] - c.Hi[1];
    EXPECT_LT(c.Error[level] * view.PixelsPerUnit / d, 1.0);
    if (level + 1 < kLodLevels) {
        EXPECT_GE(c.Error[level + 1] * view.PixelsPerUnit / d, 1.0);
    }
    // The cells' size alone: 4 units a cell, at most 2 pixels a simplified cell.
    view.PixelLimit = 1e9;
    view.CellPixels = 2.0;
    view.Eye[1] = c.Hi[1] + 4.0 * 8 * view.PixelsPerUnit / 2.0 + 1.0;  // step 8 just fits
    EXPECT_EQ(ChooseLevel(c, view), 3);
}

TEST(TerrainLod, LevelTrianglesMeetTheGridAtTheKeptPoints) {
    Terrain t = Hills(65);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    TerrainLod lod;
    MarkTerrainLod(lod, mesh, {});
    UpdateTerrainLod(lod, mesh);
    LodChunk& c = lod.At(1, 0);
    BuildLevelArrays(mesh, c, 2);
    const std::vector<float>& v = c.Levels[2];
    ASSERT_EQ(v.size(), 8u * 8u * kVerticesPerCell * kGroundFloats);  // 32 cells / step 4
    // First coarse cell of the chunk: triangle A starts at V(FirstX + 4, FirstZ).
    const Vector3D& p = mesh.Vertex(c.FirstX + 4, c.FirstZ);
    EXPECT_EQ(v[5], p.x);
    EXPECT_EQ(v[6], p.y);
    EXPECT_EQ(v[7], p.z);
    EXPECT_GT(v[3], 0.0f);  // its normal points up
}

TEST(TerrainLod, ASculptStrokeRecomputesOnlyTheChunksItTouches) {
    Terrain t = Hills(129);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    RenderState state;
    SyncTerrainState(state, mesh);
    EXPECT_EQ(UpdateTerrainLod(state.Lod, mesh), 16);
    EXPECT_EQ(UpdateTerrainLod(state.Lod, mesh), 0);
    // A stroke inside one chunk, and one on the edge between two chunk columns.
    for (auto [cx, cz] : {std::pair{40, 40}, std::pair{64, 100}}) {
        for (int32_t z = cz - 2; z <= cz + 2; ++z)
            for (int32_t x = cx - 2; x <= cx + 2; ++x) SetVertexHeight(mesh, x, z, mesh.Vertex(x, z).y + 3.0f);
        UpdateTerrainNormals(mesh, cx, cz, 2);
        MarkTerrainChanged(state, cx - 2, cx + 2, cz - 2, cz + 2);
        SyncTerrainState(state, mesh);
        EXPECT_EQ(UpdateTerrainLod(state.Lod, mesh), cx == 40 ? 1 : 2) << cx << "," << cz;
    }
}

// ------------------------------------------------------------ pictures

struct Comparison {
    std::size_t differing = 0;
    std::size_t pixels = 0;
    int worstOutlineShift = 0;
};

// A difference a viewer could see: more than 4 of 255 in a channel (the flat
// shading of a simplified triangle moves a colour by a few levels where its
// cells are a few pixels wide).
bool Differs(const uint8_t* a, const uint8_t* b) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(int{a[k]} - int{b[k]}) > 4) return true;
    return false;
}

// Sky is black: a column's outline is its first pixel from the top that is not.
int OutlineRow(const OffscreenFrame& f, const std::vector<uint8_t>& rgb, int32_t x) {
    for (int32_t y = 0; y < f.height; ++y) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) + static_cast<std::size_t>(x)) * 3;
        if (rgb[i] || rgb[i + 1] || rgb[i + 2]) return y;
    }
    return f.height;
}

Comparison CompareBothWays(OffscreenFrame& f) {
    f.view.ExactTerrain = true;
    const std::vector<uint8_t> exact = f.Draw();
    f.view.ExactTerrain = false;
    const std::vector<uint8_t> lod = f.Draw();
    EXPECT_GT(f.CountNonBlack(), lod.size() / 3 / 4) << "the terrain fills a good part of the picture";
    if (const char* dump = std::getenv("ZQ_LOD_DUMP")) {
        static int n = 0;
        for (const auto* img : {&exact, &lod}) {
            const std::string path = std::string(dump) + "/" + std::to_string(n++) + ".ppm";
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fprintf(out, "P6 %d %d 255\n", f.width, f.height);
            std::fwrite(img->data(), 1, img->size(), out);
            std::fclose(out);
        }
    }
    Comparison c;
    c.pixels = exact.size() / 3;
    for (std::size_t i = 0; i + 2 < exact.size(); i += 3)
        if (Differs(&exact[i], &lod[i])) ++c.differing;
    for (int32_t x = 0; x < f.width; ++x)
        c.worstOutlineShift = std::max(c.worstOutlineShift, std::abs(OutlineRow(f, exact, x) - OutlineRow(f, lod, x)));
    return c;
}

void ExpectWithinAPixel(const Comparison& c, const char* scene) {
    std::printf("%s: %zu of %zu pixels differ (%.3f %%), outline shift %d\n", scene, c.differing, c.pixels,
                100.0 * static_cast<double>(c.differing) / static_cast<double>(c.pixels), c.worstOutlineShift);
    EXPECT_LE(c.differing * 100, c.pixels) << scene;
    EXPECT_LE(c.worstOutlineShift, 1) << scene;
}

struct DemoScene {
    const char* name;
    CameraState camera;
};

// The README's pictures of the demo track, and the view the editor opens with.
const DemoScene kDemoScenes[] = {
    {"readme_terrain", {-8.0f, 36.0f, {95.0f, 32.0f, 235.0f}}},
    {"readme_overview", {-9.0f, 39.0f, {180.0f, 55.0f, 230.0f}}},
    {"far_corner", {-12.0f, 225.0f, {-480.0f, 90.0f, -480.0f}}},
};

TEST(TerrainLodPicture, TheDemoTrackScenesLookAsExact) {
    TrackData track;
    FileBuffer buffer;
    ASSERT_TRUE(LoadTrack(std::string(ZQ_BINARY_DIR) + "/tracks/Demo.zytrack", track, buffer));
    for (const DemoScene& s : kDemoScenes) {
        OffscreenFrame f(800, 500);
        ZQ_START_OR_SKIP(f);
        f.track = track;
        f.doc.TrackLoaded = TraceTrack(f.track, f.trace);
        f.SetTerrain(static_cast<const Terrain&>(track.Terra));
        f.view.ViewTextures = false;
        f.camera = s.camera;
        f.cursor = {0.0f, 0.0f, 0.0f};
        ExpectWithinAPixel(CompareBothWays(f), s.name);
    }
}

TEST(TerrainLodPicture, AWholeLargestGridSeenFromAboveLooksAsExact) {
    const CameraState views[] = {{-90.0f, 0.0f, {0.0f, 1400.0f, 0.0f}}, {-25.0f, 225.0f, {-700.0f, 400.0f, -700.0f}}};
    for (const CameraState& camera : views) {
        OffscreenFrame f(800, 600);
        ZQ_START_OR_SKIP(f);
        f.SetTerrain(Hills(512));
        f.view.ViewTextures = false;
        f.camera = camera;
        f.cursor = {2000.0f, 0.0f, 2000.0f};  // far off: the effect area in a corner
        ExpectWithinAPixel(CompareBothWays(f), camera.CameraPitch < -80.0f ? "overview_512" : "oblique_512");
        const auto& chosen = f.state.Lod.Chosen;
        EXPECT_GT(std::count_if(chosen.begin(), chosen.end(), [](int32_t level) { return level > 0; }), 0)
            << "some distant chunks drawn from fewer points";
    }
}

// A chunk wholly under water is one square of water: the same picture.
TEST(TerrainLodPicture, ALakeBedOfWholeChunksLooksAsExact) {
    OffscreenFrame f(640, 480);
    ZQ_START_OR_SKIP(f);
    Terrain t = Hills(129);
    SetHeights(t, [](int32_t x, int32_t z) { return x < 70 ? -6.0 - 0.01 * z : 8.0 + 0.05 * x; });
    t.WaterEnabled = true;
    f.SetTerrain(t);
    f.view.ViewTextures = false;
    f.view.ViewTerrain = false;  // the water alone
    for (const CameraState& camera :
         {CameraState{-90.0f, 0.0f, {0.0f, 1400.0f, 0.0f}}, CameraState{-20.0f, 200.0f, {-300.0f, 60.0f, -400.0f}}}) {
        f.camera = camera;
        const Comparison c = CompareBothWays(f);
        EXPECT_EQ(c.differing, 0u) << camera.CameraPitch;
        EXPECT_LE(c.worstOutlineShift, 1);
    }
}

// A stroke far off, where the chunks are simplified: the picture follows the
// new ground (the touched chunks are simplified again from it), and it stays
// within the limits of the exact one. With the clip window and the effect
// area across chunks, too.
TEST(TerrainLodPicture, AStrokeInTheDistanceShowsAtOnce) {
    OffscreenFrame f(800, 600);
    ZQ_START_OR_SKIP(f);
    f.SetTerrain(Hills(512));
    f.view.ViewTextures = false;
    f.LookDown(1400.0f);
    f.cursor = {2000.0f, 0.0f, 2000.0f};
    f.view.ExactTerrain = false;
    const std::vector<uint8_t> before = f.Draw();
    for (int32_t z = 300; z <= 340; ++z)
        for (int32_t x = 100; x <= 140; ++x) {
            const double r = std::hypot(x - 120.0, z - 320.0);
            const float h = f.terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) +
                            static_cast<float>(std::max(0.0, 40.0 - 2.0 * r));
            f.terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = h;
            SetVertexHeight(f.mesh, x, z, h);
        }
    UpdateTerrainNormals(f.mesh, 120, 320, 21);
    MarkTerrainChanged(f.state, 100, 140, 300, 340);
    const std::vector<uint8_t> after = f.Draw();
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 2 < after.size(); i += 3) changed += Differs(&before[i], &after[i]) ? 1 : 0;
    EXPECT_GT(changed, 100u) << "the new peak shows";
    ExpectWithinAPixel(CompareBothWays(f), "after_stroke");

    f.view.ClipTerrain = true;
    f.LookDown(600.0f);
    f.cursor = {-100.0f, 0.0f, 60.0f};  // the effect area across a chunk corner
    f.sculptSize = 20;
    ExpectWithinAPixel(CompareBothWays(f), "clipped_with_effect_area");
}

}  // namespace
}  // namespace zq::test
