#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "AssimpInfo.h"
#include "Chunk3DS.h"
#include "FileSizeLimit.h"
#include "Fixture.h"
#include "TerrainBuilder.h"
#include "exchange/Export3DS.h"
#include "exchange/mSave3DSObject.h"
#include "geometry/mMatrix3D.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using testutil::C3;
using testutil::LeBytes;

// Chunk bodies are little-endian, and names end in a zero byte, which counts towards the chunk's
// length.
std::vector<uint8_t> U16(uint16_t v) { return LeBytes().u16(v).b; }
std::vector<uint8_t> U32(uint32_t v) { return LeBytes().u32(v).b; }
std::vector<uint8_t> Name(const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// The expected material in full. A chunk header takes 6 bytes, so with an eight-letter name the
// total is 6 + 15 for the name, 3 x 15 for the colours, 6 x 14 for the percentages, 8 and 10,
// which makes 168. The order of the children matters, as the comparison is by bytes.
C3 MaterialChunk(const std::string& name, Rgb3 a, Rgb3 d, Rgb3 s) {
    auto colour = [](uint16_t id, Rgb3 c) { return C3{id, {}, {C3{0x0011, {c[0], c[1], c[2]}, {}}}}; };
    auto percent = [](uint16_t id, uint16_t v) { return C3{id, {}, {C3{0x0030, U16(v), {}}}}; };
    return C3{0xAFFF,
              {},
              {C3{0xA000, Name(name), {}}, colour(0xA010, a), colour(0xA020, d), colour(0xA030, s), percent(0xA040, 25),
               percent(0xA041, 5), percent(0xA050, 0), percent(0xA052, 0), percent(0xA053, 0), C3{0xA100, U16(3), {}},
               percent(0xA084, 0), C3{0xA087, LeBytes().f32(1.0f).b, {}}}};
}

// Materials come before the 0x0100 chunk and objects after it. Without either, the file takes 42
// bytes: two container headers of 6 and three chunks of 10.
C3 FileChunk(std::vector<C3> materials, std::vector<C3> objects) {
    C3 editor{0x3D3D, {}, {C3{0x3D3E, U32(3), {}}}};
    for (C3& m : materials) editor.children.push_back(m);
    editor.children.push_back(C3{0x0100, U32(0x421D7AF6u), {}});
    for (C3& o : objects) editor.children.push_back(o);
    return C3{0x4D4D, {}, {C3{0x0002, U32(3), {}}, editor}};
}

// Gives -1 for equal arrays. When one is the start of the other it gives the shorter length, so a
// missing tail is not taken for a match.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(Model3DS, PoolSharesExactPositionsInOrder) {
    Model3DS m;
    BeginObjectGroup(m, "TERA", 0, true, false);
    const Vector3D A{0, 0, 0}, B{1, 0, 0}, C{1, 0, 1}, D{0, 0, 1};
    AddTriangle(m, A, B, C, {0, 0}, {1, 0}, {1, 1});
    // C and A are already pooled and D alone is new. The UVs of 9 passed for the two known corners
    // must be dropped.
    AddTriangle(m, C, D, A, {9, 9}, {0, 1}, {9, 9});
    const ObjectGroup& g = m.Group;
    ASSERT_EQ(g.VertexPool.size(), 4u);
    EXPECT_EQ(g.VertexPool[3], D);
    EXPECT_EQ(g.Faces[0], (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(g.Faces[1], (std::array<int32_t, 3>{2, 3, 0}));
    EXPECT_EQ(g.UVPool[2].u, 1.0f);  // a found point keeps the UV it had
    EXPECT_EQ(m.TrianglesAdded, 2);
}

TEST(Model3DS, LastEqualEntryCountsAndNumbersCompareAsNumbers) {
    Model3DS m;
    BeginObjectGroup(m, "TERA", 0, false, false);
    const Vector3D A{1, 2, 3}, B{4, 5, 6};
    // Both A corners are new when searched, so A is pooled twice.
    AddTriangle(m, A, A, B, {}, {}, {});
    EXPECT_EQ(m.Group.VertexPool.size(), 3u);
    // B is entry 2 and A is found as entry 1, the later of its two copies, so a search has to
    // prefer the last match.
    AddTriangle(m, B, A, Vector3D{-0.0f, 0.0f, 0.0f}, {}, {}, {});
    EXPECT_EQ(m.Group.Faces[1], (std::array<int32_t, 3>{2, 1, 3}));
    // The zero vector matches entry 3 in spite of the opposite signs, which rules out comparing
    // raw bits. The two NaN corners become entries 4 and 5.
    AddTriangle(m, Vector3D{0.0f, -0.0f, 0.0f}, Vector3D{NAN, 0, 0}, Vector3D{NAN, 0, 0}, {}, {}, {});
    EXPECT_EQ(m.Group.Faces[2], (std::array<int32_t, 3>{3, 4, 5}));  // -0 == 0; NaN equals nothing
}

TEST(Model3DS, GroupSplitsAtTenThousandFaces) {
    Model3DS m;
    BeginObjectGroup(m, "TERA", 0, false, false);
    // No two triangles share a corner, so each face adds three vertices and a full object holds
    // 30,000, well within the 16-bit vertex numbers of the format.
    for (int i = 0; i < 10001; ++i) {
        const float f = static_cast<float>(i);
        AddTriangle(m, {f, 0, 0}, {f, 1, 0}, {f, 0, 1}, {}, {}, {});
    }
    ASSERT_EQ(m.Objects.size(), 1u);
    EXPECT_EQ(m.Objects[0].Name, "TERA0000");
    EXPECT_EQ(m.Objects[0].Faces.size(), 10000u);
    EXPECT_EQ(m.Objects[0].Vertices.size(), 30000u);
    EXPECT_EQ(m.Group.Faces.size(), 1u);
    EXPECT_EQ(m.Group.Faces[0], (std::array<int32_t, 3>{0, 1, 2}));  // a fresh pool
    FlushObjectGroup(m);
    // The number in the name goes up with each object flushed and starts again from 0000 when a
    // new group begins, as the track group shows.
    EXPECT_EQ(m.Objects[1].Name, "TERA0001");
    FlushObjectGroup(m);  // empty: nothing
    EXPECT_EQ(m.Objects.size(), 2u);
    BeginObjectGroup(m, "TRCK", 1, false, false);
    AddTriangle(m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {}, {}, {});
    FlushObjectGroup(m);
    EXPECT_EQ(m.Objects[2].Name, "TRCK0000");
}

TEST(Model3DS, SmallFileByteForByte) {
    for (bool uvs : {false, true}) {
        Model3DS m;
        Reset3DSModel(m);
        // Returns the material's index, which is what BeginObjectGroup takes as its third
        // argument. The values 25, 5 and 0 appear in the file as the first three percentage
        // chunks.
        EXPECT_EQ(AddMaterial(m, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 25, 5, 0), 0);
        BeginObjectGroup(m, "TERA", 0, uvs, false);
        AddTriangle(m, {1, 2, 3}, {4, 5, 6}, {7, 8, 9.5f}, {0.5f, 0.25f}, {1, 0}, {0, 1});
        FlushObjectGroup(m);

        LeBytes verts;
        // Written as x, -z, y, so the corner (1, 2, 3) becomes 1, -3, 2. The UVs below are written
        // unchanged.
        verts.u16(3).f32(1).f32(-3).f32(2).f32(4).f32(-6).f32(5).f32(7).f32(-9.5f).f32(8);
        C3 mesh{0x4100, {}, {C3{0x4110, verts.b, {}}}};
        if (uvs)
            mesh.children.push_back(
                C3{0x4140, LeBytes().u16(3).f32(0.5f).f32(0.25f).f32(1).f32(0).f32(0).f32(1).b, {}});
        LeBytes axes;
        // The mesh's local axes as an identity matrix, followed by an origin of 0.001 in each
        // direction.
        for (float a : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.001f, 0.001f, 0.001f}) axes.f32(a);
        mesh.children.push_back(C3{0x4160, axes.b, {}});
        // The face group names its material by text rather than by index, then gives the number of
        // faces and lists them.
        std::vector<uint8_t> group = Name("MATER000");
        const std::vector<uint8_t> faceNumbers = LeBytes().u16(1).u16(0).b;
        group.insert(group.end(), faceNumbers.begin(), faceNumbers.end());
        mesh.children.push_back(C3{
            0x4120, LeBytes().u16(1).u16(0).u16(1).u16(2).u16(7).b, {C3{0x4130, group, {}}, C3{0x4150, U32(1), {}}}});
        const C3 object{0x4000, Name("TERA0000"), {mesh}};
        const std::vector<uint8_t> expect =
            FileChunk({MaterialChunk("MATER000", {1, 2, 3}, {4, 5, 6}, {7, 8, 9})}, {object}).Bytes();

        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Encode3DSFile(m, bytes));
        EXPECT_EQ(bytes.size(), expect.size()) << "uvs " << uvs;
        EXPECT_EQ(FirstDifference(bytes, expect), -1) << "uvs " << uvs;
        const int64_t v = 3, f = 1;
        // The part 8 + 106 is the fixed cost of an object with an eight-letter name. A vertex
        // costs 12 bytes, a face 14 (8 for its corners and flags, 2 in the material list, 4 for
        // smoothing) and a UV pair 8. Here that gives 374 bytes without UVs and 406 with them.
        EXPECT_EQ(Model3DSSize(m), 42 + 168 + (8 + 106 + 12 * v + 14 * f) + (uvs ? 8 + 8 * v : 0));
        EXPECT_EQ(MaterialChunk("MATER000", {}, {}, {}).Bytes().size(), 168u);
    }
}

