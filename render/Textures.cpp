#include "render/Textures.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"

namespace zq {
namespace {

bool LoadTextureInto(uint32_t& slot, const std::string& path, cDIBSection& image, Platform& platform,
                     std::vector<PictureReadAhead>* ahead = nullptr) {
    if (!LoadTexturePicture(path, image, platform, ahead)) return false;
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

bool LoadTexturePicture(const std::string& path, cDIBSection& image, Platform& platform,
                        std::vector<PictureReadAhead>* ahead) {
    if (ahead)
        for (PictureReadAhead& a : *ahead) {
            FileStamp now;
            if (a.Path != path || a.Image.Width() <= 0 || !StampOfFile(path, now) || !(now == a.Stamp)) continue;
            image = std::move(a.Image);
            a.Image = cDIBSection();
            return true;
        }
    return LoadImageFile(path, image, platform) >= 0;
}

bool LoadGroundTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform) {
    return LoadTextureInto(slots.GroundTexture, path, image, platform);
}

bool LoadWaterTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform) {
    return LoadTextureInto(slots.WaterTexture, path, image, platform);
}

void LoadTerrainTextures(TextureSlots& slots, const Terrain& terrain, const std::string& appFolder, cDIBSection& image,
                         Platform& platform, std::vector<PictureReadAhead>* ahead) {
    // A refused name (empty) draws as a missing texture would, and nothing
    // is opened for it.
    const std::string ground = ResolveAppFile(appFolder, terrain.GroundTexture);
    if (!ground.empty()) LoadTextureInto(slots.GroundTexture, ground, image, platform, ahead);
    const std::string water = ResolveAppFile(appFolder, terrain.WaterTexture);
    if (!water.empty()) LoadTextureInto(slots.WaterTexture, water, image, platform, ahead);
}

}  // namespace zq
