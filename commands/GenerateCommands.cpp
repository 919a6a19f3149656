#include "commands/GenerateCommands.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>

#include "commands/CommandLine.h"
#include "generators/CustomTexture.h"
#include "generators/RandomSource.h"
#include "generators/TerrainGenerator.h"
#include "generators/TreePlacement.h"
#include "geometry/TrackTrace.h"
#include "picture/AppPath.h"
#include "mesh/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {
namespace {

constexpr int32_t kMaxSoftenMore = 1000;

std::optional<int64_t> WholeNumber(std::string_view s) {
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// "A,B,C": three whole numbers 0..500.
bool ParsePerKind(std::string_view text, std::array<int32_t, 3>& out) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t comma = text.find(',');
        if ((k < 2) != (comma != std::string_view::npos)) return false;
        const auto n = WholeNumber(text.substr(0, comma));
        if (!n || *n < 0 || *n > 500) return false;
        out[k] = static_cast<int32_t>(*n);
        if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    return true;
}

// The seed a dialog would take: the time of day, unless one is given.
uint32_t SeedOrTimeOfDay(bool given, int64_t seed) {
    return given ? static_cast<uint32_t>(seed) : SecondsSinceMidnight();
}

constexpr const char* kSeedHelp = "the random seed (default: the time of day, as the dialog takes it)";

bool LoadTrackAndTrace(CommandContext& ctx, const std::string& path, TrackData& track, TrackTrace& trace) {
    if (!HasExtension(path, ".zytrack")) {
        ctx.err << "quarrex: " << path << ": not a .zytrack file\n";
        return false;
    }
    LoadedFile file;
    if (!LoadSceneFile(ctx, path, file)) return false;
    track = std::move(file.track);
    if (!TraceTrack(track, trace)) {
        ctx.err << "quarrex: " << path << ": the track cannot be traced (fewer than two segments or vertices)\n";
        return false;
    }
    return true;
}

bool WriteScene(CommandContext& ctx, const std::string& path, bool asTrack, TrackData& data) {
    FileBuffer buffer;
    const Status saved = asTrack ? SaveTrack(path, data, buffer) : SaveTerrainFile(path, data.Terra, buffer);
    if (!saved) ctx.err << "quarrex: " << path << ": " << saved.Message() << "\n";
    return saved.IsOk();
}

// The application folder as the editor beside the quarrex executable finds
// it: texture names inside it are stored relative to it.
std::string ApplicationFolder() { return FindAppFolder(ExecutableFolder()); }

}  // namespace

int RunGenerateCommand(CommandContext& ctx) {
    std::string outPath, trackPath;
    int64_t seed = 0, maxLand = 150, waterShift = 100, softenMore = 0;
    bool seedGiven = false, noWater = false, noSoften = false, noCut = false, erode = false;
    CommandLine args(ctx);
    args.Positional("OUT", outPath, "the terrain to write (.zytera), or the track with it (.zytrack, with --track)")
        .Writes({".zytrack", ".zytera"})
        .Text("--track", "TRACK", trackPath, "the track (.zytrack) whose path the terrain is cut for")
        .Reads({".zytrack"})
        .Whole("--seed", "N", 0, UINT32_MAX, seed, kSeedHelp, &seedGiven)
        .Whole("--max-land", "H", 10, 150, maxLand, "the \"Maximum Land Shift\" slider (default 150)")
        .Whole("--water-shift", "S", 10, 200, waterShift, "the \"Water Shift\" slider (default 100)")
        .Flag("--no-water", noWater, "a terrain without water")
        .Flag("--no-soften", noSoften, "\"Soften Terrain\" cleared")
        .Flag("--no-cut", noCut, "do not cut the track's path into the terrain")
        .Whole("--soften-more", "K", 0, kMaxSoftenMore, softenMore, "\"Soften More\" K times after generating")
        .Flag("--erode", erode, "\"Erode after generating\": rain wears the new map, then its path is cut again");
    if (const auto done = args.Parse()) return *done;
    const bool water = !noWater, soften = !noSoften, cut = !noCut;
    const bool toTrack = HasExtension(outPath, ".zytrack");
    if (toTrack && trackPath.empty()) return UsageError(ctx, "a .zytrack output needs --track TRACK");
    if (const int check = CheckOutputFile(ctx, outPath, args.Files("OUT")); check != kExitOk) return check;

    TrackData data;
    TrackTrace trace;
    const bool trackLoaded = !trackPath.empty();
    if (trackLoaded && !LoadTrackAndTrace(ctx, trackPath, data, trace)) return kExitLoadFailed;

    GeneratorState state;
    SeededRandom random;
    GenerateRequest request;
    request.seed = SeedOrTimeOfDay(seedGiven, seed);
    request.waterSlider = static_cast<int32_t>(waterShift);
    request.maxLandSlider = static_cast<int32_t>(maxLand);
    request.soften = soften;
    request.cutTrack = cut;
    request.erode = erode;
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
    std::string trackPath, outPath;
    int64_t seed = 0, count = 0, minHeight = 0;
    bool seedGiven = false, countGiven = false, perKindGiven = false, allowOnTrack = false;
    TreePlacementOptions placement;
    minHeight = placement.MinHeight;
    CommandLine args(ctx);
    args.Positional("TRACK", trackPath, "the track (.zytrack) whose trees are replaced")
        .Reads({".zytrack"})
        .Positional("OUT", outPath, "the track to write (.zytrack)")
        .Writes({".zytrack"})
        .Whole("--seed", "N", 0, UINT32_MAX, seed, kSeedHelp, &seedGiven)
        .Whole("--count", "N", 0, 500, count, "N trees of random kinds", &countGiven)
        .Value(
            "--per-kind", "A,B,C", "needs three whole numbers A,B,C from 0 to 500",
            [&placement](const std::string& text) { return ParsePerKind(text, placement.PerKind); },
            "A trees of the first kind, B of the second, C of the third", &perKindGiven)
        .Whole("--min-height", "M", 0, 100, minHeight, "no tree below the height M")
        .Flag("--allow-on-track", allowOnTrack, "trees may stand on the track's path")
        .NotBoth("--count", "--per-kind");
    if (const auto done = args.Parse()) return *done;
    if (countGiven) placement.Count = static_cast<int32_t>(count);
    if (perKindGiven) placement.RandomKinds = false;
    placement.MinHeight = static_cast<int32_t>(minHeight);
    if (allowOnTrack) placement.AvoidTrack = false;
    if (const int check = CheckInputFile(ctx, trackPath, args.Files("TRACK")); check != kExitOk) return check;
    if (const int check = CheckOutputFile(ctx, outPath, args.Files("OUT")); check != kExitOk) return check;

    TrackData data;
    TrackTrace trace;
    if (!LoadTrackAndTrace(ctx, trackPath, data, trace)) return kExitLoadFailed;
    SeededRandom random;
    const uint32_t used = SeedOrTimeOfDay(seedGiven, seed);
    PlaceTrees(data.Trees, placement, {data.Terra, data.Terra.Present, trace}, random, used);
    if (!WriteScene(ctx, outPath, true, data)) return kExitLoadFailed;
    ctx.out << "trees " << data.Trees.size() << "\nseed " << used << "\n";
    return kExitOk;
}