TEST(Model3DS, WriteFailureIsReported) {
    Model3DS m;
    AddMaterial(m, {}, {}, {}, 25, 5, 0);
    const Status written = Write3DSFile(m, "/nonexistent-folder/x.3ds");
    EXPECT_FALSE(written);
    EXPECT_EQ(written.Path(), "/nonexistent-folder/x.3ds");
    EXPECT_FALSE(written.Message().empty());
}

TEST(Model3DS, IndexedPoolWritesTheSameFileAsTheScan) {
    // Many repeated positions, degenerate triangles and signed zeros, across a split.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 40);
    // Then enough distinct positions to outgrow the index's first table, met
    // again after it grew.
    int fresh = 0;
    std::uniform_int_distribution<int> coin(0, 2);
    auto point = [&] {
        // Comes back to a recent position: once `fresh` is 40 or more, a pick of 1 to 40 gives
        // fresh + 1 - pick. With fresh 100 and pick 3, 300 % 101 = 98.
        if (fresh > 0 && coin(rng) == 0) return Vector3D{static_cast<float>(pick(rng) * fresh % (fresh + 1)), 9, 9};
        if (fresh > 0) return Vector3D{static_cast<float>(++fresh), 9, 9};
        const int k = pick(rng);
        if (k == 40) return Vector3D{NAN, 1, 2};
        // Only a few dozen positions are possible here, so repeats are common, also within one
        // triangle. When k is a multiple of 7 the x is a negative zero, which has to meet the
        // positive zeros.
        return Vector3D{static_cast<float>(k % 4) * (k % 7 == 0 ? -0.0f : 1.0f), static_cast<float>(k / 4 % 3),
                        static_cast<float>(k % 5) * 0.5f};
    };
    Model3DS fast, slow;
    slow.LinearPoolSearch = true;
    for (Model3DS* m : {&fast, &slow}) {
        // Both models must get the same points, so the generator and, further down, `fresh` start
        // again for each.
        rng.seed(7);
        AddMaterial(*m, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 25, 5, 0);
        BeginObjectGroup(*m, "TERA", 0, true, false);
        fresh = 0;
        for (int i = 0; i < 22000; ++i) {
            if (i == 12000) fresh = 1;
            // Drawn into named values first, because the order in which function arguments are
            // evaluated is not fixed.
            const Vector3D a = point(), b = point(), c = point();
            AddTriangle(*m, a, b, c, {a.x, a.z}, {b.x, 1}, {c.y, 2});
        }
        FlushObjectGroup(*m);
        // 22,000 triangles make objects of 10,000, 10,000 and 2,000 faces. The fresh positions
        // begin at triangle 12,000, inside the second object.
        ASSERT_EQ(m->Objects.size(), 3u);
    }
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(Encode3DSFile(fast, a));
    ASSERT_TRUE(Encode3DSFile(slow, b));
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
}

