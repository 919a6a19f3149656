// Whole frames rendered offscreen: which passes draw under which flags and
// options, the projection and the light.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "RenderFixture.h"

namespace zq::test {
namespace {

ViewOptions AllViewsOff() {
    ViewOptions v;
    v.ViewTerrain = v.ViewWater = v.ViewTrees = v.ViewSupports = v.ViewGuidelines = v.ViewTrack = v.ViewTextures =
        v.ViewSkybox = false;
    return v;
}

// A scene with one of everything the track passes draw, around the origin,
// traced by hand (a straight level segment along -Z) so only drawing is tested.
void AddHandmadeTrack(OffscreenFrame& f) {
    TrackData& t = f.track;
    t.Track.Style = 0;
    t.Trees.push_back(Tree{{-20.0f, 0.0f, -10.0f}, 1, 0.0f});
    t.Foundations.push_back(Foundation{false, 0, false, 0, {20.0f, 0.0f, -10.0f}});
    t.FreeNodes.push_back(FreeNode{{20.0f, 15.0f, -10.0f}});
    SupportTube tube;
    tube.EndA = {TubeEndFoundation, 0, 0};
    tube.EndB = {TubeEndFreeNode, 0, 0};
    t.Tubes.push_back(tube);
    Segment seg;
    seg.SegmentType = SegmentLift;
    t.Segments.Segments = {seg};
    RailConnectorList list;
    list.Connectors.push_back(RailConnector{2, 0.5f});
    t.ConnectorLists = {list};

    TracedSegment traced;
    for (int i = 0; i <= 40; ++i) {
        TracePoint p;
        p.Position = {0.0f, 10.0f, -static_cast<float>(i)};
        p.Distance = static_cast<float>(i);
        MatrixIdentity(p.Frame);
        MatrixTranslate(p.Transform, p.Position.x, p.Position.y, p.Position.z);
        traced.Points.push_back(p);
        std::array<Vector3D, kRailSlots> slots{};
        slots[0] = p.Position;
        slots[1] = {0.6f, 10.0f, p.Position.z};
        slots[2] = {-0.6f, 10.0f, p.Position.z};
        AddRailSample(f.trace, slots, SegmentLift);
    }
    traced.PointCount = static_cast<int32_t>(traced.Points.size());
    traced.Length = 40.0f;
    f.trace.Segments = {traced};
    f.doc.TrackLoaded = true;
}

TEST(RenderFrame, AllViewsOffLeavesBlackAndTheCursor) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    f.SetTerrain(FlatTerrain(64, 64, 0.0f));
    AddHandmadeTrack(f);
    f.view = AllViewsOff();
    f.LookDown(40.0f);
    f.Draw();
    EXPECT_GT(f.CountNonBlack(), 0u);
    const Rgb grey = ToRgb(f.colors[ColorTerrainCursor], 0.45);  // lit from the side
    for (std::size_t i = 0; i < f.pixels.size(); i += 3) {
        const Rgb p{f.pixels[i], f.pixels[i + 1], f.pixels[i + 2]};
        const bool cursorGrey = p.r == p.g && p.g == p.b;
        const bool effectMagenta = p.g == 0 && p.r == p.b;
        ASSERT_TRUE(p.Black() || cursorGrey || effectMagenta) << "pixel " << i / 3;
    }
    (void)grey;
    // Away from the marker and its axis lines nothing is drawn.
    EXPECT_TRUE(f.At(5, 5).Black());
    EXPECT_TRUE(f.At(f.width - 5, f.height - 5).Black());

