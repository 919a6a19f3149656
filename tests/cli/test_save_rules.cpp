// What every quarrex command that writes does with the name it is given:
// odd names are refused before any work, a read-only file is not replaced,
// and an input no valid file could be is refused before it is read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Fixture.h"
#include "RunProcess.h"

namespace zq {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::RunQuarrex;

// The full paths go into a set so that two listings compare equal whatever order the directory
// iterator yields. Only names are recorded: a file rewritten in place leaves the listing
// unchanged, so content needs its own check.
std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
    return names;
}

// Counts newline characters, so a message that lacks its final newline gives 0. Expecting 1
// therefore demands a single line that is also terminated.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A command that writes, with "OUT" where its output name goes.
struct Writing {
    const char* name;
    // "IN:tga" is a third placeholder; Args() points it at painted.tga in the output folder. No
    // test creates that file, so a command that painted it before judging the OUT name would show
    // up in Listing(dir).
    std::vector<std::string> args;  // "IN:track" / "IN:terrain" stand for the inputs
    // Both extensions carry their dot because the tests append them straight to a base name.
    const char* good;               // an extension it writes
    const char* wrong;              // one it does not write (for this input)
    // Rows that leave this value out get true from the initializer; only texture-apply sets it to
    // false.
    bool runsWhenGood = true;       // false where a good run reaches outside the test folder
};

// The table is built on the first call and lives until exit, so the returned reference stays
// valid. Right and wrong extensions depend on the input as well as the command: .zytrack is good
// for resave-track and wrong for resave-terrain.
const std::vector<Writing>& Commands() {
    static const std::vector<Writing> commands = {
        {"resave-track", {"resave", "IN:track", "OUT"}, ".zytrack", ".zytera"},
        {"resave-terrain", {"resave", "IN:terrain", "OUT"}, ".zytera", ".zytrack"},
        {"edit", {"edit", "IN:terrain", "OUT", "raise=1"}, ".zytera", ".zytrack"},
        {"edit-track", {"edit", "IN:track", "OUT", "raise=1"}, ".zytrack", ".bmp"},
        {"convert", {"convert", "IN:terrain", "OUT"}, ".obj", ".webp"},
        {"generate", {"generate", "OUT", "--seed", "3"}, ".zytera", ".obj"},
        {"trees", {"trees", "IN:track", "OUT", "--seed", "3"}, ".zytrack", ".zytera"},
        {"texture", {"texture", "IN:terrain", "OUT", "--seed", "3"}, ".tga", ".png"},
        {"texture-apply",
         {"texture", "IN:terrain", "IN:tga", "--seed", "3", "--apply", "OUT"},
         ".zytera",
         ".tga",
         false},
        {"render", {"render", "IN:terrain", "OUT", "--size", "16x12"}, ".png", ".bmp"},
        {"render-jpeg", {"render", "IN:terrain", "OUT", "--size", "16x12"}, ".jpg", ".tga"},
    };
    return commands;
}

// Inputs and outputs live in separate folders, so whatever appears in dir beyond what a test put
// there came from the command under test.
class SaveRules : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-save-rules");
        inputs = fixture::TempDir("cli-save-rules-in");
        track = fixture::WriteFile(inputs + "/Sample.zytrack", fixture::SampleTrack());
        terrain = fixture::WriteFile(inputs + "/Ground.zytera", fixture::TerraChunk(3, 2).Serialize());
    }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove_all(inputs);
    }

    std::vector<std::string> Args(const Writing& w, const std::string& out) const {
        std::vector<std::string> args;
        for (const std::string& a : w.args) {
            // Placeholders match whole arguments only; anything else, such as "--seed" or "3", is
            // passed through unchanged.
            if (a == "OUT")
                args.push_back(out);
            else if (a == "IN:track")
                args.push_back(track);
            else if (a == "IN:terrain")
                args.push_back(terrain);
            else if (a == "IN:tga")
                args.push_back(dir + "/painted.tga");
            else
                args.push_back(a);
        }
        return args;
    }

    std::string dir, inputs, track, terrain;
};

