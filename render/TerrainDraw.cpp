// The terrain pass (flat-shaded ground with the effect area highlighted) and
// the cursor pass (the marker with its axis lines and the effect-point
// spheres).

#include <GL/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "editing/Sculpt.h"
#include "render/modRender.h"

namespace zq {
namespace {

// The drawn cells, also cut to what the mesh holds (a stale mesh is never overrun).
CellRange MeshCellRange(const RenderInputs& in) {
    CellRange r = DrawnCellRange(in.terrain, in.view.ClipTerrain);
    r.FirstX = std::max(r.FirstX, 1);
    r.FirstZ = std::max(r.FirstZ, 0);
    r.LastX = std::min(r.LastX, in.mesh.PointsX - 1);
    r.LastZ = std::min(r.LastZ, in.mesh.PointsZ - 2);
    return r;
}

void SetGroundBaseColour(const RenderInputs& in) {
    if (in.view.ViewTextures) {
        glColor3f(1.0f, 1.0f, 1.0f);
    } else {
        const EditorColor& c = in.colors[ColorGround];
        glColor3f(c.r, c.g, c.b);
    }
}

void SetEffectColour(const RenderInputs& in) {
    const EditorColor& c = in.colors[ColorEffectArea];
    glColor3f(c.r, c.g, c.b);
}

bool InEffectArea(const EffectWindow& w, int32_t x, int32_t z) {
    return w.Left < x && x <= w.Right && w.Top <= z && z < w.Bottom;
}

// Whether the effect area is shaded cell by cell (the falloff tools) rather
// than filled with the effect colour.
bool ShadedEffect(const RenderInputs& in) {
    return in.sculptTool == SculptPyramid || in.sculptTool == SculptCurve;
}

// A falloff tool's cell: the base colour moved toward the effect colour by
// the mean weight of the cell's four corners.
void SetShadedEffectColour(const RenderInputs& in, const EffectWindow& w, int32_t x, int32_t z) {
    double weight = 0.0;
    for (int32_t cz = z; cz <= z + 1; ++cz)
        for (int32_t cx = x - 1; cx <= x; ++cx) weight += SculptWeight(in.sculptTool, cx - w.Cx, cz - w.Cz, in.sculptSize);
    weight /= 4.0;
    const EditorColor base = in.view.ViewTextures ? EditorColor{1.0f, 1.0f, 1.0f} : in.colors[ColorGround];
    const EditorColor& effect = in.colors[ColorEffectArea];
    glColor3f(static_cast<float>(base.r + (effect.r - base.r) * weight),
              static_cast<float>(base.g + (effect.g - base.g) * weight),
              static_cast<float>(base.b + (effect.b - base.b) * weight));
}

void BeginTerrainPass(const RenderState& state, const RenderInputs& in) {
    if (in.view.ViewTextures) glEnable(GL_TEXTURE_2D);
    LoadCameraTransform(in.camera);
    if (in.view.ViewTextures) glBindTexture(GL_TEXTURE_2D, state.Textures.GroundTexture);
    SetGroundBaseColour(in);
}

void EndTerrainPass(const RenderInputs& in) {
    glNormal3f(0.0f, 1.0f, 0.0f);
    if (in.view.ViewTextures) glDisable(GL_TEXTURE_2D);
}

void EmitVertex(const RenderInputs& in, int32_t x, int32_t z) {
    if (in.view.ViewTextures) {
        const TexCoord2& t = in.mesh.Ground(x, z);
        glTexCoord2f(t.s, t.t);
    }
    const Vector3D& v = in.mesh.Vertex(x, z);
    glVertex3f(v.x, v.y, v.z);
}

void EmitNormal(const RenderInputs& in, int32_t x, int32_t z, int32_t t) {
    if (in.view.NoLights) return;
    const Vector3D& n = in.mesh.Normal(x, z, t);
    glNormal3f(n.x, n.y, n.z);
}

float HeightAt(const Terrain& terrain, int32_t x, int32_t z) {
    if (x < 0 || z < 0 || static_cast<std::size_t>(x) >= terrain.Heights.StorageCols() ||
        static_cast<std::size_t>(z) >= terrain.Heights.StorageRows())
        return 0.0f;
    return terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
}

ViewFrustum CurrentFrustum() {
    double projection[16];
    double modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    return FrustumFromMatrices(projection, modelview);
}

}  // namespace

void DrawTerrainImmediate(const RenderState& state, const RenderInputs& in) {
    BeginTerrainPass(state, in);
    const EffectWindow w = EffectAreaWindow(in.terrain, in.cursorPos.x, in.cursorPos.z, in.sculptSize);
    const CellRange r = MeshCellRange(in);
    bool highlight = false;
    glBegin(GL_TRIANGLES);
    for (int32_t z = r.FirstZ; z <= r.LastZ; ++z) {
        for (int32_t x = r.FirstX; x <= r.LastX; ++x) {
            if (InEffectArea(w, x, z)) {
                if (ShadedEffect(in))
                    SetShadedEffectColour(in, w, x, z);
                else
                    SetEffectColour(in);  // tints the texture when textured
                highlight = true;
            } else if (highlight) {
                SetGroundBaseColour(in);
                highlight = false;
            }
            EmitNormal(in, x, z, 0);
            EmitVertex(in, x, z);
            EmitVertex(in, x - 1, z);
            EmitVertex(in, x, z + 1);
            EmitNormal(in, x, z, 1);
            EmitVertex(in, x - 1, z);
            EmitVertex(in, x - 1, z + 1);
            EmitVertex(in, x, z + 1);
        }
    }
    glEnd();
    EndTerrainPass(in);
}

// The same triangles in the same order and colours, as runs of consecutive
// visible cells drawn from the vertex arrays.
void DrawTerrain(RenderState& state, const RenderInputs& in) {
    if (!state.FastPath) {
        DrawTerrainImmediate(state, in);
        return;
    }
    if (!state.Arrays.SyncedThisFrame) SyncTerrainArrays(state.Arrays, in.mesh);
    const TerrainArrays& arrays = state.Arrays;
    BeginTerrainPass(state, in);
    const EffectWindow w = EffectAreaWindow(in.terrain, in.cursorPos.x, in.cursorPos.z, in.sculptSize);
    const CellRange r = MeshCellRange(in);
    const ViewFrustum frustum = CurrentFrustum();
    if (!arrays.Ground.empty()) {
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, arrays.Ground.data());
        enum { Base, Effect, Shaded } colour = Base;
        std::vector<std::pair<int32_t, int32_t>> runs;
        auto draw = [&](int32_t z, int32_t a, int32_t b, bool effect) {
            if (effect && ShadedEffect(in)) {
                // One colour per cell, as the vertex-by-vertex pass sets them.
                for (int32_t x = a; x <= b; ++x) {
                    SetShadedEffectColour(in, w, x, z);
                    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(arrays.FirstVertex(x, z)),
                                 static_cast<GLsizei>(kVerticesPerCell));
                }
                colour = Shaded;
                return;
            }
            if (effect && colour != Effect) {
                SetEffectColour(in);
                colour = Effect;
            } else if (!effect && colour != Base) {
                SetGroundBaseColour(in);
                colour = Base;
            }
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(arrays.FirstVertex(a, z)),
                         static_cast<GLsizei>(static_cast<std::size_t>(b - a + 1) * kVerticesPerCell));
        };
        for (int32_t z = r.FirstZ; z <= r.LastZ; ++z) {
            runs.clear();
            VisibleCellRuns(frustum, arrays.Copy, z, r.FirstX, r.LastX, false, runs);
            const bool rowInArea = w.Top <= z && z < w.Bottom;
            for (auto [a, b] : runs) {
                // Cut the run where it enters and leaves the effect area.
                const int32_t e0 = rowInArea ? std::max(a, w.Left + 1) : b + 1;
                const int32_t e1 = rowInArea ? std::min(b, w.Right) : b;
                if (e0 > e1) {
                    draw(z, a, b, false);
                    continue;
                }
                if (a < e0) draw(z, a, e0 - 1, false);
                draw(z, e0, e1, true);
                if (e1 < b) draw(z, e1 + 1, b, false);
            }
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    EndTerrainPass(in);
}

