#include "exchange/mSave3DSObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "scene/FileSystem.h"

namespace zq {
namespace {

std::string Numbered(const std::string& base, int32_t n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return base + buf;
}

// False for a NaN coordinate, which equals nothing, not even itself.
bool KeyOf(const Vector3D& p, PoolKey& key) {
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return false;
    const auto bits = [](float f) {
        if (f == 0.0f) f = 0.0f;  // -0 == +0
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    key = {bits(p.x), bits(p.y), bits(p.z)};
    return true;
}

void ClearGroupContents(ObjectGroup& g) {
    g.VertexPool.clear();
    g.UVPool.clear();
    g.Faces.clear();
    g.LastIndex.Clear();
    // A flush hands the pools over to the object; a full group needs these.
    g.Faces.reserve(kMaxFacesPerObject);
    g.VertexPool.reserve(kMaxFacesPerObject);
    g.UVPool.reserve(kMaxFacesPerObject);
}

int32_t AppendToPool(ObjectGroup& g, const Vector3D& p, const UV3DS& uv) {
    const int32_t index = static_cast<int32_t>(g.VertexPool.size());
    g.VertexPool.push_back(p);
    g.UVPool.push_back(uv);
    PoolKey key;
    if (KeyOf(p, key)) g.LastIndex.Set(key, index);
    return index;
}

void AddFace(Model3DS& model, const std::array<int32_t, 3>& found, const Vector3D* p[3], const UV3DS* uv[3]) {
    ObjectGroup& g = model.Group;
    std::array<int32_t, 3> face = found;
    for (int i = 0; i < 3; ++i)
        if (face[i] < 0) face[i] = AppendToPool(g, *p[i], *uv[i]);
    g.Faces.push_back(face);
    ++model.TrianglesAdded;
    if (g.Faces.size() >= static_cast<std::size_t>(kMaxFacesPerObject)) FlushObjectGroup(model);
}

}  // namespace

void PoolIndex::Clear() {
    if (used_ == 0 && !slots_.empty()) return;
    // Small enough to stay in cache for a terrain strip's few thousand
    // vertices; Set doubles it past half load.
    slots_.assign(std::max<std::size_t>(slots_.size(), 1u << 14), Entry{});
    used_ = 0;
}

std::size_t PoolIndex::Slot(const PoolKey& k) const {
    uint64_t h = (static_cast<uint64_t>(k.x) << 32 | k.y) ^ (static_cast<uint64_t>(k.z) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(h) & mask;
    while (slots_[i].value >= 0 && !(slots_[i].key == k)) i = (i + 1) & mask;
    return i;
}

int32_t PoolIndex::Find(const PoolKey& key) const { return slots_.empty() ? -1 : slots_[Slot(key)].value; }

void PoolIndex::Set(const PoolKey& key, int32_t index) {
    if (slots_.empty()) Clear();
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Entry& e = slots_[Slot(key)];
    if (e.value < 0) ++used_;
    e.key = key;
    e.value = index;
}

void PoolIndex::Grow() {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.assign(2 * old.size(), Entry{});
    used_ = 0;
    for (const Entry& e : old)
        if (e.value >= 0) Set(e.key, e.value);
}

float Round6(double value) { return static_cast<float>(std::nearbyint(value * 1e6) / 1e6); }

void Reset3DSModel(Model3DS& model) {
    model.Materials.clear();
    model.Objects.clear();
}

uint16_t AddMaterial(Model3DS& model, const Rgb3& ambient, const Rgb3& diffuse, const Rgb3& specular,
                     uint16_t shininess, uint16_t shininessStrength, uint16_t transparency) {
    Material3DS m;
    const uint16_t index = static_cast<uint16_t>(model.Materials.size());
    m.Name = Numbered("MATER", index, 3);
    m.Ambient = ambient;
    m.Diffuse = diffuse;
    m.Specular = specular;
    m.Shininess = shininess;
    m.ShininessStrength = shininessStrength;
    m.Transparency = transparency;
    model.Materials.push_back(std::move(m));
    return index;
}

void BeginObjectGroup(Model3DS& model, const std::string& baseName, uint16_t materialIndex, bool uvFlag,
                      bool continueNumbering) {
    ObjectGroup& g = model.Group;
    ClearGroupContents(g);
    g.BaseName = baseName;
    g.MaterialIndex = materialIndex;
    g.UVFlag = uvFlag;
    if (!continueNumbering) g.Numbering = 0;
}

void AddTriangle(Model3DS& model, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const UV3DS& uv1,
                 const UV3DS& uv2, const UV3DS& uv3) {
    if (model.LinearPoolSearch) return AddTriangleLinear(model, p1, p2, p3, uv1, uv2, uv3);
    const Vector3D* p[3] = {&p1, &p2, &p3};
    const UV3DS* uv[3] = {&uv1, &uv2, &uv3};
    // All three are looked up before any is added, so a triangle with two
    // equal new corners adds that position twice, as the scan always did.
    std::array<int32_t, 3> found{-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        PoolKey key;
        if (!KeyOf(*p[i], key)) continue;
        found[i] = model.Group.LastIndex.Find(key);
    }
    AddFace(model, found, p, uv);
}

void AddTriangleLinear(Model3DS& model, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const UV3DS& uv1,
                       const UV3DS& uv2, const UV3DS& uv3) {
    const Vector3D* p[3] = {&p1, &p2, &p3};
    const UV3DS* uv[3] = {&uv1, &uv2, &uv3};
    std::array<int32_t, 3> found{-1, -1, -1};
    const std::vector<Vector3D>& pool = model.Group.VertexPool;
    for (std::size_t k = 0; k < pool.size(); ++k)
        for (int i = 0; i < 3; ++i)
            if (pool[k] == *p[i]) found[i] = static_cast<int32_t>(k);
    AddFace(model, found, p, uv);
}

void FlushObjectGroup(Model3DS& model) {
    ObjectGroup& g = model.Group;
    if (g.VertexPool.empty() && g.Faces.empty()) return;
    Object3DS o;
    o.Name = Numbered(g.BaseName, g.Numbering, 4);
    o.MaterialIndex = g.MaterialIndex;
    o.Vertices = std::move(g.VertexPool);
    if (g.UVFlag) {
        o.UVs = std::move(g.UVPool);
        o.HasUVs = true;
    }
    o.Faces.reserve(g.Faces.size());
    for (const auto& f : g.Faces)
        o.Faces.push_back({static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[2])});
    o.SmoothingGroups.assign(g.Faces.size(), 1u);
    model.Objects.push_back(std::move(o));
    ++g.Numbering;
    BeginObjectGroup(model, g.BaseName, g.MaterialIndex, g.UVFlag, true);
}

// ------------------------------------------------------------ file

namespace {

constexpr uint16_t kMain = 0x4D4D, kVersion = 0x0002, kEditor = 0x3D3D, kMeshVersion = 0x3D3E, kMaterial = 0xAFFF,
                   kMatName = 0xA000, kAmbient = 0xA010, kDiffuse = 0xA020, kSpecular = 0xA030, kColour24 = 0x0011,
                   kShininess = 0xA040, kShinStrength = 0xA041, kTransparency = 0xA050, kTransFalloff = 0xA052,
                   kReflectBlur = 0xA053, kPercent = 0x0030, kShading = 0xA100, kSelfIllum = 0xA084, kWireSize = 0xA087,
                   kMasterScale = 0x0100, kNamedObject = 0x4000, kTriMesh = 0x4100, kVertexList = 0x4110,
                   kTexCoords = 0x4140, kLocalAxes = 0x4160, kFaceList = 0x4120, kMaterialGroup = 0x4130,
                   kSmoothing = 0x4150;

constexpr int64_t kFixedChunks = 42;

int64_t MaterialSize(const Material3DS& m) {
    return 6 + (6 + static_cast<int64_t>(m.Name.size()) + 1) + 3 * 15 + 5 * 14 + 8 + 14 + 10;
}

const std::string& MaterialNameOf(const Model3DS& model, const Object3DS& o) {
    static const std::string none;
    return o.MaterialIndex >= 0 && static_cast<std::size_t>(o.MaterialIndex) < model.Materials.size()
               ? model.Materials[static_cast<std::size_t>(o.MaterialIndex)].Name
               : none;
}

struct ObjectSizes {
    int64_t faceGroup, faceList, triMesh, named;
};

ObjectSizes SizesOf(const Model3DS& model, const Object3DS& o) {
    const int64_t v = static_cast<int64_t>(o.Vertices.size());
    const int64_t u = o.HasUVs ? static_cast<int64_t>(o.UVs.size()) : 0;
    const int64_t f = static_cast<int64_t>(o.Faces.size());
    ObjectSizes s;
    s.faceGroup = 6 + static_cast<int64_t>(MaterialNameOf(model, o).size()) + 1 + 2 + 2 * f;
    s.faceList = 6 + 2 + 8 * f + s.faceGroup + (6 + 4 * f);
    s.triMesh = 6 + (8 + 12 * v) + (o.HasUVs ? 8 + 8 * u : 0) + 54 + s.faceList;
    s.named = 6 + static_cast<int64_t>(o.Name.size()) + 1 + s.triMesh;
    return s;
}

bool FitsCounts(const Object3DS& o) {
    return o.Vertices.size() <= 0xFFFF && o.Faces.size() <= 0xFFFF && (!o.HasUVs || o.UVs.size() <= 0xFFFF) &&
           o.SmoothingGroups.size() == o.Faces.size();
}

// Writes into a buffer already sized to the computed file length; a write
// that would run past it is dropped and remembered, so a wrong length shows
// up as a failed encode rather than a write outside the buffer.
class LeWriter {
public:
    explicit LeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U16(uint16_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        Put(b, 2);
    }
    void U32(uint32_t v) {
        uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
        Put(b, 4);
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Header(uint16_t id, int64_t length) {
        U16(id);
        U32(static_cast<uint32_t>(length));
    }
    void Name(const std::string& s) {
        Put(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        const uint8_t zero = 0;
        Put(&zero, 1);
    }
    void Bytes(const Rgb3& c) { Put(c.data(), 3); }
    bool Complete() const { return !overrun_ && at_ == out_.size(); }

private:
    void Put(const uint8_t* p, std::size_t n) {
        if (overrun_ || out_.size() - at_ < n) {
            overrun_ = true;
            return;
        }
        std::memcpy(out_.data() + at_, p, n);
        at_ += n;
    }

    std::vector<uint8_t>& out_;
    std::size_t at_ = 0;
    bool overrun_ = false;
};

void WriteColour(LeWriter& w, uint16_t id, const Rgb3& c) {
    w.Header(id, 15);
    w.Header(kColour24, 9);
    w.Bytes(c);
}

void WritePercent(LeWriter& w, uint16_t id, uint16_t value) {
    w.Header(id, 14);
    w.Header(kPercent, 8);
    w.U16(value);
}

void WriteMaterial(LeWriter& w, const Material3DS& m) {
    w.Header(kMaterial, MaterialSize(m));
    w.Header(kMatName, 6 + static_cast<int64_t>(m.Name.size()) + 1);
    w.Name(m.Name);
    WriteColour(w, kAmbient, m.Ambient);
    WriteColour(w, kDiffuse, m.Diffuse);
    WriteColour(w, kSpecular, m.Specular);
    WritePercent(w, kShininess, m.Shininess);
    WritePercent(w, kShinStrength, m.ShininessStrength);
    WritePercent(w, kTransparency, m.Transparency);
    WritePercent(w, kTransFalloff, m.TransparencyFalloff);
    WritePercent(w, kReflectBlur, m.ReflectionBlur);
    w.Header(kShading, 8);
    w.U16(m.Shading);
    WritePercent(w, kSelfIllum, m.SelfIllumination);
    w.Header(kWireSize, 10);
    w.F32(m.WireSize);
}

void WriteObject(LeWriter& w, const Model3DS& model, const Object3DS& o) {
    const ObjectSizes s = SizesOf(model, o);
    const uint16_t v = static_cast<uint16_t>(o.Vertices.size());
    const uint16_t f = static_cast<uint16_t>(o.Faces.size());
    w.Header(kNamedObject, s.named);
    w.Name(o.Name);
    w.Header(kTriMesh, s.triMesh);
    w.Header(kVertexList, 8 + 12 * static_cast<int64_t>(v));
    w.U16(v);
    for (const Vector3D& p : o.Vertices) {  // Z up
        w.F32(Round6(p.x));
        w.F32(Round6(-static_cast<double>(p.z)));
        w.F32(Round6(p.y));
    }
    if (o.HasUVs) {
        const uint16_t u = static_cast<uint16_t>(o.UVs.size());
        w.Header(kTexCoords, 8 + 8 * static_cast<int64_t>(u));
        w.U16(u);
        for (const UV3DS& t : o.UVs) {
            w.F32(t.u);
            w.F32(t.v);
        }
    }
    w.Header(kLocalAxes, 54);
    for (float a : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.001f, 0.001f, 0.001f}) w.F32(a);
    w.Header(kFaceList, s.faceList);
    w.U16(f);
    for (const Face3DS& face : o.Faces) {
        w.U16(face.a);
        w.U16(face.b);
        w.U16(face.c);
        w.U16(7);
    }
    w.Header(kMaterialGroup, s.faceGroup);
    w.Name(MaterialNameOf(model, o));
    w.U16(f);
    for (uint16_t i = 0; i < f; ++i) w.U16(i);
    w.Header(kSmoothing, 6 + 4 * static_cast<int64_t>(f));
    for (uint32_t g : o.SmoothingGroups) w.U32(g);
}

}  // namespace

int64_t Model3DSSize(const Model3DS& model) {
    int64_t size = kFixedChunks;
    for (const Material3DS& m : model.Materials) size += MaterialSize(m);
    for (const Object3DS& o : model.Objects) {
        if (!FitsCounts(o)) return -1;
        size += SizesOf(model, o).named;
        if (size > 0xFFFFFFFFll) return -1;
    }
    return size;
}

bool Encode3DSFile(const Model3DS& model, std::vector<uint8_t>& out) {
    const int64_t size = Model3DSSize(model);
    if (size < 0) return false;
    out.assign(static_cast<std::size_t>(size), 0);
    LeWriter w(out);
    w.Header(kMain, size);
    w.Header(kVersion, 10);
    w.U32(3);
    w.Header(kEditor, size - 16);
    w.Header(kMeshVersion, 10);
    w.U32(3);
    for (const Material3DS& m : model.Materials) WriteMaterial(w, m);
    w.Header(kMasterScale, 10);
    w.U32(0x421D7AF6u);  // 39.370079: inches per metre
    for (const Object3DS& o : model.Objects) WriteObject(w, model, o);
    return w.Complete();
}

bool Write3DSFile(const Model3DS& model, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Encode3DSFile(model, bytes)) {
        if (error) *error = "the model is too large for the 3DS format";
        return false;
    }
    return WriteFileAtomic(path, bytes, error);
}

}  // namespace zq
