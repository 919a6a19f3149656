#include "exchange/mSave3DSObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "scene/ByteIO.h"
#include "scene/FileSystem.h"

namespace zq {
namespace {

std::string Numbered(const std::string& base, int32_t n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return base + buf;
}

// (One test of the three together: no branch per coordinate.)
bool HasNaN(const Vector3D& p) { return (p.x != p.x) | (p.y != p.y) | (p.z != p.z); }

// The pools keep their capacity from group to group: a flush copies them into
// the object, so every strip after the first is built in warm memory.
void ClearGroupContents(ObjectGroup& g) {
    g.VertexPool.clear();
    g.UVPool.clear();
    g.Faces.clear();
    g.LastIndex.Clear();
    g.LastFace = {-1, -1, -1};
    g.Faces.reserve(kMaxFacesPerObject);
    g.VertexPool.reserve(kMaxFacesPerObject);
    g.UVPool.reserve(kMaxFacesPerObject);
}

static_assert(3 * static_cast<std::size_t>(kMaxFacesPerObject) <= PoolIndex::kMaxEntries,
              "a group's pool must fit the index");

// Appends the corners not found (found[i] < 0) and the face. Bit i of
// `keyed` marks a corner without NaN; with `hash` (and the free slots the
// searches ended on) such new corners are entered in the pool's index too.
// (Indices move one at a time: copying the three as a block right after
// writing them one by one stalls the processor.)
[[gnu::always_inline]] inline void AddFace(Model3DS& model, const int32_t (&found)[3], const Vector3D* const p[3],
                                           const UV3DS* const uv[3], unsigned keyed, const uint64_t* hash,
                                           const std::size_t* freeSlot) {
    ObjectGroup& g = model.Group;
    int32_t face[3];
    for (int i = 0; i < 3; ++i) {
        face[i] = found[i];
        if (face[i] >= 0) continue;
        face[i] = static_cast<int32_t>(g.VertexPool.size());
        g.VertexPool.push_back(*p[i]);
        g.UVPool.push_back(*uv[i]);
        if (hash && (keyed >> i & 1u)) g.LastIndex.Set(*p[i], hash[i], face[i], g.VertexPool, freeSlot[i]);
    }
    std::array<int32_t, 3>& stored = g.Faces.emplace_back();
    for (int i = 0; i < 3; ++i) {
        stored[i] = face[i];
        g.LastFace[i] = face[i];
        g.LastCorners[i] = *p[i];
    }
    // A found corner's index is the last for its position, and so is that of
    // any corner equal to it (all were searched before any was added). Two
    // equal corners that were both new are pooled twice: the later entry is
    // the last. A NaN corner equals nothing.
    for (int i = 0; i < 3; ++i) {
        if (found[i] >= 0) continue;
        if (!(keyed >> i & 1u)) {
            g.LastFace[i] = -1;
            continue;
        }
        for (int j = 0; j < i; ++j)
            if (found[j] < 0 && *p[i] == *p[j]) g.LastFace[j] = face[i];
    }
    ++model.TrianglesAdded;
    if (g.Faces.size() >= static_cast<std::size_t>(kMaxFacesPerObject)) FlushObjectGroup(model);
}

// Same bits: the same number (a NaN corner is never remembered, and a -0
// against +0 is left to the index, which takes them as equal).
bool SameBits(const Vector3D& a, const Vector3D& b) {
    uint64_t a01, b01;
    uint32_t a2, b2;
    std::memcpy(&a01, &a.x, 8);
    std::memcpy(&b01, &b.x, 8);
    std::memcpy(&a2, &a.z, 4);
    std::memcpy(&b2, &b.z, 4);
    return ((a01 ^ b01) | (a2 ^ b2)) == 0;
}

}  // namespace

uint64_t PoolIndex::HashOf(const Vector3D& p) {
    const auto bits = [](float f) -> uint64_t {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return (u & 0x7FFFFFFFu) != 0 ? u : 0u;  // -0 == +0
    };
    const uint64_t h =
        bits(p.x) * 0x9E3779B97F4A7C15ull ^ bits(p.y) * 0xC2B2AE3D27D4EB4Full ^ bits(p.z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 32);  // the slot comes from the low bits
}

void PoolIndex::Clear() {
    if (used_ == 0 && !slots_.empty()) return;
    // A terrain strip's few thousand vertices stay under a third of this
    // (32 kB); Set doubles it past half load.
    slots_.assign(std::max<std::size_t>(slots_.size(), 1u << 14), 0);
    used_ = 0;
}

int32_t PoolIndex::Find(const Vector3D& p, uint64_t hash, const std::vector<Vector3D>& pool,
                        std::size_t* freeSlot) const {
    if (freeSlot) *freeSlot = kNoSlot;
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const uint16_t e = slots_[i];
        if (e == 0) {
            if (freeSlot) *freeSlot = slots_.size() + i;  // the table's size with it: growing moves everything
            return -1;
        }
        if (pool[e - 1u] == p) return e - 1;
    }
}