TEST(Model3DS, IndexStaysExactWhileItGrows) {
    // Every other triangle has three new corners; the ones between bring back
    // the corners of the new triangle before last, which only the index can
    // find. A first triangle with one, two or three new positions moves the
    // moment the index grows through each corner of a triangle.
    auto at = [](int n) { return Vector3D{static_cast<float>(n), static_cast<float>(n % 7), 1.0f}; };
    for (int shift = 1; shift <= 3; ++shift) {
        Model3DS fast, slow;
        slow.LinearPoolSearch = true;
        for (Model3DS* m : {&fast, &slow}) {
            AddMaterial(*m, {}, {}, {}, 25, 5, 0);
            BeginObjectGroup(*m, "TERA", 0, false, false);
            // With shift 1 the three corners are one position, with 2 there are two and with 3
            // three, so the count of distinct positions starts at 1, 2 or 3. The negative numbers
            // never meet those of the loop.
            AddTriangle(*m, at(-1), at(shift > 1 ? -2 : -1), at(shift > 2 ? -3 : -1), {}, {}, {});
            for (int i = 0; i < 6000; ++i) {
                const int n = 3 * i;
                AddTriangle(*m, at(n), at(n + 1), at(n + 2), {}, {}, {});
                // Names the corners of the previous new triangle in rotated order, so a wrong
                // vertex number cannot pass as a simple repeat of the last face. With the first
                // triangle this makes 12,000 faces, hence the two objects.
                if (i > 0) AddTriangle(*m, at(n - 2), at(n - 1), at(n - 3), {}, {}, {});
            }
            FlushObjectGroup(*m);
        }
        ASSERT_EQ(fast.Objects.size(), 2u);
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(Encode3DSFile(fast, a));
        ASSERT_TRUE(Encode3DSFile(slow, b));
        EXPECT_TRUE(a == b) << "shift " << shift << ", first difference at " << FirstDifference(a, b);
    }
}

