// Draws one frame of a track or terrain file exactly as the editor's view
// would, on an offscreen GL context (no display needed), and writes it as
// PNG or JPEG by the output's extension.

#include "cli/RenderCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "commands/CommandLine.h"
#include "editing/Sculpt.h"
#include "geometry/RidePath.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "picture/JpegWrite.h"
#include "picture/PngWrite.h"
#include "platform/qt/QtPictures.h"
#include "render/EglOffscreen.h"
#include "render/Textures.h"
#include "render/modRender.h"
#include "scene/FileSystem.h"
#include "scene/TextNumbers.h"
#include "scene/World.h"
#include "workflow/mCamera.h"

namespace zq::cli {
namespace {

// What render reads, and the pictures it writes (PNG or JPEG by the extension).
const std::vector<std::string> kSceneFiles = {".zytrack", ".zytera"};
const std::vector<std::string> kPictureFiles = {".png", ".jpg", ".jpeg"};

// One picture: where it goes and how it is drawn.
struct Picture {
    std::string output;
    int32_t width = 1024;
    int32_t height = 768;
    bool camera = false;
    CameraState cameraState;
    bool overview = false;
    // The ride camera `rideAlong` metres along the track (--ride-at).
    bool rideAt = false;
    double rideAlong = 0.0;
    ViewOptions view;
};

struct RenderOptions {
    std::string input;
    Picture picture;  // the command line's; every line of a views file starts from it
    std::string viewsFile;
    std::string appFolder;
    std::string ridePattern;  // --ride: the frames' names, empty without
    double fps = 30.0;
};

// The options a picture's own: on the command line and on each line of a views file.
struct PictureFlags {
    bool camera = false, overview = false, noLights = false, clip = false, rideAt = false;
};

// "OUT_%04d.png": one %d, %0Nd or %Nd (N up to 9) for the frame's number, %%
// for a percent sign, no other conversion. The names are made here, never by
// printf, so a pattern can only ever name files.
bool RidePatternValid(const std::string& pattern) {
    int numbers = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (++i >= pattern.size()) return false;
        if (pattern[i] == '%') continue;
        if (pattern[i] == '0') ++i;
        if (i < pattern.size() && pattern[i] >= '1' && pattern[i] <= '9') ++i;
        if (i >= pattern.size() || pattern[i] != 'd') return false;
        ++numbers;
    }
    return numbers == 1;
}

std::string FrameName(const std::string& pattern, int32_t frame) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        ++i;
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        const bool zeros = pattern[i] == '0';
        if (zeros) ++i;
        std::size_t width = 0;
        if (pattern[i] >= '1' && pattern[i] <= '9') width = static_cast<std::size_t>(pattern[i++] - '0');
        std::string digits = std::to_string(frame);
        if (digits.size() < width) digits.insert(0, width - digits.size(), zeros ? '0' : ' ');
        out += digits;  // pattern[i] is the 'd'
    }
    return out;
}

bool ReadAlong(const std::string& s, double& out) {
    const std::optional<double> v = FiniteNumber(s);
    if (!v || *v < 0.0) return false;
    out = *v;
    return true;
}

bool ReadFps(const std::string& s, double& out) {
    const std::optional<double> v = FiniteNumber(s);
    if (!v || !(*v > 0.0) || *v > 240.0) return false;
    out = *v;
    return true;
}

// Keeps empty parts, so "a,,b" gives three and an empty string gives one empty part. The result is
// never an empty vector, and callers can count the parts to check the form.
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

// The number must fill the whole string. "12x" is refused, although out has already become 12, so
// out means something only when true is returned.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// "1024x768" splits into two parts; "1024" and "1x2x3" fail on the count of parts. The limits are
// tested after both numbers are stored, so a refused size still leaves w and h changed.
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
        if (!ReadFiniteSingle(p[static_cast<std::size_t>(i)], v[i])) return false;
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
        else if (name == "cursor") v.ViewCursor = false;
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

bool ReadMetres(const std::string& s, float& out) { return ReadFiniteSingle(s, out); }

// "12.345": metres as the ride's lines show them, three decimals, in the C locale.
std::string FormatMetres(double v) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// The editor's application folder as the editor finds it from beside this
// program: where it keeps its textures.
std::string ExecutableFolder() { return FindAppFolder(zq::ExecutableFolder()); }

