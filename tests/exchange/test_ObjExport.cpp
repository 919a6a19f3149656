#include <gtest/gtest.h>

#include "CommaLocale.h"

#include <array>
#include <clocale>
#include <set>
#include <sstream>

#include "AssimpInfo.h"
#include "ExchangeTestUtil.h"
#include "Fixture.h"
#include "TerrainBuilder.h"
#include "exchange/ObjExport.h"

namespace zq {
namespace {

// Heights start at 0, so a test sets only the points it cares about.
Terrain FlatTerrain(int32_t px, int32_t pz, float spacing) {
    Terrain t = test::BuildTerrain(px, pz, spacing, spacing);
    t.GroundRepeats = t.WaterRepeats = 1;
    return t;
}

// At most six decimals are written, trailing zeros are dropped and the point stays. A value that
// rounds to zero loses its sign: -4e-7 gives "0." while -6e-7 gives "-0.000001". Ties go to the
// even digit, so 0.0078125 ends in 2 and 0.0234375 in 8.
TEST(ObjNumber, PatternWithPointAlways) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {-2.5f, "-2.5"},
        {10.0f, "10."},
        {0.25f, "0.25"},
        {0.0f, "0."},
        {-0.0f, "0."},
        {1e-7f, "0."},
        {-4e-7f, "0."},
        {-6e-7f, "-0.000001"},
        {0.1f, "0.1"},
        {-511.0f, "-511."},
        {0.0078125f, "0.007812"},  // a tie, to even
        {0.0234375f, "0.023438"},  // a tie, to even upwards
        {3.984375f, "3.984375"},
        {123456.5f, "123456.5"},
        {16777216.0f, "16777216."},
        {1e20f, "100000002004087734272."},
    };
    for (const Case& c : cases) {
        std::string s;
        AppendObjNumber(s, c.value);
        EXPECT_EQ(s, c.text) << c.value;
    }
}

// Digits are grouped in threes from the right, and an empty separator switches grouping off.
TEST(ObjNumber, ThousandsGrouping) {
    EXPECT_EQ(GroupThousands(42025, ","), "42,025");
    EXPECT_EQ(GroupThousands(42025, ""), "42025");
    EXPECT_EQ(GroupThousands(1234567, "."), "1.234.567");
    EXPECT_EQ(GroupThousands(999, ","), "999");
    EXPECT_EQ(GroupThousands(0, ","), "0");
}

TEST(ObjText, ThreeByThreeExactly) {
    Terrain t = FlatTerrain(3, 3, 2.5f);
    t.WaterEnabled = true;
    t.Heights(0, 0) = 0.25f;
    // Vertices are written row by row and numbered from 1, so row 2, column 1 is vertex 2 * 3 + 1
    // + 1 = 8.
    t.Heights(2, 1) = -1.5f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const std::string expect =
        "# Zyntra Quarrex v1.3\r\n"
        "# Terrain Size: 3 x 3\r\n"
        "# Uses Water: True\r\n"
        "# Total Vertices: 9\r\n"
        "# Total Faces: 8\r\n"
        "\r\n"
        "# OBJECT #\r\n"
        "g TERRAIN\r\n"
        "\r\n"
        "# Vertices #\r\n"
        "v -2.5 2.5 0.25\r\n"
        "v 0. 2.5 0.\r\n"
        "v 2.5 2.5 0.\r\n"
        "v -2.5 0. 0.\r\n"
        "v 0. 0. 0.\r\n"
        "v 2.5 0. 0.\r\n"
        "v -2.5 -2.5 0.\r\n"
        "v 0. -2.5 -1.5\r\n"
        "v 2.5 -2.5 0.\r\n"
        "# Faces #\r\n"
        "\r\n"
        "f 1 5 2\r\n"
        "f 1 4 5\r\n"
        "f 2 6 3\r\n"
        "f 2 5 6\r\n"
        "f 4 8 5\r\n"
        "f 4 7 8\r\n"
        "f 5 9 6\r\n"
        "f 5 8 9\r\n";
    // Each of the 2 x 2 cells is split along the diagonal from its first corner to the opposite
    // one: the cell of vertices 1, 2, 4 and 5 gives 1 5 2 and 1 4 5.
    EXPECT_EQ(ObjText(t, mesh, ","), expect);
}

TEST(ObjText, ExampleVertexLineAndATwoPointWideStrip) {
    // x = -2.5 and z = 10 at control point (col 0, row 5) with spacing 5 on 2 x 7 points.
    Terrain t = FlatTerrain(2, 7, 5.0f);
    t.Heights(5, 0) = 0.25f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const std::string s = ObjText(t, mesh, ",");
    // The world z of 10 appears as y = -10, and the height moves to the third place.
    EXPECT_NE(s.find("\r\nv -2.5 -10. 0.25\r\n"), std::string::npos);
    EXPECT_NE(s.find("# Uses Water: False\r\n"), std::string::npos);
    EXPECT_NE(s.find("# Total Faces: 12\r\n"), std::string::npos);
    // Each of the two last lines is 12 characters long with its CR LF. They are the sixth and last
    // cell of the strip, with corners 11 to 14.
    EXPECT_EQ(s.substr(s.size() - 24), "f 11 14 12\r\nf 11 13 14\r\n");
}

