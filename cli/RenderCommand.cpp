// Draws one frame of a track or terrain file exactly as the editor's view
// would, on an offscreen GL context (no display needed), and writes it as
// PNG or JPEG by the output's extension.

#include "cli/RenderCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/CommandLine.h"
#include "editing/Sculpt.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "platform/qt/QtPictures.h"
#include "render/EglOffscreen.h"
#include "picture/JpegWrite.h"
#include "picture/PngWrite.h"
#include "render/Textures.h"
#include "render/modRender.h"
#include "scene/FileSystem.h"
#include "scene/World.h"

namespace zq::cli {
namespace {

struct RenderOptions {
    std::string input;
    std::string output;
    int32_t width = 1024;
    int32_t height = 768;
    bool camera = false;
    CameraState cameraState;
    bool overview = false;
    ViewOptions view;
    std::string appFolder;
};

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseSize(const std::string& s, int32_t& w, int32_t& h) {
    const std::vector<std::string> p = Split(s, 'x');
    return p.size() == 2 && ParseNumber(p[0], w) && ParseNumber(p[1], h) && w >= 1 && h >= 1 && w <= 8192 &&
           h <= 8192;
}

bool ParseCamera(const std::string& s, CameraState& c) {
    const std::vector<std::string> p = Split(s, ',');
    float v[5];
    if (p.size() != 5) return false;
    for (int i = 0; i < 5; ++i)
        if (!ParseNumber(p[static_cast<std::size_t>(i)], v[i]) || !std::isfinite(v[i])) return false;
    c.CameraPos = {v[0], v[1], v[2]};
    c.CameraPitch = v[3];
    c.CameraYaw = v[4];
    return true;
}

bool Hide(const std::string& list, ViewOptions& v) {
    for (const std::string& name : Split(list, ',')) {
        if (name == "terrain") v.ViewTerrain = false;
        else if (name == "water") v.ViewWater = false;
        else if (name == "trees") v.ViewTrees = false;
        else if (name == "supports") v.ViewSupports = false;
        else if (name == "guidelines") v.ViewGuidelines = false;
        else if (name == "track") v.ViewTrack = false;
        else if (name == "textures") v.ViewTextures = false;
        else return false;
    }
    return true;
}

// "--show clearance": overlays the view can show on top of the scene.
bool Show(const std::string& list, ViewOptions& v) {
    for (const std::string& name : Split(list, ',')) {
        if (name == "clearance") v.ViewClearance = true;
        else return false;
    }
    return true;
}

bool ReadMetres(const std::string& s, float& out) { return ParseNumber(s, out) && std::isfinite(out); }

// The editor's application folder as the editor finds it from beside this
// program: where it keeps its textures.
std::string ExecutableFolder() { return FindAppFolder(zq::ExecutableFolder()); }

std::optional<int> ParseOptions(CommandContext& ctx, RenderOptions& o) {
    bool noLights = false, clip = false, exact = false;
    CommandLine args(ctx);
    args.Positional("FILE", o.input, "a track (.zytrack) or terrain (.zytera) file")
        .Positional("OUT", o.output, "the picture to write: PNG (.png) or JPEG (.jpg, .jpeg)")
        .Value("--size", "WxH", "takes WIDTHxHEIGHT, each from 1 to 8192",
               [&o](const std::string& v) { return ParseSize(v, o.width, o.height); },
               "the picture's size in pixels (default 1024x768)")
        .Value("--camera", "X,Y,Z,PITCH,YAW", "takes five numbers X,Y,Z,PITCH,YAW",
               [&o](const std::string& v) { return ParseCamera(v, o.cameraState); },
               "the camera's position and angles in degrees (default: reset above the centre)", &o.camera)
        .Flag("--overview", o.overview, "look straight down on the whole terrain")
        .Value("--hide", "LIST", "takes a list of terrain, water, trees, supports, guidelines, track, textures",
               [&o](const std::string& v) { return Hide(v, o.view); },
               "leave these out (comma-separated): terrain, water, trees, supports, guidelines, track, textures")
        .Value("--show", "LIST", "takes clearance", [&o](const std::string& v) { return Show(v, o.view); },
               "overlays to draw: clearance (control points too close below the track, and its tunnels)")
        .Value("--min", "M", "takes a number of metres",
               [&o](const std::string& v) { return ReadMetres(v, o.view.ClearanceThreshold); },
               "the clearance threshold of --show clearance (default 2)")
        .Flag("--no-lights", noLights, "draw without lighting")
        .Flag("--clip", clip, "clip the terrain to the scene area")
        .Flag("--exact", exact, "draw every cell of the terrain, however far (default: distant ground from fewer points)")
        .Text("--app-folder", "DIR", o.appFolder, "where teratextures/ is (default: the folder of quarrex)")
        .NotBoth("--camera", "--overview");
    if (const auto done = args.Parse()) return done;
    o.view.NoLights = noLights;
    o.view.ClipTerrain = clip;
    o.view.ExactTerrain = exact;
    if (o.appFolder.empty()) o.appFolder = ExecutableFolder();
    return std::nullopt;
}

// High above the centre looking straight down, far enough for the whole
// square (and the highest ground) to fit the picture.
CameraState OverviewCamera(int32_t width, int32_t height) {
    const double halfFov = std::tan(22.5 * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    const double distance = kTerrainHalfSize / (halfFov * std::min(1.0, aspect));
    CameraState c;
    c.CameraPitch = -90.0f;
    c.CameraYaw = 0.0f;
    c.CameraPos = {0.0f, static_cast<float>(distance * 1.02 + kHeightCeiling), 0.0f};
    return c;
}

}  // namespace

int RunRender(CommandContext& ctx) {
    RenderOptions o;
    if (const auto done = ParseOptions(ctx, o)) return *done;
    if (const int check = CheckInputFile(ctx, o.input, {".zytrack", ".zytera"}); check != kExitOk) return check;
    if (const int check = CheckOutputFile(ctx, o.output, {".png", ".jpg", ".jpeg"}); check != kExitOk) return check;

    LoadedFile file;
    if (!LoadSceneFile(ctx, o.input, file)) return kExitLoadFailed;

    DocumentState doc;
    doc.AppFolder = o.appFolder;
    Terrain terrain;
    if (!file.isTrack || file.track.Terra.Present) {
        terrain = static_cast<const Terrain&>(file.track.Terra);
        doc.TerrainPresent = true;
    }
    TrackTrace trace;
    if (file.isTrack) doc.TrackLoaded = TraceTrack(file.track, trace);
    TerrainMesh mesh;
    if (doc.TerrainPresent) BuildTerrainMesh(terrain, mesh);

    OffscreenSurface surface(o.width, o.height);
    RenderState state;
    if (!StartRenderer(state, surface, static_cast<float>(o.width), static_cast<float>(o.height),
                       o.view.NoLights)) {
        ctx.err << "quarrex: render: no offscreen OpenGL context (" << surface.Error() << ")\n";
        return kExitLoadFailed;
    }
    HeadlessPlatform platform;
    cDIBSection image;
    if (doc.TerrainPresent) LoadTerrainTextures(state.Textures, terrain, doc.AppFolder, image, platform);

    CameraState camera;
    if (o.camera)
        camera = o.cameraState;
    else if (o.overview)
        camera = OverviewCamera(o.width, o.height);
    else
        ResetCamera(camera, terrain, doc);

    const EditorColorTable colors = DefaultEditorColors();
    const SculptSettings sculpt;
    Vector3D cursor{0.0f, 0.0f, 0.0f};
    RenderScene(state, RenderInputs{doc, terrain, mesh, file.track, trace, o.view, colors, camera, cursor,
                                    sculpt.SculptSize});
    const std::vector<uint8_t> rgb = surface.ReadPixelsRGB();
    StopRenderer(state);

    std::string why;
    const bool png = HasExtension(o.output, ".png");
    const std::vector<uint8_t> bytes = png ? EncodePng(PngPicture::Rgb8(o.width, o.height, rgb), &why)
                                           : EncodeJpeg(o.width, o.height, rgb, kJpegQuality, &why);
    if (bytes.empty() || !WriteFileAtomic(o.output, bytes, &why)) {
        ctx.err << "quarrex: " << o.output << ": " << why << "\n";
        return kExitLoadFailed;
    }
    ctx.out << "wrote " << o.output << " (" << o.width << "x" << o.height << ")\n";
    return kExitOk;
}

}  // namespace zq::cli
