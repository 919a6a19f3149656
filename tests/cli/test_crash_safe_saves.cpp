// Every writer of the editor, made to fail part-way: the file that was there
// before must survive byte for byte, no temporary file may be left behind and
// the call must say it failed. Then a save killed outright at random moments
// must leave either the old file or the complete new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "Fixture.h"
#include "RunProcess.h"
#include "TerrainBuilder.h"
#include "exchange/BmpFile.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/mSave3DSObject.h"
#include "mesh/TerrainMesh.h"
#include "picture/cDIBSection.h"
#include "picture/mPictureLoader.h"
#include "picture/mSaveTGA.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

Terrain RollingTerrain(int32_t cols, int32_t rows) {
    Terrain t = test::BuildTerrain(cols, rows, 4.0f, 4.0f);
    t.GroundTexture = "teratextures\\GrassTerrain.jpg";
    t.GroundRepeats = 8.0f;
    test::SetHeights(t, [](int32_t x, int32_t z) { return static_cast<float>((x * 7 + z * 3) % 23) - 5.0f; });
    return t;
}

TrackData SampleTrackData(int32_t pointsX, int32_t pointsZ) {
    fixture::TrackOptions options;
    options.pointsX = pointsX;
    options.pointsZ = pointsZ;
    TrackData data;
    EXPECT_TRUE(DecodeTrack(fixture::SampleTrack(options), data));
    return data;
}

TerrainChunk SampleTerrainChunk() {
    TerrainChunk chunk;
    EXPECT_TRUE(ReadTerrainFileBytes(fixture::TerraChunk(24, 16).Serialize(), chunk));
    return chunk;
}

// A writer under test: writes its file at `path`, true on success.
struct Writer {
    const char* name;
    const char* extension;
    std::function<bool(const std::string& path, std::string* error)> write;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// What the writers write, built on first use (inside a test, not while the
// test table is being set up).
struct SaveInputs {
    TrackData track = SampleTrackData(20, 20);
    TerrainChunk chunk = SampleTerrainChunk();
    Terrain terrain = RollingTerrain(24, 20);
    TerrainMesh mesh;
    Model3DS model;
    cDIBSection image;
    FileBuffer buffer;

    SaveInputs() {
        BuildTerrainMesh(terrain, mesh);
        Reset3DSModel(model);
        const uint16_t material = AddMaterial(model, {0, 64, 0}, {0, 128, 0}, {0, 192, 0}, 0, 0, 0);
        BeginObjectGroup(model, "TERA", material, true, false);
        for (int i = 0; i < 200; ++i) {
            const float x = static_cast<float>(i);
            AddTriangle(model, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 1}, {0, 0}, {1, 0}, {0, 1});
        }
        FlushObjectGroup(model);
        EXPECT_TRUE(ColourMapImage(terrain, image));
    }
};

SaveInputs& Inputs() {
    static SaveInputs inputs;
    return inputs;
}

std::vector<Writer> Writers() {
    return {
        {"TrackSave", ".zytrack",
         [](const std::string& path, std::string* error) {
             const Status saved = SaveTrack(path, Inputs().track, Inputs().buffer);
             if (!saved && error) *error = saved.Message();
             return saved.IsOk();
         }},
        {"TerrainFile", ".zytera",
         [](const std::string& path, std::string* error) {
             const Status saved = SaveTerrainFile(path, Inputs().chunk, Inputs().buffer);
             if (!saved && error) *error = saved.Message();
             return saved.IsOk();
         }},
        {"ObjExport", ".obj",
         [](const std::string& path, std::string* error) {
             const Status written = WriteObjFile(path, Inputs().terrain, Inputs().mesh, ",");
             if (!written && error) *error = written.Message();
             return written.IsOk();
         }},
        {"Export3DS", ".3ds",
         [](const std::string& path, std::string* error) {
             const Status written = Write3DSFile(Inputs().model, path);
             if (!written && error) *error = written.Message();
             return written.IsOk();
         }},
        {"BmpExport", ".bmp",
         [](const std::string& path, std::string* error) {
             const Status written = WriteBmpFile(path, Inputs().image);
             if (!written && error) *error = written.Message();
             return written.IsOk();
         }},
        {"TargaExport", ".tga",
         [](const std::string& path, std::string* error) {
             std::vector<std::vector<uint8_t>> rows;
             ImageToRows(Inputs().image, rows);
             const Status written = SaveTGA(path, rows, Inputs().image.Width(), Inputs().image.Height());
             if (!written && error) *error = written.Message();
             return written.IsOk();
         }},
    };
}

