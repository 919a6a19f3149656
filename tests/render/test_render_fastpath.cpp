// The vertex-array terrain and water with cells outside the view skipped must
// draw exactly the picture of the straightforward vertex-by-vertex path.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "render/TerrainArrays.h"

namespace zq::test {
namespace {

// Rolling hills with a few lakes, deterministic.
Terrain HillyTerrain(int32_t n) {
    Terrain t = FlatTerrain(n, n, 0.0f);
    t.WaterEnabled = true;
    t.GroundRepeats = 4.0f;
    t.WaterRepeats = 8.0f;
    SetHeights(t, [](int32_t x, int32_t z) {
        return 12.0 * std::sin(x * 0.31) * std::cos(z * 0.23) + 3.0 * std::sin(x * z * 0.07) + 2.0;
    });
    return t;
}

// Green grows with x, red with y and blue alternates in squares of 4 texels, so a shifted,
// mirrored or swapped texture coordinate changes the picture. Needs a current GL context and
// leaves the new texture bound; the caller owns the returned name.
uint32_t CheckerTexture(int32_t size) {
    std::vector<uint8_t> bgr(static_cast<std::size_t>(size * size * 3));
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = &bgr[static_cast<std::size_t>((y * size + x) * 3)];
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            p[0] = static_cast<uint8_t>(dark ? 40 : 200);
            p[1] = static_cast<uint8_t>(x * 255 / size);
            p[2] = static_cast<uint8_t>(y * 255 / size);
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps; without this line
    // the texture would be incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are packed without padding. At 64 or 32 texels they happen to be multiples of four
    // bytes, but a size such as 5 would be read askew under the default alignment of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, size, size, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, bgr.data());
    return name;
}

struct Scenario {
    const char* name;
    CameraState camera;
    bool noLights;
    bool textures;
    bool clip;
    bool translucent;
    int32_t sculptSize;
};

// CameraState takes pitch, yaw, then position: -90 looks straight down, 60 looks up. The scene's
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
const Scenario kScenarios[] = {
    {"low_across", {0.0f, 0.0f, {0.0f, 20.0f, 0.0f}}, false, true, false, true, 3},
    {"low_turned", {-5.0f, 137.0f, {-100.0f, 16.0f, 250.0f}}, false, true, false, true, 5},
    {"overview", {-90.0f, 0.0f, {0.0f, 1400.0f, 0.0f}}, false, true, false, true, 2},
    {"oblique_unlit", {-35.0f, 20.0f, {60.0f, 120.0f, 300.0f}}, true, true, false, false, 1},
    {"untextured_clip", {-25.0f, 300.0f, {0.0f, 80.0f, -200.0f}}, false, false, true, true, 4},
    {"outside_looking_in", {-10.0f, 45.0f, {700.0f, 60.0f, 700.0f}}, false, true, false, true, 0},
    {"underneath", {60.0f, 0.0f, {0.0f, -30.0f, 0.0f}}, false, true, false, true, 2},
};

// GoogleTest finds this through the argument's namespace and prints the parameter with it; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class FastPath : public ::testing::TestWithParam<Scenario> {};

// Counts a pixel once however many of its three channels differ. The length comes from a alone, so
// b must be at least as long.
std::size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

TEST_P(FastPath, DrawsTheSamePictureAsTheStraightforwardPath) {
    const Scenario& s = GetParam();
    OffscreenFrame f(320, 240);
    ZQ_START_OR_SKIP(f, s.noLights);
    f.SetTerrain(HillyTerrain(96));
    f.state.Textures.GroundTexture = CheckerTexture(64);
    f.state.Textures.WaterTexture = CheckerTexture(32);
    f.camera = s.camera;
    f.view.NoLights = s.noLights;
    f.view.ViewTextures = s.textures;
    f.view.ClipTerrain = s.clip;
    f.view.UseWaterTrans = s.translucent;
    f.sculptSize = s.sculptSize;
    f.cursor = {30.0f, 0.0f, -60.0f};

    f.state.FastPath = false;
    const std::vector<uint8_t> reference = f.Draw();
    f.state.FastPath = true;
    const std::vector<uint8_t> fast = f.Draw();
    ASSERT_GT(f.CountNonBlack(), 0u);
    EXPECT_EQ(DifferingPixels(reference, fast), 0u);

    // A sculpt stroke: heights and normals change in place; the arrays follow.
    for (int32_t z = 40; z <= 46; ++z)
        for (int32_t x = 50; x <= 56; ++x) {
            const float h = f.terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) + 9.0f;
            f.terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = h;
            SetVertexHeight(f.mesh, x, z, h);
        }
    UpdateTerrainNormals(f.mesh, 53, 43, 3);
    MarkTerrainChanged(f.state, 50, 56, 40, 46);  // as the document's notice says
    const std::vector<uint8_t> fastAfter = f.Draw();
    f.state.FastPath = false;
    EXPECT_EQ(DifferingPixels(f.Draw(), fastAfter), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FastPath, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerrainArrays, PatchOnlyTheRowsAStrokeChanged) {
    Terrain t = HillyTerrain(32);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    TerrainArrays arrays;
    EXPECT_EQ(SyncTerrainArrays(arrays, mesh), 31);  // laid out afresh
    EXPECT_EQ(SyncTerrainArrays(arrays, mesh), 0);   // nothing changed
    SetVertexHeight(mesh, 10, 12, 40.0f);
    UpdateTerrainNormals(mesh, 10, 12, 0);
    EXPECT_EQ(SyncTerrainArrays(arrays, mesh), 0);  // nothing compares the mesh: what is told counts
    MarkTerrainArrays(arrays, 10, 10, 12, 12);
    // Vertex row 12 feeds cell rows 11 and 12; the normals of rows 11..13 were recomputed.
    const int32_t rebuilt = SyncTerrainArrays(arrays, mesh);
    EXPECT_GE(rebuilt, 2);
    EXPECT_LE(rebuilt, 3);
    // The patched cell carries the new height at the right corner.
    const float* v = arrays.Ground.data() + arrays.FirstVertex(10, 12) * kGroundFloats;
    EXPECT_FLOAT_EQ(v[6], 40.0f);  // first vertex of triangle A is V(x, z), its y
    t.PointsX = 16;                // another structure: laid out afresh
    t.Heights.Allocate(16, 32);
    BuildTerrainMesh(t, mesh);
    EXPECT_EQ(SyncTerrainArrays(arrays, mesh), 31);
    EXPECT_EQ(arrays.Ground.size(), static_cast<std::size_t>(15 * 31) * kVerticesPerCell * kGroundFloats);
}

// Once the terrain is gone its arrays and chunks are let go (for the largest
// grid they hold over 90 MB); a terrain drawn after that is laid out afresh.
TEST(TerrainArrays, TheyGoWithTheTerrain) {
    OffscreenFrame f(160, 120);
    ZQ_START_OR_SKIP(f, false);
    f.SetTerrain(HillyTerrain(64));
    f.camera = {-35.0f, 20.0f, {60.0f, 120.0f, 300.0f}};
    f.Draw();
    ASSERT_FALSE(f.state.Arrays.Ground.empty());
    ASSERT_FALSE(f.state.Lod.Chunks.empty());

    f.doc.TerrainPresent = false;
    f.Draw();
    EXPECT_EQ(f.state.Arrays.Ground.capacity(), 0u);
    EXPECT_EQ(f.state.Arrays.Water.capacity(), 0u);
    EXPECT_FALSE(f.state.Arrays.Laid);
    EXPECT_EQ(f.state.Lod.Chunks.capacity(), 0u);

    f.doc.TerrainPresent = true;
    const std::vector<uint8_t> fast = f.Draw();
    ASSERT_GT(f.CountNonBlack(), 0u);
    f.state.FastPath = false;
    EXPECT_EQ(DifferingPixels(f.Draw(), fast), 0u);
}

TEST(TerrainArrays, ViewTestKeepsEverythingInsideAndDropsCellsBehind) {
    Terrain t = FlatTerrain(16, 16, 0.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    // Looking along -Z from the origin, 45 degree vertical field, aspect 1.
    double projection[16] = {};
    // 1 / tan(22.5 degrees), about 2.414, scales for half the 45 degree field. The matrices are
    // stored column by column as GL does, so the translation sits in elements 12 to 14.
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0);
    const double n = 0.1, far = 2560.0;
    projection[0] = f;
    projection[5] = f;
    projection[10] = (far + n) / (n - far);
    projection[11] = -1.0;
    projection[14] = 2.0 * far * n / (n - far);
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -10, 0, 1};  // camera 10 up
    const ViewFrustum frustum = FrustumFromMatrices(projection, modelview);
    // Points lie 64 apart from -512: row 2 is at z = -384, ahead of the camera, row 13 at z = 320,
    // behind it. Column 1 is at x = -448, while at z = -64 the view reaches only about 26 to
    // either side.
    EXPECT_TRUE(CellMayBeVisible(frustum, mesh, 8, 2));    // ahead (-Z), far off
    EXPECT_FALSE(CellMayBeVisible(frustum, mesh, 8, 13));  // behind the camera
    EXPECT_FALSE(CellMayBeVisible(frustum, mesh, 1, 7));   // far to the left, near
}

}  // namespace
}  // namespace zq::test
