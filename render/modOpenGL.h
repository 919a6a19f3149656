#pragma once

// The 3D view's OpenGL context: creation on a drawing surface, the projection
// and the fixed GL state every frame relies on. The drawing surface is
// whatever stands in for the view's picture area: the editor's GL widget or
// an offscreen framebuffer on a surfaceless EGL context.

#include <cstdint>

namespace zq {

// What the context functions need from a windowing layer.
class GLSurface {
public:
    virtual ~GLSurface() = default;
    // A handle of 1 or more, or -1 (no pixel format), -2 (format refused),
    // -3 (no context).
    virtual int32_t CreateContext() = 0;
    virtual bool MakeCurrent(int32_t handle) = 0;
    virtual bool DeleteContext(int32_t handle) = 0;
    // Shows the finished frame (or completes it, offscreen).
    virtual void SwapBuffers() = 0;
};

// The view's far plane.
constexpr double kFarPlane = 2560.0;

// Creates the context on `surface`, makes it current, sets the projection for
// width x height (rounded half-even) and the fixed GL state. Returns the
// handle, or -1 on any failure.
int32_t InitGL(GLSurface& surface, float width, float height, double farPlane);

int32_t CreateGLContext(GLSurface& surface);
bool MakeGLCurrent(GLSurface& surface, int32_t handle);
// True for handle 0 (nothing to release) or a successful release.
bool DeleteGLContext(GLSurface& surface, int32_t handle);

// Viewport and a 45 degree perspective; a height of 0 is drawn as 1 high.
// Leaves the modelview matrix selected and set to identity.
void ResizeGLScene(int32_t width, int32_t height, double farPlane);

// Clear values, depth test, light 0, culling and the blend function.
void ApplyFixedGLState();

// The NoLights option: lighting and light 0 off when set, on otherwise.
void ApplyLighting(bool noLights);

}  // namespace zq
