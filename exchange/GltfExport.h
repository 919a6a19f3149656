#pragma once

// The terrain as glTF 2.0 binary (.glb): one mesh in the world coordinates of
// the 3D view (metres, Y up, x east, z south: nothing turned or mirrored),
// normals, texture coordinates repeating the ground texture as the view
// repeats it, the ground texture embedded as PNG; optionally the track's
// rails as a node of thin square tubes of triangles in the segment colours
// (viewers import lines as invisible loose edges), and with water on the
// water as a node of its own: one quad at the water's height (0 m) over the
// whole terrain with the water texture. Written through tinygltf. No Qt here.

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

// The width of a rail's tube in metres: thin as a rail, thick enough to see.
constexpr float kGltfRailWidth = 0.05f;

// What goes into the file beside the terrain.
struct GltfParts {
    const GltfRails* Rails = nullptr;  // null: no rails
    bool WaterPlane = true;            // the water plane when the terrain has water on
    std::vector<uint8_t> WaterPng;     // the water texture's PNG (none when empty: a plain water colour)
    EditorColor WaterColour = DefaultEditorColors()[ColorWater];
};

// The .glb bytes; `groundPng` is the texture's PNG (none when empty: then the
// terrain's material has no texture). A failure when tinygltf cannot write it.
Result<std::vector<uint8_t>> GlbBytes(const Terrain& terrain, const TerrainMesh& mesh,
                                      const std::vector<uint8_t>& groundPng, const GltfParts& parts);

// Finds the ground (and with a water plane, the water) texture under
// `appFolder`, builds the bytes and writes the file atomically (a failure
// also when the terrain names a ground texture that cannot be read; a
// terrain naming none is written untextured). `parts.WaterPng` is found
// here; a water texture that cannot be read leaves the plane a plain colour.
Status WriteGlbFile(const std::string& path, const Terrain& terrain, const std::string& appFolder, Platform& pictures,
                    GltfParts parts);

}  // namespace zq
