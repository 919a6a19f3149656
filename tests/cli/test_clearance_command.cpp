#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "Fixture.h"
#include "QuarrexHeights.h"
#include "RunProcess.h"
#include "TrackOverGround.h"

namespace zq {
namespace {

using fixture::RunQuarrex;
const auto Heights = fixture::QuarrexHeights;

// The number after "key": in a JSON text (the first one), NaN for null.
double Field(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::string label = "\"" + key + "\": ";
    const std::size_t at = json.find(label, from);
    // -12345 stands for a missing or non-numeric value; no expected value here equals it, so such
    // a comparison fails.
    if (at == std::string::npos) return -12345.0;
    const std::size_t start = at + label.size();
    // NaN compares unequal to everything, so a null also fails an equality check.
    if (json.compare(start, 4, "null") == 0) return std::nan("");
    const std::size_t end = json.find_first_not_of("-0123456789.e+", start);
    if (end == start) return -12345.0;
    // When the number ends the text, end is npos and substr simply takes the rest.
    return std::stod(json.substr(start, end - start));
}

std::size_t Count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    // Moves on by one character, not by the length of the match, so overlapping matches would be
    // counted too.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

class ClearanceCommand : public ::testing::Test {
protected:
    void SetUp() override { dir = fixture::TempDir("cli-clearance"); }
    std::string Track(const std::string& name, const std::function<float(int, int)>& height) {
        return test::WriteTrackOverGround(dir + "/" + name, height);
    }
    std::string dir;
};

TEST_F(ClearanceCommand, ReportsEveryTracePointOverTheGround) {
    const struct {
        // min stays text because it is passed on the command line as written and turned into a
        // number only for the comparison. Raised and Clear share a clearance of 5 - 4 = 1 m: below
        // a threshold of 2 but not below 0.5. Buried lies at 5 - 10 = -5 m, so its ranges are
        // tunnels as well. Two ranges mean one for each pass, out and back.
        const char* name;
        float ground;
        const char* min;
        double minClearance;
        std::size_t ranges, tunnels;
    } cases[] = {
        {"Flat.zytrack", 0.0f, "2", 5.0, 0, 0},
        {"Raised.zytrack", 4.0f, "2", 1.0, 2, 0},
        {"Clear.zytrack", 4.0f, "0.5", 1.0, 0, 0},
        {"Buried.zytrack", 10.0f, "2", -5.0, 2, 2},
    };
    for (const auto& c : cases) {
        const auto r = RunQuarrex({"clearance", Track(c.name, [&](int, int) { return c.ground; }), "--min", c.min});
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
        // rfind from position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(r.out.rfind("{\"threshold\": ", 0), 0u) << r.out;
        EXPECT_EQ(Field(r.out, "threshold"), std::stod(c.min));
        const double points = Field(r.out, "points");
        EXPECT_GT(points, 100) << "a point every half metre on 80 m of track";
        // The ground is flat, so either every point is below the threshold or none is.
        EXPECT_EQ(Field(r.out, "points_below"), c.ranges ? points : 0.0) << c.name;
        EXPECT_NEAR(Field(r.out, "min_clearance"), c.minClearance, 1e-4) << c.name;
        EXPECT_EQ(Count(r.out, "\"segment\": "), c.ranges) << r.out;
        EXPECT_EQ(Count(r.out, "\"tunnel\": true"), c.tunnels) << c.name;
        if (c.ranges) {
            // Searching from the list onwards makes from and to those of the first range, the 40 m
            // outward pass.
            const std::size_t first = r.out.find("\"ranges\"");
            EXPECT_EQ(Field(r.out, "from", first), 0.0);
            EXPECT_NEAR(Field(r.out, "to", first), 40.0, 0.5);
        }
    }
}

TEST_F(ClearanceCommand, AHillUnderTheTrackIsOneTunnelRangePerPass) {
    // Column x = 0 raised to 8: the ground climbs from 0 at x = -10 to 8 at 0.
    const auto r = RunQuarrex({"clearance", Track("Hill.zytrack", [](int col, int) { return col == 2 ? 8.0f : 0.0f; })});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Field(r.out, "threshold"), 2.0) << "the default threshold";
    // The ridge is 5 - 8 = -3 m. The ground falls 0.8 m per metre, so a point 0.25 m away reads up
    // to 0.2 m higher, which the 0.21 allows for.
    EXPECT_NEAR(Field(r.out, "min_clearance"), -3.0, 0.21) << "trace points lie within 0.25 m of the ridge";
    // Each pass is below 2 m where the ground is above 3 m: |x| < 6.25.
    EXPECT_EQ(Count(r.out, "\"tunnel\": true"), 2u) << r.out;
    const std::size_t first = r.out.find("\"ranges\"");
    // Distance starts at x = -20, so x = -6.25 lies at 13.75 m and x = 6.25 at 26.25 m.
    EXPECT_NEAR(Field(r.out, "from", first), 20.0 - 6.25, 0.5);
    EXPECT_NEAR(Field(r.out, "to", first), 20.0 + 6.25, 0.5);
}

TEST_F(ClearanceCommand, FilesWithoutTrackOrTerrainAndBadUsage) {
    const std::string terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(4, 4).Serialize());
    fixture::TrackOptions bare;
    bare.withTerrain = false;
    const std::string noTerrain = fixture::WriteFile(dir + "/Bare.zytrack", fixture::SampleTrack(bare));
    const std::string good = Track("Good.zytrack", [](int, int) { return 0.0f; });
    const struct {
        std::vector<std::string> args;
        int exit;
    } cases[] = {
        {{"clearance", terrain}, 2},
        {{"clearance", noTerrain}, 2},
        {{"clearance", dir + "/Missing.zytrack"}, 2},
        {{"clearance"}, 64},
        {{"clearance", good, "--min"}, 64},
        {{"clearance", good, "--min", "x"}, 64},
        {{"clearance", good, "--min", "nan"}, 64},
        {{"clearance", good, good}, 64},
        {{"clearance", good, "--max", "3"}, 64},
        {{"clearance", "--help"}, 0},
    };
    for (const auto& c : cases) {
        const auto r = RunQuarrex(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.back() << ": " << r.err;
        if (c.exit != 0) {
            // Exactly one newline, and nothing on standard output, so a script never takes a
            // failed run for a report.
            EXPECT_EQ(Count(r.err, "\n"), 1u) << "one line naming the problem: " << r.err;
            EXPECT_TRUE(r.out.empty());
        }
    }
}

TEST_F(ClearanceCommand, CarveAndEmbankFitTheGroundToTheTrack) {
    const auto rolling = [](int col, int row) { return static_cast<float>((col * 7 + row * 3) % 9); };
    const std::string in = Track("Rolling.zytrack", rolling);
    const std::string carved = dir + "/Carved.zytrack", banked = dir + "/Banked.zytrack";
    ASSERT_EQ(RunQuarrex({"edit", in, carved, "carve=2:4:6"}).exitCode, 0);
    EXPECT_GE(Field(RunQuarrex({"clearance", carved}).out, "min_clearance"), 2.0 - 0.001);
    // Embanked where the ground lies 6..14 m under the track: it comes up to
    // 2 m under all of it.
    const std::string low = Track("Low.zytrack", [&](int col, int row) { return rolling(col, row) - 9.0f; });
    ASSERT_EQ(RunQuarrex({"edit", low, banked, "embank=2:4:6"}).exitCode, 0);
    const auto r = RunQuarrex({"clearance", banked, "--min", "2.001"});
    EXPECT_EQ(Field(r.out, "points_below"), Field(r.out, "points")) << "every point within 2 m of the ground";
    EXPECT_GE(Field(r.out, "min_clearance"), 2.0 - 0.001);
    // Where the track already runs closer (or under the rolling ground), an
    // embankment brings no stretch any closer.
    const std::string rolled = dir + "/Rolled.zytrack";
    ASSERT_EQ(RunQuarrex({"edit", in, rolled, "embank=2:4:6"}).exitCode, 0);
    for (const char* min : {"1.999", "0.5"})
        EXPECT_EQ(Field(RunQuarrex({"clearance", rolled, "--min", min}).out, "points_below"),
                  Field(RunQuarrex({"clearance", in, "--min", min}).out, "points_below"))
            << min;
    // Rows 0 and 4 lie 20 m from the track, beyond half-width and bank.
    const auto before = Heights(in), after = Heights(carved), lowBefore = Heights(low), raised = Heights(banked);
    ASSERT_EQ(after.size(), 5u);
    ASSERT_EQ(raised.size(), 5u);
    for (std::size_t row : {0u, 4u}) {
        EXPECT_EQ(after[row], before[row]);
        EXPECT_EQ(raised[row], lowBefore[row]);
    }
    EXPECT_NE(after[2], before[2]);
    EXPECT_NE(raised[2], lowBefore[2]);
}

TEST_F(ClearanceCommand, EmbankOnTheDemoTrackBringsTheGroundUpTo2MetresAndNoHigher) {
    // The demo's ground lies at least 3.3 m under its track: after embank=2
    // it comes up to 2 m under it, over the lift and the drops too.
    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", out = dir + "/Banked.zytrack";
    ASSERT_EQ(RunQuarrex({"edit", demo, out, "embank=2"}).exitCode, 0);
    const auto r = RunQuarrex({"clearance", out, "--min", "2.1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(Field(r.out, "min_clearance"), 1.999) << r.out;
    EXPECT_GT(Field(r.out, "points_below"), Field(r.out, "points") * 0.9) << "most of the track runs within 2.1 m";
}

TEST_F(ClearanceCommand, CarveNeedsATrackAndSoundNumbers) {
    const std::string terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(4, 4).Serialize());
    const std::string in = Track("T.zytrack", [](int, int) { return 9.0f; });
    EXPECT_EQ(RunQuarrex({"edit", terrain, dir + "/Out.zytera", "carve=2"}).exitCode, 2);
    for (const char* op : {"carve=", "carve=a", "carve=2:-1", "embank=2:4:6:8", "carve=nan", "embank=2:4:inf"})
        EXPECT_NE(RunQuarrex({"edit", in, dir + "/Out.zytrack", op}).exitCode, 0) << op;
    // Limited to the effect area of radius 0 on column 0, row 2 (the cursor
    // position as the other area operations take it): only that point changes.
    ASSERT_EQ(RunQuarrex({"edit", in, dir + "/Part.zytrack", "carve=2:4:6@-512,-492,0"}).exitCode, 0);
    const auto h = Heights(dir + "/Part.zytrack");
    ASSERT_EQ(h.size(), 5u);
    for (std::size_t row = 0; row < 5; ++row)
        for (std::size_t col = 0; col < 5; ++col)
            EXPECT_EQ(h[row][col], row == 2 && col == 0 ? 3.0 : 9.0) << row << "," << col;
}

TEST_F(ClearanceCommand, TheEnvelopeIsMeasuredBankedAndCarvedTo) {
    // The demo track over ground raised by 6 m: it banks in its turns, so
    // its envelope comes closer than its centre line; a carve to the
    // envelope clears all of it by 2 m, a plain carve does not.
    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
    const std::string raised = dir + "/Raised.zytrack", carved = dir + "/Carved.zytrack", plain = dir + "/Plain.zytrack";
    ASSERT_EQ(RunQuarrex({"edit", demo, raised, "raise=6"}).exitCode, 0);
    const auto before = RunQuarrex({"clearance", raised, "--envelope", "1.6x2.2"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_LT(Field(before.out, "envelope_min_clearance"), Field(before.out, "min_clearance"));
    EXPECT_EQ(Field(before.out, "envelope_width"), 1.6);
    EXPECT_GT(Count(before.out, "\"segment\""), 0u);

    ASSERT_EQ(RunQuarrex({"edit", raised, carved, "carve=2:4:6:envelope"}).exitCode, 0);
    const auto after = RunQuarrex({"clearance", carved, "--envelope", "1.6x2.2", "--plot", dir + "/chart.png"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_GE(Field(after.out, "envelope_min_clearance"), 1.999) << after.out;
    EXPECT_EQ(Field(after.out, "envelope_points_below"), 0.0);
    EXPECT_NE(after.out.find("\"envelope_ranges\": []"), std::string::npos) << after.out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/chart.png"));

    ASSERT_EQ(RunQuarrex({"edit", raised, plain, "carve=2:4:6"}).exitCode, 0);
    const auto short_ = RunQuarrex({"clearance", plain, "--envelope", "1.6x2.2"});
    EXPECT_GE(Field(short_.out, "min_clearance"), 1.999);
    EXPECT_LT(Field(short_.out, "envelope_min_clearance"), 1.9) << short_.out;
    EXPECT_GT(Field(short_.out, "envelope_points_below"), 0.0);

    // Without --envelope the report is as it was.
    EXPECT_EQ(RunQuarrex({"clearance", raised}).out.find("envelope"), std::string::npos);
    for (const char* bad : {"1.6", "0x2.2", "1.6x-1", "1.6x21", "nanx2", "1.6x2.2x3", "x"})
        EXPECT_EQ(RunQuarrex({"clearance", raised, "--envelope", bad}).exitCode, 64) << bad;
    for (const char* op : {"carve=2:4:6:envelopes", "carve=envelope", "embank=2:4:6:8:envelope"})
        EXPECT_EQ(RunQuarrex({"edit", raised, dir + "/Out.zytrack", op}).exitCode, 64) << op;
}

TEST_F(ClearanceCommand, PortalsCutTheApproachesAndKeepTheHills) {
    // The demo track under ground raised by 14 m: long stretches run more
    // than 2.2 + 3 m under it (tunnels), with approaches in between.
    const std::string demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
    const std::string deep = dir + "/Deep.zytrack", cut = dir + "/Cut.zytrack";
    ASSERT_EQ(RunQuarrex({"edit", demo, deep, "raise=14"}).exitCode, 0);
    ASSERT_EQ(RunQuarrex({"edit", deep, cut, "portals=3"}).exitCode, 0);
    // The tunnels' points are as deep as they were: the hills over them stay.
    const auto tunnelsBefore = RunQuarrex({"clearance", deep, "--min", "-5.2"});
    const auto tunnelsAfter = RunQuarrex({"clearance", cut, "--min", "-5.2"});
    EXPECT_GT(Field(tunnelsBefore.out, "points_below"), 100.0);
    EXPECT_EQ(Field(tunnelsAfter.out, "points_below"), Field(tunnelsBefore.out, "points_below"));
    // Between them the approaches now clear the ground by 2 m, but for the
    // points over a cell of the grid (4 m) shared with a tunnel's ground:
    // the portal's face stands there.
    const auto closeBefore = RunQuarrex({"clearance", deep, "--min", "1.999"});
    const auto closeAfter = RunQuarrex({"clearance", cut, "--min", "1.999"});
    const double tunnels = Field(tunnelsBefore.out, "points_below");
    const double approaches = Field(closeBefore.out, "points_below") - tunnels;
    EXPECT_GT(approaches, 300.0);
    EXPECT_LT(Field(closeAfter.out, "points_below") - tunnels, 0.25 * approaches) << closeAfter.out;
    for (const char* op : {"portals=", "portals=-1", "portals=3:4:90", "portals=3:4:0", "portals=3:4:60:1", "portals=x"})
        EXPECT_EQ(RunQuarrex({"edit", deep, dir + "/Out.zytrack", op}).exitCode, 64) << op;
    const std::string terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(4, 4).Serialize());
    EXPECT_EQ(RunQuarrex({"edit", terrain, dir + "/Out.zytera", "portals=3"}).exitCode, 2);
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

TEST(RenderShowClearance, DrawsTheOverlayOnlyWhenAsked) {
    const std::string dir = fixture::TempDir("cli-render-clearance");
    const std::string in = test::WriteTrackOverGround(dir + "/Low.zytrack", [](int, int) { return 4.0f; });
    // Each picture uses the same size, camera and hidden textures, so the files can be compared
    // byte for byte and a difference comes from the overlay.
    const std::vector<std::string> view = {"--size", "64x48", "--camera", "0,60,0,-90,0", "--hide", "textures"};
    const auto render = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"render", in, dir + "/" + out};
        args.insert(args.end(), view.begin(), view.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return fixture::RunQuarrex(args);
    };
    const auto plain = render("Plain.png", {});
    // Only a failure that names OpenGL skips the test, as on a machine that cannot render; any
    // other failure is caught by the next check.
    if (plain.exitCode == 2 && plain.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << plain.err;
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(render("Shown.png", {"--show", "clearance"}).exitCode, 0);
    ASSERT_EQ(render("Clear.png", {"--show", "clearance", "--min", "-50"}).exitCode, 0);
    EXPECT_NE(fixture::ReadFile(dir + "/Shown.png"), fixture::ReadFile(dir + "/Plain.png"));
    EXPECT_EQ(fixture::ReadFile(dir + "/Clear.png"), fixture::ReadFile(dir + "/Plain.png"))
        << "nothing closer than -50 m: the overlay draws nothing";
    EXPECT_EQ(render("Bad.png", {"--show", "tunnels"}).exitCode, 64);
    EXPECT_EQ(render("Bad.png", {"--show", "clearance", "--min", "x"}).exitCode, 64);
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::vector<uint8_t>& png) {
    // The signature takes 8 bytes, then the first chunk's length and type 4 each, so width starts
    // at 16 and height at 20, ending at byte 24.
    if (png.size() < 24) return {0, 0};
    const auto be = [&](std::size_t at) {
        // PNG stores numbers high byte first: 0, 0, 1, 64 gives 1 x 256 + 64 = 320. Widening
        // before the shift keeps a high byte of 128 or more from overflowing int.
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    return {be(16), be(20)};
}

TEST(ClearancePlot, DrawsTheProfileChartIntoAPicture) {
    const std::string dir = fixture::TempDir("cli-clearance-plot");
    const std::string in =
        test::WriteTrackOverGround(dir + "/T.zytrack", [](int col, int) { return col == 2 ? 8.0f : 0.0f; });
    const auto r = fixture::RunQuarrex({"clearance", in, "--plot", dir + "/Chart.png", "--size", "320x120"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(r.out.rfind("{\"threshold\": 2", 0), 0u) << "the report is printed as ever";
    EXPECT_EQ(PngSize(fixture::ReadFile(dir + "/Chart.png")), (std::pair<uint32_t, uint32_t>{320, 120}));
    ASSERT_EQ(fixture::RunQuarrex({"clearance", in, "--plot", dir + "/Default.png"}).exitCode, 0);
    EXPECT_EQ(PngSize(fixture::ReadFile(dir + "/Default.png")), (std::pair<uint32_t, uint32_t>{960, 360}));
    const struct {
        std::vector<std::string> args;
        int exit;
    } mistakes[] = {
        {{"clearance", in, "--size", "320x120"}, 64},
        {{"clearance", in, "--plot", dir + "/Chart.jpg"}, 64},
        {{"clearance", in, "--plot", dir + "/C.png", "--size", "0x5"}, 64},
        {{"clearance", in, "--plot", dir}, 64},
    };
    for (const auto& m : mistakes) EXPECT_EQ(fixture::RunQuarrex(m.args).exitCode, m.exit) << m.args.back();
}

}  // namespace
}  // namespace zq