void DrawCursor(const RenderState& state, const RenderInputs& in) {
    const EffectWindow w = EffectAreaWindow(in.terrain, in.cursorPos.x, in.cursorPos.z, in.sculptSize);
    in.cursorPos.y = HeightAt(in.terrain, w.Cx, w.Cz);

    const CameraState& cam = in.camera;
    LoadCameraRotation(cam);
    glTranslated(static_cast<double>(in.cursorPos.x) - cam.CameraPos.x + in.terrain.SpacingX * 0.5,
                 static_cast<double>(in.cursorPos.y) + 1.0 - cam.CameraPos.y,
                 static_cast<double>(in.cursorPos.z) - cam.CameraPos.z + in.terrain.SpacingZ * 0.5);
    const EditorColor& c = in.colors[ColorTerrainCursor];
    DrawSphere(state, 1.0, c.r, c.g, c.b);
    glBegin(GL_LINES);
    glVertex3f(-1024.0f, 0.0f, 0.0f);
    glVertex3f(1024.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, -1024.0f, 0.0f);
    glVertex3f(0.0f, 1024.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, -1024.0f);
    glVertex3f(0.0f, 0.0f, 1024.0f);
    glEnd();

    LoadCameraTransform(cam);
    for (int32_t x = w.Left; x <= w.Right; ++x)
        for (int32_t z = w.Top; z <= w.Bottom; ++z) DrawEffectPoint(state, in, x, z);
}

void DrawEffectPoint(const RenderState& state, const RenderInputs& in, int32_t x, int32_t z) {
    const Terrain& t = in.terrain;
    if (x < 0 || z < 0 || x >= t.PointsX || z >= t.PointsZ) return;
    const float h = HeightAt(t, x, z);
    double px = static_cast<double>(t.SpacingX) * x + static_cast<double>(t.SpacingX) * (1.0 - t.PointsX) * 0.5;
    double py = h;
    double pz = static_cast<double>(t.SpacingZ) * z + static_cast<double>(t.SpacingZ) * (1.0 - t.PointsZ) * 0.5;
    // Under water the marker sits on the surface, while the water is shown.
    if (h < 0.0f && in.view.ViewWater && t.WaterEnabled) py = 0.0;
    glTranslated(px, py, pz);
    const EditorColor& c = in.colors[ColorEffectArea];
    DrawSphere(state, 0.5, c.r, c.g, c.b);
    glTranslated(-px, -py, -pz);
}

}  // namespace zq
