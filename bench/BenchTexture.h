#pragma once

// A patterned texture for the drawing benchmarks: every texel differs from
// its neighbours, so the driver cannot take a shortcut for a flat colour.

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq::bench {

inline uint32_t MakeTexture(int32_t size) {
    std::vector<uint8_t> bgr(static_cast<std::size_t>(size * size * 3));
    for (int32_t i = 0; i < size * size; ++i) {
        bgr[static_cast<std::size_t>(3 * i)] = static_cast<uint8_t>(i * 13);
        bgr[static_cast<std::size_t>(3 * i + 1)] = static_cast<uint8_t>(120 + (i % 7) * 9);
        bgr[static_cast<std::size_t>(3 * i + 2)] = static_cast<uint8_t>(i / size);
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, size, size, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, bgr.data());
    return name;
}

}  // namespace zq::bench