TEST(Model3DS, RoundingToMillionthsMatchesTheLibrary) {
    std::mt19937_64 rng(11);
    // Includes values halfway between two millionths, where nearbyint in its default mode goes to
    // the even one: 2.5 millionths becomes 2 and 1.5 also becomes 2.
    std::vector<double> values = {0.0,         -0.0,         0.5e-6, -0.5e-6, 1.5e-6, 2.5e-6,   -2.5e-6,  1e-7,
                                  123.4567895, -987.6543215, 4.5e9,  1e300,   -1e300, INFINITY, -INFINITY};
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(rng() % 60) - 20);
        values.push_back((static_cast<double>(rng() % 2000001) - 1000000.0) / 2e6 * scale);
        // Always a whole number of millionths and a half, so about half of the random values press
        // on the tie rule. The line before spreads the others over scales from 2^-20 to 2^39.
        values.push_back((static_cast<double>(static_cast<int64_t>(rng() % 4000000)) - 2e6 + 0.5) / 1e6);
    }
    for (const double v : values) {
        const float want = static_cast<float>(std::nearbyint(v * 1e6) / 1e6);
        const float got = Round6(v);
        // The sign is compared on its own because -0 == 0 holds. NaN is left out of the list,
        // since it would never equal the expected value.
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << v;
        ASSERT_TRUE(got == want) << v;
    }
    EXPECT_TRUE(std::isnan(Round6(NAN)));
}