TEST_F(SaveRules, OddOutputNamesAreRefusedWithUsageAndNothingIsWritten) {
    for (const Writing& w : Commands()) {
        SCOPED_TRACE(w.name);
        // Made before the snapshot below, so both folders belong to the expected listing. For
        // resave-track this one is folder.zytrack, whose name alone would pass an extension check.
        fs::create_directory(dir + "/folder" + w.good);  // a folder with the right extension
        fs::create_directory(dir + "/plain");
        const struct {
            const char* what;
            std::string out;
        } odd[] = {
            {"empty", ""},
            {"folder", dir + "/plain"},
            {"folder with the extension", dir + "/folder" + w.good},
            {"trailing slash", dir + "/out" + w.good + "/"},
            {"no extension", dir + "/out"},
            {"text file", dir + "/out.txt"},
            {"extension this command does not write", dir + "/out" + w.wrong},
            {"extension inside the name only", dir + "/out" + w.good + ".bak"},
        };
        // One snapshot serves all the cases, so a file left by one of them also fails those that
        // follow.
        const std::set<std::string> before = Listing(dir);
        for (const auto& c : odd) {
            const auto r = RunQuarrex(Args(w, c.out));
            // A name that can be judged from the command line alone gives 64; the read-only and
            // oversized files in the other tests give 2.
            EXPECT_EQ(r.exitCode, 64) << c.what << ": " << r.err;
            EXPECT_EQ(Lines(r.err), 1) << c.what << ": " << r.err;
            // Searching for an empty string succeeds in any text, so the check would prove nothing
            // for the empty name.
            if (!c.out.empty()) {
                EXPECT_NE(r.err.find(c.out), std::string::npos) << c.what << ": " << r.err;
            }
            EXPECT_EQ(Listing(dir), before) << c.what << ": a file was written anyway";
        }
        // The same arguments with a good name must succeed, which shows that the refusals above
        // came from the name and not from the rest of the command.
        if (w.runsWhenGood) {
            const std::string out = dir + "/Good" + w.good;
            const auto r = RunQuarrex(Args(w, out));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(fs::is_regular_file(out));
            EXPECT_GT(fs::file_size(out), 0u);
        }
        // Several commands share an extension, so without this wipe a later one would find the
        // earlier Good file already in place. remove_all deletes dir itself too, hence the create
        // call.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

TEST_F(SaveRules, AReadOnlyTargetIsRefusedAndKeptByteForByte) {
    const Bytes old = {'k', 'e', 'e', 'p'};
    for (const Writing& w : Commands()) {
        SCOPED_TRACE(w.name);
        const std::string out = fixture::WriteFile(dir + "/Locked" + w.good, old);
        // Clearing the write bits does not by itself prevent replacement: renaming a new file over
        // this one needs write permission on the folder only. The refusal has to come from a check
        // of the target.
        ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
        const std::set<std::string> before = Listing(dir);
        const auto r = RunQuarrex(Args(w, out));
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(out), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
        EXPECT_EQ(fixture::ReadFile(out), old);
        // Also catches a temporary file left beside the target.
        EXPECT_EQ(Listing(dir), before);
        // Deleting needs write access to the folder, not to the file, so this works on mode 0444.
        // It clears the name for the next command with the same extension.
        fs::remove(out);
    }
    // Reached through a link, the file is just as read-only.
    const std::string locked = fixture::WriteFile(dir + "/Locked.zytrack", old);
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    // The link's target is relative and resolves against the link's own folder, that is, to
    // dir/Locked.zytrack.
    fs::create_symlink("Locked.zytrack", dir + "/Link.zytrack");
    const auto r = RunQuarrex({"resave", track, dir + "/Link.zytrack"});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(fixture::ReadFile(locked), old);
    // Replacing the link with a regular file would leave the locked bytes intact, so the
    // comparison above could not notice it.
    EXPECT_TRUE(fs::is_symlink(dir + "/Link.zytrack"));
}

// A file whose size alone says it cannot be valid (a sparse file, so the
// test writes nothing to disk).
std::string HugeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // EXPECT is used because the ASSERT macros return without a value and would not compile in a
    // function that returns a string.
    EXPECT_GE(fd, 0) << path;
    // 300 << 20 is 314,572,800 bytes, above the 268,435,456 of 256 MB. Growing a file this way
    // leaves a hole that reads as zeros.
    EXPECT_EQ(::ftruncate(fd, off_t{300} << 20), 0);
    ::close(fd);
    return path;
}

TEST_F(SaveRules, AnInputLargerThanAnyValidOneIsRefusedBeforeReading) {
    const std::string out = dir + "/out";
    const struct {
        // HUGE stands for the main input in some rows and for the file behind --into, --track or
        // --preset in others, so secondary files must meet the same limit.
        std::vector<std::string> args;
        std::string huge;
    } cases[] = {
        {{"info", "HUGE"}, inputs + "/huge.zytrack"},
        {{"heights", "HUGE"}, inputs + "/huge.zytera"},
        {{"resave", "HUGE", out + ".zytera"}, inputs + "/huge.zytera"},
        {{"edit", "HUGE", out + ".zytrack", "reset"}, inputs + "/huge.zytrack"},
        {{"convert", "HUGE", out + ".zytera"}, inputs + "/huge.ter"},
        {{"convert", "HUGE", out + ".zytera", "--heightmap"}, inputs + "/huge.bmp"},
        {{"convert", "HUGE", out + ".zytera"}, inputs + "/huge.jpg"},
        {{"convert", "HUGE", out + ".zytera"}, inputs + "/huge.tga"},
        {{"convert", terrain, out + ".zytrack", "--into", "HUGE"}, inputs + "/huge.zytrack"},
        {{"convert", terrain, out + ".3ds", "--track", "HUGE"}, inputs + "/huge.zytrack"},
        {{"trace", "HUGE"}, inputs + "/huge.zytrack"},
        {{"trees", "HUGE", out + ".zytrack"}, inputs + "/huge.zytrack"},
        {{"generate", out + ".zytera", "--track", "HUGE"}, inputs + "/huge.zytrack"},
        {{"texture", terrain, out + ".tga", "--preset", "HUGE"}, inputs + "/huge.zyqcp"},
        {{"render", "HUGE", out + ".png"}, inputs + "/huge.zytrack"},
    };
    for (const auto& c : cases) {
        HugeFile(c.huge);
        std::vector<std::string> args = c.args;
        // Both values must be std::string, since std::replace deduces one type for the old and the
        // new value.
        std::replace(args.begin(), args.end(), std::string("HUGE"), c.huge);
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << c.huge << ": " << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        // The path joined to the message proves that the oversized file is blamed, not the valid
        // terrain some rows pass beside it.
        EXPECT_NE(r.err.find(c.huge + ": file is larger than 256 MB"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir)) << args[0] << " wrote something";
        // Several rows reuse a path, and each makes its own file afresh.
        fs::remove(c.huge);
    }
}

}  // namespace
}  // namespace zq
