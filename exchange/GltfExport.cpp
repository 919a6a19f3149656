#include "exchange/GltfExport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>

#include "exchange/TerrainSurface.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

// A NaN or infinity becomes 0, since glTF allows neither in vertex data nor in the JSON bounds.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// One buffer for everything; each part starts on a 4-byte boundary.
struct BufferBuilder {
    // Both members are references, and `data` lies inside model.buffers: adding another buffer
    // while the builder is in use could move it and leave the reference dangling.
    tinygltf::Model& model;
    std::vector<unsigned char>& data;

    // Appends the bytes and returns the new view's index. The offset is taken after the padding
    // and before the copy: with 10 bytes present, two zeros are added and the view starts at 12.
    // The length excludes padding.
    int View(const void* bytes, std::size_t length, int target) {
        while (data.size() % 4) data.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = data.size();
        v.byteLength = length;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), p, p + length);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    // `count` is in whole elements, such as vertices or indices, not floats or bytes. Empty bounds
    // mean none are given.
    int Accessor(int view, int componentType, int type, std::size_t count, std::vector<double> min = {},
                 std::vector<double> max = {}) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // Takes a flat x, y, z list. The first three values seed the bounds, because starting from 0
    // would stretch them: y values of 5 and 8 must give 5 to 8, not 0 to 8. glTF requires bounds
    // for POSITION, so callers ask for them there.
    int Vec3s(const std::vector<float>& xyz, bool bounds) {
        std::vector<double> lo(3, 0.0), hi(3, 0.0);
        for (std::size_t i = 0; i < xyz.size(); ++i) {
            const std::size_t k = i % 3;
            lo[k] = i < 3 ? xyz[i] : std::min<double>(lo[k], xyz[i]);
            hi[k] = i < 3 ? xyz[i] : std::max<double>(hi[k], xyz[i]);
        }
        const int view = View(xyz.data(), xyz.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        if (!bounds) lo.clear(), hi.clear();
        return Accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, xyz.size() / 3, lo, hi);
    }
};

// A negative `texture` means none. glTF's default metallic factor is 1, so it is set to 0 here to
// give a matt, non-metal surface.
int AddMaterial(tinygltf::Model& model, const std::string& name, int texture) {
    tinygltf::Material m;
    m.name = name;
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
    model.materials.push_back(m);
    return static_cast<int>(model.materials.size() - 1);
}

// An embedded PNG with its own repeating sampler; -1 for no bytes.
int AddTexture(tinygltf::Model& model, BufferBuilder& buffer, const std::string& name,
               const std::vector<uint8_t>& png) {
    if (png.empty()) return -1;
    tinygltf::Image image;
    image.name = name;
    image.mimeType = "image/png";
    image.bufferView = buffer.View(png.data(), png.size(), 0);
    model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
    model.samplers.push_back(sampler);
    tinygltf::Texture t;
    t.source = static_cast<int>(model.images.size() - 1);
    t.sampler = static_cast<int>(model.samplers.size() - 1);
    model.textures.push_back(t);
    return static_cast<int>(model.textures.size() - 1);
}

int AddNode(tinygltf::Model& model, const std::string& name, tinygltf::Primitive prim) {
    tinygltf::Mesh m;
    m.name = name;
    m.primitives.push_back(std::move(prim));
    model.meshes.push_back(m);
    tinygltf::Node node;
    node.name = name;
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    model.nodes.push_back(node);
    return static_cast<int>(model.nodes.size() - 1);
}