// ------------------------------------------------------------ the driver

Terrain GridTerrain(int32_t p, int32_t q, float repeats = 4) {
    Terrain t = test::SpanningTerrain(p, q);
    t.GroundRepeats = repeats;
    // Heights run from -2 to 6 in steps of 0.5 and differ between neighbouring points, so a
    // mixed-up row or column changes the file.
    test::SetHeights(t, [](int32_t c, int32_t r) { return static_cast<float>((r * 3 + c) % 17) * 0.5f - 2.0f; });
    return t;
}

TEST(Export3DS, HeightsThatAreNotNumbersAreWrittenAsZero) {
    Terrain t = GridTerrain(4, 3);
    t.Heights(1, 2) = std::numeric_limits<float>::quiet_NaN();
    t.Heights(2, 0) = -std::numeric_limits<float>::infinity();
    const std::string dir = fixture::TempDir("3ds-nonfinite");
    Model3DS m;
    const Status written = Export3DSToFile(t, false, TrackTrace{}, Export3DSOptions{}, dir + "/t.3ds", m, {});
    ASSERT_TRUE(written) << written.Text();
    std::size_t zeros = 0;
    for (const Object3DS& o : m.Objects)
        for (const Vector3D& v : o.Vertices) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            zeros += v.y == 0.0f ? 1 : 0;
        }
    EXPECT_GE(zeros, 2u);
}

TEST(Export3DS, LowStructureSplitsIntoThreeTerrainObjects) {
    const Terrain t = GridTerrain(102, 102);
    Model3DS m;
    std::vector<float> progress;
    Build3DSModel(Take3DSSnapshot(t, false, TrackTrace{}, Export3DSOptions{}), Export3DSOptions{}, m,
                  [&](float p) { progress.push_back(p); });
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode3DSFile(m, bytes));
    const auto file = testutil::Walk3DS(bytes);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.materials, 1);
    EXPECT_EQ(file.materialLengths, std::vector<uint32_t>{168});
    ASSERT_EQ(file.objects.size(), 3u);
    // 101 x 101 cells of two triangles make 20,402 faces, which fill two objects and leave 402 for
    // the third.
    const int faces[3] = {10000, 10000, 402};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.objects[static_cast<std::size_t>(i)].name, "TERA000" + std::to_string(i));
        EXPECT_EQ(file.objects[static_cast<std::size_t>(i)].faces, faces[i]);
        EXPECT_EQ(file.objects[static_cast<std::size_t>(i)].material, "MATER000");
        EXPECT_EQ(file.objects[static_cast<std::size_t>(i)].uvs, file.objects[static_cast<std::size_t>(i)].vertices);
    }
    EXPECT_EQ(m.TrianglesAdded, 20402);
    // Once per grid row, then 100 before writing.
    ASSERT_EQ(progress.size(), 102u);
    EXPECT_NEAR(progress[0], 202.0 / 20402 * 100, 1e-4);
    EXPECT_EQ(progress.back(), 100.0f);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), Model3DSSize(m));
}