    // Without a terrain there is no cursor either.
    f.doc.TerrainPresent = false;
    f.doc.TrackLoaded = false;
    f.Draw();
    EXPECT_EQ(f.CountNonBlack(), 0u);
}

TEST(RenderFrame, TrackWithoutTerrainDrawsOnlyTheTrackPasses) {
    OffscreenFrame f(200, 150);
    ZQ_START_OR_SKIP(f);
    AddHandmadeTrack(f);
    // A mesh exists, but without TerrainPresent neither ground, water nor cursor is drawn.
    Terrain t = FlatTerrain(32, 32, -2.0f);
    t.WaterEnabled = true;
    f.SetTerrain(t);
    f.doc.TerrainPresent = false;
    f.view.ViewTextures = false;
    f.camera.CameraPos = {0.0f, 12.0f, 40.0f};
    f.camera.CameraPitch = -10.0f;

    struct Pass {
        bool ViewOptions::*flag;
        std::size_t colour;
        bool half;
        bool alsoHalf;  // the track's cross ties
    };
    const Pass passes[] = {{&ViewOptions::ViewTrees, ColorTrees, false, false},
                           {&ViewOptions::ViewSupports, ColorSupports, false, false},
                           {&ViewOptions::ViewGuidelines, ColorLift, true, false},
                           {&ViewOptions::ViewTrack, ColorLift, false, true}};
    for (const Pass& pass : passes) {
        f.view = AllViewsOff();
        f.view.ViewTerrain = f.view.ViewWater = true;
        f.view.*(pass.flag) = true;
        f.Draw();
        ASSERT_GT(f.CountNonBlack(), 0u) << "pass colour " << pass.colour;
        // Every drawn pixel is the pass's own colour, lit by the fixed light.
        const EditorColor c = pass.half ? f.colors[kHalfColorBase + pass.colour] : f.colors[pass.colour];
        for (std::size_t i = 0; i < f.pixels.size(); i += 3) {
            const Rgb p{f.pixels[i], f.pixels[i + 1], f.pixels[i + 2]};
            if (p.Black()) continue;
            const bool tie = pass.alsoHalf && p.Near(ToRgb(f.colors[kHalfColorBase + pass.colour], 0.98), 3);
            ASSERT_TRUE(tie || p.Near(ToRgb(c, 0.98), 3)) << "pass colour " << pass.colour << " pixel " << i / 3 << " is " 
                                                   << p.r << "," << p.g << "," << p.b;
        }
    }
    f.view = AllViewsOff();
    f.view.ViewTerrain = f.view.ViewWater = true;
    f.Draw();
    EXPECT_EQ(f.CountNonBlack(), 0u);
}

TEST(RenderFrame, SceneryDrawsTheSamePixelsOverTexturedGround) {
    // After a textured ground the scenery and the cursor are drawn with a
    // white texture (one triangle set-up for the whole frame): not a pixel
    // of theirs may change for it.
    OffscreenFrame f(200, 150);
    ZQ_START_OR_SKIP(f);
    AddHandmadeTrack(f);
    // A catwalk: the scenery's triangles.
    for (const Vector3D& p : {Vector3D{-4.0f, 12.0f, -20.0f}, Vector3D{4.0f, 12.0f, -20.0f},
                              Vector3D{4.0f, 12.0f, -28.0f}, Vector3D{-4.0f, 12.0f, -28.0f}})
        f.track.FreeNodes.push_back(FreeNode{p});
    Catwalk walk;
    walk.Nodes = {1, 2, 3, 4};
    f.track.Catwalks.push_back(walk);
    f.SetTerrain(FlatTerrain(32, 32, -2.0f));
    f.camera.CameraPos = {0.0f, 14.0f, 40.0f};
    f.camera.CameraPitch = -10.0f;
    f.cursor = {8.0f, 0.0f, -8.0f};

    f.view.ViewWater = false;
    f.view.ViewTextures = false;
    const std::vector<uint8_t> plain = f.Draw();
    // A ground picture of one colour far from white.
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    const GLubyte texels[4 * 3] = {200, 90, 40, 200, 90, 40, 200, 90, 40, 200, 90, 40};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.state.Textures.GroundTexture = picture;
    f.view.ViewTextures = true;
    const std::vector<uint8_t> textured = f.Draw();

    // The untextured ground is one lit colour (flat): the most common one
    // that is not the black sky. Every other pixel must be the same.
    std::map<std::array<uint8_t, 3>, int> counts;
    for (std::size_t i = 0; i + 2 < plain.size(); i += 3) ++counts[{plain[i], plain[i + 1], plain[i + 2]}];
    std::array<uint8_t, 3> ground{};
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most && (c[0] || c[1] || c[2])) most = n, ground = c;
    ASSERT_GT(counts.size(), 3u) << "the scenery should show";
    std::size_t scenery = 0;
    for (std::size_t i = 0; i + 2 < plain.size(); i += 3) {
        const std::array<uint8_t, 3> c{plain[i], plain[i + 1], plain[i + 2]};
        if (c == ground || c == std::array<uint8_t, 3>{0, 0, 0}) continue;
        ++scenery;
        ASSERT_EQ((Rgb{plain[i], plain[i + 1], plain[i + 2]}), (Rgb{textured[i], textured[i + 1], textured[i + 2]}))
            << "pixel " << i / 3;
    }
    EXPECT_GT(scenery, 200u);
}

