#include "cli/GenerateCommands.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "generators/CustomTexture.h"
#include "generators/RandomSource.h"
#include "generators/TerrainGenerator.h"
#include "generators/TreePlacement.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "render/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {
namespace {

constexpr int32_t kMaxSoftenMore = 1000;

// Accepts the text only when all of it is one number: "12x" stops from_chars at the x, so ptr is
// not at the end and nothing is returned. A value too big for int64_t sets ec and is refused too,
// as is a leading '+' or blank.
std::optional<int64_t> WholeNumber(std::string_view s) {
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Walks "--name value" and "--flag" options after the positional arguments;
// reports the first problem on ctx.err.
class Options {
public:
    Options(CommandContext& ctx, const char* command, std::size_t positional)
        : ctx_(ctx), command_(command), at_(positional) {}

    bool Next(std::string& name) {
        if (failed_ || at_ >= ctx_.args.size()) return false;
        name = ctx_.args[at_++];
        if (name.rfind("--", 0) != 0) return Fail("unexpected argument '" + name + "'");
        return true;
    }

    // The value after the option, a whole number within lo..hi.
    bool Integer(const std::string& name, int64_t lo, int64_t hi, int64_t& out) {
        if (at_ >= ctx_.args.size()) return Fail(name + " needs a value");
        const std::string& text = ctx_.args[at_++];
        const auto v = WholeNumber(text);
        if (!v || *v < lo || *v > hi)
            return Fail(name + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                        " (got '" + text + "')");
        out = *v;
        return true;
    }

    bool Text(const std::string& name, std::string& out) {
        if (at_ >= ctx_.args.size()) return Fail(name + " needs a value");
        out = ctx_.args[at_++];
        return true;
    }

    bool Fail(const std::string& why) {
        if (!failed_) ctx_.err << "quarrex " << command_ << ": " << why << "\n";
        failed_ = true;
        return false;
    }
    bool Unknown(const std::string& name) { return Fail("unknown option '" + name + "'"); }
    bool failed() const { return failed_; }

private:
    CommandContext& ctx_;
    const char* command_;
    std::size_t at_;
    bool failed_ = false;
};

int Usage(CommandContext& ctx, const char* name) {
    for (const Command& c : Commands())
        if (std::string(c.name) == name) return UsageError(ctx, c);
    return kExitUsage;
}

// "A,B,C": three whole numbers 0..500.
bool ParsePerKind(std::string_view text, std::array<int32_t, 3>& out) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t comma = text.find(',');
        // A comma must follow the first two numbers and must not follow the third: "1,2" fails at
        // k = 1 and "1,2,3,4" at k = 2. "5,,7" passes this test at k = 1 but then hands
        // WholeNumber an empty piece, which is refused.
        if ((k < 2) != (comma != std::string_view::npos)) return false;
        const auto n = WholeNumber(text.substr(0, comma));
        if (!n || *n < 0 || *n > 500) return false;
        // out is filled while the pieces are read, so a text that fails at a later piece leaves
        // the earlier values changed. Callers must go by the return value.
        out[k] = static_cast<int32_t>(*n);
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return true;
}

// The seed a dialog would take: the time of day, unless one is given.
uint32_t SeedOrTimeOfDay(const std::optional<int64_t>& seed) {
    return seed ? static_cast<uint32_t>(*seed) : SecondsSinceMidnight();
}

bool LoadTrackAndTrace(CommandContext& ctx, const std::string& path, TrackData& track, TrackTrace& trace) {
    if (!HasExtension(path, ".zytrack")) {
        ctx.err << "quarrex: " << path << ": not a .zytrack file\n";
        return false;
    }
    LoadedFile file;
    if (!LoadSceneFile(ctx, path, file)) return false;
    // From here on the data lives in track, so the trace has to be taken from it and no longer
    // from file.
    track = std::move(file.track);
    if (!TraceTrack(track, trace)) {
        ctx.err << "quarrex: " << path << ": the track cannot be traced (fewer than two segments or vertices)\n";
        return false;
    }
    return true;
}

// With asTrack false only data.Terra reaches the file and the rest of data is left out. That is
// how a command given a track can still write a plain terrain.
bool WriteScene(CommandContext& ctx, const std::string& path, bool asTrack, TrackData& data) {
    FileBuffer buffer;
    std::string why;
    bool ok;
    if (asTrack) {
        ok = SaveTrack(path, data, buffer, &why);
    } else {
        ok = SaveTerrainFile(path, data.Terra, buffer, &why);
    }
    if (!ok) ctx.err << "quarrex: " << path << ": " << why << "\n";
    return ok;
}

// The folder of the quarrex executable stands for the application folder:
// texture names inside it are stored relative to it.
std::string ApplicationFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return {};
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int RunGenerateCommand(CommandContext& ctx) {
    if (ctx.args.empty() || ctx.args[0].rfind("--", 0) == 0) return Usage(ctx, "generate");
    const std::string& outPath = ctx.args[0];
    std::string trackPath;
    std::optional<int64_t> seed;
    int64_t maxLand = 150, waterShift = 100, softenMore = 0;
    bool water = true, soften = true, cut = true;
    Options options(ctx, "generate", 1);
    for (std::string name; options.Next(name);) {
        int64_t v = 0;
        if (name == "--track") {
            options.Text(name, trackPath);
        } else if (name == "--seed") {
            if (options.Integer(name, 0, UINT32_MAX, v)) seed = v;
        } else if (name == "--max-land") {
            options.Integer(name, 10, 150, maxLand);
        } else if (name == "--water-shift") {
            options.Integer(name, 10, 200, waterShift);
        } else if (name == "--soften-more") {
            options.Integer(name, 0, kMaxSoftenMore, softenMore);
        } else if (name == "--no-water") {
            water = false;
        } else if (name == "--no-soften") {
            soften = false;
        } else if (name == "--no-cut") {
            cut = false;
        } else {
            options.Unknown(name);
        }
    }
    if (options.failed()) return kExitUsage;
    const bool toTrack = HasExtension(outPath, ".zytrack");
    if (toTrack && trackPath.empty()) {
        ctx.err << "quarrex generate: a .zytrack output needs --track TRACK\n";
        return kExitUsage;
    }
    if (const int check = CheckOutputFile(ctx, outPath, {".zytrack", ".zytera"}); check != kExitOk) return check;

    TrackData data;
    TrackTrace trace;
    const bool trackLoaded = !trackPath.empty();
    if (trackLoaded && !LoadTrackAndTrace(ctx, trackPath, data, trace)) return kExitLoadFailed;

    GeneratorState state;
    SeededRandom random;
    GenerateRequest request;
    request.seed = SeedOrTimeOfDay(seed);
    request.waterSlider = static_cast<int32_t>(waterShift);
    request.maxLandSlider = static_cast<int32_t>(maxLand);
    request.soften = soften;
    request.cutTrack = cut;
    RunGenerate(state, random, request, trace, trackLoaded);
    for (int64_t i = 0; i < softenMore; ++i) SoftenMap(state);

    Terrain terrain;
    DocumentState doc;
    UndoHistory history;
    TerrainMesh mesh;
    // The editor would hold the track's terrain: its textures are kept.
    if (trackLoaded && data.Terra.Present) CopyChunkFieldsToTerrain(data.Terra, terrain);
    ApplyGeneratedTerrain(state, water, request.waterSlider, request.maxLandSlider, terrain, doc, history, mesh);
    CopyTerrainToChunk(doc, terrain, data.Terra, true);
    if (!WriteScene(ctx, outPath, toTrack, data)) return kExitLoadFailed;
    ctx.out << "seed " << request.seed << "\n";
    return kExitOk;
}

int RunTreesCommand(CommandContext& ctx) {
    if (ctx.args.size() < 2 || ctx.args[0].rfind("--", 0) == 0 || ctx.args[1].rfind("--", 0) == 0)
        return Usage(ctx, "trees");
    const std::string& trackPath = ctx.args[0];
    const std::string& outPath = ctx.args[1];
    std::optional<int64_t> seed;
    TreePlacementOptions placement;
    bool count = false, perKind = false;
    Options options(ctx, "trees", 2);
    for (std::string name; options.Next(name);) {
        int64_t v = 0;
        if (name == "--seed") {
            if (options.Integer(name, 0, UINT32_MAX, v)) seed = v;
        } else if (name == "--count") {
            count = true;
            if (options.Integer(name, 0, 500, v)) placement.Count = static_cast<int32_t>(v);
        } else if (name == "--per-kind") {
            perKind = true;
            placement.RandomKinds = false;
            std::string text;
            if (options.Text(name, text) && !ParsePerKind(text, placement.PerKind))
                options.Fail("--per-kind needs three whole numbers A,B,C from 0 to 500 (got '" + text + "')");
        } else if (name == "--min-height") {
            if (options.Integer(name, 0, 100, v)) placement.MinHeight = static_cast<int32_t>(v);
        } else if (name == "--allow-on-track") {
            placement.AvoidTrack = false;
        } else {
            options.Unknown(name);
        }
    }
    if (!options.failed() && count && perKind) options.Fail("give --count or --per-kind, not both");
    if (options.failed()) return kExitUsage;
    if (const int check = CheckOutputFile(ctx, outPath, {".zytrack"}); check != kExitOk) return check;

    TrackData data;
    TrackTrace trace;
    if (!LoadTrackAndTrace(ctx, trackPath, data, trace)) return kExitLoadFailed;
    SeededRandom random;
    const uint32_t used = SeedOrTimeOfDay(seed);
    PlaceTrees(data.Trees, placement, {data.Terra, data.Terra.Present, trace}, random, used);
    if (!WriteScene(ctx, outPath, true, data)) return kExitLoadFailed;
    ctx.out << "trees " << data.Trees.size() << "\nseed " << used << "\n";
    return kExitOk;
}

int RunTextureCommand(CommandContext& ctx) {
    if (ctx.args.size() < 2 || ctx.args[0].rfind("--", 0) == 0 || ctx.args[1].rfind("--", 0) == 0)
        return Usage(ctx, "texture");
    const std::string& inPath = ctx.args[0];
    const std::string& tgaPath = ctx.args[1];
    std::optional<int64_t> seed;
    std::string presetPath, applyPath;
    bool applyGiven = false;
    Options options(ctx, "texture", 2);
    for (std::string name; options.Next(name);) {
        int64_t v = 0;
        if (name == "--seed") {
            if (options.Integer(name, 0, UINT32_MAX, v)) seed = v;
        } else if (name == "--preset") {
            options.Text(name, presetPath);
        } else if (name == "--apply") {
            applyGiven = options.Text(name, applyPath);
        } else {
            options.Unknown(name);
        }
    }
    if (options.failed()) return kExitUsage;
    if (const int check = CheckOutputFile(ctx, tgaPath, {".tga"}); check != kExitOk) return check;
    const bool applyToTrack = HasExtension(applyPath, ".zytrack");
    if (applyToTrack && !HasExtension(inPath, ".zytrack")) {
        ctx.err << "quarrex: " << applyPath << ": a terrain file can only be written as .zytera\n";
        return kExitUsage;
    }
    // --apply with an empty name is a request to write nowhere: refused too.
    if (applyGiven) {
        if (const int check = CheckOutputFile(ctx, applyPath, {".zytrack", ".zytera"}); check != kExitOk) return check;
    }
    if (!presetPath.empty() && !CheckInputSize(ctx, presetPath)) return kExitLoadFailed;
    LoadedFile file;
    if (!LoadSceneFile(ctx, inPath, file)) return kExitLoadFailed;
    TerrainChunk& terra = file.track.Terra;
    if (!terra.Present) {
        ctx.err << "quarrex: " << inPath << ": the file holds no terrain\n";
        return kExitLoadFailed;
    }
    CustomTextureSettings settings;
    if (!presetPath.empty() && !LoadCustomTexturePreset(presetPath, settings)) {
        ctx.err << "quarrex: " << presetPath << ": Could not open file!\n";
        return kExitLoadFailed;
    }
    SeededRandom random;
    const uint32_t used = SeedOrTimeOfDay(seed);
    random.Seed(used);
    RgbImage preview;
    ComputeCustomTexture(terra, settings, random, preview);
    std::string why;
    if (!SaveTextureTGA(tgaPath, BuildSaveTexture(preview), &why)) {
        ctx.err << "quarrex: " << tgaPath << ": " << why << "\n";
        return kExitLoadFailed;
    }
    if (!applyPath.empty()) {
        // Only names inside the application folder load again, so a texture
        // written elsewhere is copied into it first.
        std::string storedName;
        if (!AppTextureName(tgaPath, ApplicationFolder(), storedName, &why)) {
            ctx.err << "quarrex: " << tgaPath << ": " << why << "\n";
            return kExitLoadFailed;
        }
        UseCustomGroundTexture(terra, storedName);
        if (!WriteScene(ctx, applyPath, applyToTrack, file.track)) return kExitLoadFailed;
    }
    ctx.out << "seed " << used << "\n";
    return kExitOk;
}

}  // namespace zq::cli
