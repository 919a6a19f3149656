#pragma once

// The terrain as glTF 2.0 binary (.glb): one mesh in the world coordinates of
// the 3D view (metres, Y up, x east, z south: nothing turned or mirrored),
// normals, texture coordinates repeating the ground texture as the view
// repeats it, the ground texture embedded as PNG; and optionally the track's
// rails as a second node of lines in the segment colours. Written through
// tinygltf. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "picture/EditorColors.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

struct GltfRails {
    const TrackData* Track = nullptr;  // the style decides which rail slots are drawn
    const TrackTrace* Trace = nullptr;
    EditorColorTable Colors = DefaultEditorColors();
};

// The .glb bytes; `groundPng` is the texture's PNG (none when empty: then the
// terrain's material has no texture). `rails` null: the terrain alone. A
// failure when tinygltf cannot write it.
Result<std::vector<uint8_t>> GlbBytes(const Terrain& terrain, const TerrainMesh& mesh,
                                      const std::vector<uint8_t>& groundPng, const GltfRails* rails);

// Finds the ground texture under `appFolder`, builds the bytes and writes the
// file atomically (a failure also when the terrain names a texture that
// cannot be read; a terrain naming none is written untextured).
Status WriteGlbFile(const std::string& path, const Terrain& terrain, const std::string& appFolder, Platform& pictures,
                    const GltfRails* rails);

}  // namespace zq
