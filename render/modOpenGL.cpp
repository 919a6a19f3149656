/*
 * Brings up an OpenGL context on a supplied surface and sets its projection and fixed-function
 * state. InitGL runs the whole path: create, make current, projection, fixed state. GL calls act
 * on the current context, so that order matters. The context functions only forward to the
 * surface, while resizing and the lighting switch can be repeated on a current context.
 */
#include "render/modOpenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "scene/SceneModel.h"

namespace zq {

int32_t CreateGLContext(GLSurface& surface) { return surface.CreateContext(); }

bool MakeGLCurrent(GLSurface& surface, int32_t handle) { return surface.MakeCurrent(handle); }

bool DeleteGLContext(GLSurface& surface, int32_t handle) {
    if (handle == 0) return true;
    return surface.DeleteContext(handle);
}

int32_t InitGL(GLSurface& surface, float width, float height, double farPlane) {
    const int32_t handle = CreateGLContext(surface);
    // The surface's separate failure codes, -1 to -3, all become a plain -1 here.
    if (handle < 1) return -1;
    if (!MakeGLCurrent(surface, handle)) return -1;
    ResizeGLScene(RoundHalfEven(width), RoundHalfEven(height), farPlane);
    ApplyFixedGLState();
    return handle;
}

void ResizeGLScene(int32_t width, int32_t height, double farPlane) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The casts keep the fraction: 800 by 600 gives 1.333, where integer division would give 1.
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), 0.1, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ApplyFixedGLState() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glShadeModel(GL_FLAT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 1.0f};
    const GLfloat diffuse[] = {0.75f, 0.75f, 0.75f, 1.0f};
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[] = {1.0f, 1.0f, 0.0f, 0.0f};  // directional, from +X +Y
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // GL transforms a light position by the modelview matrix of the moment; InitGL arrives here
    // with the identity left by ResizeGLScene.
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    // Blending itself stays off: only the water pass switches it on.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyLighting(bool noLights) {
    if (noLights) {
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
}

}  // namespace zq
