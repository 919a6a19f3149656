// The 3D exports other programs open: the textured OBJ with its material and
// ground texture, read back by assimp and PIL.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "TerrainBuilder.h"
#include "exchange/AssimpInfo.h"
#include "exchange/ExchangeTestUtil.h"
#include "exchange/FileFormats.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

// The point and triangle counts below rest on this track's grid of 205 by 205 points, so replacing
// the demo means recomputing them.
const std::string kDemo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";

// The bytes are copied unchanged, so the "\r\n" line ends survive for the searches that depend on
// them.
std::string Text(const std::string& path) {
    const fixture::Bytes b = fixture::ReadFile(path);
    return std::string(b.begin(), b.end());
}

// Counts the lines that begin with start and follow a CRLF, so a match on the very first line is
// not counted. Callers include the space after the keyword: "v " does not match "vt " or "vn ".
// Stepping one past each hit is enough, as the next line has a CRLF of its own.
std::size_t CountLines(const std::string& s, const std::string& start) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = s.find("\r\n" + start, at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(TexturedObj, WritesTheMaterialAndTheGroundTextureBesideTheFile) {
    const std::string dir = fixture::TempDir("cli-textured-obj");
    const auto r = RunQuarrex({"convert", kDemo, dir + "/Demo Ground.obj", "--textured"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string obj = Text(dir + "/Demo Ground.obj");
    EXPECT_NE(obj.find("\r\n\r\nmtllib Demo Ground.mtl\r\n\r\n# OBJECT #\r\ng TERRAIN\r\nusemtl TERRAIN\r\n"),
              std::string::npos);
    EXPECT_EQ(CountLines(obj, "v "), 205u * 205u);
    EXPECT_EQ(CountLines(obj, "vt "), 205u * 205u);
    EXPECT_EQ(CountLines(obj, "vn "), 205u * 205u);
    EXPECT_EQ(CountLines(obj, "f "), 2u * 204u * 204u);
    EXPECT_NE(obj.find("\r\nf 1/1/1 207/207/207 2/2/2\r\nf 1/1/1 206/206/206 207/207/207\r\n"), std::string::npos);
    const std::string mtl = Text(dir + "/Demo Ground.mtl");
    EXPECT_NE(mtl.find("newmtl TERRAIN\r\n"), std::string::npos);
    EXPECT_NE(mtl.find("\r\nmap_Kd Demo Ground-ground.png\r\n"), std::string::npos);

    // The copy is the demo's ground texture, as a PNG.
    const auto pil = RunProcess(
        "/usr/bin/python3",
        {"-c",
         "import sys\nfrom PIL import Image\na = Image.open(sys.argv[1])\nb = "
         "Image.open(sys.argv[2]).convert('RGB')\nprint(a.format, a.mode, a.size == b.size, "
         "list(a.getdata()) == list(b.getdata()))",
         dir + "/Demo Ground-ground.png", std::string(ZQ_SOURCE_DIR) + "/data/teratextures/GrassTerrain.jpg"});
    ASSERT_EQ(pil.exitCode, 0) << pil.err;
    EXPECT_EQ(pil.out.substr(0, 13), "PNG RGB True ") << pil.out;

    const std::string assimp = testutil::FindTool("assimp");
    ASSERT_FALSE(assimp.empty()) << "assimp is not installed";
    const auto info = testutil::RunAssimpInfo(assimp, dir + "/Demo Ground.obj");
    ASSERT_TRUE(info.ok) << info.output;
    EXPECT_EQ(info.faces, 2 * 204 * 204);
    EXPECT_NE(info.output.find("Diffuse"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("'Demo Ground-ground.png'"), std::string::npos) << info.output;
}

TEST(TexturedObj, IsRefusedForOtherOutputsAndAMissingTextureWritesNothing) {
    const std::string dir = fixture::TempDir("cli-textured-refused");
    const auto wrong = RunQuarrex({"convert", kDemo, dir + "/x.3ds", "--textured"});
    EXPECT_EQ(wrong.exitCode, 64);
    EXPECT_NE(wrong.err.find("--textured applies to an .obj output only"), std::string::npos) << wrong.err;

    // A terrain whose ground texture is not there: exit 2 naming it, no file.
    const std::string terrain =
        fixture::WriteFile(dir + "/t.zytera", fixture::TerraChunk(4, 3, "teratextures\\Missing.jpg").Serialize());
    const auto missing = RunQuarrex({"convert", terrain, dir + "/t.obj", "--textured"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Missing.jpg"), std::string::npos) << missing.err;
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    for (const char* name : {"/t.obj", "/t.mtl", "/t-ground.png"})
        EXPECT_TRUE(fixture::ReadFile(dir + name).empty()) << name;

    // A name with a control character names no texture, and is not echoed.
    const std::string odd = fixture::WriteFile(
        dir + "/odd.zytera", fixture::TerraChunk(4, 3, "teratextures\\GrassTerrain.jpg\x1b[2J").Serialize());
    const auto refused = RunQuarrex({"convert", odd, dir + "/t.obj", "--textured"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("control character"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
    EXPECT_TRUE(fixture::ReadFile(dir + "/t.obj").empty());
}

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The three files go in place together or not at all: with the disk too
// small for the .obj, the old .obj keeps its old .mtl and texture.
TEST(TexturedObj, AFailedWriteLeavesTheOldThreeFilesAsTheyWere) {
    const std::string dir = fixture::TempDir("cli-textured-full");
    ASSERT_EQ(RunQuarrex({"convert", kDemo, dir + "/Sizes.obj", "--textured"}).exitCode, 0);
    const auto png = std::filesystem::file_size(dir + "/Sizes-ground.png");
    const auto obj = std::filesystem::file_size(dir + "/Sizes.obj");
    ASSERT_LT(png * 2, obj);  // a limit between the two lets the texture through and stops the .obj
    const std::string blocks = std::to_string((png + (obj - png) / 2) / 512);

    const std::string old = dir + "/old";
    std::filesystem::create_directory(old);
    const std::vector<std::pair<std::string, std::string>> before = {
        {"/Demo.obj", "mtllib Demo.mtl\r\n"}, {"/Demo.mtl", "newmtl OLD\r\n"}, {"/Demo-ground.png", "old png"}};
    for (const auto& [name, text] : before) fixture::WriteFile(old + name, fixture::Bytes(text.begin(), text.end()));
    const std::set<std::string> names = Listing(old);
    // The shell ignores SIGXFSZ for the tool, so a write past the limit fails as on a full disk.
    const auto r = RunProcess("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f " + blocks + "; exec \"$0\" \"$@\"",
                                          QUARREX_EXE, "convert", kDemo, old + "/Demo.obj", "--textured"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Demo.obj"), std::string::npos) << r.err;
    for (const auto& [name, text] : before) EXPECT_EQ(Text(old + name), text) << name;
    EXPECT_EQ(Listing(old), names) << "a temporary file was left behind";
}

// Through a link the .obj replaces the link's target; its .mtl and texture
// go beside that file, named after it, where its mtllib line finds them.
TEST(TexturedObj, ThroughALinkAllThreeLandBesideTheLinksTarget) {
    const std::string dir = fixture::TempDir("cli-textured-link");
    std::filesystem::create_directories(dir + "/real");
    std::filesystem::create_directories(dir + "/links");
    fixture::WriteFile(dir + "/real/Target.obj", {'o', 'l', 'd'});
    std::filesystem::create_symlink("../real/Target.obj", dir + "/links/Shown.obj");
    const auto r = RunQuarrex({"convert", kDemo, dir + "/links/Shown.obj", "--textured"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Listing(dir + "/links"), std::set<std::string>{"Shown.obj"});
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/links/Shown.obj"));
    EXPECT_EQ(Listing(dir + "/real"), (std::set<std::string>{"Target.obj", "Target.mtl", "Target-ground.png"}));
    EXPECT_NE(Text(dir + "/real/Target.obj").find("\r\nmtllib Target.mtl\r\n"), std::string::npos);
    EXPECT_NE(Text(dir + "/real/Target.mtl").find("\r\nmap_Kd Target-ground.png\r\n"), std::string::npos);
    const std::string assimp = testutil::FindTool("assimp");
    if (assimp.empty()) GTEST_SKIP() << "assimp is not installed";
    const auto info = testutil::RunAssimpInfo(assimp, dir + "/real/Target.obj");
    ASSERT_TRUE(info.ok) << info.output;
    EXPECT_NE(info.output.find("'Target-ground.png'"), std::string::npos) << info.output;
}

// ------------------------------------------------------------ glTF

// The Khronos validator, installed by scripts/install-deps from npm; a
// machine where npm could not install it skips with the reason.
std::string ValidatorScript(std::string& skip) {
    // npm prints the folder of its global packages on one line; the next statement drops the line
    // end, or keeps the whole text if there is none.
    const auto root = RunProcess("/usr/bin/npm", {"root", "-g"});
    std::string folder = root.out.substr(0, root.out.find('\n'));
    if (root.exitCode != 0 || folder.empty() || fixture::ReadFile(folder + "/gltf-validator/package.json").empty()) {
        // skip is set only on this path, and the empty script returned with it tells the caller to
        // skip.
        skip = "the npm package gltf-validator is not installed (scripts/install-deps installs it)";
        return {};
    }
    // The package is required by its full path because node does not search npm's global folder by
    // itself. With node -e no script path is put into argv, so the model file is argv[1].
    return "const v = require('" + folder +
           "/gltf-validator');\n"
           "v.validateBytes(new Uint8Array(require('fs').readFileSync(process.argv[1])))\n"
           "  .then((r) => console.log(r.issues.numErrors + ' errors ' + r.issues.numWarnings + ' warnings ' +\n"
           "                           JSON.stringify(r.issues.messages.slice(0, 5))))\n"
           "  .catch((e) => { console.log('failed ' + e); process.exit(1); });";
}

// The glb's meshes by name: their vertex and triangle counts as written.
struct GlbMesh {
    long vertices = 0, triangles = 0;
    std::string material;
};
std::map<std::string, GlbMesh> GlbMeshes(const std::string& glb) {
    const auto r = RunProcess(
        "/usr/bin/python3", {"-c",
                             "import json, struct, sys\nb = open(sys.argv[1], 'rb').read()\n"
                             "n = struct.unpack('<I', b[12:16])[0]\nj = json.loads(b[20:20 + n])\n"
                             "for m in j['meshes']:\n"
                             "    p = m['primitives'][0]\n"
                             "    print(m['name'], j['accessors'][p['attributes']['POSITION']]['count'],\n"
                             "          j['accessors'][p['indices']]['count'] // 3 if p.get('mode', 4) == 4 else -1,\n"
                             "          json.dumps(j['materials'][p['material']], sort_keys=True).replace(' ', ''))",
                             glb});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, GlbMesh> out;
    std::istringstream in(r.out);
    std::string name;
    GlbMesh m;
    while (in >> name >> m.vertices >> m.triangles >> m.material) out[name] = m;
    return out;
}

TEST(Glb, TheDemoTrackValidatesAndAssimpSeesOneTexturedMaterialAndTheRails) {
    const std::string dir = fixture::TempDir("cli-glb-demo");
    const std::string glb = dir + "/Demo.glb";
    const auto r = RunQuarrex({"convert", kDemo, glb, "--track", kDemo});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::string assimp = testutil::FindTool("assimp");
    ASSERT_FALSE(assimp.empty()) << "assimp is not installed";
    const auto info = testutil::RunAssimpInfo(assimp, glb);
    ASSERT_TRUE(info.ok) << info.output;
    // The terrain, the rails as tubes of triangles (viewers drop lines) and
    // the demo's water as a quad of its own.
    EXPECT_EQ(info.meshes, 3);
    ASSERT_EQ(info.meshFaces.size(), 3u);
    EXPECT_EQ(info.meshFaces[0], 2 * 204 * 204);
    EXPECT_NE(info.output.find("0 (TERRAIN): [42025 / 0 / 83232 | triangle]"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("1 (RAILS): ["), std::string::npos) << info.output;
    EXPECT_GT(info.meshFaces[1], 10000);
    EXPECT_NE(info.output.find("2 (WATER): [4 / 0 / 2 | triangle]"), std::string::npos) << info.output;
    EXPECT_EQ(info.output.find("| line]"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Textures (embed.):  2\n"), std::string::npos) << info.output;
    // The terrain's and the water's materials have a texture, the rails' none.
    const std::size_t terrain = info.output.find("'TERRAIN' (prop)"), rails = info.output.find("'RAILS' (prop)"),
                      water = info.output.find("'WATER' (prop)");
    ASSERT_NE(terrain, std::string::npos);
    ASSERT_NE(rails, std::string::npos);
    ASSERT_NE(water, std::string::npos);
    ASSERT_LT(terrain, rails);
    ASSERT_LT(rails, water);
    EXPECT_NE(info.output.substr(terrain, rails - terrain).find("$tex.file"), std::string::npos);
    EXPECT_EQ(info.output.substr(rails, water - rails).find("$tex.file"), std::string::npos);
    EXPECT_NE(info.output.substr(water, info.output.find("Texture Refs") - water).find("$tex.file"), std::string::npos);

    // Each rail piece is a closed square tube: 8 corners, 8 triangles.
    const auto meshes = GlbMeshes(glb);
    ASSERT_EQ(meshes.count("RAILS"), 1u);
    EXPECT_EQ(meshes.at("RAILS").vertices, meshes.at("RAILS").triangles);
    EXPECT_EQ(meshes.at("RAILS").vertices % 8, 0);
    EXPECT_NE(meshes.at("WATER").material.find("\"alphaMode\":\"BLEND\""), std::string::npos);

    std::string skip;
    const std::string script = ValidatorScript(skip);
    if (script.empty()) GTEST_SKIP() << skip;
    const auto check = RunProcess("/usr/bin/node", {"-e", script, glb});
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out.substr(0, 20), "0 errors 0 warnings ") << check.out;
}

// --no-rails-mesh and --no-water-plane leave their node out; a terrain
// without water has no water plane.
TEST(Glb, TheOptionsLeaveTheRailsAndTheWaterPlaneOut) {
    const std::string dir = fixture::TempDir("cli-glb-parts");
    struct Case {
        std::vector<std::string> options;
        std::set<std::string> meshes;
    } cases[] = {
        {{"--track", kDemo}, {"TERRAIN", "RAILS", "WATER"}},
        {{"--track", kDemo, "--no-rails-mesh"}, {"TERRAIN", "WATER"}},
        {{"--track", kDemo, "--no-water-plane"}, {"TERRAIN", "RAILS"}},
        {{}, {"TERRAIN", "WATER"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert", kDemo, dir + "/d.glb"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::set<std::string> names;
        for (const auto& [name, mesh] : GlbMeshes(dir + "/d.glb")) names.insert(name);
        EXPECT_EQ(names, c.meshes);
    }
    // Height data above 0 m everywhere comes in without water.
    const fixture::Bytes grid(4 * 4 * 2, 0x40);
    const std::string dry = dir + "/dry.zytera";
    ASSERT_EQ(RunQuarrex({"convert", fixture::WriteFile(dir + "/dry.r16", grid), dry}).exitCode, 0);
    ASSERT_EQ(RunQuarrex({"convert", dry, dir + "/dry.glb"}).exitCode, 0);
    EXPECT_EQ(GlbMeshes(dir + "/dry.glb").count("WATER"), 0u);
}

TEST(Glb, ATerrainWithoutGroundTextureIsWrittenBare) {
    const std::string dir = fixture::TempDir("cli-glb-bare");
    const std::string bare = fixture::WriteFile(dir + "/t.zytera", fixture::TerraChunk(4, 3, "").Serialize());
    const auto r = RunQuarrex({"convert", bare, dir + "/t.glb"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto info = testutil::RunAssimpInfo(testutil::FindTool("assimp"), dir + "/t.glb");
    ASSERT_TRUE(info.ok) << info.output;
    EXPECT_EQ(info.faces, 2 * 3 * 2 + 2);  // the cells and the water's quad (its texture is not found)
    EXPECT_EQ(info.output.find("$tex.file"), std::string::npos);
}

// OBJ and 3DS stay as they were unless --water-plane is given; then the
// demo's water is one more object of one quad at 0 m, the .mtl with its
// material.
TEST(WaterPlane, ObjAnd3dsTakeItOnlyWhenAsked) {
    const std::string dir = fixture::TempDir("cli-water-plane");
    const std::string assimp = testutil::FindTool("assimp");
    ASSERT_FALSE(assimp.empty()) << "assimp is not installed";
    struct Case {
        const char* file;
        std::vector<std::string> options;
        long meshes;
    } cases[] = {
        {"a.obj", {}, 1}, {"b.obj", {"--water-plane"}, 2},  {"c.obj", {"--water-plane", "--textured"}, 2},
        {"d.3ds", {}, 9}, {"e.3ds", {"--water-plane"}, 10},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert", kDemo, dir + "/" + c.file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto info = testutil::RunAssimpInfo(assimp, dir + "/" + c.file);
        ASSERT_TRUE(info.ok) << info.output;
        EXPECT_EQ(info.meshes, c.meshes) << info.output;
        if (c.options.empty()) continue;
        ASSERT_FALSE(info.meshFaces.empty());
        EXPECT_EQ(info.meshFaces.back(), 2);
        if (std::string(c.file).ends_with(".obj")) {
            EXPECT_NE(info.output.find("(WATER): [4 / 0 / 2 | triangle]"), std::string::npos) << info.output;
        }
    }
    EXPECT_NE(Text(dir + "/c.mtl").find("\r\nnewmtl WATER\r\n"), std::string::npos);
    // Its corners lie at 0 m, Z up, over the terrain's outer points.
    const std::string obj = Text(dir + "/b.obj");
    EXPECT_NE(obj.find("\r\ng WATER\r\nv -509.502441 509.502441 0.\r\n"), std::string::npos);
    // The header counts the quad (grouped by the locale's separator, or not).
    EXPECT_TRUE(obj.find("# Total Faces: 83,234\r\n") != std::string::npos ||
                obj.find("# Total Faces: 83234\r\n") != std::string::npos);
}

// ------------------------------------------------------------ orientation

// A raised "F" near the north-east corner of a 16 x 12 terrain (row 0 is the
// north edge, column 15 the east edge): no symmetry, so any mirror, turn or
// transposition changes the cells it covers.
const char* const kLetter[] = {
    "................", "..........####..", "..........#.....", "..........###...",
    "..........#.....", "..........#.....", "................", "................",
    "................", "................", "................", "................",
};

// The vertex lines of an OBJ file (what `assimp export` writes).
std::vector<std::array<double, 3>> ObjVertices(const std::string& path) {
    std::vector<std::array<double, 3>> out;
    std::istringstream in(Text(path));
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 tests only the start of the line, and the space keeps "vt" and
        // "vn" lines out.
        if (line.rfind("v ", 0) != 0) continue;
        std::istringstream l(line.substr(2));
        std::array<double, 3> v{};
        l >> v[0] >> v[1] >> v[2];
        out.push_back(v);
    }
    return out;
}

// The letter as the points a file raises, drawn back into rows from north
// to south and columns from west to east. `east`, `north` and `up` pick the
// file's axes (a negative index: that axis reversed).
std::vector<std::string> RaisedCells(const std::vector<std::array<double, 3>>& vertices, int east, int north, int up) {
    const auto axis = [](const std::array<double, 3>& v, int a) {
        return a < 0 ? -v[static_cast<std::size_t>(-a - 1)] : v[static_cast<std::size_t>(a - 1)];
    };
    double e0 = 1e30, e1 = -1e30, n0 = 1e30, n1 = -1e30, u0 = 1e30, u1 = -1e30;
    for (const auto& v : vertices) {
        e0 = std::min(e0, axis(v, east)), e1 = std::max(e1, axis(v, east));
        n0 = std::min(n0, axis(v, north)), n1 = std::max(n1, axis(v, north));
        u0 = std::min(u0, axis(v, up)), u1 = std::max(u1, axis(v, up));
    }
    std::vector<std::string> rows(12, std::string(16, '.'));
    for (const auto& v : vertices) {
        if (axis(v, up) < (u0 + u1) / 2) continue;
        const long col = std::lround((axis(v, east) - e0) / (e1 - e0) * 15);
        const long row = std::lround((n1 - axis(v, north)) / (n1 - n0) * 11);
        if (col >= 0 && col < 16 && row >= 0 && row < 12)
            rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = '#';
    }
    return rows;
}

TEST(Orientation, ARaisedLetterLandsTheSameWayRoundInObj3dsAndGltf) {
    const std::string dir = fixture::TempDir("cli-orientation");
    Terrain t = test::SpanningTerrain(16, 12, 2.0f);
    test::SetHeights(t, [](int c, int r) { return kLetter[r][c] == '#' ? 40.0 : 2.0 + 0.01 * c; });
    t.GroundTexture = "teratextures\\GrassTerrain.jpg";
    t.GroundRepeats = 2;
    const std::string terrain = dir + "/F.zytera";
    const Status f = FormatOfPath(terrain)->Write(terrain, t, {});
    ASSERT_TRUE(f) << f.Text();
    const std::vector<std::string> expected(std::begin(kLetter), std::end(kLetter));
    const std::string assimp = testutil::FindTool("assimp");
    ASSERT_FALSE(assimp.empty()) << "assimp is not installed";

    // Each file read back by assimp: the OBJ as written (Z up, north +Y),
    // the 3DS and the glTF as assimp brings them into its own Y-up frame
    // (north -Z, as in the editor's world).
    const struct {
        const char* extension;
        int east, north, up;
    } cases[] = {{".obj", 1, 2, 3}, {".3ds", 1, -3, 2}, {".glb", 1, -3, 2}};
    for (const auto& c : cases) {
        const std::string model = dir + "/F" + c.extension,
                          back = dir + "/F" + std::string(c.extension + 1) + "-back.obj";
        const auto r = RunQuarrex({"convert", terrain, model});
        ASSERT_EQ(r.exitCode, 0) << c.extension << " " << r.err;
        const auto e = RunProcess(assimp, {"export", model, back});
        ASSERT_EQ(e.exitCode, 0) << c.extension << " " << e.out << e.err;
        const auto vertices = ObjVertices(back);
        ASSERT_FALSE(vertices.empty()) << c.extension;
        EXPECT_EQ(RaisedCells(vertices, c.east, c.north, c.up), expected) << c.extension;
    }
}

}  // namespace
}  // namespace zq