int RunTextureCommand(CommandContext& ctx) {
    std::string inPath, tgaPath, presetPath, applyPath;
    int64_t seed = 0;
    bool seedGiven = false, applyGiven = false;
    CommandLine args(ctx);
    args.Positional("IN", inPath, "a track (.zytrack) or terrain (.zytera) file")
        .Reads({".zytrack", ".zytera"})
        .Positional("OUT.tga", tgaPath, "the texture to write (.tga)")
        .Writes({".tga"})
        .Whole("--seed", "N", 0, UINT32_MAX, seed, kSeedHelp, &seedGiven)
        .Text("--preset", "FILE.zyqcp", presetPath, "the texture window's settings from a preset file")
        .Text("--apply", "OUTFILE", applyPath, "write IN again as OUTFILE with the texture as its ground texture",
              &applyGiven)
        .Writes({".zytrack", ".zytera"});
    if (const auto done = args.Parse()) return *done;
    if (const int check = CheckInputFile(ctx, inPath, args.Files("IN")); check != kExitOk) return check;
    if (const int check = CheckOutputFile(ctx, tgaPath, args.Files("OUT.tga")); check != kExitOk) return check;
    const bool applyToTrack = HasExtension(applyPath, ".zytrack");
    if (applyToTrack && !HasExtension(inPath, ".zytrack"))
        return UsageError(ctx, applyPath + ": a terrain file can only be written as .zytera");
    // --apply with an empty name is a request to write nowhere: refused too.
    if (applyGiven) {
        if (const int check = CheckOutputFile(ctx, applyPath, args.Files("--apply")); check != kExitOk) return check;
    }
    if (!presetPath.empty() && !CheckInputSize(ctx, presetPath)) return kExitLoadFailed;
    LoadedFile file;
    if (!LoadSceneWithTerrain(ctx, inPath, file)) return kExitLoadFailed;
    TerrainChunk& terra = file.track.Terra;
    CustomTextureSettings settings;
    if (!presetPath.empty() && !LoadCustomTexturePreset(presetPath, settings)) {
        ctx.err << "quarrex: " << presetPath << ": Could not open file!\n";
        return kExitLoadFailed;
    }
    SeededRandom random;
    const uint32_t used = SeedOrTimeOfDay(seedGiven, seed);
    random.Seed(used);
    RgbImage preview;
    ComputeCustomTexture(terra, settings, random, preview);
    if (const Status saved = SaveTextureTGA(tgaPath, BuildSaveTexture(preview)); !saved)
        return Report(ctx, Status(saved).About(tgaPath));
    if (!applyPath.empty()) {
        // Only names inside the application folder load again, so a texture
        // written elsewhere is copied into it first.
        const Result<std::string> storedName = AppTextureName(tgaPath, ApplicationFolder());
        if (!storedName) {
            ctx.err << "quarrex: " << tgaPath << ": " << storedName.Error().Text() << "\n";
            return kExitLoadFailed;
        }
        UseCustomGroundTexture(terra, *storedName);
        if (!WriteScene(ctx, applyPath, applyToTrack, file.track)) return kExitLoadFailed;
    }
    ctx.out << "seed " << used << "\n";
    return kExitOk;
}

}  // namespace zq::cli
