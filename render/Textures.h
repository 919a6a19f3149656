#pragma once

// The ground and water textures: picture file -> shared image -> GL texture
// object in its slot, uploaded in the image's own blue-green-red order and
// not rescaled. Needs the view's context current.

#include <string>
#include <vector>

#include "platform/platform.h"
#include "picture/cDIBSection.h"
#include "render/modRender.h"
#include "scene/FileSystem.h"
#include "scene/SceneModel.h"

namespace zq {

// False, leaving the slot as it was, when the picture cannot be loaded.
bool LoadGroundTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform);
bool LoadWaterTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform);

// A picture file decoded ahead of time (at start-up, on another thread).
struct PictureReadAhead {
    std::string Path;
    FileStamp Stamp;
    cDIBSection Image;
};

// The picture at `path` into `image`: the one in `ahead` for the same path
// while its file is unchanged (moved out), else read from the file. No GL.
bool LoadTexturePicture(const std::string& path, cDIBSection& image, Platform& platform,
                        std::vector<PictureReadAhead>* ahead);

// Both textures of the terrain, their stored names resolved under appFolder.
// A name that would lead outside the folder loads nothing, as a missing file.
// A picture in `ahead` stands in for its file while the file is unchanged
// (it is moved out).
void LoadTerrainTextures(TextureSlots& slots, const Terrain& terrain, const std::string& appFolder, cDIBSection& image,
                         Platform& platform, std::vector<PictureReadAhead>* ahead = nullptr);

}  // namespace zq