void PoolIndex::Set(const Vector3D& p, uint64_t hash, int32_t index, const std::vector<Vector3D>& pool,
                    std::size_t freeSlot) {
    if (index < 0 || static_cast<std::size_t>(index) >= kMaxEntries) return;
    if (slots_.empty()) Clear();
    if (2 * (used_ + 1) > slots_.size()) Grow(pool);
    // The slot a search for `p` ended on is still the place for it while it
    // is free and the table has not grown: anything entered since took free
    // slots only, and an entry for `p` itself would have taken that one.
    std::size_t i = freeSlot - slots_.size();  // wraps to a huge value for another size or kNoSlot
    if (i >= slots_.size() || slots_[i] != 0) {
        const std::size_t mask = slots_.size() - 1;
        for (i = static_cast<std::size_t>(hash) & mask; slots_[i] != 0; i = (i + 1) & mask)
            if (pool[slots_[i] - 1u] == p) break;  // now held by a later entry
    }
    if (slots_[i] == 0) ++used_;
    slots_[i] = static_cast<uint16_t>(index + 1);
}

void PoolIndex::Grow(const std::vector<Vector3D>& pool) {
    std::vector<uint16_t> old;
    old.swap(slots_);
    slots_.assign(2 * old.size(), 0);
    used_ = 0;
    for (const uint16_t e : old) {
        if (e == 0) continue;
        const Vector3D& p = pool[e - 1u];
        Set(p, HashOf(p), e - 1, pool, kNoSlot);
    }
}

namespace {

// nearbyint in the default rounding mode, without a library call: below 2^52
// adding and taking away 2^52 leaves the nearest integer, ties to even.
double NearestInteger(double v) {
    const double a = std::fabs(v);
    if (!(a < 0x1p52)) return v;  // already whole, infinite or NaN
    return std::copysign((a + 0x1p52) - 0x1p52, v);
}

}  // namespace

float Round6(double value) { return static_cast<float>(NearestInteger(value * 1e6) / 1e6); }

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
    const Vector3D* const p[3] = {&p1, &p2, &p3};
    const UV3DS* const uv[3] = {&uv1, &uv2, &uv3};
    const ObjectGroup& g = model.Group;
    // All three are looked up before any is added, so a triangle with two
    // equal new corners adds that position twice, as the scan always did.
    int32_t found[3] = {-1, -1, -1};
    uint64_t hash[3] = {0, 0, 0};
    std::size_t freeSlot[3] = {PoolIndex::kNoSlot, PoolIndex::kNoSlot, PoolIndex::kNoSlot};
    unsigned keyed = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3D& q = *p[i];
        // A corner that is not remembered has -1 beside it: as good as a miss.
        for (int j = 0; j < 3 && found[i] < 0; ++j)
            if (SameBits(q, g.LastCorners[j])) found[i] = g.LastFace[j];
        if (found[i] >= 0) {
            keyed |= 1u << i;  // only a number is ever remembered
            continue;
        }
        if (HasNaN(q)) continue;
        keyed |= 1u << i;
        hash[i] = PoolIndex::HashOf(q);
        found[i] = g.LastIndex.Find(q, hash[i], g.VertexPool, &freeSlot[i]);
    }
    AddFace(model, found, p, uv, keyed, hash, freeSlot);
}

