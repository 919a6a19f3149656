// The terrain pass (flat-shaded ground with the effect area highlighted) and
// the cursor pass (the marker with its axis lines and the effect-point
// spheres).

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editing/Sculpt.h"
#include "render/modRender.h"

namespace zq {
namespace {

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
bool ShadedEffect(const RenderInputs& in) { return in.sculptTool == SculptPyramid || in.sculptTool == SculptCurve; }

// A falloff tool's cell: the base colour moved toward the effect colour by
// the mean weight of the cell's four corners.
void SetShadedEffectColour(const RenderInputs& in, const EffectWindow& w, int32_t x, int32_t z) {
    double weight = 0.0;
    for (int32_t cz = z; cz <= z + 1; ++cz)
        for (int32_t cx = x - 1; cx <= x; ++cx)
            weight += SculptWeight(in.sculptTool, cx - w.Cx, cz - w.Cz, in.sculptSize);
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

void EndTerrainPass(const RenderState& state, const RenderInputs& in) {
    glNormal3f(0.0f, 1.0f, 0.0f);
    EndGroundTexture(state, in.view.ViewTextures);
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
    const CellRange r = MeshCellRange(in.terrain, in.mesh, in.view.ClipTerrain);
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
    EndTerrainPass(state, in);
}

namespace {

// Draws cells of the vertex arrays: a stretch of a row with the cells outside
// the view left out and the effect area cut out in its own colour.
class CellRunDrawer {
public:
    CellRunDrawer(const TerrainArrays& arrays, const RenderInputs& in, const EffectWindow& w,
                  const ViewFrustum& frustum)
        : arrays_(arrays), in_(in), w_(w), frustum_(frustum) {}

    void Row(int32_t z, int32_t firstX, int32_t lastX) {
        runs_.clear();
        VisibleCellRuns(frustum_, *arrays_.Mesh, z, firstX, lastX, false, runs_);
        const bool rowInArea = w_.Top <= z && z < w_.Bottom;
        for (auto [a, b] : runs_) {
            // Cut the run where it enters and leaves the effect area.
            const int32_t e0 = rowInArea ? std::max(a, w_.Left + 1) : b + 1;
            const int32_t e1 = rowInArea ? std::min(b, w_.Right) : b;
            if (e0 > e1) {
                Draw(z, a, b, false);
                continue;
            }
            if (a < e0) Draw(z, a, e0 - 1, false);
            Draw(z, e0, e1, true);
            if (e1 < b) Draw(z, e1 + 1, b, false);
        }
    }

    void UseBaseColour() {
        if (colour_ != Base) SetGroundBaseColour(in_);
        colour_ = Base;
    }

private:
    void Draw(int32_t z, int32_t a, int32_t b, bool effect) {
        if (effect && ShadedEffect(in_)) {
            // One colour per cell, as the vertex-by-vertex pass sets them.
            for (int32_t x = a; x <= b; ++x) {
                SetShadedEffectColour(in_, w_, x, z);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(arrays_.FirstVertex(x, z)),
                             static_cast<GLsizei>(kVerticesPerCell));
            }
            colour_ = Shaded;
            return;
        }
        if (effect && colour_ != Effect) {
            SetEffectColour(in_);
            colour_ = Effect;
        } else if (!effect) {
            UseBaseColour();
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(arrays_.FirstVertex(a, z)),
                     static_cast<GLsizei>(static_cast<std::size_t>(b - a + 1) * kVerticesPerCell));
    }

    const TerrainArrays& arrays_;
    const RenderInputs& in_;
    const EffectWindow& w_;
    const ViewFrustum& frustum_;
    std::vector<std::pair<int32_t, int32_t>> runs_;
    enum { Base, Effect, Shaded } colour_ = Base;
};

LodView CurrentLodView(const CameraState& camera) {
    double projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    LodView v;
    v.Eye[0] = camera.CameraPos.x;
    v.Eye[1] = camera.CameraPos.y;
    v.Eye[2] = camera.CameraPos.z;
    // Pixels per world unit at distance 1, along the picture's height (the
    // wider axis has the same scale: square pixels).
    v.PixelsPerUnit = projection[5] * viewport[3] * 0.5;
    return v;
}

constexpr int32_t kNotDrawn = -1;

// The level each chunk is drawn at this frame, or kNotDrawn. A chunk cut by
// the drawn range, or holding part of the effect area, is drawn cell by cell.
void ChooseLevels(TerrainLod& lod, const RenderInputs& in, const CellRange& r, const EffectWindow& w,
                  const ViewFrustum& frustum, const LodView& view) {
    for (int32_t j = 0; j < lod.ChunksZ; ++j)
        for (int32_t i = 0; i < lod.ChunksX; ++i) {
            const LodChunk& c = lod.At(i, j);
            int32_t& chosen = lod.Chosen[static_cast<std::size_t>(j * lod.ChunksX + i)];
            chosen = kNotDrawn;
            // The chunk's cells: columns FirstX+1..LastX, rows FirstZ..LastZ-1.
            if (c.LastX < r.FirstX || c.FirstX + 1 > r.LastX || c.LastZ - 1 < r.FirstZ || c.FirstZ > r.LastZ) continue;
            if (ClassifyBox(frustum, c.Lo, c.Hi) == BoxInView::Outside) continue;
            const bool whole =
                c.FirstX + 1 >= r.FirstX && c.LastX <= r.LastX && c.FirstZ >= r.FirstZ && c.LastZ - 1 <= r.LastZ;
            const bool effect = w.Left <= c.LastX && w.Right >= c.FirstX && w.Top <= c.LastZ && w.Bottom >= c.FirstZ;
            chosen = whole && !effect && !in.view.ExactTerrain ? ChooseLevel(c, view) : 0;
        }
}

void SkirtVertex(const TerrainMesh& m, int32_t x, int32_t z, float drop) {
    const TexCoord2& t = m.Ground(x, z);
    const Vector3D& v = m.Vertex(x, z);
    glTexCoord2f(t.s, t.t);
    glVertex3f(v.x, v.y - drop, v.z);
}

// A strip hanging from the chunk's edge points at its level, along X (row z)
// or along Z (column x), from `first` to `last`.
void DrawSkirt(const TerrainMesh& m, bool alongX, int32_t fixed, int32_t first, int32_t last, int32_t step,
               float drop) {
    const std::vector<int32_t> points = LevelPoints(first, last, step);
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const int32_t a = points[k], b = points[k + 1];
        // Lit like the ground next to it.
        const int32_t cx = alongX ? b : std::clamp(fixed + 1, 1, m.PointsX - 1);
        const int32_t cz = alongX ? std::clamp(fixed, 0, m.PointsZ - 2) : a;
        const Vector3D& n = m.Normal(cx, cz, 0);
        glNormal3f(n.x, n.y, n.z);
        const int32_t ax = alongX ? a : fixed, az = alongX ? fixed : a;
        const int32_t bx = alongX ? b : fixed, bz = alongX ? fixed : b;
        SkirtVertex(m, ax, az, 0.0f);
        SkirtVertex(m, bx, bz, 0.0f);
        SkirtVertex(m, bx, bz, drop);
        SkirtVertex(m, ax, az, drop);
    }
}

// Where a chunk meets a neighbour drawn at another level, the two edges part
// by at most both levels' errors; a strip that deep under each edge closes
// the gap from every side.
void DrawSkirts(const TerrainLod& lod, const TerrainMesh& m) {
    const bool culling = glIsEnabled(GL_CULL_FACE);
    if (culling) glDisable(GL_CULL_FACE);
    glBegin(GL_QUADS);
    for (int32_t j = 0; j < lod.ChunksZ; ++j)
        for (int32_t i = 0; i < lod.ChunksX; ++i) {
            const int32_t level = lod.Chosen[static_cast<std::size_t>(j * lod.ChunksX + i)];
            if (level == kNotDrawn) continue;
            const LodChunk& c = lod.At(i, j);
            const int32_t neighbours[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t ni = neighbours[k][0], nj = neighbours[k][1];
                if (ni < 0 || nj < 0 || ni >= lod.ChunksX || nj >= lod.ChunksZ) continue;
                const int32_t other = lod.Chosen[static_cast<std::size_t>(nj * lod.ChunksX + ni)];
                if (other == kNotDrawn || other == level) continue;
                const float drop = c.Error[level] + lod.At(ni, nj).Error[other] + 0.01f;
                if (!std::isfinite(drop)) continue;
                const int32_t step = 1 << level;
                if (k < 2)
                    DrawSkirt(m, false, k == 0 ? c.FirstX : c.LastX, c.FirstZ, c.LastZ, step, drop);
                else
                    DrawSkirt(m, true, k == 2 ? c.FirstZ : c.LastZ, c.FirstX, c.LastX, step, drop);
            }
        }
    glEnd();
    if (culling) glEnable(GL_CULL_FACE);
}

void DrawTerrainLod(TerrainLod& lod, const TerrainArrays& arrays, const RenderInputs& in, const CellRange& r,
                    const EffectWindow& w, const ViewFrustum& frustum, CellRunDrawer& cells) {
    const TerrainMesh& m = *arrays.Mesh;
    UpdateTerrainLod(lod, m);
    ChooseLevels(lod, in, r, w, frustum, CurrentLodView(in.camera));
    // Every cell of the chunks near by first, then the coarse ones from their own arrays.
    for (std::size_t k = 0; k < lod.Chunks.size(); ++k) {
        if (lod.Chosen[k] != 0) continue;
        const LodChunk& c = lod.Chunks[k];
        const int32_t firstX = std::max(c.FirstX + 1, r.FirstX), lastX = std::min(c.LastX, r.LastX);
        const int32_t firstZ = std::max(c.FirstZ, r.FirstZ), lastZ = std::min(c.LastZ - 1, r.LastZ);
        for (int32_t z = firstZ; z <= lastZ; ++z) cells.Row(z, firstX, lastX);
    }
    cells.UseBaseColour();
    bool any = false;
    for (std::size_t k = 0; k < lod.Chunks.size(); ++k) {
        const int32_t level = lod.Chosen[k];
        if (level <= 0) continue;
        LodChunk& c = lod.Chunks[k];
        std::vector<float>& triangles = c.Levels[level];
        if (triangles.empty()) BuildLevelArrays(m, c, level);
        if (triangles.empty()) continue;
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, triangles.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size() / kGroundFloats));
        any = true;
    }
    if (any) DrawSkirts(lod, m);
}

}  // namespace

