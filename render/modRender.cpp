#include "render/modRender.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/ClearanceDraw.h"
#include "render/TrackDraw.h"
#include "scene/World.h"

namespace zq {

bool StartRenderer(RenderState& state, GLSurface& surface, float width, float height, bool noLights) {
    state.Context = InitGL(surface, width, height, kFarPlane);
    if (state.Context < 1) {
        state.GLReady = false;
        return false;
    }
    state.Surface = &surface;
    InitQuadric(state);
    GLuint white = 0;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const GLubyte texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    state.Textures.SceneryTexture = white;
    if (noLights) ApplyLighting(true);
    state.GLReady = true;
    return true;
}

void StopRenderer(RenderState& state) {
    if (state.GLReady) {
        if (state.Quadric) gluDeleteQuadric(state.Quadric);
        const GLuint names[3] = {state.Textures.GroundTexture, state.Textures.WaterTexture,
                                 state.Textures.SceneryTexture};
        glDeleteTextures(3, names);
    }
    state.Quadric = nullptr;
    state.Textures = {};
    state.GLReady = false;
    if (state.Surface) DeleteGLContext(*state.Surface, state.Context);
    state.Context = 0;
    state.Surface = nullptr;
}

void InitQuadric(RenderState& state) {
    // Frees an earlier quadric first, so repeated calls do not leak.
    if (state.Quadric) gluDeleteQuadric(state.Quadric);
    state.Quadric = gluNewQuadric();
    if (!state.Quadric) return;
    gluQuadricNormals(state.Quadric, GLU_SMOOTH);
    gluQuadricTexture(state.Quadric, GL_FALSE);
}

void EndGroundTexture(const RenderState& state, bool textured) {
    if (textured && state.Textures.SceneryTexture != 0) {
        glBindTexture(GL_TEXTURE_2D, state.Textures.SceneryTexture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void DrawSphere(const RenderState& state, double radius, float r, float g, float b) {
    glColor3f(r, g, b);
    if (!state.Quadric) return;
    // Generated texture coordinates for the scenery's white texture
    // (EndGroundTexture); the quadric's own would change the normal it
    // leaves for the lines drawn after it.
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    gluSphere(state.Quadric, radius, 12, 12);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void LoadCameraRotation(const CameraState& camera) {
    glLoadIdentity();
    if (camera.CameraRoll != 0.0f) glRotatef(360.0f - camera.CameraRoll, 0.0f, 0.0f, 1.0f);
    glRotatef(360.0f - camera.CameraPitch, 1.0f, 0.0f, 0.0f);
    glRotatef(360.0f - camera.CameraYaw, 0.0f, 1.0f, 0.0f);
}

void LoadCameraTransform(const CameraState& camera) {
    LoadCameraRotation(camera);
    // Multiplied in after the rotations, so vertices are first moved relative to the camera and
    // then turned around it.
    glTranslatef(-camera.CameraPos.x, -camera.CameraPos.y, -camera.CameraPos.z);
}

void SyncTerrainState(RenderState& state, const TerrainMesh& mesh) {
    state.Changed.clear();
    SyncTerrainArrays(state.Arrays, mesh, &state.Changed);
    MarkTerrainLod(state.Lod, mesh, state.Changed);
}

void MarkTerrainChanged(RenderState& state, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    MarkTerrainArrays(state.Arrays, left, right, top, bottom);
}

void RenderScene(RenderState& state, const RenderInputs& in) {
    if (!state.GLReady) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);  // the ground and water passes turn it on

    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    glMatrixMode(GL_MODELVIEW);
    LoadCameraTransform(in.camera);
    // Set again under the camera so the light direction stays fixed in the world.
    const GLfloat light[] = {1.0f, 1.0f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);

    if (in.doc.TerrainPresent) {
        if (state.FastPath && (in.view.ViewTerrain || in.view.ViewWater)) {
            SyncTerrainState(state, in.mesh);
            state.Arrays.SyncedThisFrame = true;
        }
        if (in.view.ViewTerrain) DrawTerrain(state, in);
        // Translucent water after the opaque ground, before the scenery.
        if (in.view.ViewWater) DrawWater(state, in);
        state.Arrays.SyncedThisFrame = false;
    } else if (!state.Arrays.Ground.empty() || state.Arrays.Laid) {
        // The terrain is gone: its arrays and chunks (over 90 MB for the
        // largest grid) go with it rather than wait for the next one.
        state.Arrays = TerrainArrays();
        state.Lod = TerrainLod();
        state.Changed = std::vector<CellSpan>();
    }
    if (in.doc.TrackLoaded) {
        const TrackDrawInputs track{in.track, in.trace, in.terrain, in.mesh, in.doc, in.colors, in.camera};
        if (in.view.ViewTrees) DrawTrees(track);
        if (in.view.ViewSupports) DrawSupports(track);
        if (in.view.ViewGuidelines) DrawGuidelines(track);
        if (in.view.ViewTrack) {
            LoadCameraTransform(in.camera);
            DrawTrack(track);
        }
        DrawClearance(in);
    }
    // Last, so the cursor shows over everything it does not lie behind.
    if (in.doc.TerrainPresent && in.view.ViewCursor) DrawCursor(state, in);

    if (state.Surface) state.Surface->SwapBuffers();
}

void ResetCamera(CameraState& camera, const Terrain& terrain, const DocumentState& doc) {
    camera.CameraPitch = 0.0f;
    camera.CameraYaw = 0.0f;
    camera.CameraPos.x = 0.0f;
    camera.CameraPos.z = 0.0f;
    if (!doc.TerrainPresent) {
        camera.CameraPos.y = 10.0f;
        return;
    }
    const int32_t col = RoundHalfEven(kTerrainHalfSize / terrain.SpacingX);
    const int32_t row = RoundHalfEven(kTerrainHalfSize / terrain.SpacingZ);
    float ground = 0.0f;
    // Grid limits and actual storage are both checked before the height is read; a centre outside
    // either counts as ground 0.
    const bool inside = col >= 0 && row >= 0 && col < terrain.PointsX && row < terrain.PointsZ &&
                        static_cast<std::size_t>(col) < terrain.Heights.StorageCols() &&
                        static_cast<std::size_t>(row) < terrain.Heights.StorageRows();
    if (inside) ground = terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
    // Ground 12 puts the camera at 17; ground -3 gives 2, which the next line lifts to 5.
    float y = static_cast<float>(static_cast<double>(ground) + 5.0);
    if (!(y >= 5.0f)) y = 5.0f;  // a NaN height too
    camera.CameraPos.y = y;
}

}  // namespace zq