void AddGridTriangle(Model3DS& model, GridCorners& corners, const std::size_t (&at)[3], const Vector3D* grid,
                     const UV3DS* uvs) {
    const Vector3D* const p[3] = {&grid[at[0]], &grid[at[1]], &grid[at[2]]};
    const UV3DS* const uv[3] = {&uvs[at[0]], &uvs[at[1]], &uvs[at[2]]};
    const ObjectGroup& g = model.Group;
    // A place pooled for this object is found; the others are pooled in
    // order of their corners (a flush at the end of AddFace starts a new
    // object, for which nothing is pooled yet).
    int32_t found[3];
    auto next = static_cast<int32_t>(g.VertexPool.size());
    for (int i = 0; i < 3; ++i) {
        const std::size_t k = at[i];
        if (corners.Object[k] == g.Numbering) {
            found[i] = corners.Index[k];
            continue;
        }
        found[i] = -1;
        corners.Object[k] = g.Numbering;
        corners.Index[k] = next++;
    }
    AddFace(model, found, p, uv, 7u, nullptr, nullptr);
}

void AddTriangleLinear(Model3DS& model, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const UV3DS& uv1,
                       const UV3DS& uv2, const UV3DS& uv3) {
    const Vector3D* const p[3] = {&p1, &p2, &p3};
    const UV3DS* const uv[3] = {&uv1, &uv2, &uv3};
    int32_t found[3] = {-1, -1, -1};
    const std::vector<Vector3D>& pool = model.Group.VertexPool;
    for (std::size_t k = 0; k < pool.size(); ++k)
        for (int i = 0; i < 3; ++i)
            if (pool[k] == *p[i]) found[i] = static_cast<int32_t>(k);
    unsigned keyed = 0;
    for (int i = 0; i < 3; ++i)
        if (!HasNaN(*p[i])) keyed |= 1u << i;
    AddFace(model, found, p, uv, keyed, nullptr, nullptr);
}

void FlushObjectGroup(Model3DS& model) {
    ObjectGroup& g = model.Group;
    if (g.VertexPool.empty() && g.Faces.empty()) return;
    Object3DS o;
    o.Name = Numbered(g.BaseName, g.Numbering, 4);
    o.MaterialIndex = g.MaterialIndex;
    o.Vertices = g.VertexPool;
    if (g.UVFlag) {
        o.UVs = g.UVPool;
        o.HasUVs = true;
    }
    o.Faces.reserve(g.Faces.size());
    for (const auto& f : g.Faces)
        o.Faces.push_back({static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]), static_cast<uint16_t>(f[2])});
    o.SmoothingGroups.assign(g.Faces.size(), 1u);
    model.Objects.push_back(std::move(o));
    ++g.Numbering;
    if (model.ObjectFlushed) model.ObjectFlushed(model.Objects.back());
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

// What the writer reads of an object: its names and its lists, where the
// object keeps them.
struct ObjectView {
    std::string Name;
    std::string Material;
    bool HasUVs = false;
    std::span<const Vector3D> Vertices;
    std::span<const UV3DS> UVs;
    std::span<const Face3DS> Faces;
    std::span<const uint32_t> SmoothingGroups;
};

ObjectView ViewOf(const Model3DS& model, const Object3DS& o) {
    ObjectView v;
    v.Name = o.Name;
    v.Material = MaterialNameOf(model, o);
    v.HasUVs = o.HasUVs;
    v.Vertices = o.Vertices;
    v.UVs = o.UVs;
    v.Faces = o.Faces;
    v.SmoothingGroups = o.SmoothingGroups;
    return v;
}

struct ObjectSizes {
    int64_t faceGroup, faceList, triMesh, named;
};

ObjectSizes SizesOf(const ObjectView& o) {
    const int64_t v = static_cast<int64_t>(o.Vertices.size());
    const int64_t u = o.HasUVs ? static_cast<int64_t>(o.UVs.size()) : 0;
    const int64_t f = static_cast<int64_t>(o.Faces.size());
    ObjectSizes s;
    s.faceGroup = 6 + static_cast<int64_t>(o.Material.size()) + 1 + 2 + 2 * f;
    s.faceList = 6 + 2 + 8 * f + s.faceGroup + (6 + 4 * f);
    s.triMesh = 6 + (8 + 12 * v) + (o.HasUVs ? 8 + 8 * u : 0) + 54 + s.faceList;
    s.named = 6 + static_cast<int64_t>(o.Name.size()) + 1 + s.triMesh;
    return s;
}

