// How a frame's cost grows with the grid: one textured, lit frame at
// 1024 x 768, offscreen, with the whole terrain in view, on grids of 65^2,
// 129^2, 257^2, 409^2 and 512^2 control points (the same hills sampled
// finer), through the exact vertex-array path. Prints the time per grid point
// at each size and its ratio to the 512^2 time per point (information: the
// fixed cost of a frame shows at the small sizes).

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "BenchTexture.h"
#include "render/EglOffscreen.h"
#include "render/modRender.h"

namespace zq {
namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// A 1024 m square terrain of `points` x `points` control points.
void MakeTerrain(Terrain& terrain, TerrainMesh& mesh, int32_t points) {
    terrain = Terrain{};
    terrain.PointsX = terrain.PointsZ = points;
    terrain.SpacingX = terrain.SpacingZ = 1024.0f / static_cast<float>(points);
    terrain.GroundRepeats = 8.0f;
    terrain.WaterRepeats = 16.0f;
    terrain.WaterEnabled = true;
    terrain.Heights.Allocate(points, points);
    for (int32_t z = 0; z < points; ++z)
        for (int32_t x = 0; x < points; ++x) {
            const double px = x * terrain.SpacingX, pz = z * terrain.SpacingZ;  // metres: the same hills at every size
            terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) =
                static_cast<float>(15.0 * std::sin(px * 0.02) * std::cos(pz * 0.016) + 4.0 * std::sin(px * 0.12 + pz * 0.08) + 3.0);
        }
    BuildTerrainMesh(terrain, mesh);
}

}  // namespace
}  // namespace zq

int main() {
    using namespace zq;
    OffscreenSurface surface(kWidth, kHeight);
    RenderState state;
    if (!StartRenderer(state, surface, kWidth, kHeight, false)) {
        std::printf("frame scaling: no surfaceless EGL\n");
        return 1;
    }
    state.FastPath = true;
    state.Textures.GroundTexture = bench::MakeTexture(256);
    state.Textures.WaterTexture = bench::MakeTexture(128);
    DocumentState doc;
    doc.TerrainPresent = true;
    TrackData track;
    TrackTrace trace;
    ViewOptions view;
    view.ExactTerrain = true;  // every cell: the cost per point, not what the level of detail leaves out
    EditorColorTable colors = DefaultEditorColors();
    CameraState camera;
    camera.CameraPitch = -90.0f;
    camera.CameraYaw = 0.0f;
    camera.CameraPos = {0.0f, 1420.0f, 0.0f};
    Vector3D cursor{};

    const int32_t sizes[] = {65, 129, 257, 409, 512};
    double perPoint[5] = {};
    double frameMs[5] = {};
    for (int i = 0; i < 5; ++i) {
        Terrain terrain;
        TerrainMesh mesh;
        MakeTerrain(terrain, mesh, sizes[i]);
        const RenderInputs in{doc, terrain, mesh, track, trace, view, colors, camera, cursor, 2};
        RenderScene(state, in);  // the arrays are laid out once per mesh, not per frame
        glFinish();
        const double once = bench::MedianMillis(1, [&] {
            RenderScene(state, in);
            glFinish();
        });
        const int runs = static_cast<int>(std::clamp(1500.0 / std::max(once, 0.5), 5.0, 101.0));
        frameMs[i] = bench::MedianMillis(runs, [&] {
            RenderScene(state, in);
            glFinish();
        });
        perPoint[i] = frameMs[i] * 1e6 / (static_cast<double>(sizes[i]) * sizes[i]);
    }
    for (int i = 0; i < 5; ++i)
        std::printf("frame per grid point at %d^2 (%.2f ms, %.0f ns) / at 512^2: ratio %.2f\n",
                    sizes[i], frameMs[i], perPoint[i], perPoint[i] / perPoint[4]);
    StopRenderer(state);
    return 0;
}
