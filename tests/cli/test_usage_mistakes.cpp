// Every command reads its command line with the same parser: a mistake in
// it exits 64 with exactly one line that names the command, the problem and
// the usage, before any file is read or written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"
#include "commands/Commands.h"

namespace zq {
namespace {

namespace fs = std::filesystem;
using fixture::RunQuarrex;

// Collects the names in one folder. A set makes the result independent of the order in which the
// iterator returns the entries, which is unspecified, so two listings can be compared directly.
std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Gives each test a folder with one file of each kind: a track, a terrain and a text file that is
// neither. Output paths used in the tests lie in the same folder, so one listing shows what a
// command leaves there.
class UsageMistakes : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-usage");
        track = fixture::WriteFile(dir + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(dir + "/Ground.zytera", fixture::TerraChunk(3, 2).Serialize());
        notes = fixture::WriteFile(dir + "/notes.txt", {'h', 'i'});
    }
    void TearDown() override { fs::remove_all(dir); }

    // "T" and "G" stand for the track and the terrain, "N" for a text file,
    // "@name" for dir + "/name".
    std::vector<std::string> Args(const std::vector<std::string>& in) const {
        std::vector<std::string> args;
        // A placeholder must be the whole argument, and '@' its first character. So '@o.zytera'
        // becomes a path in dir, while 'spin@0,0,1' and '--track' pass through unchanged.
        for (const std::string& a : in) {
            if (a == "T")
                args.push_back(track);
            else if (a == "G")
                args.push_back(terrain);
            else if (a == "N")
                args.push_back(notes);
            else if (!a.empty() && a[0] == '@')
                args.push_back(dir + "/" + a.substr(1));
            else
                args.push_back(a);
        }
        return args;
    }

