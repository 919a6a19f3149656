/*
 * Renders into a framebuffer object on an EGL context that has no window or surface, and reads the
 * picture back as RGB. CreateContext comes first, then MakeCurrent, which builds the framebuffer
 * on its first call because GL objects need a current context. After drawing, SwapBuffers waits
 * for GL and ReadPixelsRGB fetches the frame. A failing step leaves its reason in error_, which
 * later successes do not clear.
 */
#include "render/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace zq {
namespace {

// Framebuffer objects are GL 3.0 (or ARB_framebuffer_object) entry points,
// fetched through EGL rather than linked.
struct FboApi {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC GetRenderbufferParameteriv = nullptr;

    bool Load() {
        if (GenFramebuffers) return true;
        Fetch(GenFramebuffers, "glGenFramebuffers");
        Fetch(BindFramebuffer, "glBindFramebuffer");
        Fetch(DeleteFramebuffers, "glDeleteFramebuffers");
        Fetch(GenRenderbuffers, "glGenRenderbuffers");
        Fetch(BindRenderbuffer, "glBindRenderbuffer");
        Fetch(DeleteRenderbuffers, "glDeleteRenderbuffers");
        Fetch(RenderbufferStorage, "glRenderbufferStorage");
        Fetch(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        Fetch(CheckFramebufferStatus, "glCheckFramebufferStatus");
        Fetch(GetRenderbufferParameteriv, "glGetRenderbufferParameteriv");
        return GenFramebuffers && BindFramebuffer && DeleteFramebuffers && GenRenderbuffers && BindRenderbuffer &&
               DeleteRenderbuffers && RenderbufferStorage && FramebufferRenderbuffer && CheckFramebufferStatus &&
               GetRenderbufferParameteriv;
    }

    template <typename F>
    static void Fetch(F& f, const char* name) {
        // eglGetProcAddress returns a generic function pointer, so the cast takes its type from
        // the member being filled; name and member must belong together.
        f = reinterpret_cast<F>(eglGetProcAddress(name));
    }
};

// One table serves all surfaces in the process; it starts out empty and CreateFramebuffer has it
// loaded once a context is current.
FboApi& Fbo() {
    static FboApi api;
    return api;
}

EGLDisplay SurfacelessDisplay() {
    // An extension entry point, so it is looked up at run time; without it there is no display and
    // CreateContext returns -1.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

OffscreenSurface::OffscreenSurface(int32_t width, int32_t height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

OffscreenSurface::~OffscreenSurface() {
    // CreateContext hands out no handle but 1, so 1 names the context here.
    if (context_) DeleteContext(1);
}

// Returns the handle 1, or a negative code: -1 for no display or configuration, -2 for no OpenGL
// API, -3 for no context. The members are set only at the end, so a failed call stores no context.
int32_t OffscreenSurface::CreateContext() {
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error_ = "no surfaceless EGL display";
        return -1;
    }
    // EGL's default API is OpenGL ES, so desktop GL must be bound before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL cannot bind the OpenGL API";
        return -2;
    }
    // The surface type must be given as 0: left out, it defaults to window support, which a
    // surfaceless configuration need not have.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed with no match, hence the separate test of count.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error_ = "no EGL configuration for OpenGL";
        return -1;
    }
    // 2.1 gives a compatibility context: every fixed-function call works.
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error_ = "EGL context creation failed";
        return -3;
    }
    display_ = display;
    context_ = context;
    return 1;
}

// Handles below 1 are refused, so a negative code from CreateContext can be passed on without
// harm.
bool OffscreenSurface::MakeCurrent(int32_t handle) {
    if (handle < 1 || !context_) return false;
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_))) {
        error_ = "cannot make the EGL context current";
        return false;
    }
    if (framebuffer_ == 0 && !CreateFramebuffer()) return false;
    // With no EGL surface there is no default framebuffer to draw to, so ours is bound again on
    // each call.
    Fbo().BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

bool OffscreenSurface::DeleteContext(int32_t handle) {
    if (handle < 1 || !context_) return false;
    // The names mean something only in their own context, so they are deleted only while it is
    // current; otherwise they go with the context, which shares its objects with no other.
    if (eglGetCurrentContext() == context_) DeleteFramebuffer();
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    const bool ok = eglDestroyContext(display_, static_cast<EGLContext>(context_)) == EGL_TRUE;
    context_ = nullptr;
    // Zero makes the next MakeCurrent build a framebuffer in whatever context CreateContext makes
    // later.
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
    return ok;
}

// There is no back buffer to show; waiting for GL to finish marks the end of the frame instead.
void OffscreenSurface::SwapBuffers() { glFinish(); }

bool OffscreenSurface::CreateFramebuffer() {
    FboApi& fbo = Fbo();
    if (!fbo.Load()) {
        error_ = "no framebuffer objects";
        return false;
    }
    fbo.GenFramebuffers(1, &framebuffer_);
    fbo.GenRenderbuffers(1, &colourBuffer_);
    fbo.GenRenderbuffers(1, &depthBuffer_);
    return Resize(width_, height_);
}

bool OffscreenSurface::Resize(int32_t width, int32_t height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    if (framebuffer_ == 0) return true;  // sized when the framebuffer is made
    FboApi& fbo = Fbo();
    fbo.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    fbo.BindRenderbuffer(GL_RENDERBUFFER, colourBuffer_);
    // New storage drops the old picture, so the frame must be drawn again after a resize.
    fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer_);
    // The same depth the editor's window gets on Mesa, so both targets draw alike.
    fbo.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    fbo.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    GLint bits = 0;
    // A driver may grant another depth than the 24 bits asked for, so DepthBits reports what was
    // really allocated.
    fbo.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &bits);
    depthBits_ = bits;
    fbo.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    fbo.BindRenderbuffer(GL_RENDERBUFFER, 0);
    if (fbo.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "framebuffer incomplete";
        return false;
    }
    // The draw and read buffers are part of the framebuffer object's state, so they are set while
    // it is bound.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

void OffscreenSurface::DeleteFramebuffer() {
    if (framebuffer_ == 0) return;
    FboApi& fbo = Fbo();
    fbo.BindFramebuffer(GL_FRAMEBUFFER, 0);
    fbo.DeleteRenderbuffers(1, &colourBuffer_);
    fbo.DeleteRenderbuffers(1, &depthBuffer_);
    fbo.DeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = colourBuffer_ = depthBuffer_ = 0;
}

// Reads from the framebuffer bound at the time, so this surface's context must be current.
std::vector<uint8_t> OffscreenSurface::ReadPixelsRGB() const {
    const std::size_t w = static_cast<std::size_t>(width_);
    const std::size_t h = static_cast<std::size_t>(height_);
    std::vector<uint8_t> rgba(w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> rgb(w * h * 3);
    for (std::size_t y = 0; y < h; ++y) {
        // With h = 4, output row 0 comes from GL row 3 and output row 3 from GL row 0.
        const uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;  // GL rows run bottom-up
        uint8_t* dst = rgb.data() + y * w * 3;
        // Drops the alpha byte: pixel 2 moves from source bytes 8-10 to output bytes 6-8.
        for (std::size_t x = 0; x < w; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
    }
    return rgb;
}

}  // namespace zq