// Z up, turned rather than mirrored: seen from +Z, every face winds counter-
// clockwise, and a point east and north of another (world +x, -z) is to its
// right and above it.
TEST(ObjText, EveryFaceFacesUpAndNorthIsPlusY) {
    Terrain t = FlatTerrain(6, 4, 3.0f);
    // An uneven but repeatable surface, so that the facing test does not rest on flat ground.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) t.Heights(r, c) = static_cast<float>((r * 13 + c * 7) % 11) * 0.9f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const std::string s = ObjText(t, mesh, ",");
    std::vector<std::array<double, 3>> v;
    std::vector<std::array<int, 3>> f;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string head;
        l >> head;
        if (head == "v") {
            std::array<double, 3> p{};
            l >> p[0] >> p[1] >> p[2];
            v.push_back(p);
        } else if (head == "f") {
            std::array<int, 3> i{};
            l >> i[0] >> i[1] >> i[2];
            f.push_back(i);
        }
    }
    ASSERT_EQ(v.size(), 24u);
    ASSERT_EQ(f.size(), 2u * 5 * 3);
    std::set<int> used;
    for (const auto& face : f) {
        // OBJ counts vertices from 1, the vector from 0.
        const auto& a = v[static_cast<std::size_t>(face[0] - 1)];
        const auto& b = v[static_cast<std::size_t>(face[1] - 1)];
        const auto& c = v[static_cast<std::size_t>(face[2] - 1)];
        // The upward part of the cross product of two edges. It is positive when the corners run
        // counter-clockwise seen from above, and it does not involve the heights.
        const double z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
        EXPECT_GT(z, 0.0);
        used.insert(face.begin(), face.end());
    }
    EXPECT_EQ(used.size(), 24u);  // every point, the edges included
    // Row 0 is world z = -4.5: north of row 3, so higher in Y.
    EXPECT_DOUBLE_EQ(v[0][1], 4.5);
    EXPECT_DOUBLE_EQ(v[23][1], -4.5);
    EXPECT_DOUBLE_EQ(v[5][0], 7.5);
    EXPECT_NEAR(v[7][2], t.Heights(1, 1), 1e-6);
}

// Looks for the line break before the wanted start, so the very first line of a text is not
// counted. The space in "v " keeps longer words from matching.
std::size_t CountLines(const std::string& s, const std::string& start) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = s.find("\r\n" + start, at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(ObjText, NormalStructureCounts) {
    Terrain t = FlatTerrain(205, 205, 1024.0f / 205);
    for (int r = 0; r < 205; ++r)
        for (int c = 0; c < 205; ++c) t.Heights(r, c) = static_cast<float>((r * 7 + c * 3) % 40) - 10.0f;
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const std::string s = ObjText(t, mesh, ",");
    // 205 * 205 = 42025 points and 204 * 204 * 2 = 83232 triangles.
    EXPECT_NE(s.find("# Total Vertices: 42,025\r\n# Total Faces: 83,232\r\n"), std::string::npos);
    EXPECT_EQ(CountLines(s, "v "), 42025u);
    EXPECT_EQ(CountLines(s, "f "), 83232u);
    // Every line ends with CR LF and no number carries a comma.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n') {
            ASSERT_EQ(s[i - 1], '\r') << i;
        }
    // The search starts after the header, where the grouped totals do contain commas.
    EXPECT_EQ(s.find(',', s.find("# OBJECT #")), std::string::npos);

    const std::string assimp = testutil::FindTool("assimp");
    // The skip comes after the text checks, so those run even without the tool.
    if (assimp.empty()) GTEST_SKIP() << "assimp is not installed";
    const std::string dir = fixture::TempDir("obj205");
    ASSERT_TRUE(WriteObjFile(dir + "/t.obj", t, mesh, ","));
    const auto info = testutil::RunAssimpInfo(assimp, dir + "/t.obj");
    ASSERT_TRUE(info.ok) << info.output;
    EXPECT_EQ(info.faces, 83232);
    // Every point is used, the first row and the last column included.
    EXPECT_EQ(info.vertices, 205 * 205);
}

TEST(ObjText, DecimalCommaLocaleStillWritesPoints) {
    // Declared outside the block so that the text outlives the locale object and is compared after
    // it is gone.
    std::string s;
    {
        fixture::CommaLocale comma;
        if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
        Terrain t = FlatTerrain(3, 3, 0.5f);
        t.Heights(1, 1) = 1.75f;
        TerrainMesh mesh;
        BuildTerrainMesh(t, mesh);
        s = ObjText(t, mesh, "");
    }
    EXPECT_NE(s.find("v 0. 0. 1.75\r\n"), std::string::npos);
}

TEST(WriteObjFile, FailureIsReported) {
    Terrain t = FlatTerrain(3, 3, 1.0f);
    TerrainMesh mesh;
    BuildTerrainMesh(t, mesh);
    const Status written = WriteObjFile("/nonexistent-folder/x.obj", t, mesh, ",");
    EXPECT_FALSE(written);
    EXPECT_EQ(written.Path(), "/nonexistent-folder/x.obj");
    EXPECT_FALSE(written.Message().empty());
}

}  // namespace
}  // namespace zq