TEST(Export3DS, VerticesAreWrittenZUp) {
    // A 2 x 2 terrain whose point (1, 1) lies at world (1, 2, 3).
    Terrain t = test::BuildTerrain(2, 2, 2.0f, 6.0f);
    t.GroundRepeats = 1;
    t.Heights(1, 1) = 2.0f;
    Export3DSOptions o;
    o.ExportUVs = false;
    Model3DS m;
    Build3DSModel(Take3DSSnapshot(t, false, TrackTrace{}, o), o, m);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode3DSFile(m, bytes));
    const auto file = testutil::Walk3DS(bytes);
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.objects.size(), 1u);
    EXPECT_EQ(file.objects[0].uvs, -1);  // no 0x4140 chunk
    // First triangle: V(0,0), V(0,1), V(1,1).
    const std::vector<float> expect = {-1, 3, 0, -1, -3, 0, 1, -3, 2, 1, 3, 0};
    EXPECT_EQ(file.objects[0].xyz, expect);
}

TEST(Export3DS, TextureDivisorRoundsToEven) {
    struct Case {
        int32_t points;
        float repeats;
        float lastU;
    };
    // 205 / 10 = 20.5 -> 20; 102 / 4 = 25.5 -> 26; a repeat count beyond twice
    // the points would give 0 and is held at one point per tile.
    const Case cases[] = {{205, 10, 204.0f / 20}, {102, 4, 101.0f / 26}, {5, 20, 4.0f}};
    for (const Case& c : cases) {
        const Terrain t = GridTerrain(c.points, 2, c.repeats);
        const Export3DSSnapshot s = Take3DSSnapshot(t, false, TrackTrace{}, Export3DSOptions{});
        // UVs run row by row, so index points - 1 is the end of the first row and index points the
        // start of the second. For 205 points that gives u = 204 / 20 = 10.2. With two rows the v
        // divisor rounds to 0 in each case and is held at 1.
        EXPECT_EQ(s.UVs[static_cast<std::size_t>(c.points - 1)].u, c.lastU) << c.points;
        EXPECT_EQ(s.UVs[static_cast<std::size_t>(c.points)].v, 1.0f / std::max(1, RoundHalfEven(2.0 / c.repeats)));
    }
}

TrackTrace StraightTrace(std::vector<int> pointsPerSegment) {
    TrackTrace trace;
    float z = 0;
    for (int n : pointsPerSegment) {
        TracedSegment seg;
        seg.PointCount = n;
        // `z` is declared outside both loops, so the segments continue one another without a gap
        // or a repeated point.
        for (int i = 0; i < n; ++i, z -= 0.5f) {
            TracePoint p;
            MatrixTranslate(p.Transform, 0.0f, 5.0f, z);
            p.Position = {0, 5, z};
            seg.Points.push_back(p);
        }
        trace.Segments.push_back(seg);
    }
    return trace;
}

TEST(Export3DS, TrackBoxRunsThroughEveryPoint) {
    const Terrain t = GridTerrain(3, 3);
    const TrackTrace trace = StraightTrace({4, 1, 3});
    Export3DSOptions o;
    Model3DS m;
    Build3DSModel(Take3DSSnapshot(t, true, trace, o), o, m);
    ASSERT_EQ(m.Objects.size(), 2u);
    EXPECT_EQ(m.Materials.size(), 2u);
    const Object3DS& box = m.Objects[1];
    EXPECT_EQ(box.Name, "TRCK0000");
    EXPECT_EQ(box.MaterialIndex, 1);
    EXPECT_FALSE(box.HasUVs);
    // Eight points leave seven gaps, each closed by four sides of two triangles, which gives 56
    // faces. Neighbouring gaps share their ring of four corners, so there are 32 vertices. The
    // segment borders at points 4 and 5 are bridged like any other gap.
    EXPECT_EQ(box.Faces.size(), 8u * (8 - 1));
    EXPECT_EQ(box.Vertices.size(), 4u * 8);
    // The ring of the second point first, then the first ring; corners in order.
    EXPECT_EQ(box.Vertices[0], (Vector3D{0.5f, 5.5f, -0.5f}));
    EXPECT_EQ(box.Vertices[1], (Vector3D{-0.5f, 5.5f, -0.5f}));
    EXPECT_EQ(box.Vertices[2], (Vector3D{-0.5f, 5.5f, 0.0f}));
    EXPECT_EQ(box.Faces[0].a, 0);

    // Without the track loaded (or unticked) there is no box and one material.
    for (bool loaded : {false, true}) {
        // Turns off one condition at a time: first no track is loaded though the option is on,
        // then a track is loaded with the option off. The same model is built into again and must
        // not keep the earlier box.
        o.ExportTrack = !loaded;
        Build3DSModel(Take3DSSnapshot(t, loaded, trace, o), o, m);
        EXPECT_EQ(m.Objects.size(), 1u);
        EXPECT_EQ(m.Materials.size(), 1u);
    }
}