void DeclarePictureOptions(CommandLine& args, Picture& p, PictureFlags& f) {
    args.Value(
            "--size", "WxH", "takes WIDTHxHEIGHT, each from 1 to 8192",
            [&p](const std::string& v) { return ParseSize(v, p.width, p.height); },
            "the picture's size in pixels (default 1024x768)")
        .Value(
            "--camera", "X,Y,Z,PITCH,YAW", "takes five numbers X,Y,Z,PITCH,YAW",
            [&p](const std::string& v) { return ParseCamera(v, p.cameraState); },
            "the camera's position and angles in degrees (default: reset above the centre)", &f.camera)
        .Flag("--overview", f.overview, "look straight down on the whole terrain")
        .Value(
            "--hide", "LIST", "takes a list of terrain, water, trees, supports, guidelines, track, textures, cursor",
            [&p](const std::string& v) { return Hide(v, p.view); },
            "leave these out (comma-separated): terrain, water, trees, supports, guidelines, track, textures, cursor "
            "(the terrain cursor's crosshair)")
        .Value(
            "--show", "LIST", "takes clearance", [&p](const std::string& v) { return Show(v, p.view); },
            "overlays to draw: clearance (control points too close below the track, and its tunnels)")
        .Value(
            "--min", "M", "takes a number of metres",
            [&p](const std::string& v) { return ReadMetres(v, p.view.ClearanceThreshold); },
            "the clearance threshold of --show clearance (default 2)")
        .Value(
            "--ride-at", "S", "takes a number of metres, 0 or more",
            [&p](const std::string& v) { return ReadAlong(v, p.rideAlong); },
            "the ride camera S metres along the track: the rider's view, as a frame of --ride shows it", &f.rideAt)
        .Flag("--no-lights", f.noLights, "draw without lighting")
        .Flag("--clip", f.clip, "clip the terrain to the scene area")
        .NotBoth("--camera", "--overview")
        .NotBoth("--ride-at", "--camera")
        .NotBoth("--ride-at", "--overview");
}

// A line's --camera, --overview or --ride-at replaces the command line's
// choice; the flags only add.
void ApplyFlags(Picture& p, const PictureFlags& f) {
    if (f.camera || f.overview || f.rideAt) p.rideAt = false;
    if (f.camera) {
        p.camera = true;
        p.overview = false;
    }
    if (f.overview) {
        p.overview = true;
        p.camera = false;
    }
    if (f.noLights) p.view.NoLights = true;
    if (f.rideAt) {
        p.rideAt = true;
        p.camera = false;
        p.overview = false;
    }
    if (f.clip) p.view.ClipTerrain = true;
}

std::optional<int> ParseOptions(CommandContext& ctx, RenderOptions& o) {
    bool exact = false, viewsGiven = false, outGiven = false, rideGiven = false, fpsGiven = false;
    PictureFlags flags;
    CommandLine args(ctx);
    args.Positional("FILE", o.input, "a track (.zytrack) or terrain (.zytera) file")
        .Reads(kSceneFiles)
        .Optional("OUT", o.picture.output, "the picture to write: PNG (.png) or JPEG (.jpg, .jpeg)", &outGiven)
        .Writes(kPictureFiles);
    DeclarePictureOptions(args, o.picture, flags);
    args.Flag("--exact", exact,
              "draw every cell of the terrain, however far (default: distant ground from fewer points)")
        .Text("--views", "VIEWS.txt", o.viewsFile,
              "many pictures in one run: a line for each, OUT and its own options (these options apply to every line)",
              &viewsGiven)
        .Text("--app-folder", "DIR", o.appFolder, "where teratextures/ is (default: the folder of quarrex)")
        .Text("--ride", "OUT_%04d.png", o.ridePattern,
              "ride the track: a frame every 1/FPS seconds at the train's speed, numbered from 0 into the name's "
              "%d (%04d: four digits)",
              &rideGiven)
        .Value(
            "--fps", "FPS", "takes a number of frames per second above 0, at most 240",
            [&o](const std::string& v) { return ReadFps(v, o.fps); }, "the ride's frames per second (default 30)",
            &fpsGiven)
        .NotBoth("OUT", "--views")
        .NotBoth("OUT", "--ride")
        .NotBoth("--views", "--ride")
        .NotBoth("--ride", "--ride-at")
        .NotBoth("--ride", "--camera")
        .NotBoth("--ride", "--overview")
        .Needs("--fps", "--ride");
    if (const auto done = args.Parse()) return done;
    if (viewsGiven && o.viewsFile.empty()) return UsageError(ctx, "--views needs a file name");
    if (!outGiven && !viewsGiven && !rideGiven) return UsageError(ctx, "missing OUT");
    ApplyFlags(o.picture, flags);
    if (rideGiven && !RidePatternValid(o.ridePattern))
        return UsageError(ctx, "--ride takes a name with one %d, %0Nd or %Nd for the frame's number (got '" +
                                   ShownWord(o.ridePattern) + "')");
    if (rideGiven) o.picture.output = FrameName(o.ridePattern, 0);
    o.picture.view.ExactTerrain = exact;
    if (o.appFolder.empty()) o.appFolder = ExecutableFolder();
    return std::nullopt;
}

