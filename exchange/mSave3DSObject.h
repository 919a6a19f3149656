#pragma once

// The 3D Studio model buffer: materials and mesh objects filled triangle by
// triangle, vertices pooled per object, objects split at 10000 faces, and the
// chunk file written in one pass with every length computed in advance.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/Status.h"
#include "scene/Vector3D.h"

namespace zq {

using Rgb3 = std::array<uint8_t, 3>;  // R, G, B

struct UV3DS {
    float u = 0.0f;
    float v = 0.0f;
};

struct Material3DS {
    std::string Name;
    Rgb3 Ambient{};
    Rgb3 Diffuse{};
    Rgb3 Specular{};
    uint16_t Shininess = 0;
    uint16_t ShininessStrength = 0;
    uint16_t Transparency = 0;
    uint16_t TransparencyFalloff = 0;
    uint16_t ReflectionBlur = 0;
    uint16_t Shading = 3;
    uint16_t SelfIllumination = 0;
    float WireSize = 1.0f;
};

struct Face3DS {
    uint16_t a = 0, b = 0, c = 0;
};

struct Object3DS {
    std::string Name;
    int32_t MaterialIndex = 0;
    std::vector<Vector3D> Vertices;  // world coordinates, Y up
    std::vector<UV3DS> UVs;
    std::vector<Face3DS> Faces;
    std::vector<uint32_t> SmoothingGroups;
    bool HasUVs = false;
};

constexpr int kMaxFacesPerObject = 10000;

// Exact position -> the last pool index holding it, by open addressing: the
// pool search in constant time instead of a scan of up to 30000 entries per
// point. A slot holds only the pool index + 1 (16 bits), so the table of a
// terrain strip's few thousand vertices stays in the fastest cache; the
// position is compared in the pool itself, as numbers (-0 equals +0).
class PoolIndex {
public:
    static constexpr std::size_t kMaxEntries = 0xFFFF;  // pool indices 0 .. 65534

    // A hash of the position's value (-0 and +0 alike); positions with a NaN
    // coordinate equal nothing and are never looked up.
    static uint64_t HashOf(const Vector3D& p);

    static constexpr std::size_t kNoSlot = ~std::size_t{0};

    void Clear();
    // -1 when absent; then `freeSlot` (when given) tells where the search
    // ended, for Set.
    int32_t Find(const Vector3D& p, uint64_t hash, const std::vector<Vector3D>& pool,
                 std::size_t* freeSlot = nullptr) const;
    // `index` becomes the entry for `p`, which pool[index] holds; `freeSlot`
    // from a search for `p` saves searching again.
    void Set(const Vector3D& p, uint64_t hash, int32_t index, const std::vector<Vector3D>& pool,
             std::size_t freeSlot = kNoSlot);

private:
    void Grow(const std::vector<Vector3D>& pool);

    std::vector<uint16_t> slots_;  // 0: empty; else index + 1
    std::size_t used_ = 0;
};

struct ObjectGroup {
    std::string BaseName;
    uint16_t MaterialIndex = 0;
    bool UVFlag = false;
    int32_t Numbering = 0;
    std::vector<Vector3D> VertexPool;
    std::vector<UV3DS> UVPool;
    std::vector<std::array<int32_t, 3>> Faces;
    PoolIndex LastIndex;
    // The last face's corners and their pool indices: nothing has been
    // pooled since, so they are still the last entries for those positions.
    // Neighbouring triangles share corners, so most searches end here.
    std::array<Vector3D, 3> LastCorners{};
    std::array<int32_t, 3> LastFace{-1, -1, -1};
};

struct Model3DS {
    std::vector<Material3DS> Materials;
    std::vector<Object3DS> Objects;
    ObjectGroup Group;
    int32_t TrianglesAdded = 0;
    // Reference mode for tests and measurements: AddTriangle scans the pool
    // instead of using its index (same file, quadratic time).
    bool LinearPoolSearch = false;
    // Called with each object as its group is flushed into Objects.
    std::function<void(const Object3DS&)> ObjectFlushed;
};

void Reset3DSModel(Model3DS& model);
uint16_t AddMaterial(Model3DS& model, const Rgb3& ambient, const Rgb3& diffuse, const Rgb3& specular,
                     uint16_t shininess, uint16_t shininessStrength, uint16_t transparency);
void BeginObjectGroup(Model3DS& model, const std::string& baseName, uint16_t materialIndex, bool uvFlag,
                      bool continueNumbering);
void AddTriangle(Model3DS& model, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const UV3DS& uv1,
                 const UV3DS& uv2, const UV3DS& uv3);
void FlushObjectGroup(Model3DS& model);

// Corners known by their place in a grid whose positions all differ: per
// place, its index in the group's pool and the object it was pooled for.
struct GridCorners {
    explicit GridCorners(std::size_t places) : Index(places, -1), Object(places, -1) {}
    std::vector<int32_t> Index;
    std::vector<int32_t> Object;
};

// AddTriangle for the corners at places `at` of `grid` (with `uvs` beside
// it), every position of the grid different from the others: the same pool
// and faces, each corner found by its place instead of by its position.
void AddGridTriangle(Model3DS& model, GridCorners& corners, const std::size_t (&at)[3], const Vector3D* grid,
                     const UV3DS* uvs);

// The same result by a scan of the whole pool for each point: the reference
// the indexed pool is checked and measured against.
void AddTriangleLinear(Model3DS& model, const Vector3D& p1, const Vector3D& p2, const Vector3D& p3, const UV3DS& uv1,
                       const UV3DS& uv2, const UV3DS& uv3);

// The file size S; -1 when the model is too large for the format's 32-bit
// lengths (or an object's counts exceed its 16-bit fields).
int64_t Model3DSSize(const Model3DS& model);

// The whole file in memory; false when the model does not fit the format.
bool Encode3DSFile(const Model3DS& model, std::vector<uint8_t>& out);

// Encodes and writes atomically; a failure when the model does not fit the
// format or the file cannot be written.
Status Write3DSFile(const Model3DS& model, const std::string& path);

// Writes a model's file while the model is being built, each object's bytes
// going to the file as soon as it is done: the head goes out with the first
// object (every material must be added by then), each object as Add is given
// it, and Finish fills in the two enclosing lengths and puts the file in place.
// The file is byte for byte what Write3DSFile writes for the finished model
// (a model that changed behind the stream is written by Write3DSFile
// instead). Without a successful Finish no file is left behind.
class Stream3DSFile {
public:
    explicit Stream3DSFile(const std::string& path);
    ~Stream3DSFile();
    Stream3DSFile(const Stream3DSFile&) = delete;
    Stream3DSFile& operator=(const Stream3DSFile&) = delete;

    bool Ok() const;  // false once the file cannot be written or the model no longer fits
    void Add(const Model3DS& model, const Object3DS& object);
    Status Finish(const Model3DS& model);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The value written for a world coordinate: nearest millionth, ties to even.
float Round6(double value);

}  // namespace zq