TEST(RenderFrame, FlatGroundIsUniformlyLitAndNoLightsDrawsPlainColour) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    // Half flat, half a 45 degree slope facing away from the light.
    Terrain t = FlatTerrain(16, 16, 0.0f);
    for (int32_t z = 0; z < 16; ++z)
        for (int32_t x = 8; x < 16; ++x)
            t.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) = (x - 8) * t.SpacingX;
    f.SetTerrain(t);
    f.view.ViewTextures = false;
    f.view.ViewWater = false;
    f.cursor = {-2000.0f, 0.0f, -2000.0f};  // cursor and markers out of the way
    f.camera.CameraPos = {-200.0f, 700.0f, 0.0f};
    f.camera.CameraPitch = -90.0f;
    f.Draw();
    const EditorColor ground = f.colors[ColorGround];
    // Flat: ambient 0.25 + 0.2 global + diffuse 0.75 cos 45.
    const Rgb flatLit = ToRgb(ground, 0.25 + 0.2 + 0.75 * std::sqrt(0.5));
    for (float x : {-400.0f, -300.0f, -150.0f, -50.0f})
        for (float z : {-200.0f, 0.0f, 200.0f}) EXPECT_TRUE(f.AtWorld({x, 0.0f, z}).Near(flatLit, 2));
    // The slope faces away from the light: ambient only.
    const Rgb slopeLit = ToRgb(ground, 0.45);
    EXPECT_TRUE(f.AtWorld({100.0f, 100.0f, 0.0f}).Near(slopeLit, 2));

    ApplyLighting(true);  // as the options dialog does
    f.Draw();
    EXPECT_TRUE(f.AtWorld({-300.0f, 0.0f, 0.0f}).Near(ToRgb(ground), 1));
    EXPECT_TRUE(f.AtWorld({100.0f, 100.0f, 0.0f}).Near(ToRgb(ground), 1));
}

TEST(RenderFrame, NoLightsAtStartUpDrawsUnlitFromTheFirstFrame) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f, true);
    f.SetTerrain(FlatTerrain(16, 16, 0.0f));
    f.view.NoLights = true;
    f.view.ViewTextures = false;
    f.cursor = {-2000.0f, 0.0f, -2000.0f};
    f.LookDown();
    f.Draw();
    EXPECT_TRUE(f.AtWorld({-300.0f, 0.0f, 100.0f}).Near(ToRgb(f.colors[ColorGround]), 1));
}

TEST(RenderFrame, SkyboxOptionChangesNothing) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    Terrain t = FlatTerrain(32, 32, 0.0f);
    t.Heights(10, 10) = -3.0f;
    t.WaterEnabled = true;
    f.SetTerrain(t);
    AddHandmadeTrack(f);
    f.camera.CameraPos = {0.0f, 30.0f, 80.0f};
    f.camera.CameraPitch = -15.0f;
    f.view.ViewSkybox = false;
    const std::vector<uint8_t> without = f.Draw();
    f.view.ViewSkybox = true;
    EXPECT_EQ(f.Draw(), without);
}