TEST(Export3DS, SnapshotIsUntouchedByLaterEdits) {
    Terrain t = GridTerrain(4, 4);
    TrackTrace trace = StraightTrace({3});
    const Export3DSOptions o;
    const Export3DSSnapshot s = Take3DSSnapshot(t, true, trace, o);
    Model3DS before, after;
    Build3DSModel(s, o, before);
    // Edits that arrive while the progress display lets events run.
    Build3DSModel(s, o, after, [&](float) {
        t.Heights(0, 0) = 99.0f;
        t.Heights.Allocate(1, 1);
        trace.Segments.clear();
    });
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(Encode3DSFile(before, a));
    ASSERT_TRUE(Encode3DSFile(after, b));
    EXPECT_EQ(a, b);
}

// Found by place on grids whose positions all differ, by position where
// rounding puts columns (or rows) at one place: the scan's file either way.
TEST(Export3DS, IndexedPoolMatchesTheScanOnSmallGrids) {
    const struct {
        int32_t p;
        float spacingX, spacingZ;  // 0: as the grid spans the square
    } cases[] = {{2, 0, 0}, {3, 0, 0}, {17, 0, 0}, {102, 0, 0}, {17, 1e-8f, 0}, {102, 0, 1e-8f}, {17, -8.0f, 0}};
    for (const auto& c : cases) {
        const int32_t p = c.p;
        Terrain t = GridTerrain(p, p / 2 + 2);
        if (c.spacingX != 0) t.SpacingX = c.spacingX;
        if (c.spacingZ != 0) t.SpacingZ = c.spacingZ;
        const TrackTrace trace = StraightTrace({5, 7});
        const Export3DSOptions o;
        const Export3DSSnapshot s = Take3DSSnapshot(t, true, trace, o);
        Model3DS fast, slow;
        slow.LinearPoolSearch = true;
        Build3DSModel(s, o, fast);
        Build3DSModel(s, o, slow);
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(Encode3DSFile(fast, a));
        ASSERT_TRUE(Encode3DSFile(slow, b));
        EXPECT_TRUE(a == b) << p << " " << c.spacingX << " " << c.spacingZ;
    }
}

TEST(Export3DS, StreamedFileIsTheEncodedModel) {
    const std::string dir = fixture::TempDir("stream3ds");
    const TrackTrace trace = StraightTrace({5, 7});
    for (const bool withTrack : {false, true}) {
        const Terrain t = GridTerrain(102, 102);
        Model3DS m;
        const Status written = Export3DSToFile(t, withTrack, trace, Export3DSOptions{}, dir + "/t.3ds", m, {});
        ASSERT_TRUE(written) << written.Text();
        EXPECT_FALSE(m.ObjectFlushed);
        std::vector<uint8_t> encoded;
        ASSERT_TRUE(Encode3DSFile(m, encoded));
        EXPECT_EQ(m.Objects.size(), withTrack ? 4u : 3u);
        EXPECT_TRUE(fixture::ReadFile(dir + "/t.3ds") == encoded) << withTrack;
    }
}

