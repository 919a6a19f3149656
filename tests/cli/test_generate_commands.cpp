#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "generators/CustomTexture.h"
#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

using fixture::RunQuarrex;

class GenerateCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-generate");
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(3, 2, "g", "", "ww").Serialize());
    }

    static TerrainChunk ReadTerrain(const std::string& path) {
        TerrainChunk chunk;
        EXPECT_TRUE(ReadTerrainFileBytes(fixture::ReadFile(path), chunk)) << path;
        return chunk;
    }
    static TrackData ReadTrack(const std::string& path) {
        TrackData data;
        EXPECT_TRUE(DecodeTrack(fixture::ReadFile(path), data)) << path;
        return data;
    }

    std::string dir, track, terrain;
};

TEST_F(GenerateCommands, GenerateIsReproducibleBySeedAnd256Squared) {
    const std::string a = dir + "/a.zytera", b = dir + "/b.zytera", c = dir + "/c.zytera";
    // Two runs share seed 11 and the third uses 12, so the byte comparisons below show both that a
    // seed repeats its terrain and that another seed changes it.
    for (const auto& [path, seed] : {std::pair{a, "11"}, std::pair{b, "11"}, std::pair{c, "12"}}) {
        const auto r = RunQuarrex({"generate", path, "--seed", seed});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, std::string("seed ") + seed + "\n");
    }
    EXPECT_EQ(fixture::ReadFile(a), fixture::ReadFile(b));
    EXPECT_NE(fixture::ReadFile(a), fixture::ReadFile(c));
    const TerrainChunk t = ReadTerrain(a);
    EXPECT_EQ(t.PointsX, 256);
    EXPECT_EQ(t.PointsZ, 256);
    EXPECT_EQ(t.SpacingX, 4.0f);
    EXPECT_TRUE(t.WaterEnabled);
    EXPECT_EQ(t.GroundTexture, "teratextures\\GrassTerrain.jpg");
    EXPECT_EQ(t.WaterTexture, "teratextures\\TropicalWater.jpg");
    // Steps of 5 and 3 sample 52 x 86 points across the grid instead of testing all 65,536. The
    // limits are the same -10 and 150 that the edit command holds heights to.
    for (int32_t z = 0; z < 256; z += 5)
        for (int32_t x = 0; x < 256; x += 3) {
            ASSERT_GE(t.Heights(z, x), -10.0f);
            ASSERT_LE(t.Heights(z, x), 150.0f);
        }
}

