// Memory: the editor's resident size (VmRSS) once started, with the largest
// terrain it takes (512 x 512 points, in a copy of the demo track) open and
// drawn, and after File > New has removed it again; the open and New are
// done twice, to show whether each round keeps more. The real main window,
// 3D view and all, in this process on an X display; without one the program
// runs itself again under xvfb-run, and without a session bus under
// dbus-run-session (as the start-up benchmark does).

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene/TrackFile.h"
#include "shell/frmMain.h"
#include "ui/GLView.h"
#include "ui/QtPlatform.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"

namespace {

namespace fs = std::filesystem;

// The resident size in MB, from /proc/self/status.
double ResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// Heap blocks the program holds (freed ones the allocator keeps are not counted).
double HeapInUseMB() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// Answers yes to New's warning and decodes pictures as the editor does; no
// other box or dialog comes up in this run.
class YesPlatform final : public zq::Platform {
public:
    zq::MessageResult ShowMessage(const std::string&, const std::string&, zq::MessageIcon,
                                  zq::MessageButtons) override {
        return zq::MessageResult::Yes;
    }
    // Opening the terrain again after New: the track without it is let go.
    zq::SaveChoice AskSaveChanges(const std::string&, const std::string&, const std::string&) override {
        return zq::SaveChoice::Discard;
    }
    std::string ShowOpenDialog(const zq::FileDialogOptions&) override { return {}; }
    std::string ShowSaveDialog(const zq::FileDialogOptions&) override { return {}; }
    bool ChooseColour(int32_t&) override { return false; }
    bool DecodePicture(const std::vector<uint8_t>& bytes, zq::DecodedPicture& out) override {
        return pictures.DecodePicture(bytes, out);
    }
    bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
    bool OpenDocument(const std::string&) override { return false; }

    zq::QtPlatform pictures;
};

// A copy of the demo track whose terrain is 512 x 512 points of rolling hills.
bool WriteLargestTrack(const std::string& demo, const std::string& path) {
    zq::TrackData track;
    zq::FileBuffer buffer;
    if (!zq::LoadTrack(demo, track, buffer) || !track.Terra.Present) return false;
    zq::TerrainChunk& t = track.Terra;
    const int side = 512;
    t.SpacingX = t.SpacingX * static_cast<float>(t.PointsX - 1) / (side - 1);
    t.SpacingZ = t.SpacingZ * static_cast<float>(t.PointsZ - 1) / (side - 1);
    t.PointsX = t.PointsZ = side;
    t.Heights.Allocate(side, side);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col)
            t.Heights(row, col) = 8.0f * std::sin(col * 0.031f) * std::cos(row * 0.027f) + 3.0f * std::sin(row * 0.11f);
    return zq::SaveTrack(path, track, buffer).IsOk();
}

// Events handled for `ms`, with every frame asked for drawn.
void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == flag) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = fs::canonical("/proc/self/exe").string();
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !Flag(argc, argv, "--under-dbus")) {
        execlp("dbus-run-session", "dbus-run-session", "--", self.c_str(), "--under-dbus", static_cast<char*>(nullptr));
        // No dbus-run-session: on without a bus.
    }
    if (!std::getenv("DISPLAY")) {
        if (Flag(argc, argv, "--under-xvfb")) {
            std::printf("memory: no X display even under xvfb-run\n");
            return 1;
        }
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self.c_str(), "--under-dbus",
               "--under-xvfb", static_cast<char*>(nullptr));
        std::printf("memory: no X display and no xvfb-run\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-memory-" + std::to_string(getpid()));
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(name, (dir / name).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const std::string track = (dir / "Largest.zytrack").string();
    if (!WriteLargestTrack(std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack", track)) {
        std::printf("memory: could not write the 512 x 512 track\n");
        fs::remove_all(dir);
        return 1;
    }

    zq::GLView::SetDefaultSurfaceFormat();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    YesPlatform platform;
    zq::Editor editor(platform);
    zq::frmMain window(editor, true);
    platform.pictures.SetOwner(&window);
    if (!window.Form_Load({})) {
        std::printf("memory: the editor did not start\n");
        fs::remove_all(dir);
        return 1;
    }
    Settle(500);
    const double started = ResidentMB();
    const double startedInUse = HeapInUseMB();
    double open[2] = {0, 0}, afterNew[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        zq::OpenTrack(editor, window, track);
        if (editor.scene.terrain.PointsX != 512 || !editor.scene.doc.TerrainPresent) {
            std::printf("memory: the 512 x 512 track did not open\n");
            fs::remove_all(dir);
            return 1;
        }
        Settle(1500);
        open[round] = ResidentMB();
        if (editor.render.Arrays.PointsX != 512) {
            std::printf("memory: the 512 x 512 terrain was not drawn\n");
            fs::remove_all(dir);
            return 1;
        }
        window.mnuNew->trigger();
        // New opens the terrain settings for the next terrain; closed unused.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible()) w->close();
        Settle(1500);
        afterNew[round] = ResidentMB();
        if (editor.scene.doc.TerrainPresent) {
            std::printf("memory: New left the terrain in place\n");
            fs::remove_all(dir);
            return 1;
        }
    }
    fs::remove_all(dir);
    // What of the last figure is memory the program still uses, and what is
    // freed memory the allocator keeps for reuse instead of handing it back.
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "editor resident size, MB: started %.1f; 512 x 512 terrain open %.1f, after New %.1f; "
        "open again %.1f, after New again %.1f (heap in use %.1f at the start, %.1f at the end, with %.1f freed "
        "and kept by the allocator)\n",
        started, open[0], afterNew[0], open[1], afterNew[1], startedInUse, HeapInUseMB(),
        static_cast<double>(heap.fordblks) / (1024.0 * 1024.0));
    std::fflush(stdout);
    std::_Exit(0);  // the window's teardown is not measured
}
