#pragma once

// An offscreen drawing surface: a framebuffer object on a surfaceless EGL
// context, so frames render without any display server (the CLI's render
// command, picture tests, benchmarks).

#include <cstdint>
#include <string>
#include <vector>

#include "render/modOpenGL.h"

namespace zq {

class OffscreenSurface : public GLSurface {
public:
    OffscreenSurface(int32_t width, int32_t height);
    ~OffscreenSurface() override;
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    int32_t CreateContext() override;
    bool MakeCurrent(int32_t handle) override;
    bool DeleteContext(int32_t handle) override;
    void SwapBuffers() override;

    // Reallocates the framebuffer (context current); sizes below 1 become 1.
    bool Resize(int32_t width, int32_t height);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t DepthBits() const { return depthBits_; }
    // Why the last step failed.
    const std::string& Error() const { return error_; }

    // The frame as 8-bit RGB, top row first, no padding.
    std::vector<uint8_t> ReadPixelsRGB() const;

private:
    bool CreateFramebuffer();
    void DeleteFramebuffer();

    int32_t width_;
    int32_t height_;
    int32_t depthBits_ = 0;
    void* display_ = nullptr;
    void* context_ = nullptr;
    uint32_t framebuffer_ = 0;
    uint32_t colourBuffer_ = 0;
    uint32_t depthBuffer_ = 0;
    std::string error_;
};

}  // namespace zq