TEST_F(GenerateCommands, GenerateWithATrackCutsItsPathAndKeepsTheTrack) {
    const std::string out = dir + "/Cut.zytrack";
    const auto r = RunQuarrex({"generate", out, "--track", track, "--seed", "3", "--soften-more", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TrackData data = ReadTrack(out);
    EXPECT_EQ(data.Segments.Segments.size(), 5u);
    ASSERT_TRUE(data.Terra.Present);
    EXPECT_EQ(data.Terra.PointsX, 256);
    // The track starts at (0, 10, 0), control point (128, 128): after the
    // last cut the ground there is at least 4 m below it. Extra softening
    // afterwards changes the terrain.
    const auto cutOnly = RunQuarrex({"generate", dir + "/CutOnly.zytrack", "--track", track, "--seed", "3"});
    ASSERT_EQ(cutOnly.exitCode, 0) << cutOnly.err;
    EXPECT_LE(ReadTrack(dir + "/CutOnly.zytrack").Terra.Heights(128, 128), 6.0f);
    EXPECT_NE(fixture::ReadFile(out), fixture::ReadFile(dir + "/CutOnly.zytrack"));
}

TEST_F(GenerateCommands, ErodeAfterGeneratingWearsTheTerrainTheSameWayForTheSameSeed) {
    const std::string plain = dir + "/Plain.zytrack", eroded = dir + "/Eroded.zytrack", again = dir + "/Again.zytrack";
    // The plain run is the reference that proves --erode has an effect; the two eroded runs share
    // every argument but the output path, so they must be identical.
    for (const auto& [path, erode] : {std::pair{plain, false}, std::pair{eroded, true}, std::pair{again, true}}) {
        std::vector<std::string> args = {"generate", path, "--track", track, "--seed", "3"};
        if (erode) args.push_back("--erode");
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_NE(fixture::ReadFile(eroded), fixture::ReadFile(plain));
    EXPECT_EQ(fixture::ReadFile(eroded), fixture::ReadFile(again));
    // The path is cut again after the erosion: 4 m below the track's start.
    EXPECT_LE(ReadTrack(eroded).Terra.Heights(128, 128), 6.0f);
}

// The number after "min_clearance": in `quarrex clearance` output.
double MinClearance(const std::string& json) {
    const std::string label = "\"min_clearance\": ";
    const std::size_t at = json.find(label);
    return at == std::string::npos ? -12345.0 : std::stod(json.substr(at + label.size()));
}

TEST_F(GenerateCommands, TheDemoTrackRunsAtLeast4MetresOverItsGeneratedTerrain) {
    // What a user checks after generating a landscape for a real track:
    // the clearance along all of it, for any seed, eroded or not.
    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
    for (const bool erode : {false, true})
        for (int seed = 1; seed <= 20; ++seed) {
            const std::string out = dir + "/Demo" + std::to_string(seed) + (erode ? "e" : "") + ".zytrack";
            std::vector<std::string> args = {"generate", out, "--track", demo, "--seed", std::to_string(seed)};
            if (erode) args.push_back("--erode");
            const auto made = RunQuarrex(args);
            ASSERT_EQ(made.exitCode, 0) << made.err;
            const auto r = RunQuarrex({"clearance", out, "--min", "4"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_GE(MinClearance(r.out), 3.999) << "seed " << seed << (erode ? " --erode" : "") << ": " << r.out;
        }
}

TEST_F(GenerateCommands, GenerateWithoutWaterNeverGoesBelowZero) {
    const std::string out = dir + "/Dry.zytera";
    const auto r = RunQuarrex(
        {"generate", out, "--no-water", "--no-soften", "--seed", "8", "--max-land", "10", "--water-shift", "200"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TerrainChunk t = ReadTerrain(out);
    EXPECT_FALSE(t.WaterEnabled);
    // The comparison is exact because heights that fall below zero are held at 0 when there is no
    // water. ASSERT stops at the first wrong point instead of reporting up to 65,536 of them.
    for (int32_t z = 0; z < 256; ++z)
        for (int32_t x = 0; x < 256; ++x) ASSERT_EQ(t.Heights(z, x), 0.0f);  // 0.58 x 210 < 200
}

TEST_F(GenerateCommands, OutOfRangeAndUnknownOptionsAreRefused) {
    // Several values lie one step outside their range, such as 201 for a limit of 200 and 501 for
    // 500, so moving a limit breaks a case here. The messages are matched as fragments, and some
    // give only the part that tells the mistake apart.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"generate", dir + "/x.zytera", "--max-land", "5"}, "--max-land must be a whole number from 10 to 150"},
        {{"generate", dir + "/x.zytera", "--water-shift", "201"},
         "--water-shift must be a whole number from 10 to 200"},
        {{"generate", dir + "/x.zytera", "--seed", "-1"}, "--seed must be a whole number"},
        {{"generate", dir + "/x.zytera", "--soften-more"}, "--soften-more needs a value"},
        {{"generate", dir + "/x.zytera", "--bumpy"}, "unknown option '--bumpy'"},
        {{"generate", dir + "/x.zytrack"}, "needs --track"},
        {{"trees", track, dir + "/t.zytrack", "--count", "501"}, "--count must be a whole number from 0 to 500"},
        {{"trees", track, dir + "/t.zytrack", "--per-kind", "1,2"}, "--per-kind needs three whole numbers"},
        {{"trees", track, dir + "/t.zytrack", "--count", "3", "--per-kind", "1,2,3"}, "not both"},
        {{"trees", track, dir + "/t.zytrack", "--min-height", "101"}, "--min-height must be"},
        {{"texture", track, dir + "/t.png"}, "not a .tga file"},
    };
    for (const auto& c : cases) {
        const auto r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, 64) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The refused generate calls with a .zytera output share this path, so one look after the loop
    // covers them; a file that was not made reads as zero bytes.
    EXPECT_FALSE(fixture::ReadFile(dir + "/x.zytera").size());
}

TEST_F(GenerateCommands, TreesPerKindAndReproducible) {
    const std::string a = dir + "/a.zytrack", b = dir + "/b.zytrack";
    for (const std::string& out : {a, b}) {
        const auto r = RunQuarrex({"trees", track, out, "--seed", "21", "--per-kind", "10,0,5"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "trees 15\nseed 21\n");
    }
    EXPECT_EQ(fixture::ReadFile(a), fixture::ReadFile(b));
    const TrackData data = ReadTrack(a);
    ASSERT_EQ(data.Trees.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        // Trees are stored grouped by kind in the order of the option: "10,0,5" gives indexes 0 to
        // 9 kind 1, no kind 2, and indexes 10 to 14 kind 3.
        EXPECT_EQ(data.Trees[i].Kind, i < 10 ? 1 : 3);
        // The stored y stays 0 and does not take the height of the ground under the tree.
        EXPECT_EQ(data.Trees[i].Position.y, 0.0f);
    }
}

TEST_F(GenerateCommands, TreesAboveAMinimumHeightNoGroundReaches) {
    const std::string out = dir + "/none.zytrack";
    const auto r = RunQuarrex({"trees", track, out, "--min-height", "100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No seed is passed, so only the start of the output is compared. Searching backwards from
    // position 0 can match only at the very beginning.
    EXPECT_EQ(r.out.rfind("trees 0\n", 0), 0u) << r.out;
    EXPECT_TRUE(ReadTrack(out).Trees.empty());  // the two trees of the file are gone
}

TEST_F(GenerateCommands, TexturePaints512SquaredTgaAndApplies) {
    const std::string tga = dir + "/Painted.tga", applied = dir + "/Painted.zytera";
    const auto r = RunQuarrex({"texture", terrain, tga, "--seed", "4", "--apply", applied});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fixture::Bytes bytes = fixture::ReadFile(tga);
    // An 18-byte header, three bytes for each of the 512 x 512 pixels and one closing byte:
    // 786,451 in total.
    ASSERT_EQ(bytes.size(), 18u + 512u * 512u * 3u + 1u);
    // In a TGA header byte 2 is the image type, 2 being uncompressed true colour; bytes 12 and 13
    // hold the width, low byte first, and byte 16 the bits per pixel.
    EXPECT_EQ(bytes[2], 2);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 512);
    EXPECT_EQ(bytes[16], 24);
    const TerrainChunk t = ReadTerrain(applied);
    // Outside the application folder (that of quarrex): a copy in its teratextures folder.
    const std::string folder = "teratextures\\";
    // Only the beginning of the name is compared, because a copy already in the folder under that
    // name makes the tool add a number, as in Out-2.tga.
    EXPECT_EQ(t.GroundTexture.substr(0, folder.size() + 7), folder + "Painted");
    // This test runs the built executable in place, so the copy lands beside it, outside the
    // temporary folder. Removing it keeps later runs from finding it and choosing another name.
    std::filesystem::remove(std::filesystem::path(QUARREX_EXE).parent_path() / "teratextures" /
                            t.GroundTexture.substr(folder.size()));
    EXPECT_EQ(t.GroundRepeats, 1.0f);
    EXPECT_EQ(t.DetailTexture, "teratextures\\MultiDetail.jpg");
    EXPECT_EQ(t.DetailRepeats, 100.0f);
    // Row 1, column 2 keeps its sample height of 10 + 2 + 0.25, so applying a texture leaves the
    // ground as it was.
    EXPECT_EQ(t.Heights(1, 2), 12.25f);

    const std::string again = dir + "/Again.tga";
    ASSERT_EQ(RunQuarrex({"texture", terrain, again, "--seed", "4"}).exitCode, 0);
    EXPECT_EQ(fixture::ReadFile(again), bytes);
}

TEST_F(GenerateCommands, TextureTgaReadsInPil) {
    const std::string tga = dir + "/Pil.tga";
    ASSERT_EQ(RunQuarrex({"texture", track, tga, "--seed", "2"}).exitCode, 0);
    // The texture command must already have succeeded by this point; only the cross-check with an
    // independent reader is skipped where Python or PIL is not installed.
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no PIL";
    const auto r = fixture::RunProcess(
        "/usr/bin/python3",
        {"-c", "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.size, im.mode)", tga});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "(512, 512) RGB\n");
}

TEST_F(GenerateCommands, TextureUsesAPresetAndReportsAMissingOne) {
    CustomTextureSettings grey;
    // Four equal colours with no variation leave one possible result, 90 in each channel, whatever
    // the heights or the channel order.
    grey.Colors = {PackColour(90, 90, 90), PackColour(90, 90, 90), PackColour(90, 90, 90), PackColour(90, 90, 90)};
    grey.Variation = "0";
    const std::string preset = dir + "/Grey.zyqcp";
    ASSERT_TRUE(SaveCustomTexturePreset(preset, grey));
    const std::string tga = dir + "/Grey.tga";
    const auto r = RunQuarrex({"texture", terrain, tga, "--preset", preset});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fixture::Bytes bytes = fixture::ReadFile(tga);
    ASSERT_EQ(bytes.size(), 18u + 512u * 512u * 3u + 1u);
    // A step of 997 is not a multiple of 3, so the samples move through all three colour channels.
    // The condition i + 1 keeps the closing byte, which is no pixel, out of the check.
    for (std::size_t i = 18; i + 1 < bytes.size(); i += 997) ASSERT_EQ(bytes[i], 90);

    const auto missing = RunQuarrex({"texture", terrain, tga, "--preset", dir + "/none.zyqcp"});
    // A file that cannot be opened gives exit code 2, apart from the 64 used for mistakes in the
    // arguments.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("Could not open file!"), std::string::npos);
}

// quarrex in a folder of its own: that folder is its application folder.
class TextureApplyFolder : public GenerateCommands {
protected:
    void SetUp() override {
        // The base must run first, since it sets dir, from which the paths below are built.
        GenerateCommands::SetUp();
        app = dir + "/App";
        std::filesystem::create_directories(app);
        exe = app + "/quarrex";
        // copy_file needs the folder made above and throws if the target already exists, so App
        // must not hold an earlier copy.
        std::filesystem::copy_file(QUARREX_EXE, exe);
    }
    fixture::ProcessResult Run(const std::vector<std::string>& args) { return fixture::RunProcess(exe, args); }

    std::string app, exe;
};

TEST_F(TextureApplyFolder, ATextureOutsideIsCopiedInAndNamedSoItLoads) {
    const std::string tga = dir + "/Out.tga", applied = dir + "/Applied.zytera";
    auto r = Run({"texture", terrain, tga, "--seed", "4", "--apply", applied});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TerrainChunk t = ReadTerrain(applied);
    EXPECT_EQ(t.GroundTexture, "teratextures\\Out.tga");
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/Out.tga"), fixture::ReadFile(tga));
    cDIBSection image;
    // Follows the stored name as a loader would: it is resolved against the application folder,
    // backslashes included, and the file found there must decode as a picture.
    EXPECT_EQ(ReadTarga(fixture::ReadFile(ResolveAppFile(app, t.GroundTexture)), image), LoadImageOk);
    EXPECT_EQ(image.Width(), 512);

    // Another picture under the same name keeps the first copy.
    r = Run({"texture", terrain, tga, "--seed", "5", "--apply", applied});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadTerrain(applied).GroundTexture, "teratextures\\Out-2.tga");
    EXPECT_EQ(fixture::ReadFile(app + "/teratextures/Out-2.tga"), fixture::ReadFile(tga));
    // tga now holds the second picture, so a difference here shows that the first copy was not
    // overwritten and terrains naming it keep their texture.
    EXPECT_NE(fixture::ReadFile(app + "/teratextures/Out.tga"), fixture::ReadFile(tga));
}

TEST_F(TextureApplyFolder, ATextureInsideKeepsItsRelativeNameAndIsNotCopied) {
    std::filesystem::create_directories(app + "/TeraTextures/Mine");
    const std::string applied = dir + "/Applied.zytrack";
    const auto r = Run({"texture", track, app + "/TeraTextures/Mine/In.tga", "--seed", "2", "--apply", applied});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The stored name keeps the folder's own spelling, TeraTextures, and its subfolder, with
    // backslashes in place of slashes.
    EXPECT_EQ(ReadTrack(applied).Terra.GroundTexture, "TeraTextures\\Mine\\In.tga");
    EXPECT_FALSE(std::filesystem::exists(app + "/TeraTextures/In.tga"));
}

TEST_F(TextureApplyFolder, ACopyThatCannotBeMadeWritesNothingAndSaysWhy) {
    // The teratextures folder cannot be made: a file holds its name.
    fixture::WriteFile(app + "/teratextures", {1});
    const std::string applied = dir + "/Applied.zytera";
    const auto r = Run({"texture", terrain, dir + "/Out.tga", "--seed", "4", "--apply", applied});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("teratextures"), std::string::npos) << r.err;
    // The failed copy must stop the command before the terrain is written, or the file would name
    // a texture that is not there.
    EXPECT_FALSE(std::filesystem::exists(applied));
}

}  // namespace
}  // namespace zq
