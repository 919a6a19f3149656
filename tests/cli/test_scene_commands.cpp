/*
 * Runs the info, heights and resave commands of quarrex on small generated files and checks the
 * exit code, the output and the error text. Each test gets its own fixture object, whose SetUp
 * writes one track and one terrain into a temporary folder; tests that need damaged or unusual
 * files add them there. The expected exit codes are 0 for success, 2 when a file cannot be loaded
 * or written, and 64 when the command line itself is wrong.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Fixture.h"
#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

class SceneCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-scene");
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        // The last argument, "ww", is the water texture name that the info test looks for.
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(3, 2, "g", "", "ww").Serialize());
    }
    std::string dir, track, terrain;
};

TEST_F(SceneCommands, InfoDescribesATrack) {
    const auto r = RunQuarrex({"info", track});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each fragment is searched for on its own, so their order is free while spelling and spacing
    // must match exactly. The expected values depend on SampleTrack(): a change there has to be
    // carried over here.
    for (const char* part :
         {"\"kind\": \"track\"", "\"style\": 4", "\"entries\": 2", "\"vertices\": 5", "\"segments\": 5",
          "\"segment_types\": {\"0\": 1, \"1\": 1, \"2\": 1, \"3\": 1, \"4\": 1}", "\"closed_circuit\": true",
          "\"foundations\": 2", "\"connector_lists\": 5", "\"connectors\": 3", "\"free_nodes\": 4", "\"tubes\": 3",
          "\"catwalks\": 2", "\"trees\": 2", "\"tree_kinds\": {\"1\": 1, \"2\": 1}", "\"scene_objects\": 1",
          "\"environment\": [\"sky\\\\Sunny\", \"Caf\xC3\xA9\"]", "\"present\": true", "\"points_x\": 3",
          "\"points_z\": 2", "\"spacing_x\": 341.33334", "\"spacing_z\": 512",
          "\"ground_texture\": \"teratextures\\\\GrassTerrain.jpg\"", "\"detail_texture\": \"\"",
          "\"water_enabled\": true", "\"reflection\": 128", "\"min_height\": 0.25", "\"max_height\": 12.25"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

TEST_F(SceneCommands, InfoDescribesATerrainFile) {
    const auto r = RunQuarrex({"info", terrain});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Position 1 means that a single character precedes the key, so the kind must come first in
    // the output.
    EXPECT_EQ(r.out.find("\"kind\": \"terrain\""), 1u) << r.out;
    EXPECT_NE(r.out.find("\"water_texture\": \"ww\""), std::string::npos);
}

TEST_F(SceneCommands, HeightsPrintEveryRowAsShortestRoundTripFloats) {
    const auto r = RunQuarrex({"heights", track});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Three columns and two rows, the same 0.25 and 12.25 that info reports as the lowest and
    // highest height.
    EXPECT_EQ(r.out, "0.25,1.25,2.25\n10.25,11.25,12.25\n");

    // Values that need every digit still read back as the same single.
    fixture::Chunk tera = fixture::TerraChunk(2, 1);
    const float odd[2] = {0.1f, -1234.5677f};
    // The two heights take 8 bytes and are followed by 16 more in the chunk's own data, so the
    // first starts 24 bytes before the end.
    std::size_t at = tera.own.b.size() - 16 - 8;
    for (float v : odd) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        // Most significant byte first: 0.1f has the bits 3DCCCCCD and is stored as 3D CC CC CD.
        for (int k = 0; k < 4; ++k) tera.own.b[at++] = static_cast<uint8_t>(bits >> (24 - 8 * k));
    }
    const auto r2 = RunQuarrex({"heights", fixture::WriteFile(dir + "/odd.zytera", tera.Serialize())});
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    std::istringstream line(r2.out);
    std::string cell;
    for (float expected : odd) {
        ASSERT_TRUE(std::getline(line, cell, ','));
        float back = 0;
        // The second getline meets no comma and takes the newline along, so the end moves back by
        // one for that cell.
        std::from_chars(cell.data(), cell.data() + cell.size() - (cell.back() == '\n'), back);
        // Exact equality is intended, because the printed digits must identify the same float.
        EXPECT_EQ(back, expected) << cell;
    }
}

TEST_F(SceneCommands, ResaveReproducesTheFilesByteForByte) {
    for (const std::string& in : {track, terrain}) {
        const std::string out = dir + "/copy" + (in == track ? ".zytrack" : ".zytera");
        const auto r = RunQuarrex({"resave", in, out});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(fixture::ReadFile(out), fixture::ReadFile(in)) << in;
    }
    // A name without the extension is refused, never completed into another
    // name the caller did not ask for.
    EXPECT_EQ(RunQuarrex({"resave", track, dir + "/plain"}).exitCode, 64);
    EXPECT_FALSE(std::filesystem::exists(dir + "/plain"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/plain.zytrack"));
}

TEST_F(SceneCommands, LoadFailuresExitTwoWithOneLineNamingTheFile) {
    fixture::Bytes cut = fixture::SampleTrack();
    // Half the bytes keep a correct beginning, so the failure arises inside the file and not at
    // its first tag.
    cut.resize(cut.size() / 2);
    const std::string damaged = fixture::WriteFile(dir + "/cut.zytrack", cut);
    // Track data under a terrain extension: the name is acceptable and the content is not.
    const std::string wrongTag = fixture::WriteFile(dir + "/wrong.zytera", fixture::SampleTrack());
    for (const std::string& bad : {damaged, wrongTag, dir + "/missing.zytrack"}) {
        for (const char* cmd : {"info", "heights"}) {
            const auto r = RunQuarrex({cmd, bad});
            EXPECT_EQ(r.exitCode, 2) << cmd << " " << bad;
            EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // A failed load must not leave partial output behind.
            EXPECT_TRUE(r.out.empty());
        }
    }
    // The input is sound and the name well formed; only the folder is absent, hence 2 and not 64.
    const auto r = RunQuarrex({"resave", track, dir + "/no/such/dir/out.zytrack"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("out.zytrack"), std::string::npos) << r.err;
}

TEST_F(SceneCommands, BadUsageExits64AndHelpListsEveryCommand) {
    // A file of a kind the command does not read is a mistake in the command line.
    const std::string other = fixture::WriteFile(dir + "/notes.txt", {'h', 'i'});
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"info"}, {"resave", track}, {"frobnicate"}, {"heights", "a", "b"}, {"info", other}, {"heights", other}}) {
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 64);
        EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
    }
    const auto help = RunQuarrex({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* cmd : {"info", "heights", "resave"}) EXPECT_NE(help.out.find(cmd), std::string::npos);
}

}  // namespace
}  // namespace zq
