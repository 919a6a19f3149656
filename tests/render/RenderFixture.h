#pragma once

// A frame rendered into an offscreen framebuffer (surfaceless EGL, no
// display), with the scene pieces a frame reads, for pixel probes.

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TerrainBuilder.h"
#include "render/EglOffscreen.h"
#include "render/modRender.h"

namespace zq::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool Near(Rgb o, int tol) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
    bool Black() const { return r == 0 && g == 0 && b == 0; }
    bool operator==(const Rgb&) const = default;
};

inline Rgb ToRgb(const EditorColor& c, double scale = 1.0) {
    return {static_cast<int>(std::lround(c.r * scale * 255)), static_cast<int>(std::lround(c.g * scale * 255)),
            static_cast<int>(std::lround(c.b * scale * 255))};
}

inline void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// Terrain of C x R points at one height, spacings 1024 / C and 1024 / R.
inline Terrain FlatTerrain(int32_t c, int32_t r, float height = 0.0f) {
    Terrain t = SpanningTerrain(c, r, height);
    t.GroundRepeats = 1.0f;
    t.WaterRepeats = 1.0f;
    return t;
}

struct OffscreenFrame {
    int32_t width;
    int32_t height;
    std::unique_ptr<OffscreenSurface> surface;
    RenderState state;
    DocumentState doc;
    Terrain terrain;
    TerrainMesh mesh;
    TrackData track;
    TrackTrace trace;
    ViewOptions view;
    EditorColorTable colors = DefaultEditorColors();
    CameraState camera;
    Vector3D cursor{};
    int32_t sculptSize = 0;
    int16_t sculptTool = 0;
    std::vector<uint8_t> pixels;

    explicit OffscreenFrame(int32_t w = 160, int32_t h = 120) : width(w), height(h) {
        surface = std::make_unique<OffscreenSurface>(w, h);
        // Pixel tests compare against the exact terrain; the level-of-detail
        // tests switch it off themselves.
        view.ExactTerrain = true;
    }
    ~OffscreenFrame() { StopRenderer(state); }

    // False (with the reason printed) when this machine has no surfaceless EGL.
    bool Start(bool noLights = false) {
        if (StartRenderer(state, *surface, static_cast<float>(width), static_cast<float>(height), noLights))
            return true;
        std::cerr << "offscreen GL unavailable: " << surface->Error() << "\n";
        return false;
    }

    void SetTerrain(const Terrain& t) {
        terrain = t;
        BuildTerrainMesh(terrain, mesh);
        doc.TerrainPresent = true;
    }

    RenderInputs Inputs() {
        return RenderInputs{doc, terrain, mesh, track, trace, view, colors, camera, cursor, sculptSize, sculptTool};
    }

    const std::vector<uint8_t>& Draw() {
        RenderScene(state, Inputs());
        pixels = surface->ReadPixelsRGB();
        return pixels;
    }

    // (x, y) with y = 0 the top row.
    Rgb At(int32_t x, int32_t y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    // Where a world point lands in the picture (y = 0 the top row).
    bool Project(const Vector3D& p, int32_t& x, int32_t& y) {
        glMatrixMode(GL_MODELVIEW);
        LoadCameraTransform(camera);
        double mv[16], pr[16];
        int vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        double wx, wy, wz;
        if (!gluProject(p.x, p.y, p.z, mv, pr, vp, &wx, &wy, &wz)) return false;
        x = static_cast<int32_t>(std::floor(wx));
        y = height - 1 - static_cast<int32_t>(std::floor(wy));
        return x >= 0 && y >= 0 && x < width && y < height;
    }

    Rgb AtWorld(const Vector3D& p) {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(Project(p, x, y)) << p.x << "," << p.y << "," << p.z;
        return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }

    std::size_t CountNonBlack() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++n;
        return n;
    }

    // Straight down over the centre, high enough to see the whole square.
    void LookDown(float h = 1400.0f) {
        camera.CameraPitch = -90.0f;
        camera.CameraYaw = 0.0f;
        camera.CameraPos = {0.0f, h, 0.0f};
    }
};

#define ZQ_START_OR_SKIP(frame, ...) \
    if (!(frame).Start(__VA_ARGS__)) GTEST_SKIP() << "no surfaceless EGL on this machine"

}  // namespace zq::test