    std::string dir, track, terrain, notes;
};

TEST_F(UsageMistakes, EachExits64WithOneLineAndWritesNothing) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        // the command itself
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"--bogus"}, "unknown command '--bogus'"},
        {{"help", "frobnicate"}, "unknown command 'frobnicate'"},
        // arguments missing or too many
        {{"info"}, "missing FILE"},
        {{"info", "T", "G"}, "unexpected argument"},
        {{"heights", "T", "--csv"}, "unknown option '--csv'"},
        {{"resave", "T"}, "missing OUT"},
        {{"edit", "G", "@o.zytera"}, "missing OP"},
        {{"texture", "G"}, "missing OUT.tga"},
        {{"render", "T"}, "missing OUT"},
        {{"generate", "@a.zytera", "@b.zytera"}, "unexpected argument"},
        // unknown options, and flags given a value
        {{"trace", "T", "--frames", "2"}, "unknown option '--frames'"},
        {{"trees", "T", "@t.zytrack", "-x"}, "unknown option '-x'"},
        {{"generate", "@g.zytera", "--no-water=yes"}, "--no-water takes no value"},
        {{"render", "T", "@r.png", "--clip=1"}, "--clip takes no value"},
        // an option given twice
        {{"trace", "T", "--samples", "1", "--samples", "1"}, "--samples is given more than once"},
        {{"generate", "@g.zytera", "--seed", "1", "--seed=2"}, "--seed is given more than once"},
        {{"render", "T", "@r.png", "--overview", "--overview"}, "--overview is given more than once"},
        {{"texture", "G", "@t.tga", "--apply", "@a.zytera", "--apply", "@b.zytera"}, "--apply is given more than once"},
        {{"convert", "G", "@c.obj", "--structure", "low", "--structure", "high"},
         "--structure is given more than once"},
        // a value missing, malformed or out of range
        {{"trace", "T", "--samples"}, "--samples needs a value"},
        {{"trace", "T", "--samples", "-1"}, "--samples must be a whole number from 0 to"},
        {{"generate", "@g.zytera", "--max-land", "151"},
         "--max-land must be a whole number from 10 to 150 (got '151')"},
        {{"generate", "@g.zytera", "--water-shift", "9"}, "--water-shift must be a whole number from 10 to 200"},
        {{"generate", "@g.zytera", "--seed", "4294967296"}, "--seed must be a whole number from 0 to 4294967295"},
        {{"generate", "@g.zytera", "--soften-more", "--no-cut"}, "--soften-more needs a value"},
        {{"trees", "T", "@t.zytrack", "--count", "x"}, "--count must be a whole number"},
        {{"trees", "T", "@t.zytrack", "--per-kind", "1,2,3,4"}, "--per-kind needs three whole numbers"},
        {{"texture", "G", "@t.tga", "--seed", "1.5"}, "--seed must be a whole number"},
        {{"convert", "G", "@c.obj", "--water", "129"}, "--water must be a whole number from 0 to 128"},
        {{"convert", "G", "@c.3ds", "--track-colors", "FFFFFF"}, "--track-colors takes AMBIENT,DIFFUSE,SPECULAR"},
        {{"render", "T", "@r.png", "--size", "8193x10"}, "--size takes WIDTHxHEIGHT"},
        {{"render", "T", "@r.png", "--camera", "1,2,3,4"}, "--camera takes five numbers"},
        {{"render", "T", "@r.png", "--camera", "1,2,3,4,nan"}, "--camera takes five numbers"},
        // a number no float holds
        {{"render", "T", "@r.png", "--camera", "1e39,2,3,4,5"}, "--camera takes five numbers"},
        {{"render", "T", "@r.png", "--show", "clearance", "--min", "-1e39"}, "--min takes a number of metres"},
        {{"clearance", "T", "--min", "3.5e38"}, "--min takes a number of metres"},
        {{"clearance", "T", "--min", "inf"}, "--min takes a number of metres"},
        {{"convert", "G", "@c.zytera", "--heights", "range:-1e39,1e39"}, "--heights takes range:MIN,MAX"},
        {{"convert", "G", "@c.zytera", "--heights", "fit:0,inf"}, "--heights takes range:MIN,MAX"},
        {{"convert", "G", "@c.zytera", "--heights", "metres:1e39"}, "--heights takes range:MIN,MAX"},
        {{"edit", "G", "@o.zytera", "sculpt@0,0,5:1e39:pyramid"}, "bad operation 'sculpt@0,0,5:1e39:pyramid'"},
        {{"render", "T", "@r.png", "--hide", "trees,sky"}, "--hide takes a list"},
        // options that contradict
        {{"trees", "T", "@t.zytrack", "--count", "3", "--per-kind", "1,1,1"}, "give --count or --per-kind, not both"},
        {{"render", "T", "@r.png", "--camera", "0,9,0,0,0", "--overview"}, "give --camera or --overview, not both"},
        {{"convert", "G", "@c.zytera", "--water", "3", "--no-water"}, "give --water or --no-water, not both"},
        {{"convert", "G", "@c.zytera", "--picture", "--heightmap"}, "give --heightmap or --picture, not both"},
        // an option the output needs
        {{"generate", "@g.zytrack"}, "needs --track TRACK"},
        {{"convert", "G", "@c.zytrack"}, "needs --into TRACK"},
        // a bad edit operation
        {{"edit", "G", "@o.zytera", "raise=1", "spin@0,0,1"}, "bad operation 'spin@0,0,1'"},
        {{"edit", "G", "@o.zytera", "sculpt@0,0,21:1"}, "bad operation 'sculpt@0,0,21:1'"},
        // a file of a kind the command does not read or write (the files of
        // options such as --track are read first and reported by the load)
        {{"info", "N"}, "not a .zytrack or .zytera file"},
        {{"trace", "G"}, "not a track (.zytrack) file"},
        {{"trees", "G", "@t.zytrack"}, "not a .zytrack file"},
        {{"trees", "T", "@t.zytera"}, "not a .zytrack file"},
        {{"convert", "N", "@c.zytera"}, "not a terrain source"},
        {{"convert", "G", "@c.webp"}, "not a terrain target"},
        {{"edit", "G", "@o.zytrack", "reset"}, "a terrain file can only be written as .zytera"},
        {{"texture", "G", "@t.png"}, "not a .tga file"},
        {{"render", "N", "@r.png"}, "not a .zytrack or .zytera file"},
        {{"render", "T", "@r.gif"}, "@r.gif"},
    };
    const std::set<std::string> before = Listing(dir);
    for (const auto& c : cases) {
        const std::vector<std::string> args = Args(c.args);
        const std::string shown = args.empty() ? "(nothing)" : args.front() + " ... " + c.args.back();
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 64) << shown << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << ": " << r.err;
        const std::string says = Args({c.says}).front();
        EXPECT_NE(r.err.find(says), std::string::npos) << shown << ": " << r.err;
        // One wording: who speaks, then the usage of what was run.
        const std::string who =
            args.empty() || args.front().rfind("--", 0) == 0 || args.front() == "frobnicate" || args.front() == "help"
                ? "quarrex: "
                : "quarrex " + args.front() + ": ";
        EXPECT_EQ(r.err.rfind(who, 0), 0u) << shown << ": " << r.err;
        EXPECT_NE(r.err.find("(usage: quarrex "), std::string::npos) << shown << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << shown << ": " << r.out;
    }
    EXPECT_EQ(Listing(dir), before) << "a mistaken command wrote a file";
}

