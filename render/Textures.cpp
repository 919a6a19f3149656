#include "render/Textures.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"

namespace zq {
namespace {

bool LoadTextureInto(uint32_t& slot, const std::string& path, cDIBSection& image, Platform& platform) {
    if (LoadImageFile(path, image, platform) < 0) return false;
    std::vector<uint8_t> bytes;
    ImageToTextureBytes(image, bytes);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // texture bytes carry no row padding
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.Width(), image.Height(), 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, bytes.data());
    // Every load makes a new object; the one it replaces would otherwise stay
    // allocated for the rest of the run.
    if (slot != 0) {
        const GLuint old = slot;
        glDeleteTextures(1, &old);
    }
    slot = name;
    return true;
}

}  // namespace

bool LoadGroundTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform) {
    return LoadTextureInto(slots.GroundTexture, path, image, platform);
}

bool LoadWaterTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform) {
    return LoadTextureInto(slots.WaterTexture, path, image, platform);
}

void LoadTerrainTextures(TextureSlots& slots, const Terrain& terrain, const std::string& appFolder, cDIBSection& image,
                         Platform& platform) {
    // A refused name (empty) draws as a missing texture would, and nothing
    // is opened for it.
    const std::string ground = ResolveAppFile(appFolder, terrain.GroundTexture);
    if (!ground.empty()) LoadGroundTexture(slots, ground, image, platform);
    const std::string water = ResolveAppFile(appFolder, terrain.WaterTexture);
    if (!water.empty()) LoadWaterTexture(slots, water, image, platform);
}

}  // namespace zq