bool FitsCounts(const Object3DS& o) {
    return o.Vertices.size() <= 0xFFFF && o.Faces.size() <= 0xFFFF && (!o.HasUVs || o.UVs.size() <= 0xFFFF) &&
           o.SmoothingGroups.size() == o.Faces.size();
}

// Little-endian output through a block that is handed to the sink whenever
// it fills, so a file of any size is encoded in a small, warm buffer. After a
// sink failure nothing more is passed on and Finish is false.
class LeWriter {
public:
    using Sink = std::function<bool(const uint8_t*, std::size_t)>;
    static constexpr std::size_t kBlock = 1u << 18;

    explicit LeWriter(Sink sink) : block_(kBlock), sink_(std::move(sink)) {}

    // Room for n <= kBlock bytes, to be filled by the caller.
    uint8_t* Span(std::size_t n) {
        if (kBlock - at_ < n) Drain();
        uint8_t* d = block_.data() + at_;
        at_ += n;
        return d;
    }
    void U16(uint16_t v) { LittleEndian::Store<uint16_t>(Span(2), v); }
    void U32(uint32_t v) { LittleEndian::Store<uint32_t>(Span(4), v); }
    void F32(float f) { LittleEndian::Store<float>(Span(4), f); }
    void Header(uint16_t id, int64_t length) {
        uint8_t* d = Span(6);
        LittleEndian::Store<uint16_t>(d, id);
        LittleEndian::Store<uint32_t>(d + 2, static_cast<uint32_t>(length));
    }
    void Name(const std::string& s) {  // the names written are short
        uint8_t* d = Span(s.size() + 1);
        std::memcpy(d, s.data(), s.size());
        d[s.size()] = 0;
    }
    void Bytes(const Rgb3& c) { std::memcpy(Span(3), c.data(), 3); }

    // Each item of `items` as `bytes` bytes by store(destination, item), a
    // block's worth at a time.
    template <class T, class Store>
    void Each(std::span<const T> items, std::size_t bytes, Store store) {
        for (std::size_t i = 0; i < items.size();) {
            if (kBlock - at_ < bytes) Drain();
            const std::size_t n = std::min(items.size() - i, (kBlock - at_) / bytes);
            uint8_t* d = Span(n * bytes);
            for (std::size_t k = 0; k < n; ++k, d += bytes) store(d, items[i + k]);
            i += n;
        }
    }

    // Hands over what is left.
    bool Finish() {
        Drain();
        return ok_;
    }
    uint64_t Written() const { return total_ + at_; }
    bool Ok() const { return ok_; }

private:
    void Drain() {
        if (at_ > 0 && ok_) ok_ = sink_(block_.data(), at_);
        total_ += at_;
        at_ = 0;
    }

    std::vector<uint8_t> block_;
    std::size_t at_ = 0;
    uint64_t total_ = 0;
    Sink sink_;
    bool ok_ = true;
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

void WriteObject(LeWriter& w, const ObjectView& o) {
    const ObjectSizes s = SizesOf(o);
    const uint16_t v = static_cast<uint16_t>(o.Vertices.size());
    const uint16_t f = static_cast<uint16_t>(o.Faces.size());
    w.Header(kNamedObject, s.named);
    w.Name(o.Name);
    w.Header(kTriMesh, s.triMesh);
    w.Header(kVertexList, 8 + 12 * static_cast<int64_t>(v));
    w.U16(v);
    w.Each(o.Vertices, 12, [](uint8_t* d, const Vector3D& p) {  // Z up
        LittleEndian::Store<float>(d, Round6(p.x));
        LittleEndian::Store<float>(d + 4, Round6(-static_cast<double>(p.z)));
        LittleEndian::Store<float>(d + 8, Round6(p.y));
    });
    if (o.HasUVs) {
        const uint16_t u = static_cast<uint16_t>(o.UVs.size());
        w.Header(kTexCoords, 8 + 8 * static_cast<int64_t>(u));
        w.U16(u);
        w.Each(o.UVs, 8, [](uint8_t* d, const UV3DS& t) {
            LittleEndian::Store<float>(d, t.u);
            LittleEndian::Store<float>(d + 4, t.v);
        });
    }
    w.Header(kLocalAxes, 54);
    for (float a : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.001f, 0.001f, 0.001f}) w.F32(a);
    w.Header(kFaceList, s.faceList);
    w.U16(f);
    w.Each(o.Faces, 8, [](uint8_t* d, const Face3DS& face) {
        LittleEndian::Store<uint16_t>(d, face.a);
        LittleEndian::Store<uint16_t>(d + 2, face.b);
        LittleEndian::Store<uint16_t>(d + 4, face.c);
        LittleEndian::Store<uint16_t>(d + 6, 7);
    });
    w.Header(kMaterialGroup, s.faceGroup);
    w.Name(o.Material);
    w.U16(f);
    uint16_t next = 0;
    w.Each(o.Faces, 2, [&next](uint8_t* d, const Face3DS&) { LittleEndian::Store<uint16_t>(d, next++); });
    w.Header(kSmoothing, 6 + 4 * static_cast<int64_t>(f));
    w.Each(o.SmoothingGroups, 4, [](uint8_t* d, uint32_t g) { LittleEndian::Store<uint32_t>(d, g); });
}

}  // namespace