TEST_F(UsageMistakes, HelpOnEveryCommandListsItsOptions) {
    const auto top = RunQuarrex({"--help"});
    ASSERT_EQ(top.exitCode, 0);
    const struct {
        const char* command;
        // Pieces of text that the command's help must contain. Commands with an empty list are
        // checked for the usage line and --help only.
        std::vector<const char*> options;
    } commands[] = {
        {"info", {}},
        {"heights", {}},
        {"resave", {}},
        {"edit", {"raise=A", "sculpt@X,Z,R:D[:absolute][xN]"}},
        {"trace", {"--samples N"}},
        {"convert",
         {"--heightmap", "--picture", "--structure", "--invert", "--water H", "--no-water", "--no-uv", "--track TRACK",
          "--terrain-colors", "--track-colors", "--into TRACK"}},
        {"generate",
         {"--track TRACK", "--seed N", "--max-land", "--water-shift", "--no-water", "--no-soften", "--no-cut",
          "--soften-more", "--erode"}},
        {"trees", {"--seed N", "--count N", "--per-kind A,B,C", "--min-height M", "--allow-on-track"}},
        {"texture", {"--seed N", "--preset", "--apply OUTFILE"}},
        {"render", {"--size WxH", "--camera", "--overview", "--hide", "--no-lights", "--clip", "--app-folder DIR"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        // The two blanks before the name and the one after it make this match an indented entry,
        // not part of a longer word.
        EXPECT_NE(top.out.find(std::string("  ") + c.command + " "), std::string::npos) << top.out;
        // --help anywhere on the line wins over every mistake on it.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{c.command, "--help"}, {c.command, "x", "--bogus", "-h"}}) {
            // The second line carries '--bogus' and the short -h. It must still succeed, with the
            // help on standard output and nothing on the error stream.
            const auto r = RunQuarrex(args);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(r.err.empty()) << r.err;
            EXPECT_EQ(r.out.rfind(std::string("usage: quarrex ") + c.command + " ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--help"), std::string::npos) << r.out;
            for (const char* option : c.options) EXPECT_NE(r.out.find(option), std::string::npos) << option;
        }
        // Both ways of asking must print exactly the same text, so the checks above hold for 'help
        // NAME' too.
        const auto viaHelp = RunQuarrex({"help", c.command});
        EXPECT_EQ(viaHelp.exitCode, 0);
        EXPECT_EQ(viaHelp.out, RunQuarrex({c.command, "--help"}).out);
    }
}

// A word with a control character is no name and no value: refused before
// any other check, shown with the character spelt out, nothing written.
TEST_F(UsageMistakes, AWordWithAControlCharacterIsRefusedByEveryCommand) {
    const struct {
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {{"info", "@Sample.zytrack\x01"}, "Sample.zytrack\\x01'"},
        {{"resave", "T", "@out\n.zytera"}, "out\\x0a.zytera'"},
        {{"edit", "G", "@o.zytera", "raise=1\x7f"}, "'raise=1\\x7f'"},
        {{"convert", "G", "@c.obj", "--track", "T\x1b[2J"}, "\\x1b[2J'"},
        {{"render", "T", "@r\t.png"}, "r\\x09.png'"},
        {{"texture", "G", "@t.tga", "--preset", "@p\r.zyqcp"}, "p\\x0d.zyqcp'"},
        {{"generate", "@g.zytera", "--seed=1\x02"}, "'--seed=1\\x02'"},
        {{"frob\x1bnicate"}, "unknown command 'frob\\x1bnicate'"},
    };
    const std::set<std::string> before = Listing(dir);
    for (const auto& c : cases) {
        const auto r = RunQuarrex(Args(c.args));
        EXPECT_EQ(r.exitCode, 64) << c.shown << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char ch) { return ch > 0 && ch < 0x20; }), 1) << r.err;
    }
    EXPECT_EQ(Listing(dir), before);
    // A NUL cannot pass through a program's arguments, only through the words
    // of a file or a caller of the command table.
    std::ostringstream out, err;
    const std::string truncated = dir + "/victim.zytrack";
    fixture::WriteFile(truncated, fixture::ReadFile(track));
    EXPECT_EQ(cli::RunQuarrex({"resave", track, truncated + std::string("\0.zytera", 8)}, out, err), 64);
    EXPECT_NE(err.str().find("victim.zytrack\\x00.zytera' holds a control character"), std::string::npos)
        << err.str();
    EXPECT_EQ(fixture::ReadFile(truncated), fixture::ReadFile(track));
}

// The four lines in the loop trace the same file: with the value joined by '=', with the option
// before or after the file, and with a bare '--' in front of the file. Only success and the
// presence of the count are checked, not the numbers.
TEST_F(UsageMistakes, OptionsMayComeAnywhereAndTakeTheirValueAfterAnEqualsSign) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"trace", "--samples=1", track},
                                                 {"trace", "--samples", "1", track},
                                                 {"trace", track, "--samples", "1"},
                                                 {"trace", "--", track}}) {
        const auto r = RunQuarrex(args);
        // The second word differs in all four lines, so it is enough to tell them apart.
        EXPECT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
        EXPECT_NE(r.out.find("\"rail_sample_count\""), std::string::npos);
    }
    // A value may start with "-".
    const auto r = RunQuarrex(
        {"render", terrain, dir + "/n.png", "--size", "8x8", "--camera", "-5,20,0,-10,0", "--app-folder", dir});
    // The camera value starts with a single '-' and must not be mistaken for an option. The
    // picture goes to dir, which TearDown removes.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace zq