TEST(RenderFrame, ZeroHeightDrawsAsOnePixelHigh) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    f.SetTerrain(FlatTerrain(16, 16, 0.0f));
    ResizeGLScene(f.width, 0, kFarPlane);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], f.width);
    EXPECT_EQ(viewport[3], 1);
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double v : projection) EXPECT_TRUE(std::isfinite(v));
    f.Draw();  // draws without failing
    ResizeGLScene(f.width, f.height, kFarPlane);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], f.height);
}

TEST(RenderFrame, NothingIsDrawnBeforeStartUp) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    f.SetTerrain(FlatTerrain(8, 8));
    f.LookDown();
    f.Draw();
    ASSERT_GT(f.CountNonBlack(), 0u);  // the same inputs do draw something
    // One colour everywhere and a known matrix, then a state that was never
    // started: its frame must leave the current context alone.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const std::vector<uint8_t> marked = f.surface->ReadPixelsRGB();
    RenderState notStarted;
    RenderScene(notStarted, f.Inputs());
    EXPECT_EQ(f.surface->ReadPixelsRGB(), marked);
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderFrame, EffectAreaIsHighlighted) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f, true);
    f.SetTerrain(FlatTerrain(16, 16, 0.0f));
    f.view.ViewTextures = false;
    f.sculptSize = 2;
    f.cursor = {0.0f, 0.0f, 0.0f};  // control point (8, 8)
    f.LookDown();
    f.Draw();
    const Terrain& t = f.terrain;
    // Cells (x, z) with 6 < x <= 10 and 6 <= z < 10 are tinted.
    auto cellCentre = [&](int32_t x, int32_t z) {
        return Vector3D{(ControlPointX(t, x - 1) + ControlPointX(t, x)) / 2, 0.0f,
                        (ControlPointZ(t, z) + ControlPointZ(t, z + 1)) / 2};
    };
    const Rgb effect = ToRgb(f.colors[ColorEffectArea]);
    const Rgb ground = ToRgb(f.colors[ColorGround]);
    EXPECT_TRUE(f.AtWorld(cellCentre(7, 6)).Near(effect, 1));
    EXPECT_TRUE(f.AtWorld(cellCentre(10, 9)).Near(effect, 1));
    EXPECT_TRUE(f.AtWorld(cellCentre(6, 8)).Near(ground, 1));
    EXPECT_TRUE(f.AtWorld(cellCentre(11, 8)).Near(ground, 1));
    EXPECT_TRUE(f.AtWorld(cellCentre(8, 10)).Near(ground, 1));
    EXPECT_TRUE(f.AtWorld(cellCentre(8, 5)).Near(ground, 1));
}

TEST(RenderFrame, CursorTakesTheGroundHeight) {
    OffscreenFrame f;
    ZQ_START_OR_SKIP(f);
    Terrain t = FlatTerrain(16, 16, 0.0f);
    t.Heights(3, 5) = 12.5f;
    f.SetTerrain(t);
    // The lookup rounds (x + 512) / spacing: point 5 of 64-unit cells is x = -192.
    f.cursor = {5 * 64.0f - 512.0f, 99.0f, 3 * 64.0f - 512.0f};
    f.Draw();
    EXPECT_FLOAT_EQ(f.cursor.y, 12.5f);
    f.cursor = {5000.0f, 0.0f, -5000.0f};  // off the grid: clamped to the corner (15, 0)
    f.terrain.Heights(0, 15) = -4.0f;
    f.Draw();
    EXPECT_FLOAT_EQ(f.cursor.y, -4.0f);
}

}  // namespace
}  // namespace zq::test
