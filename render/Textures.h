#pragma once

// The ground and water textures: picture file -> shared image -> GL texture
// object in its slot, uploaded in the image's own blue-green-red order and
// not rescaled. Needs the view's context current.

#include <string>

#include "picture/cDIBSection.h"
#include "platform/platform.h"
#include "render/modRender.h"
#include "scene/SceneModel.h"

namespace zq {

// False, leaving the slot as it was, when the picture cannot be loaded.
bool LoadGroundTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform);
bool LoadWaterTexture(TextureSlots& slots, const std::string& path, cDIBSection& image, Platform& platform);

// Both textures of the terrain, their stored names resolved under appFolder.
// A name that would lead outside the folder loads nothing, as a missing file.
void LoadTerrainTextures(TextureSlots& slots, const Terrain& terrain, const std::string& appFolder, cDIBSection& image,
                         Platform& platform);

}  // namespace zq