TEST(Model3DS, StreamedFileOfAModelChangedBehindItIsWrittenWhole) {
    const std::string dir = fixture::TempDir("stream3ds-changed");
    Model3DS m;
    AddMaterial(m, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 25, 5, 0);
    Stream3DSFile file(dir + "/t.3ds");
    // Each flushed object goes to the stream at once. The callback holds references to `m` and
    // `file`, so it is cleared before the file is finished.
    m.ObjectFlushed = [&](const Object3DS& o) { file.Add(m, o); };
    BeginObjectGroup(m, "TERA", 0, true, false);
    AddTriangle(m, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {}, {}, {});
    FlushObjectGroup(m);
    AddMaterial(m, {9, 9, 9}, {8, 8, 8}, {7, 7, 7}, 25, 5, 0);  // after the head went out
    m.ObjectFlushed = nullptr;
    // The materials stand ahead of the objects, so a late one makes the bytes already streamed
    // wrong. Finish has to notice this and write the model anew, and the count below shows that no
    // temporary file stays beside the result.
    ASSERT_TRUE(file.Finish(m));
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(Encode3DSFile(m, encoded));
    EXPECT_TRUE(fixture::ReadFile(dir + "/t.3ds") == encoded);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Model3DS, StreamedFileRefusesWhatDoesNotFitAndLeavesNoFile) {
    const std::string dir = fixture::TempDir("stream3ds-large");
    Model3DS m;
    AddMaterial(m, {}, {}, {}, 25, 5, 0);
    Object3DS big;
    big.Name = "TERA0000";
    big.Vertices.resize(70000);  // more than the vertex count's 16 bits
    m.Objects.push_back(big);
    Stream3DSFile file(dir + "/t.3ds");
    file.Add(m, m.Objects.back());
    EXPECT_FALSE(file.Ok());
    const Status finished = file.Finish(m);
    EXPECT_FALSE(finished);
    EXPECT_NE(finished.Message().find("too large"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    {  // the disk fills while the objects are being written
        const test::FileSizeLimit full(300000);
        Model3DS m2;
        const Status full3ds =
            Export3DSToFile(GridTerrain(102, 102), false, TrackTrace{}, Export3DSOptions{}, dir + "/full.3ds", m2, {});
        EXPECT_FALSE(full3ds);
        EXPECT_NE(full3ds.Message().find("cannot write"), std::string::npos) << full3ds.Message();
        EXPECT_EQ(m2.Objects.size(), 3u);  // the model itself is complete
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));

    Model3DS small;
    const Status nowhere =
        Export3DSToFile(GridTerrain(3, 3), false, TrackTrace{}, Export3DSOptions{}, dir + "/no/such/t.3ds", small, {});
    EXPECT_FALSE(nowhere);
    EXPECT_FALSE(nowhere.Message().empty());
}

TEST(Export3DS, AssimpReadsObjectsAndFaces) {
    const std::string assimp = testutil::FindTool("assimp");
    if (assimp.empty()) GTEST_SKIP() << "assimp is not installed";
    TrackData track;
    ASSERT_TRUE(DecodeTrack(fixture::SampleTrack(), track));
    TrackTrace trace;
    ASSERT_TRUE(TraceTrack(track, trace));
    std::size_t points = 0;
    for (const TracedSegment& s : trace.Segments) points += s.Points.size();

    const Terrain t = GridTerrain(102, 102);
    const std::string dir = fixture::TempDir("assimp3ds");
    Model3DS m;
    const Status written = Export3DSToFile(t, true, trace, Export3DSOptions{}, dir + "/t.3ds", m, {});
    ASSERT_TRUE(written) << written.Text();
    const auto info = testutil::RunAssimpInfo(assimp, dir + "/t.3ds");
    ASSERT_TRUE(info.ok) << info.output;
    const long boxFaces = static_cast<long>(8 * (points - 1));
    EXPECT_EQ(info.faces, 20402 + boxFaces);
    // assimp names its meshes by number; the objects come in file order.
    EXPECT_EQ(info.meshFaces, (std::vector<long>{10000, 10000, 402, boxFaces}));
    EXPECT_EQ(info.materials, 2);
}

}  // namespace
}  // namespace zq