class CrashSafeSave : public ::testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        dir = fixture::TempDir(std::string("crash-safe-") + GetParam().name);
        target = dir + "/saved" + GetParam().extension;
        // What a successful save writes, made in a folder of its own.
        const std::string scratch = fixture::TempDir(std::string("crash-safe-ok-") + GetParam().name);
        const std::string reference = scratch + "/saved" + GetParam().extension;
        std::string error;
        ASSERT_TRUE(GetParam().write(reference, &error)) << error;
        complete = fixture::ReadFile(reference);
        ASSERT_GT(complete.size(), 64u);
        fs::remove_all(scratch);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string dir;
    std::string target;
    Bytes complete;
};

TEST_P(CrashSafeSave, AFullDiskHalfWayKeepsThePreviousFile) {
    const Bytes previous(40, 0x5A);
    fixture::WriteFile(target, previous);
    const std::set<std::string> before = Listing(dir);
    std::string error;
    bool written;
    {
        test::FileSizeLimit full(complete.size() / 2);
        written = GetParam().write(target, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fixture::ReadFile(target), previous);
    EXPECT_EQ(Listing(dir), before);

    // The same call succeeds once there is room again (the failure was the disk).
    error.clear();
    EXPECT_TRUE(GetParam().write(target, &error)) << error;
    EXPECT_EQ(fixture::ReadFile(target), complete);
    EXPECT_EQ(Listing(dir), before);
}

// Tests run as root, for whom read-only folders stay writable; a folder that
// is really a file cannot be written into by anyone.
TEST_P(CrashSafeSave, AFolderThatCannotHoldFilesFailsAndCreatesNothing) {
    const Bytes plain = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'};
    fixture::WriteFile(dir + "/plain", plain);
    const std::set<std::string> before = Listing(dir);
    std::string error;
    EXPECT_FALSE(GetParam().write(dir + "/plain/saved" + GetParam().extension, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(fixture::ReadFile(dir + "/plain"), plain);
    EXPECT_EQ(Listing(dir), before);

    EXPECT_FALSE(GetParam().write(dir + "/missing/deeper/saved" + GetParam().extension, &error));
    EXPECT_EQ(Listing(dir), before);
}

// The last step fails: the new file is complete but cannot take the target's
// place (a folder stands there). The temporary copy must go.
TEST_P(CrashSafeSave, AFailedReplaceRemovesTheFinishedCopy) {
    fs::create_directories(target);
    fixture::WriteFile(target + "/inside", {1, 2, 3});
    const std::set<std::string> before = Listing(dir);
    std::string error;
    EXPECT_FALSE(GetParam().write(target, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(fixture::ReadFile(target + "/inside"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Listing(dir), before);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, CrashSafeSave, ::testing::ValuesIn(Writers()),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// A large track saved over a different one, the saving process killed at
// random moments: the target is always one of the two whole files.
TEST(CrashSafeSaveKilled, TheTargetIsTheOldOrTheNewFileNeverATornOne) {
    const std::string dir = fixture::TempDir("crash-safe-kill");
    const std::string target = dir + "/Big.zytrack";
    const Bytes previous = fixture::SampleTrack();

    TrackData big = SampleTrackData(2049, 2049);
    FileBuffer buffer;
    const std::string reference = dir + "/Reference.zytrack";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveTrack(reference, big, buffer));
    const auto oneSave = std::chrono::steady_clock::now() - started;
    const Bytes complete = fixture::ReadFile(reference);
    ASSERT_GT(complete.size(), 16u * 1000u * 1000u);
    fs::remove(reference);

    std::mt19937 random(20261218u);
    const int64_t windowUs =
        std::max<int64_t>(2000, std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count() * 3);
    std::uniform_int_distribution<int64_t> delay(0, windowUs);
    int sawOld = 0, sawNew = 0, leftovers = 0;
    constexpr int kTrials = 30;
    for (int trial = 0; trial < kTrials; ++trial) {
        fixture::WriteFile(target, previous);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileBuffer childBuffer;
            const bool ok = SaveTrack(target, big, childBuffer).IsOk();
            ::_exit(ok ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the save itself failed in trial " << trial;
        }

        const Bytes now = fixture::ReadFile(target);
        const bool isOld = now == previous;
        const bool isNew = now == complete;
        ASSERT_TRUE(isOld || isNew) << "trial " << trial << ": a torn file of " << now.size() << " bytes";
        sawOld += isOld;
        sawNew += isNew;
        // A process killed outright cannot clean up; its half-written copy
        // lies beside the target under a temporary name, never in its place.
        for (const std::string& name : Listing(dir)) {
            if (name == "Big.zytrack") continue;
            ++leftovers;
            fs::remove(dir + "/" + name);
        }
    }
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    std::cout << "killed saves: " << sawOld << " left the old file, " << sawNew << " the new one, " << leftovers
              << " left a temporary copy beside it\n";
    fs::remove_all(dir);
}

// ------------------------------------------------------------ quarrex ended mid-save

bool IsTemporaryName(const std::string& name) { return name.rfind(".zq-save-", 0) == 0; }

int TemporaryFiles(const std::string& dir) {
    int n = 0;
    for (const std::string& name : Listing(dir)) n += IsTemporaryName(name);
    return n;
}

// Starts quarrex with stderr to `errPath`; with `fileLimit` set, no file it
// writes may grow past that many bytes (as after `ulimit -f`).
pid_t StartQuarrex(const std::vector<std::string>& args, const std::string& errPath, rlim_t fileLimit = RLIM_INFINITY) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int err = ::open(errPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err < 0 || null < 0 || ::dup2(err, 2) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
    if (fileLimit != RLIM_INFINITY) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    std::vector<char*> argv = {const_cast<char*>(QUARREX_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUARREX_EXE, argv.data());
    ::_exit(127);
}

std::string Text(const std::string& path) {
    const Bytes bytes = fixture::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

struct SignalCase {
    const char* name;
    int signal;
    const char* extension;  // what the long save writes
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringSave : public ::testing::TestWithParam<SignalCase> {};

// A conversion of a large terrain is ended by a signal the moment its
// temporary file appears: the process ends by that signal, and leaves the
// old file and no temporary one.
TEST_P(SignalDuringSave, LeavesNoTemporaryAndTheOldFile) {
    const std::string dir = fixture::TempDir(std::string("signal-") + GetParam().name);
    const std::string out = dir + "/out";
    fs::create_directories(out);
    const std::string in = fixture::WriteFile(dir + "/Big.zytera", fixture::TerraChunk(1025, 1025).Serialize());
    const std::string target = fixture::WriteFile(out + "/Big" + GetParam().extension, {'o', 'l', 'd'});

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);
    const pid_t child = StartQuarrex({"convert", in, target}, dir + "/err.txt");
    ASSERT_GT(child, 0);

    bool seen = false;
    alignas(inotify_event) char events[4096];
    for (int rounds = 0; !seen && rounds < 600; ++rounds) {  // a minute at most, should the save never start
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t got = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; got > 0 && at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && IsTemporaryName(e->name)) seen = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    if (seen) ::kill(child, GetParam().signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(seen) << "no temporary file appeared: " << Text(dir + "/err.txt");
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before the signal came; exit "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_EQ(TemporaryFiles(out), 0);
    EXPECT_EQ(Listing(out), (std::set<std::string>{fs::path(target).filename().string()}));
    EXPECT_EQ(fixture::ReadFile(target), (Bytes{'o', 'l', 'd'}));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EachSignal, SignalDuringSave,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM, ".obj"},
                                           SignalCase{"Interrupt", SIGINT, ".obj"},
                                           SignalCase{"HangUp", SIGHUP, ".obj"},
                                           // the 3DS file is streamed while its model is built
                                           SignalCase{"TerminateStreamed3DS", SIGTERM, ".3ds"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// `ulimit -f`: the write past the limit fails like a full disk would. Without
// SIGXFSZ ignored the process would be killed with its temporary file left.
TEST(FileSizeLimitInQuarrex, AWritePastTheLimitExitsTwoNamingTheFileAndLeavesNoTemporary) {
    const std::string dir = fixture::TempDir("cli-file-limit");
    fixture::TrackOptions options;
    options.pointsX = 200;
    options.pointsZ = 200;
    const std::string track = fixture::WriteFile(dir + "/Big.zytrack", fixture::SampleTrack(options));
    const std::string terrain = fixture::WriteFile(dir + "/Big.zytera", fixture::TerraChunk(200, 200).Serialize());
    const std::string out = dir + "/out";
    fs::create_directories(out);
    const struct {
        std::vector<std::string> args;  // the output last but for options
        std::string target;
    } cases[] = {
        {{"resave", track, out + "/a.zytrack"}, out + "/a.zytrack"},
        {{"resave", terrain, out + "/a.zytera"}, out + "/a.zytera"},
        {{"edit", terrain, out + "/b.zytera", "raise=1"}, out + "/b.zytera"},
        {{"convert", terrain, out + "/c.obj"}, out + "/c.obj"},
        {{"convert", terrain, out + "/c.3ds"}, out + "/c.3ds"},
        {{"convert", terrain, out + "/c.bmp"}, out + "/c.bmp"},
        {{"generate", out + "/d.zytera", "--seed", "5"}, out + "/d.zytera"},
        {{"texture", terrain, out + "/e.tga", "--seed", "5"}, out + "/e.tga"},
    };
    const Bytes old = {'o', 'l', 'd'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.target);
        fixture::WriteFile(c.target, old);
        const std::string errPath = dir + "/err.txt";
        const pid_t child = StartQuarrex(c.args, errPath, 32 * 1024);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string err = Text(errPath);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("quarrex: " + c.target + ": ", 0), 0u) << err;
        EXPECT_NE(err.find("File too large"), std::string::npos) << err;
        EXPECT_EQ(fixture::ReadFile(c.target), old);
        EXPECT_EQ(TemporaryFiles(out), 0);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zq
