// The water pass: the plane Y = 0 over every cell with a corner under water,
// optionally textured and translucent.

#include <GL/gl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "render/modRender.h"

namespace zq {
namespace {

// A corner at exactly 0 counts as dry. One corner below 0 is enough to draw the whole cell; the
// terrain's own depth then decides what shows.
bool CellIsDry(const TerrainMesh& m, int32_t x, int32_t z) {
    return m.Vertex(x - 1, z).y >= 0.0f && m.Vertex(x, z).y >= 0.0f && m.Vertex(x - 1, z + 1).y >= 0.0f &&
           m.Vertex(x, z + 1).y >= 0.0f;
}

// Textured water is drawn in white so that only alpha varies. Blending is merely switched on here,
// with whatever blend function is already set. Must be paired with EndWaterPass.
void BeginWaterPass(const RenderState& state, const RenderInputs& in) {
    const ViewOptions& v = in.view;
    if (v.ViewTextures) glEnable(GL_TEXTURE_2D);
    LoadCameraTransform(in.camera);
    glNormal3f(0.0f, 1.0f, 0.0f);
    const float alpha = v.UseWaterTrans ? v.WaterTrans : 1.0f;
    if (v.ViewTextures) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        glBindTexture(GL_TEXTURE_2D, state.Textures.WaterTexture);
    } else {
        const EditorColor& c = in.colors[ColorWater];
        glColor4f(c.r, c.g, c.b, alpha);
    }
    if (v.UseWaterTrans) glEnable(GL_BLEND);
}

void EndWaterPass(const RenderState& state, const RenderInputs& in) {
    if (in.view.UseWaterTrans) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glDisable(GL_BLEND);
    }
    EndGroundTexture(state, in.view.ViewTextures);
}

// The texture coordinate must come before glVertex3f, which emits the vertex with the current
// values. The mesh supplies only X and Z; its height is ignored.
void EmitWaterVertex(const RenderInputs& in, int32_t x, int32_t z) {
    if (in.view.ViewTextures) {
        const TexCoord2& t = in.mesh.Water(x, z);
        glTexCoord2f(t.s, t.t);
    }
    const Vector3D& v = in.mesh.Vertex(x, z);
    glVertex3f(v.x, 0.0f, v.z);
}

// The water is flat and its texture coordinates run evenly with X and Z: a
// chunk wholly under water is the same picture drawn as one square. Other
// chunks are drawn cell by cell.
template <typename DrawRow>
void DrawWaterByChunks(TerrainLod& lod, const TerrainMesh& m, const CellRange& r, const ViewFrustum& frustum,
                       DrawRow& drawRow) {
    // Brings the chunk boxes up to date with the mesh before they are read. The pointers gathered
    // below stay valid because the chunk list is not changed again here.
    UpdateTerrainLod(lod, m);
    std::vector<const LodChunk*> flooded;
    for (const LodChunk& c : lod.Chunks) {
        // Chunk bounds are control points, while a cell is named by its right column and upper row
        // index. Points 0..16 hold cell columns 1..16 and rows 0..15, hence the + 1 here and the -
        // 1 on LastZ.
        const int32_t firstX = std::max(c.FirstX + 1, r.FirstX), lastX = std::min(c.LastX, r.LastX);
        const int32_t firstZ = std::max(c.FirstZ, r.FirstZ), lastZ = std::min(c.LastZ - 1, r.LastZ);
        if (firstX > lastX || firstZ > lastZ) continue;
        // A chunk cut by the drawn range cannot become one square, which would spill over the cut.
        const bool whole = firstX == c.FirstX + 1 && lastX == c.LastX && firstZ == c.FirstZ && lastZ == c.LastZ - 1;
        if (whole && c.Hi[1] < 0.0) {
            // The box is flattened to Y = 0 because the water surface is what must be in view, not
            // the bed below it.
            const double lo[3] = {c.Lo[0], 0.0, c.Lo[2]}, hi[3] = {c.Hi[0], 0.0, c.Hi[2]};
            if (ClassifyBox(frustum, lo, hi) != BoxInView::Outside) flooded.push_back(&c);
            continue;
        }
        // Draws at once through glDrawArrays, which is not allowed between glBegin and glEnd; the
        // flooded squares are therefore collected and drawn after the loop.
        for (int32_t z = firstZ; z <= lastZ; ++z) drawRow(z, firstX, lastX);
    }
    if (flooded.empty()) return;
    auto corner = [&](int32_t x, int32_t z) {
        const TexCoord2& t = m.Water(x, z);
        const Vector3D& v = m.Vertex(x, z);
        glTexCoord2f(t.s, t.t);
        glVertex3f(v.x, 0.0f, v.z);
    };
    glBegin(GL_TRIANGLES);
    for (const LodChunk* c : flooded) {  // as triangles A and B of one cell
        corner(c->LastX, c->FirstZ);
        corner(c->FirstX, c->FirstZ);
        corner(c->LastX, c->LastZ);
        corner(c->FirstX, c->FirstZ);
        corner(c->FirstX, c->LastZ);
        corner(c->LastX, c->LastZ);
    }
    glEnd();
}

}  // namespace

