// quarrex render --views: what each picture after the first costs in one
// run, against a frame of the same view drawn, read back and PNG-encoded in
// a running process. The extra cost is taken from whole processes, one run
// of 1 picture against one of 11, so start-up and the load cancel out.
// Goal: <= 1.2x.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "picture/PngWrite.h"
#include "platform/qt/QtPictures.h"
#include "render/EglOffscreen.h"
#include "render/Textures.h"
#include "render/modRender.h"
#include "scene/TrackFile.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kExtra = 10;
const char* const kCamera = "95,32,235,-8,36";  // the README's picture

// One frame of the demo track in this process, read back and encoded, in ms.
double InProcessPicture(const std::string& demo, const std::string& appFolder) {
    using namespace zq;
    TrackData track;
    FileBuffer buffer;
    if (!LoadTrack(demo, track, buffer)) return -1;
    DocumentState doc;
    doc.AppFolder = appFolder;
    Terrain terrain = static_cast<const Terrain&>(track.Terra);
    doc.TerrainPresent = true;
    TrackTrace trace;
    doc.TrackLoaded = TraceTrack(track, trace);
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    OffscreenSurface surface(kWidth, kHeight);
    RenderState state;
    if (!StartRenderer(state, surface, kWidth, kHeight, false)) return -1;
    HeadlessPlatform platform;
    cDIBSection image;
    LoadTerrainTextures(state.Textures, terrain, doc.AppFolder, image, platform);
    const ViewOptions view;
    const EditorColorTable colors = DefaultEditorColors();
    CameraState camera;
    camera.CameraPos = {95.0f, 32.0f, 235.0f};
    camera.CameraPitch = -8.0f;
    camera.CameraYaw = 36.0f;
    Vector3D cursor{};
    auto picture = [&] {
        RenderScene(state, RenderInputs{doc, terrain, mesh, track, trace, view, colors, camera, cursor, 1});
        const std::vector<uint8_t> rgb = surface.ReadPixelsRGB();
        if (!EncodePng(PngPicture::Rgb8(kWidth, kHeight, rgb))) std::printf("PNG encoding failed\n");
    };
    picture();  // the arrays are laid out once
    const double ms = bench::MedianMillis(9, picture);
    StopRenderer(state);
    return ms;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    using namespace zq;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path().parent_path();
    const std::string quarrex = (here / "quarrex").string();
    const std::string demo = (here / "tracks" / "Demo.zytrack").string();
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-views-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto views = [&](int pictures) {
        const std::string path = (dir / ("views" + std::to_string(pictures) + ".txt")).string();
        std::ofstream out(path);
        for (int i = 0; i < pictures; ++i)
            out << (dir / ("p" + std::to_string(i) + ".png")).string() << " --camera " << kCamera << "\n";
        return path;
    };
    const std::string one = views(1), many = views(1 + kExtra);
    const std::vector<std::string> size = {"--size", std::to_string(kWidth) + "x" + std::to_string(kHeight)};
    auto run = [&](const std::string& list) {
        std::vector<std::string> args = {"render", demo, "--views", list};
        args.insert(args.end(), size.begin(), size.end());
        return bench::RunProcess(quarrex, args);
    };
    if (!run(one).ok || !run(many).ok) {
        std::printf("views: %s render --views did not run\n", quarrex.c_str());
        return 1;
    }
    const double inProcess = InProcessPicture(demo, FindAppFolder(here.string()));
    if (inProcess <= 0) {
        std::printf("views: no offscreen GL in this process\n");
        return 1;
    }
    const bench::RatioSpread s = bench::RepeatNearGoal(
        [&] {
            // Alternately, so a change in the machine's load falls on both.
            std::vector<double> a, b;
            for (int i = 0; i < 3; ++i) {
                a.push_back(run(one).millis);
                b.push_back(run(many).millis);
            }
            const double extra = (bench::Median(b) - bench::Median(a)) / kExtra;
            return extra / inProcess;
        },
        1.2);
    std::printf("one picture in process (frame, read-back, PNG): %.2f ms\n", inProcess);
    bench::PrintRatioRow("render --views: each extra picture / a frame and its PNG in a running process", s, "<=", 1.2);
    fs::remove_all(dir);
    return 0;
}