namespace {

// Everything before the first object. `size` is the whole file's length.
void WriteHead(LeWriter& w, const Model3DS& model, int64_t size) {
    w.Header(kMain, size);
    w.Header(kVersion, 10);
    w.U32(3);
    w.Header(kEditor, size - 16);
    w.Header(kMeshVersion, 10);
    w.U32(3);
    for (const Material3DS& m : model.Materials) WriteMaterial(w, m);
    w.Header(kMasterScale, 10);
    w.U32(0x421D7AF6u);  // 39.370079: inches per metre
}

// Where the two enclosing lengths sit: the main chunk's, and the editor
// chunk's after the 10-byte version chunk.
constexpr uint64_t kMainLengthAt = 2, kEditorLengthAt = 6 + 10 + 2;

int64_t HeadSize(const Model3DS& model) {
    int64_t size = kFixedChunks;
    for (const Material3DS& m : model.Materials) size += MaterialSize(m);
    return size;
}

// The whole file, every length computed in advance; a total that differs
// from them fails the encode.
bool EncodeTo(const Model3DS& model, int64_t size, LeWriter::Sink sink) {
    LeWriter w(std::move(sink));
    WriteHead(w, model, size);
    for (const Object3DS& o : model.Objects) WriteObject(w, ViewOf(model, o));
    const bool sizedRight = w.Written() == static_cast<uint64_t>(size);
    return w.Finish() && sizedRight;
}

const char* const kTooLarge = "the model is too large for the 3DS format";
const char* const kMisSized = "the model's chunk lengths do not add up";

}  // namespace

int64_t Model3DSSize(const Model3DS& model) {
    int64_t size = HeadSize(model);
    for (const Object3DS& o : model.Objects) {
        if (!FitsCounts(o)) return -1;
        size += SizesOf(ViewOf(model, o)).named;
        if (size > 0xFFFFFFFFll) return -1;
    }
    return size;
}

