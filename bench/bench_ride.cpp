// The rider's view and the train's envelope:
// - a ride frame of the demo track (the ride camera at a point of the ride,
//   drawn and read back) against a normal frame of the same view (the same
//   eye and angles without the roll), in this process: goal <= 1.05x;
// - quarrex render --ride writing 300 frames of 640 x 480 in one run against
//   300 frames of the same views through --views: goal <= 1.2x;
// - the envelope clearance of a 100,000-point track against the plain
//   clearance of the same track: goal <= 10x.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "editing/Clearance.h"
#include "geometry/RidePath.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "platform/qt/QtPictures.h"
#include "render/EglOffscreen.h"
#include "render/Textures.h"
#include "render/modRender.h"
#include "scene/TrackFile.h"
#include "tools/LongTrack.h"
#include "workflow/mCamera.h"

namespace {

using namespace zq;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int kFrames = 300;
constexpr int kPoses = 12;  // points of the ride the in-process row draws

struct Demo {
    TrackData track;
    TrackTrace trace;
    bool ok = false;
};

Demo LoadDemo(const std::string& path) {
    Demo d;
    FileBuffer buffer;
    d.ok = LoadTrack(path, d.track, buffer) && TraceTrack(d.track, d.trace);
    return d;
}

// Ride frames against normal frames of the same views, in this process.
double RideFrameRatio(const Demo& demo, const std::string& appFolder) {
    DocumentState doc;
    doc.AppFolder = appFolder;
    doc.TerrainPresent = true;
    doc.TrackLoaded = true;
    Terrain terrain = static_cast<const Terrain&>(demo.track.Terra);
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
    const RidePath ride(demo.trace);
    Vector3D cursor{};
    const auto draw = [&](const CameraState& camera) {
        RenderScene(state, RenderInputs{doc, terrain, mesh, demo.track, demo.trace, view, colors, camera, cursor, 1});
        benchmark::DoNotOptimize(surface.ReadPixelsRGB());
    };
    const auto along = [&](int i) { return ride.Length() * (i + 0.5) / kPoses; };
    const auto rideFrames = [&] {
        for (int i = 0; i < kPoses; ++i) draw(RideCameraState(ride.PoseAt(along(i))));
    };
    const auto normalFrames = [&] {
        for (int i = 0; i < kPoses; ++i) {
            CameraState c = RideCameraState(ride.PoseAt(along(i)));
            c.CameraRoll = 0.0f;
            draw(c);
        }
    };
    rideFrames();  // the arrays and chunks are laid out once
    normalFrames();
    const bench::RatioSpread s = bench::RepeatNearGoal(
        [&] {
            std::vector<double> a, b;
            for (int k = 0; k < 3; ++k) {
                a.push_back(bench::MedianMillis(1, rideFrames));
                b.push_back(bench::MedianMillis(1, normalFrames));
            }
            return bench::Median(a) / bench::Median(b);
        },
        1.05);
    StopRenderer(state);
    bench::PrintRatioRow("ride frame / a normal frame of the same view (in-process, 640x480)", s, "<=", 1.05);
    return s.median;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each row as it is measured
    namespace fs = std::filesystem;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path().parent_path();
    const std::string quarrex = (here / "quarrex").string();
    const std::string demoPath = (here / "tracks" / "Demo.zytrack").string();
    const Demo demo = LoadDemo(demoPath);
    if (!demo.ok) {
        std::printf("ride: %s did not load\n", demoPath.c_str());
        return 1;
    }
    if (RideFrameRatio(demo, FindAppFolder(here.string())) <= 0) {
        std::printf("ride: no offscreen GL in this process\n");
        return 1;
    }

    // 300 frames: the ride at the rate that gives that many, against a views
    // file of the very same eyes and angles (the roll aside).
    const RidePath ride(demo.trace);
    const double fps = (kFrames - 0.5) / ride.Duration();
    if (ride.FrameCount(fps) != kFrames) {
        std::printf("ride: %d frames at %.4f fps, not %d\n", ride.FrameCount(fps), fps, kFrames);
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zq-bench-ride-" + std::to_string(getpid()));
    fs::create_directories(dir / "ride");
    fs::create_directories(dir / "views");
    const std::string views = (dir / "views.txt").string();
    {
        std::ofstream out(views);
        for (int i = 0; i < kFrames; ++i) {
            const CameraState c = RideCameraState(ride.PoseAt(ride.AlongAtFrame(i, fps)));
            out << (dir / "views" / ("v" + std::to_string(i) + ".png")).string() << " --camera " << c.CameraPos.x << ","
                << c.CameraPos.y << "," << c.CameraPos.z << "," << c.CameraPitch << "," << c.CameraYaw << "\n";
        }
    }
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6f", fps);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const auto rideRun = [&] {
        return bench::RunProcess(quarrex, {"render", demoPath, "--ride", (dir / "ride" / "f_%04d.png").string(),
                                           "--fps", rate, "--size", size});
    };
    const auto viewsRun = [&] {
        return bench::RunProcess(quarrex, {"render", demoPath, "--views", views, "--size", size});
    };
    if (!rideRun().ok || !viewsRun().ok) {
        std::printf("ride: %s render --ride or --views did not run\n", quarrex.c_str());
        return 1;
    }
    const bench::RatioSpread frames = bench::RepeatNearGoal(
        [&] {
            // One of each after the other, so a change in the machine's load
            // falls on both; each run is some 300 frames long already.
            const double a = rideRun().millis;
            return a / viewsRun().millis;
        },
        1.2);
    bench::PrintRatioRow("render --ride, 300 frames 640x480 / the same 300 through --views", frames, "<=", 1.2);
    fs::remove_all(dir);

    // The envelope on a long loop over rolling ground 20 km across.
    TrackTrace longTrace;
    TraceTrack(tools::LongLoopTrackOfPoints(100000), longTrace);
    std::size_t points = 0;
    for (const TracedSegment& s : longTrace.Segments) points += s.Points.size();
    Terrain ground;
    ground.PointsX = ground.PointsZ = 513;
    ground.SpacingX = ground.SpacingZ = 40.0f;
    ground.Heights.Allocate(513, 513);
    for (int32_t z = 0; z < 513; ++z)
        for (int32_t x = 0; x < 513; ++x)
            ground.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) =
                static_cast<float>(8.0 + 6.0 * std::sin(0.21 * x) * std::cos(0.17 * z));
    const Envelope envelope;
    const bench::RatioSpread env = bench::RepeatNearGoal(
        [&] {
            const double plain = bench::MedianMillis(
                5, [&] { benchmark::DoNotOptimize(MeasureClearance(ground, longTrace, 2.0f).MinClearance); });
            const double withEnvelope = bench::MedianMillis(5, [&] {
                benchmark::DoNotOptimize(MeasureEnvelopeClearance(ground, longTrace, envelope, 2.0f).MinClearance);
            });
            return withEnvelope / plain;
        },
        10.0);
    std::printf("clearance of %zu trace points: plain and envelope (last repeat)\n", points);
    bench::PrintRatioRow("envelope clearance / plain clearance, 100k trace points (in-process)", env, "<=", 10.0);
    return 0;
}
