#include "exchange/GltfExport.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "exchange/TerrainSurface.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// One buffer for everything; each part starts on a 4-byte boundary.
struct BufferBuilder {
    tinygltf::Model& model;
    std::vector<unsigned char>& data;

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

int AddMaterial(tinygltf::Model& model, const std::string& name, int texture) {
    tinygltf::Material m;
    m.name = name;
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    if (texture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = texture;
    model.materials.push_back(m);
    return static_cast<int>(model.materials.size() - 1);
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

    int texture = -1;
    if (!groundPng.empty()) {
        tinygltf::Image image;
        image.name = "Ground";
        image.mimeType = "image/png";
        image.bufferView = buffer.View(groundPng.data(), groundPng.size(), 0);
        model.images.push_back(image);
        tinygltf::Sampler sampler;
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
        sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
        model.samplers.push_back(sampler);
        tinygltf::Texture t;
        t.source = 0;
        t.sampler = 0;
        model.textures.push_back(t);
        texture = 0;
    }
    prim.material = AddMaterial(model, "TERRAIN", texture);

    tinygltf::Mesh m;
    m.name = "TERRAIN";
    m.primitives.push_back(prim);
    model.meshes.push_back(m);
    tinygltf::Node node;
    node.name = "TERRAIN";
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    model.nodes.push_back(node);
}

// The rails as the view draws them at full colour: the members of the
// style from each rail sample to the next, coloured by the later sample's
// segment type.
bool AddRails(tinygltf::Model& model, BufferBuilder& buffer, const GltfRails& rails) {
    const auto& samples = rails.Trace->RailSamples;
    std::array<RailOffset, kRailSlots> offsets{};
    const int slots = std::min(3, StyleRailOffsets(rails.Track->Track.Style, offsets));
    std::vector<float> positions, colours;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const int32_t type = samples[k].SegmentType;
        const EditorColor c = type >= 0 && type <= 4 ? rails.Colors[static_cast<std::size_t>(type)]
                                                     : EditorColor{1.0f, 1.0f, 1.0f};
        for (int slot = 0; slot < slots; ++slot) {
            const Vector3D& p = samples[k - 1].Slots[static_cast<std::size_t>(slot)];
            const Vector3D& q = samples[k].Slots[static_cast<std::size_t>(slot)];
            if (p == q) continue;  // no line of zero length
            positions.insert(positions.end(), {Finite(p.x), Finite(p.y), Finite(p.z), Finite(q.x), Finite(q.y), Finite(q.z)});
            for (int i = 0; i < 2; ++i) colours.insert(colours.end(), {c.r, c.g, c.b});
        }
    }
    if (positions.empty()) return false;
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_LINE;
    prim.attributes["POSITION"] = buffer.Vec3s(positions, true);
    prim.attributes["COLOR_0"] = buffer.Vec3s(colours, false);
    prim.material = AddMaterial(model, "RAILS", -1);
    tinygltf::Mesh m;
    m.name = "RAILS";
    m.primitives.push_back(prim);
    model.meshes.push_back(m);
    tinygltf::Node node;
    node.name = "RAILS";
    node.mesh = static_cast<int>(model.meshes.size() - 1);
    model.nodes.push_back(node);
    return true;
}

}  // namespace

Result<std::vector<uint8_t>> GlbBytes(const Terrain& terrain, const TerrainMesh& mesh,
                                      const std::vector<uint8_t>& groundPng, const GltfRails* rails) {
    (void)terrain;
    if (mesh.PointsX < 2 || mesh.PointsZ < 2) return Status::FileFailure("the terrain has no grid to write");
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "ZyntraQuarrex";
    model.buffers.emplace_back();
    BufferBuilder buffer{model, model.buffers[0].data};
    AddTerrain(model, buffer, mesh, groundPng);
    if (rails && rails->Track && rails->Trace) AddRails(model, buffer, *rails);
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
                    const GltfRails* rails) {
    // A terrain that names no ground texture is written untextured; one whose
    // texture cannot be read is refused rather than silently left bare.
    std::vector<uint8_t> png;
    if (!terrain.GroundTexture.empty()) {
        Result<std::vector<uint8_t>> texture = GroundTexturePng(terrain, appFolder, pictures);
        if (!texture) return Status(texture.Error()).About(path);
        png = std::move(texture).Value();
    }
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    const Result<std::vector<uint8_t>> bytes = GlbBytes(terrain, mesh, png, rails);
    if (!bytes) return Status(bytes.Error()).About(path);
    return WriteFileAtomic(path, *bytes);
}

}  // namespace zq