bool Encode3DSFile(const Model3DS& model, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t size = Model3DSSize(model);
    if (size < 0) return false;
    out.reserve(static_cast<std::size_t>(size));
    return EncodeTo(model, size, [&out](const uint8_t* p, std::size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
}

Status Write3DSFile(const Model3DS& model, const std::string& path) {
    const int64_t size = Model3DSSize(model);
    if (size < 0) return Status::FileFailure(kTooLarge, path);
    AtomicFileWriter file(path);
    if (EncodeTo(model, size, [&file](const uint8_t* p, std::size_t n) { return file.Write(p, n); }) && file.Commit())
        return {};
    return Status::FileFailure(file.Ok() ? kMisSized : file.Error(), path);
}

// ------------------------------------------------------------ streamed file

// Each object handed over is encoded and written by a thread of the
// stream's own while the caller builds the next: on the 409 x 409 terrain
// building the objects and writing their bytes take about as long, so the
// export costs little more than the writing alone. The writer reads the
// object through its view (spans into the object's arrays, which stay where
// they are while the model's list of objects grows) and alone touches the
// file until it is stopped; the head goes out on the caller's thread before
// the writer starts.
struct Stream3DSFile::State {
    explicit State(const std::string& p)
        : path(p), file(p), w([this](const uint8_t* d, std::size_t n) { return file.Write(d, n); }) {
        opened = file.Ok();
    }
    ~State() { StopWriter(); }  // before the file and its writer go

    std::string path;
    AtomicFileWriter file;
    LeWriter w;
    bool opened = false;
    bool headWritten = false;
    bool fits = true;
    std::atomic<bool> writeFailed{false};
    std::size_t materials = 0;
    std::size_t objects = 0;
    int64_t size = 0;  // of everything handed over so far

    std::mutex lock;
    std::condition_variable handed;
    std::deque<ObjectView> waiting;  // handed over, not yet written
    bool stopping = false;
    std::thread writer;

    void Head(const Model3DS& model) {
        if (headWritten) return;
        WriteHead(w, model, 0);  // the lengths are filled in by Finish
        headWritten = true;
        materials = model.Materials.size();
        size = HeadSize(model);
    }

    void Hand(ObjectView view) {
        if (!writer.joinable()) writer = std::thread([this] { WriteHanded(); });
        {
            std::lock_guard<std::mutex> hold(lock);
            waiting.push_back(std::move(view));
        }
        handed.notify_one();
    }

    void WriteHanded() {
        for (;;) {
            ObjectView view;
            {
                std::unique_lock<std::mutex> hold(lock);
                handed.wait(hold, [this] { return stopping || !waiting.empty(); });
                if (waiting.empty()) return;  // stopping, all written
                view = std::move(waiting.front());
                waiting.pop_front();
            }
            if (writeFailed) continue;  // the file fails anyway: the rest is dropped
            WriteObject(w, view);
            if (!w.Ok()) writeFailed = true;
        }
    }

    // Waits until everything handed over is written.
    void StopWriter() {
        if (!writer.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        handed.notify_one();
        writer.join();
    }

    Status Finish(const Model3DS& model) {
        StopWriter();
        if (!file.Ok()) return Status::FileFailure(file.Error(), path);
        if (!fits) return Status::FileFailure(kTooLarge, path);
        Head(model);
        // A model changed behind the stream (materials added after the first
        // object, objects flushed elsewhere) is written again from scratch.
        if (materials != model.Materials.size() || objects != model.Objects.size() || size != Model3DSSize(model)) {
            file.Discard();
            return Write3DSFile(model, path);
        }
        const bool sizedRight = w.Written() == static_cast<uint64_t>(size);
        if (!w.Finish()) return Status::FileFailure(file.Error(), path);
        if (!sizedRight) return Status::FileFailure(kMisSized, path);
        uint8_t length[4], editorLength[4];
        LittleEndian::Store<uint32_t>(length, static_cast<uint32_t>(size));
        LittleEndian::Store<uint32_t>(editorLength, static_cast<uint32_t>(size - 16));
        if (!file.WriteAt(kMainLengthAt, length, 4) || !file.WriteAt(kEditorLengthAt, editorLength, 4) ||
            !file.Commit())
            return Status::FileFailure(file.Error(), path);
        return {};
    }
};

Stream3DSFile::Stream3DSFile(const std::string& path) : s_(std::make_unique<State>(path)) {}

Stream3DSFile::~Stream3DSFile() = default;

bool Stream3DSFile::Ok() const { return s_ && s_->opened && s_->fits && !s_->writeFailed; }

void Stream3DSFile::Add(const Model3DS& model, const Object3DS& object) {
    if (!s_) return;
    State& s = *s_;
    if (!s.headWritten) s.Head(model);
    ++s.objects;
    if (!Ok()) return;
    if (!FitsCounts(object)) {
        s.fits = false;
        return;
    }
    ObjectView view = ViewOf(model, object);
    s.size += SizesOf(view).named;
    if (s.size > 0xFFFFFFFFll) {
        s.fits = false;
        return;
    }
    s.Hand(std::move(view));
}

Status Stream3DSFile::Finish(const Model3DS& model) {
    if (!s_) return Status::FileFailure("the file was finished already");
    Status done = s_->Finish(model);
    s_.reset();  // a file not put in place is removed here
    return done;
}

}  // namespace zq
