#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Fixture.h"
#include "QuarrexHeights.h"
#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunQuarrex;
const auto Heights = fixture::QuarrexHeights;

// Sample heights row * 10 + col + 0.25 on an 8 x 4 grid (spacing 128 x 256),
// water enabled. World position of control point (col, row):
std::string At(int col, int row, int radius) {
    // The grid is centred on the world origin: half of 8 columns at 128 and half of 4 rows at 256
    // both come to 512. At(1, 1, 0) gives "-384,-256,0". The offsets fit only an 8 x 4 grid.
    return std::to_string(col * 128 - 512) + "," + std::to_string(row * 256 - 512) + "," + std::to_string(radius);
}

class EditCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-edit");
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(8, 4).Serialize());
        // Only a name: no file is made here, so the refusal test can take an empty read as nothing
        // written.
        out = dir + "/Out.zytera";
    }
    std::string dir, track, terrain, out;
};

TEST_F(EditCommand, RaisesATrackTerrainAndKeepsEveryOtherRecord) {
    const std::string edited = dir + "/Edited.zytrack";
    const auto r = RunQuarrex({"edit", track, edited, "raise=5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Heights(edited), (std::vector<std::vector<double>>{{5.25, 6.25, 7.25}, {15.25, 16.25, 17.25}}));
    auto before = RunQuarrex({"info", track}).out;
    auto after = RunQuarrex({"info", edited}).out;
    // Keeps the report up to the height figures, which the edit is meant to change, so the rest
    // can be compared as text. If the key is absent, find returns npos and the whole report is
    // kept.
    const auto cut = [](std::string s) { return s.substr(0, s.find("\"min_height\"")); };
    EXPECT_EQ(cut(before), cut(after));
    EXPECT_NE(after.find("\"min_height\": 5.25"), std::string::npos) << after;
}

TEST_F(EditCommand, AppliesOperationsInOrder) {
    // lower=20 takes 0.25 to -19.75, held at the floor of -10, while 10.25 becomes -9.75; set=200
    // stops at 150. Radius 1 at point (0, 0) is clipped by the grid edge to 2 x 2 points: flatten
    // writes their mean, (0.25 + 1.25 + 10.25 + 11.25) / 4 = 5.75, and invert writes 0.25 + 11.25
    // - h. The matrix has 4 in the centre and divisor 2, so 12.25 becomes 24.5.
    const struct {
        std::vector<std::string> ops;
        std::vector<std::vector<double>> expected;  // rows 0 and 1 only, first three columns
    } cases[] = {
        {{"set=2", "sculpt@" + At(1, 1, 0) + ":1:absolutex3"}, {{2, 2, 2}, {2, 5, 2}}},
        {{"set=200"}, {{150, 150, 150}, {150, 150, 150}}},
        {{"lower=20"}, {{-10, -10, -10}, {-9.75, -8.75, -7.75}}},
        {{"reset"}, {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}},
        {{"filter=Raise Features@" + At(1, 0, 0)}, {{0.25, 1.875, 2.25}, {10.25, 11.25, 12.25}}},
        {{"filter=3@" + At(1, 0, 0)}, {{0.25, 1.875, 2.25}, {10.25, 11.25, 12.25}}},
        {{"matrix=0,0,0,0,4,0,0,0,0:2@" + At(2, 1, 0)}, {{0.25, 1.25, 2.25}, {10.25, 11.25, 24.5}}},
        {{"flatten-water@" + At(0, 0, 1)}, {{-10, -10, 2.25}, {-10, -10, 12.25}}},
        {{"flatten-ground@" + At(0, 0, 0)}, {{0.5, 1.25, 2.25}, {10.25, 11.25, 12.25}}},
        {{"flip@" + At(0, 0, 1)}, {{10.25, 11.25, 2.25}, {0.25, 1.25, 12.25}}},
        {{"mirror@" + At(0, 0, 1)}, {{1.25, 0.25, 2.25}, {11.25, 10.25, 12.25}}},
        {{"invert@" + At(0, 0, 1)}, {{11.25, 10.25, 2.25}, {1.25, 0.25, 12.25}}},
        {{"flatten@" + At(0, 0, 1)}, {{5.75, 5.75, 2.25}, {5.75, 5.75, 12.25}}},
        {{"flatten@" + At(0, 0, 1) + ":absolute"}, {{0.25, 0.25, 2.25}, {0.25, 0.25, 12.25}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"edit", terrain, out};
        args.insert(args.end(), c.ops.begin(), c.ops.end());
        const auto r = RunQuarrex(args);
        ASSERT_EQ(r.exitCode, 0) << c.ops.front() << ": " << r.err;
        const auto h = Heights(out);
        ASSERT_EQ(h.size(), 4u);
        for (std::size_t z = 0; z < 2; ++z)
            for (std::size_t x = 0; x < 3; ++x) EXPECT_FLOAT_EQ(h[z][x], c.expected[z][x]) << c.ops.front();
    }
}

// Every operation is a step of one history, as in the editor: undo takes
// back the one before, redo does it again; with nothing to take back or do
// again they change nothing. On the fixture and on the demo track.
TEST_F(EditCommand, UndoAndRedoWalkTheHistoryOfTheOperations) {
    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
    const std::vector<std::string> ops = {"raise=5", "sculpt@0,0,5:3", "filter=1"};
    const auto edit = [&](const std::string& in, std::vector<std::string> more) {
        std::vector<std::string> args = {"edit", in, out};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Heights(out);
    };
    const auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = ops;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    for (const std::string& in : {terrain, demo}) {
        SCOPED_TRACE(in);
        const auto original = Heights(in);
        const auto done = edit(in, ops);
        ASSERT_NE(done, original);
        EXPECT_EQ(edit(in, with({"undo", "undo", "undo"})), original);
        EXPECT_EQ(edit(in, with({"undo", "redo"})), done);
        EXPECT_EQ(edit(in, with({"undo", "undo", "undo", "undo", "redo", "redo", "redo", "redo"})), done);
        EXPECT_EQ(edit(in, {"raise=5", "sculpt@0,0,5:3", "undo"}), edit(in, {"raise=5"}));
        EXPECT_EQ(edit(in, {"undo", "redo"}), original);
    }
    const auto r = RunQuarrex({"edit", terrain, out, "undo=2"});
    EXPECT_EQ(r.exitCode, 64) << r.err;
}

TEST_F(EditCommand, ABadOperationIsAUsageMistakeNamedAndNothingIsWritten) {
    for (const char* bad : {"raise=",
                            "raise=x",
                            "filter=Nope",
                            "filter=6",
                            "matrix=1,2,3:4",
                            "flip@1,2",
                            "flip@0,0,21",
                            "sculpt@0,0,1",
                            "sculpt@0,0,1:1x0",
                            "flatten@0,0,1:relative",
                            "spin@0,0,1",
                            "reset=1",
                            "raise=1@0,0,1",
                            "flip=1@0,0,1",
                            "filter=0@0,0",
                            "matrix=1,2,3,4,5,6,7,8,9:1@0,0,99",
                            "erode=thermal",
                            "erode=thermal:0",
                            "erode=thermal:5:90",
                            "erode=thermal:5:x",
                            "erode=hydraulic:-1",
                            "erode=hydraulic:10:-3",
                            "erode=hydraulic:10:1:2",
                            "erode=rain:10",
                            "erode=hydraulic:10@0,0",
                            "erode@0,0,1"}) {
        // A valid raise=1 stands before the bad operation, so the empty output below shows that a
        // later mistake also stops the earlier operation from being written.
        const auto r = RunQuarrex({"edit", terrain, out, "raise=1", bad});
        EXPECT_EQ(r.exitCode, 64) << bad;
        // One newline means the message is a single line; it must also quote the operation exactly
        // as typed.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(std::string("'") + bad + "'"), std::string::npos) << r.err;
        EXPECT_FALSE(fixture::ReadFile(out).size()) << bad;
    }
    EXPECT_EQ(RunQuarrex({"edit", terrain, out}).exitCode, 64);
    EXPECT_EQ(RunQuarrex({"edit", terrain, dir + "/Out.zytrack", "reset"}).exitCode, 64);  // a terrain is no track
}

// A number no float holds would become an infinite height, and the next sum
// with it NaN: every operation refuses it before the file is read or written
// (here the file edited in place).
TEST_F(EditCommand, ANumberNoFloatHoldsIsRefusedAndTheHeightsStayAsTheyWere) {
    const fixture::Bytes before = fixture::ReadFile(track);
    for (const std::string v : {"1e39", "-1e39", "3.5e38", "1e400", "nan", "-nan", "inf", "-inf", "infinity", "+-1"}) {
        for (const std::string& op :
             {"raise=" + v, "lower=" + v, "set=" + v, "sculpt@0,0,5:" + v, "sculpt@0,0,5:" + v + ":absolute",
              "sculpt@0,0,5:" + v + ":pyramid", "sculpt@0,0,5:" + v + ":curve",
              "sculpt@0,0,5:" + v + ":absolute:curvex3", "sculpt@" + v + ",0,5:1", "sculpt@0," + v + ",5:1:pyramid",
              "flip@" + v + ",0,1", "flatten@0," + v + ",1", "flatten-water@" + v + ",0,1", "filter=0@" + v + ",0,1",
              "carve=" + v, "embank=2:" + v, "carve=2:4:" + v, "erode=thermal:5:" + v,
              "erode=thermal:5@" + v + ",0,1"}) {
            const auto r = RunQuarrex({"edit", track, track, "raise=1", op});
            EXPECT_EQ(r.exitCode, 64) << op << ": " << r.err;
            EXPECT_NE(r.err.find("bad operation '" + op + "'"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(fixture::ReadFile(track), before);
    // The largest float is still a number; the heights stay within the terrain's bounds.
    const std::string edited = dir + "/Edited.zytrack";
    for (const std::string op : {"sculpt@0,0,5:3.4e38:pyramid", "sculpt@0,0,5:-3.4e38:curve", "raise=3.4e38",
                                 "sculpt@0,0,5:3.4e38:absolute", "lower=3.4e38"}) {
        ASSERT_EQ(RunQuarrex({"edit", track, edited, op}).exitCode, 0) << op;
        for (const auto& row : Heights(edited))
            for (const double h : row) {
                EXPECT_TRUE(std::isfinite(h)) << op;
                EXPECT_LE(std::abs(h), 200.0) << op;
            }
    }
}

TEST_F(EditCommand, ErodesTheWholeTerrainOrTheEffectAreaTheSameWayEveryRun) {
    // The sample grid is a ramp (10 m a row over 256 m, 1 m a column over
    // 128 m): enough for thermal at 1 degree. Droplets lift nothing from so
    // gentle a slope, so a block up to the ceiling stands on it for them.
    const auto run = [&](const std::string& op, const std::string& to) {
        const auto r = RunQuarrex({"edit", terrain, to, "sculpt@" + At(4, 1, 1) + ":150:absolute", op});
        EXPECT_EQ(r.exitCode, 0) << op << ": " << r.err;
        return Heights(to);
    };
    ASSERT_EQ(RunQuarrex({"edit", terrain, out, "sculpt@" + At(4, 1, 1) + ":150:absolute"}).exitCode, 0);
    const auto before = Heights(out);
    const std::string again = dir + "/Again.zytera";
    for (const std::string op : {"erode=thermal:20:1", "erode=hydraulic:3000:9"}) {
        const auto h = run(op, out);
        EXPECT_NE(h, before) << op;
        EXPECT_EQ(run(op, again), h) << op;
        EXPECT_EQ(fixture::ReadFile(again), fixture::ReadFile(out)) << op;
    }
    EXPECT_NE(run("erode=hydraulic:3000:10", again), run("erode=hydraulic:3000:9", out));
    // Effect area of radius 1 around point (1, 1): rows 0..2, columns 0..2.
    const auto area = run("erode=thermal:20:1@" + At(1, 1, 1), out);
    for (std::size_t z = 0; z < before.size(); ++z)
        for (std::size_t x = 0; x < before[z].size(); ++x)
            if (z > 2 || x > 2) {
                EXPECT_EQ(area[z][x], before[z][x]) << x << "," << z;
            }
    EXPECT_NE(area, before);
}

}  // namespace
}  // namespace zq