// The exact terrain: the same triangles in the same order and colours as the
// vertex-by-vertex pass, as runs of consecutive visible cells drawn from the
// vertex arrays. Otherwise distant chunks from fewer control points.
void DrawTerrain(RenderState& state, const RenderInputs& in) {
    if (!state.FastPath) {
        DrawTerrainImmediate(state, in);
        return;
    }
    if (!state.Arrays.SyncedThisFrame) SyncTerrainState(state, in.mesh);
    const TerrainArrays& arrays = state.Arrays;
    BeginTerrainPass(state, in);
    const EffectWindow w = EffectAreaWindow(in.terrain, in.cursorPos.x, in.cursorPos.z, in.sculptSize);
    const CellRange r = MeshCellRange(in.terrain, in.mesh, in.view.ClipTerrain);
    const ViewFrustum frustum = CurrentFrustum();
    if (!arrays.Ground.empty()) {
        glInterleavedArrays(GL_T2F_N3F_V3F, 0, arrays.Ground.data());
        CellRunDrawer cells(arrays, in, w, frustum);
        if (in.view.ExactTerrain) {
            for (int32_t z = r.FirstZ; z <= r.LastZ; ++z) cells.Row(z, r.FirstX, r.LastX);
        } else {
            DrawTerrainLod(state.Lod, arrays, in, r, w, frustum, cells);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    EndTerrainPass(state, in);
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
    glTexCoord2f(0.0f, 0.0f);  // for the scenery's white texture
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