void DrawWaterImmediate(const RenderState& state, const RenderInputs& in) {
    if (!in.terrain.WaterEnabled) return;
    BeginWaterPass(state, in);
    const CellRange r = MeshCellRange(in.terrain, in.mesh, in.view.ClipTerrain);
    glBegin(GL_TRIANGLES);
    for (int32_t z = r.FirstZ; z <= r.LastZ; ++z)
        for (int32_t x = r.FirstX; x <= r.LastX; ++x) {
            if (CellIsDry(in.mesh, x, z)) continue;
            EmitWaterVertex(in, x, z);
            EmitWaterVertex(in, x - 1, z);
            EmitWaterVertex(in, x, z + 1);
            EmitWaterVertex(in, x - 1, z);
            EmitWaterVertex(in, x - 1, z + 1);
            EmitWaterVertex(in, x, z + 1);
        }
    glEnd();
    EndWaterPass(state, in);
}

void DrawWater(RenderState& state, const RenderInputs& in) {
    if (!state.FastPath) {
        DrawWaterImmediate(state, in);
        return;
    }
    if (!in.terrain.WaterEnabled) return;
    if (!state.Arrays.SyncedThisFrame) SyncTerrainState(state, in.mesh);
    const TerrainArrays& arrays = state.Arrays;
    BeginWaterPass(state, in);
    const CellRange r = MeshCellRange(in.terrain, in.mesh, in.view.ClipTerrain);
    double projection[16];
    double modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const ViewFrustum frustum = FrustumFromMatrices(projection, modelview);
    if (!arrays.Water.empty()) {
        glInterleavedArrays(GL_T2F_V3F, 0, arrays.Water.data());
        std::vector<std::pair<int32_t, int32_t>> runs;
        auto drawRow = [&](int32_t z, int32_t firstX, int32_t lastX) {
            runs.clear();
            VisibleCellRuns(frustum, *arrays.Mesh, z, firstX, lastX, true, runs);
            for (auto [a, b] : runs) {
                int32_t runStart = -1;
                for (int32_t x = a; x <= b + 1; ++x) {
                    const bool wet = x <= b && !CellIsDry(*arrays.Mesh, x, z);
                    if (wet && runStart < 0) runStart = x;
                    if (!wet && runStart >= 0) {
                        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(arrays.FirstVertex(runStart, z)),
                                     static_cast<GLsizei>(static_cast<std::size_t>(x - runStart) * kVerticesPerCell));
                        runStart = -1;
                    }
                }
            }
        };
        if (in.view.ExactTerrain) {
            for (int32_t z = r.FirstZ; z <= r.LastZ; ++z) drawRow(z, r.FirstX, r.LastX);
        } else {
            DrawWaterByChunks(state.Lod, *arrays.Mesh, r, frustum, drawRow);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    EndWaterPass(state, in);
}

}  // namespace zq