// The words of a line: split at blanks, a "double-quoted" word may hold them.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    // A quote counts only at the start of a word; inside one it is an ordinary character. "my
    // pic.png" in quotes is one word, and a pair of quotes with nothing between gives an empty
    // word. Text directly after a closing quote starts a new word. '\r' counts as a blank, so
    // lines ending in CRLF read the same.
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Reached when only blanks were left; without it line[i] below would be read past the last
        // character and add an empty word.
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return false;
            word = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Every picture of a views file, each line read like the command line's
// picture options, before anything is drawn: a mistake on any line draws nothing.
int ReadViews(CommandContext& ctx, const RenderOptions& o, std::vector<Picture>& pictures) {
    std::vector<uint8_t> bytes;
    if (const Status read = ReadWholeFile(o.viewsFile, bytes); !read) {
        ctx.err << "quarrex: " << o.viewsFile << ": " << read.Message() << "\n";
        return kExitLoadFailed;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    for (int32_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> words;
        const std::string where = o.viewsFile + ":" + std::to_string(number) + ": ";
        if (!SplitWords(line, words)) return UsageError(ctx, where + "a quote is not closed");
        if (words.empty() || words[0][0] == '#') continue;  // blank lines and comments
        Picture p = o.picture;
        PictureFlags flags;
        CommandContext lineCtx{words, ctx.out, ctx.err, ctx.command};
        CommandLine args(lineCtx);
        args.Positional("OUT", p.output, "the picture to write");
        DeclarePictureOptions(args, p, flags);
        if (const std::string problem = args.ParseWords(); !problem.empty()) return UsageError(ctx, where + problem);
        ApplyFlags(p, flags);
        pictures.push_back(p);
    }
    if (pictures.empty()) return UsageError(ctx, o.viewsFile + ": names no picture");
    return kExitOk;
}

// High above the centre looking straight down, far enough for the whole
// square (and the highest ground) to fit the picture.
CameraState OverviewCamera(int32_t width, int32_t height) {
    // Half the view's height at distance 1 is tan(22.5 degrees), about 0.414, so a square picture
    // needs about 2.41 times kTerrainHalfSize.
    const double halfFov = std::tan(22.5 * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    // A picture taller than wide sees less across than up, so its aspect sets the distance:
    // 500x1000 has aspect 0.5 and doubles it. Wider pictures are capped at 1 because their height
    // is then the limit.
    const double distance = kTerrainHalfSize / (halfFov * std::min(1.0, aspect));
    CameraState c;
    c.CameraPitch = -90.0f;
    c.CameraYaw = 0.0f;
    // The 1.02 leaves a margin of two percent at the edges. Adding kHeightCeiling measures the
    // distance from the highest ground and not from height 0, so raised corners stay in the frame.
    c.CameraPos = {0.0f, static_cast<float>(distance * 1.02 + kHeightCeiling), 0.0f};
    return c;
}

// The ride's frames (--ride) or the ride camera of each --ride-at picture,
// on the one ride path the editor's ride camera follows too.
int PlaceRideCameras(CommandContext& ctx, const RenderOptions& o, const TrackTrace* trace,
                     std::vector<Picture>& pictures) {
    const bool any = !o.ridePattern.empty() ||
                     std::any_of(pictures.begin(), pictures.end(), [](const Picture& p) { return p.rideAt; });
    if (!any) return kExitOk;
    const RidePath ride = trace ? RidePath(*trace) : RidePath();
    if (ride.Empty()) {
        ctx.err << "quarrex: " << o.input << ": the file holds no track to ride\n";
        return kExitLoadFailed;
    }
    if (!o.ridePattern.empty()) {
        const Picture model = pictures.front();
        const int32_t frames = ride.FrameCount(o.fps);
        pictures.clear();
        pictures.reserve(static_cast<std::size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            Picture p = model;
            p.output = FrameName(o.ridePattern, i);
            p.rideAt = true;
            p.rideAlong = ride.AlongAtFrame(i, o.fps);
            pictures.push_back(p);
        }
    }
    for (Picture& p : pictures) {
        if (!p.rideAt) continue;
        p.cameraState = RideCameraState(ride.PoseAt(p.rideAlong));
        p.camera = true;
        p.overview = false;
    }
    return kExitOk;
}

}  // namespace

int RunRender(CommandContext& ctx) {
    RenderOptions o;
    if (const auto done = ParseOptions(ctx, o)) return *done;
    if (const int check = CheckInputFile(ctx, o.input, kSceneFiles); check != kExitOk) return check;
    std::vector<Picture> pictures;
    if (o.viewsFile.empty()) {
        pictures.push_back(o.picture);
    } else if (const int read = ReadViews(ctx, o, pictures); read != kExitOk) {
        return read;
    }
    for (const Picture& p : pictures)
    // A ride's frames share the first one's folder and extension.
        if (const int check = CheckOutputFile(ctx, p.output, kPictureFiles); check != kExitOk)
            return check;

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

    if (const int ride = PlaceRideCameras(ctx, o, doc.TrackLoaded ? &trace : nullptr, pictures); ride != kExitOk)
        return ride;
    // One context for every picture: the textures are loaded and the terrain
    // laid out once; each picture only sizes the frame and draws it.
    const Picture& first = pictures.front();
    OffscreenSurface surface(first.width, first.height);
    RenderState state;
    if (!StartRenderer(state, surface, static_cast<float>(first.width), static_cast<float>(first.height),
                       first.view.NoLights)) {
        ctx.err << "quarrex: render: no offscreen OpenGL context (" << surface.Error() << ")\n";
        return kExitLoadFailed;
    }
    HeadlessPlatform platform;
    cDIBSection image;
    if (doc.TerrainPresent) LoadTerrainTextures(state.Textures, terrain, doc.AppFolder, image, platform);

    const EditorColorTable colors = DefaultEditorColors();
    const SculptSettings sculpt;
    int result = kExitOk;
    for (const Picture& p : pictures) {
        if (p.width != surface.Width() || p.height != surface.Height()) {
            surface.Resize(p.width, p.height);
            ResizeGLScene(p.width, p.height, kFarPlane);
        }
        ApplyLighting(p.view.NoLights);
        CameraState camera;
        if (p.camera)
            camera = p.cameraState;
        else if (p.overview)
            camera = OverviewCamera(p.width, p.height);
        else
            ResetCamera(camera, terrain, doc);
        Vector3D cursor{0.0f, 0.0f, 0.0f};
        RenderScene(state, RenderInputs{doc, terrain, mesh, file.track, trace, p.view, colors, camera, cursor,
                                        sculpt.SculptSize});
        const std::vector<uint8_t> rgb = surface.ReadPixelsRGB();

        // A picture that cannot be written is reported; the others are still drawn.
        const bool png = HasExtension(p.output, ".png");
        const Result<std::vector<uint8_t>> bytes = png ? EncodePng(PngPicture::Rgb8(p.width, p.height, rgb))
                                                       : EncodeJpeg(p.width, p.height, rgb, kJpegQuality);
        const Status written = bytes ? WriteFileAtomic(p.output, *bytes) : bytes.Error();
        if (!written) {
            ctx.err << "quarrex: " << p.output << ": " << written.Message() << "\n";
            result = kExitLoadFailed;
            continue;
        }
        ctx.out << "wrote " << p.output << " (" << p.width << "x" << p.height << ")";
        if (p.rideAt) ctx.out << " at " << FormatMetres(p.rideAlong) << " m";
        ctx.out << "\n";
    }
    StopRenderer(state);
    return result;
}

}  // namespace zq::cli
