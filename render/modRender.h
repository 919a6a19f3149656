#pragma once

// One complete frame on demand: clear, camera, light, the passes in their
// fixed order (terrain, water, trees, supports, guide lines, track, cursor),
// swap. Also the camera reset after a terrain or track change and the sphere
// markers.

#include <cstdint>

#include "render/RenderTypes.h"
#include "render/TerrainArrays.h"
#include "render/TerrainLod.h"
#include "render/modOpenGL.h"

struct GLUquadric;

namespace zq {

// The two texture slots the terrain and water passes bind (0: none), and the
// white texture the scenery is drawn with after them.
struct TextureSlots {
    uint32_t GroundTexture = 0;
    uint32_t WaterTexture = 0;
    uint32_t SceneryTexture = 0;
};

// Rendering state of one view: lives from start-up to exit.
struct RenderState {
    bool GLReady = false;
    int32_t Context = 0;             // handle from InitGL
    GLSurface* Surface = nullptr;    // swapped at the end of every frame
    GLUquadric* Quadric = nullptr;   // shared by every sphere
    TextureSlots Textures;
    // Terrain and water from client vertex arrays with cells outside the
    // view skipped; off draws them vertex by vertex (the reference picture).
    bool FastPath = true;
    TerrainArrays Arrays;
    // Distant chunks from fewer control points, on the fast path unless the
    // view asks for the exact terrain.
    TerrainLod Lod;
    std::vector<CellSpan> Changed;  // scratch of SyncTerrainState
};

// Brings the vertex arrays and the chunks' marks in step with the mesh.
void SyncTerrainState(RenderState& state, const TerrainMesh& mesh);

// Heights of control points left..right, top..bottom changed in place in
// the mesh (the document's change notice says where): the next frame
// rebuilds the arrays and chunks there and nothing else.
void MarkTerrainChanged(RenderState& state, int32_t left, int32_t right, int32_t top, int32_t bottom);

// Start-up of a view: InitGL, the quadric, NoLights, GLReady. False when the
// context could not be made (the caller reports it).
bool StartRenderer(RenderState& state, GLSurface& surface, float width, float height, bool noLights);

// Releases the quadric, the textures and the context.
void StopRenderer(RenderState& state);

void InitQuadric(RenderState& state);

// Ends a textured ground or water pass: the scenery drawn after it is
// textured too, with one white texel, which leaves every colour as it is.
// The software renderer then draws all of a frame's triangles with one
// triangle set-up instead of building a second one (some ms at start-up).
// The scenery gives each vertex a texture coordinate for the same reason.
// Untextured (`textured` false): texturing off, as for the whole frame.
void EndGroundTexture(const RenderState& state, bool textured);
void DrawSphere(const RenderState& state, double radius, float r, float g, float b);

// Draws one frame; nothing before a successful start-up.
void RenderScene(RenderState& state, const RenderInputs& in);

// Camera back above the terrain centre (5 above its ground, at least 5), or
// 10 up without a terrain, looking level along -Z. The caller refreshes the
// position display.
void ResetCamera(CameraState& camera, const Terrain& terrain, const DocumentState& doc);

// The camera's rotations only (identity, roll, pitch, yaw) and the full transform
// (rotations, then the move to the camera position) on the modelview matrix.
void LoadCameraRotation(const CameraState& camera);
void LoadCameraTransform(const CameraState& camera);

// The passes RenderScene draws, for callers that compose their own frame.
void DrawTerrain(RenderState& state, const RenderInputs& in);
void DrawWater(RenderState& state, const RenderInputs& in);
void DrawCursor(const RenderState& state, const RenderInputs& in);
void DrawEffectPoint(const RenderState& state, const RenderInputs& in, int32_t x, int32_t z);

// The straightforward vertex-by-vertex terrain and water passes.
void DrawTerrainImmediate(const RenderState& state, const RenderInputs& in);
void DrawWaterImmediate(const RenderState& state, const RenderInputs& in);

}  // namespace zq
