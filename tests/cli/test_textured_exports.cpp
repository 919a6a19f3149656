// The 3D exports other programs open: the textured OBJ with its material and
// ground texture, read back by assimp and PIL.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"
#include "exchange/AssimpInfo.h"
#include "exchange/ExchangeTestUtil.h"

namespace zq {
namespace {

using fixture::RunProcess;
using fixture::RunQuarrex;

const std::string kDemo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";

std::string Text(const std::string& path) {
    const fixture::Bytes b = fixture::ReadFile(path);
    return std::string(b.begin(), b.end());
}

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
    const auto pil = RunProcess("/usr/bin/python3",
                                {"-c",
                                 "import sys\nfrom PIL import Image\na = Image.open(sys.argv[1])\nb = "
                                 "Image.open(sys.argv[2]).convert('RGB')\nprint(a.format, a.mode, a.size == b.size, "
                                 "list(a.getdata()) == list(b.getdata()))",
                                 dir + "/Demo Ground-ground.png",
                                 std::string(ZQ_SOURCE_DIR) + "/data/teratextures/GrassTerrain.jpg"});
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
}

}  // namespace
}  // namespace zq