void AddTerrain(tinygltf::Model& model, BufferBuilder& buffer, const TerrainMesh& mesh,
                const std::vector<uint8_t>& groundPng) {
    const int32_t P = mesh.PointsX, Q = mesh.PointsZ;
    const std::size_t n = static_cast<std::size_t>(P) * static_cast<std::size_t>(Q);
    std::vector<float> positions, normals, uvs;
    positions.reserve(3 * n);
    normals.reserve(3 * n);
    uvs.reserve(2 * n);
    for (int32_t row = 0; row < Q; ++row)
        for (int32_t col = 0; col < P; ++col) {
            const Vector3D& v = mesh.Vertex(col, row);
            positions.insert(positions.end(), {Finite(v.x), Finite(v.y), Finite(v.z)});
            const Vector3D nrm = PointNormal(mesh, col, row);
            normals.insert(normals.end(), {nrm.x, nrm.y, nrm.z});
            // The view's t runs up from the picture's bottom row; glTF's v
            // runs down from its top row.
            const TexCoord2& uv = mesh.Ground(col, row);
            uvs.insert(uvs.end(), {Finite(uv.s), 1.0f - Finite(uv.t)});
        }
    // Two triangles a cell, counter-clockwise seen from above, split along
    // the diagonal the view draws.
    std::vector<uint32_t> indices;
    indices.reserve(6 * n);
    for (int32_t row = 0; row + 1 < Q; ++row)
        for (int32_t col = 0; col + 1 < P; ++col) {
            const uint32_t a = static_cast<uint32_t>(row * P + col), b = a + 1, d = a + static_cast<uint32_t>(P),
                           e = d + 1;
            indices.insert(indices.end(), {a, e, b, a, d, e});
        }

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.attributes["POSITION"] = buffer.Vec3s(positions, true);
    prim.attributes["NORMAL"] = buffer.Vec3s(normals, false);
    prim.attributes["TEXCOORD_0"] =
        buffer.Accessor(buffer.View(uvs.data(), uvs.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
    prim.indices = buffer.Accessor(
        buffer.View(indices.data(), indices.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());

    const int texture = AddTexture(model, buffer, "Ground", groundPng);
    prim.material = AddMaterial(model, "TERRAIN", texture);
    AddNode(model, "TERRAIN", std::move(prim));
}

Vector3D Cross(const Vector3D& a, const Vector3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// `v` scaled to length 1; null when it has no length to speak of.
std::optional<Vector3D> Unit(const Vector3D& v) {
    const double length =
        std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z);
    if (!(length > 1e-6) || !std::isfinite(length)) return std::nullopt;
    return Vector3D{static_cast<float>(v.x / length), static_cast<float>(v.y / length),
                    static_cast<float>(v.z / length)};
}

// The rails as the view draws them at full colour: the members of the
// style from each rail sample to the next, coloured by the later sample's
// segment type. Each piece is a square tube kGltfRailWidth across, one side
// level with the ground's up where it can be, its four corners' normals
// pointing out: solid geometry every viewer shows, where lines are dropped
// or drawn a pixel wide.
bool AddRails(tinygltf::Model& model, BufferBuilder& buffer, const GltfRails& rails) {
    const auto& samples = rails.Trace->RailSamples;
    std::array<RailOffset, kRailSlots> offsets{};
    const int slots = std::min(3, StyleRailOffsets(rails.Track->Track.Style, offsets));
    const float r = kGltfRailWidth / 2.0f;
    std::vector<float> positions, normals, colours;
    std::vector<uint32_t> indices;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const int32_t type = samples[k].SegmentType;
        const EditorColor c =
            type >= 0 && type <= 4 ? rails.Colors[static_cast<std::size_t>(type)] : EditorColor{1.0f, 1.0f, 1.0f};
        for (int slot = 0; slot < slots; ++slot) {
            const Vector3D& p = samples[k - 1].Slots[static_cast<std::size_t>(slot)];
            const Vector3D& q = samples[k].Slots[static_cast<std::size_t>(slot)];
            if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z)) continue;
            const std::optional<Vector3D> along = Unit({q.x - p.x, q.y - p.y, q.z - p.z});
            if (!along) continue;  // no tube of zero length
            // Across the rail, level; a rail going straight up takes x.
            const Vector3D side = Unit(Cross(*along, {0.0f, 1.0f, 0.0f})).value_or(Vector3D{1.0f, 0.0f, 0.0f});
            const Vector3D up = Unit(Cross(side, *along)).value_or(Vector3D{0.0f, 1.0f, 0.0f});
            const uint32_t first = static_cast<uint32_t>(positions.size() / 3);
            // Corners 0..3 round the tube at p, then the same at q.
            const float su[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
            for (const Vector3D* end : {&p, &q})
                for (const auto& [a, b] : su) {
                    const Vector3D out{side.x * a + up.x * b, side.y * a + up.y * b, side.z * a + up.z * b};
                    positions.insert(positions.end(), {end->x + out.x * r, end->y + out.y * r, end->z + out.z * r});
                    const float n = 1.0f / std::sqrt(2.0f);
                    normals.insert(normals.end(), {out.x * n, out.y * n, out.z * n});
                    colours.insert(colours.end(), {c.r, c.g, c.b});
                }
            // Four sides, each two triangles facing out.
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t a = first + i, b = first + (i + 1) % 4, d = a + 4, e = b + 4;
                indices.insert(indices.end(), {a, e, b, a, d, e});
            }
        }
    }
    if (positions.empty()) return false;
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.attributes["POSITION"] = buffer.Vec3s(positions, true);
    prim.attributes["NORMAL"] = buffer.Vec3s(normals, false);
    prim.attributes["COLOR_0"] = buffer.Vec3s(colours, false);
    prim.indices = buffer.Accessor(
        buffer.View(indices.data(), indices.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());
    prim.material = AddMaterial(model, "RAILS", -1);
    AddNode(model, "RAILS", std::move(prim));
    return true;
}

// The water as the view draws it, flat at 0 m over the whole terrain, as one
// quad: its texture repeats as the view's does, half see-through.
void AddWater(tinygltf::Model& model, BufferBuilder& buffer, const TerrainMesh& mesh, const GltfParts& parts) {
    const int32_t last[2] = {mesh.PointsX - 1, mesh.PointsZ - 1};
    std::vector<float> positions, normals, uvs;
    // North-west, north-east, south-east, south-west.
    const int32_t corners[4][2] = {{0, 0}, {last[0], 0}, {last[0], last[1]}, {0, last[1]}};
    for (const auto& [col, row] : corners) {
        const Vector3D& v = mesh.Vertex(col, row);
        positions.insert(positions.end(), {Finite(v.x), 0.0f, Finite(v.z)});
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
        const TexCoord2& uv = mesh.Water(col, row);
        uvs.insert(uvs.end(), {Finite(uv.s), 1.0f - Finite(uv.t)});
    }
    // Counter-clockwise seen from above (+Y): north-west, south-east, north-east, ...
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.attributes["POSITION"] = buffer.Vec3s(positions, true);
    prim.attributes["NORMAL"] = buffer.Vec3s(normals, false);
    prim.attributes["TEXCOORD_0"] =
        buffer.Accessor(buffer.View(uvs.data(), uvs.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 4);
    prim.indices = buffer.Accessor(buffer.View(indices, sizeof indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                   TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 6);
    prim.material = AddMaterial(model, "WATER", AddTexture(model, buffer, "Water", parts.WaterPng));
    tinygltf::Material& m = model.materials.back();
    const EditorColor& c = parts.WaterColour;
    m.pbrMetallicRoughness.baseColorFactor =
        parts.WaterPng.empty() ? std::vector<double>{c.r, c.g, c.b, 0.7} : std::vector<double>{1.0, 1.0, 1.0, 0.7};
    m.alphaMode = "BLEND";
    m.doubleSided = true;  // seen from below the surface too
    AddNode(model, "WATER", std::move(prim));
}

}  // namespace

Result<std::vector<uint8_t>> GlbBytes(const Terrain& terrain, const TerrainMesh& mesh,
                                      const std::vector<uint8_t>& groundPng, const GltfParts& parts) {
    if (mesh.PointsX < 2 || mesh.PointsZ < 2) return Status::FileFailure("the terrain has no grid to write");
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "ZyntraQuarrex";
    model.buffers.emplace_back();
    BufferBuilder buffer{model, model.buffers[0].data};
    AddTerrain(model, buffer, mesh, groundPng);
    if (parts.Rails && parts.Rails->Track && parts.Rails->Trace) AddRails(model, buffer, *parts.Rails);
    if (parts.WaterPlane && terrain.WaterEnabled) AddWater(model, buffer, mesh, parts);
    while (buffer.data.size() % 4) buffer.data.push_back(0);

    tinygltf::Scene scene;
    scene.name = "Terrain";
    for (std::size_t i = 0; i < model.nodes.size(); ++i) scene.nodes.push_back(static_cast<int>(i));
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    if (!writer.WriteGltfSceneToStream(&model, out, false, true))
        return Status::FileFailure("the glTF file could not be assembled");
    const std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

Status WriteGlbFile(const std::string& path, const Terrain& terrain, const std::string& appFolder, Platform& pictures,
                    GltfParts parts) {
    // A terrain that names no ground texture is written untextured; one whose
    // texture cannot be read is refused rather than silently left bare.
    std::vector<uint8_t> png;
    if (!terrain.GroundTexture.empty()) {
        Result<std::vector<uint8_t>> texture = GroundTexturePng(terrain, appFolder, pictures);
        if (!texture) return Status(texture.Error()).About(path);
        png = std::move(texture).Value();
    }
    // The water plane is an extra beside the terrain: a water texture that
    // cannot be read leaves it in the plain water colour, as the view does.
    if (parts.WaterPlane && terrain.WaterEnabled && !terrain.WaterTexture.empty()) {
        Result<std::vector<uint8_t>> texture = TexturePng(terrain.WaterTexture, "water texture", appFolder, pictures);
        if (texture) parts.WaterPng = std::move(texture).Value();
    }
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    const Result<std::vector<uint8_t>> bytes = GlbBytes(terrain, mesh, png, parts);
    if (!bytes) return Status(bytes.Error()).About(path);
    return WriteFileAtomic(path, *bytes);
}

}  // namespace zq
