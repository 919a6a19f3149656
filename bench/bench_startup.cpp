// Start-up: the editor's first painted frame on the demo track against a bare
// QOpenGLWidget window's first frame (bench/bare_gl_window.cpp), both run as
// whole processes on the same X display, alternately, with a fresh home
// folder. The time is from the spawn to the moment each process reports its
// first frame on screen (ZQ_REPORT_FIRST_FRAME), swapped to the window. Goal:
// the editor within 1.5x. Without a session bus the program runs itself
// again under dbus-run-session, so that both programs find one as on a
// desktop, and without a display under xvfb-run.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using zq::bench::RunProcess;

// The steps each program reports on its way to the first frame, in ms from
// its spawn, gathered over the runs.
using PhaseTimes = std::map<std::string, std::vector<double>>;

// Milliseconds from the spawn to the reported first frame, or -1 when the
// program printed no report; `size` gets the reported view size, `phases`
// the steps reported before it.
double FirstFrameMillis(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& env, std::string* size = nullptr,
                        PhaseTimes* phases = nullptr) {
    const auto spawned = std::chrono::steady_clock::now();
    const zq::bench::ProcessRun run = RunProcess(program, args, env);
    const auto sinceSpawn = [&](long long ns) {
        const auto t = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
        return std::chrono::duration<double, std::milli>(t - spawned).count();
    };
    const std::size_t at = run.out.find("first-frame ");
    if (!run.ok || at == std::string::npos) return -1;
    std::istringstream lines(run.out);
    for (std::string word; lines >> word;) {
        if (word != "phase") continue;
        std::string name;
        long long ns = 0;
        if (lines >> name >> ns && phases) (*phases)[name].push_back(sinceSpawn(ns));
    }
    std::istringstream line(run.out.substr(at + 12));
    long long ns = 0;
    std::string reportedSize;
    line >> ns >> reportedSize;
    if (size) *size = reportedSize;
    return sinceSpawn(ns);
}

// "name 12.3, ..." in the order of their medians.
std::string PhaseMedians(const PhaseTimes& phases) {
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [name, times] : phases) order.emplace_back(zq::bench::Median(times), name);
    std::sort(order.begin(), order.end());
    std::string text;
    char buf[64];
    for (const auto& [ms, name] : order) {
        std::snprintf(buf, sizeof buf, "%s%s %.1f", text.empty() ? "" : ", ", name.c_str(), ms);
        text += buf;
    }
    return text;
}

bool Flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == flag) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string selfPath = self.string();
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !Flag(argc, argv, "--under-dbus")) {
        execlp("dbus-run-session", "dbus-run-session", "--", selfPath.c_str(), "--under-dbus",
               static_cast<char*>(nullptr));
        std::printf("start-up: no session bus and no dbus-run-session: both programs run without a bus\n");
    }
    if (!std::getenv("DISPLAY")) {
        if (Flag(argc, argv, "--under-xvfb")) {
            std::printf("start-up: no X display even under xvfb-run\n");
            return 1;
        }
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", selfPath.c_str(), "--under-dbus",
               "--under-xvfb", static_cast<char*>(nullptr));
        std::printf("start-up: no X display and no xvfb-run\n");
        return 1;
    }
    const fs::path dir = self.parent_path();
    const std::string editor = (dir.parent_path() / "ZyntraQuarrex").string();
    const std::string bare = (dir / "bare_gl_window").string();
    const fs::path home = fs::temp_directory_path() / ("zq-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const std::string track = (home / "Demo.zytrack").string();
    fs::copy_file(fs::path(ZQ_SOURCE_DIR) / "data" / "tracks" / "Demo.zytrack", track);
    const std::vector<std::string> env = {
        "ZQ_REPORT_FIRST_FRAME=1",
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_CACHE_HOME=" + (home / "cache").string(),
        "XDG_RUNTIME_DIR=" + (home / "run").string(),
    };

    // The bare window gets the size of the editor's 3D view.
    std::string size;
    if (FirstFrameMillis(editor, {track}, env, &size) < 0 || size.find('x') == std::string::npos) {
        std::printf("start-up: the editor reported no first frame (%s)\n", editor.c_str());
        fs::remove_all(home);
        return 1;
    }
    const std::string width = size.substr(0, size.find('x')), height = size.substr(size.find('x') + 1);
    FirstFrameMillis(bare, {width, height}, env);  // both programs' files are in the page cache now

    std::vector<double> allEditor, allBare;
    PhaseTimes editorPhases, barePhases;
    bool failed = false;
    const zq::bench::RatioSpread s = zq::bench::RepeatNearGoal(
        [&] {
            std::vector<double> e, b;
            for (int i = 0; i < 5; ++i) {  // alternately: a busy machine slows both alike
                b.push_back(FirstFrameMillis(bare, {width, height}, env, nullptr, &barePhases));
                e.push_back(FirstFrameMillis(editor, {track}, env, nullptr, &editorPhases));
                failed = failed || b.back() < 0 || e.back() < 0;
            }
            allEditor.insert(allEditor.end(), e.begin(), e.end());
            allBare.insert(allBare.end(), b.begin(), b.end());
            return zq::bench::Median(e) / zq::bench::Median(b);
        },
        1.5);
    fs::remove_all(home);
    if (failed) {
        std::printf("start-up: a run reported no first frame\n");
        return 1;
    }
    std::printf(
        "first frame, whole processes, %s view: bare window median %.1f ms, editor on the demo track median "
        "%.1f ms (%zu runs each)\n",
        size.c_str(), zq::bench::Median(allBare), zq::bench::Median(allEditor), allEditor.size());
    // Where the time goes, step by step (medians over every run).
    std::printf("start-up steps, median ms from the spawn: bare window %s; editor %s\n",
                PhaseMedians(barePhases).c_str(), PhaseMedians(editorPhases).c_str());
    zq::bench::PrintRatioRow("first frame: editor on the demo track / bare GL window, whole processes", s, "<=", 1.5);
    return 0;
}
