#include "commands/SceneCommands.h"

#include <cmath>
#include <map>
#include <ostream>

#include "commands/CommandLine.h"
#include "commands/Json.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {
namespace {

std::string CountsJson(const std::map<int32_t, int64_t>& counts) {
    JsonObject o;
    for (const auto& [key, n] : counts) o.Int(std::to_string(key), n);
    return o.str();
}

std::string TrackInfoJson(const TrackData& d) {
    std::map<int32_t, int64_t> types, kinds;
    for (const Segment& s : d.Segments.Segments) ++types[s.SegmentType];
    for (const Tree& t : d.Trees) ++kinds[t.Kind];
    int64_t connectors = 0;
    for (const RailConnectorList& l : d.ConnectorLists) connectors += static_cast<int64_t>(l.Connectors.size());
    JsonObject o;
    o.Text("kind", "track")
        .Int("style", d.Track.Style)
        .Int("entries", static_cast<int64_t>(d.Track.Entries.size()))
        .Int("vertices", static_cast<int64_t>(d.Vertices.size()))
        .Int("segments", static_cast<int64_t>(d.Segments.Segments.size()))
        .Raw("segment_types", CountsJson(types))
        .Bool("closed_circuit", d.Segments.ClosedCircuit)
        .Int("foundations", static_cast<int64_t>(d.Foundations.size()))
        .Int("connector_lists", static_cast<int64_t>(d.ConnectorLists.size()))
        .Int("connectors", connectors)
        .Int("free_nodes", static_cast<int64_t>(d.FreeNodes.size()))
        .Int("tubes", static_cast<int64_t>(d.Tubes.size()))
        .Int("catwalks", static_cast<int64_t>(d.Catwalks.size()))
        .Int("trees", static_cast<int64_t>(d.Trees.size()))
        .Raw("tree_kinds", CountsJson(kinds))
        .Int("scene_objects", static_cast<int64_t>(d.SceneObjects.size()))
        .Raw("environment", "[" + JsonText(d.Env.Text1) + ", " + JsonText(d.Env.Text2) + "]")
        .Raw("terrain", TerrainJson(d.Terra));
    return o.str();
}

}  // namespace

std::string TerrainJson(const TerrainChunk& t) {
    JsonObject o;
    o.Bool("present", t.Present);
    if (!t.Present) return o.str();
    // Heights that are not numbers are counted, not ranged: every export
    // writes them as 0.
    float lo = 0.0f, hi = 0.0f;
    bool first = true;
    int64_t nonFinite = 0;
    for (int32_t row = 0; row < t.PointsZ; ++row)
        for (int32_t col = 0; col < t.PointsX; ++col) {
            const float h = t.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
            if (!std::isfinite(h)) {
                ++nonFinite;
                continue;
            }
            if (first || h < lo) lo = h;
            if (first || h > hi) hi = h;
            first = false;
        }
    o.Int("points_x", t.PointsX)
        .Int("points_z", t.PointsZ)
        .Single("spacing_x", t.SpacingX)
        .Single("spacing_z", t.SpacingZ)
        .Text("ground_texture", t.GroundTexture)
        .Single("ground_repeats", t.GroundRepeats)
        .Text("detail_texture", t.DetailTexture)
        .Single("detail_repeats", t.DetailRepeats)
        .Bool("water_enabled", t.WaterEnabled)
        .Text("water_texture", t.WaterTexture)
        .Single("water_repeats", t.WaterRepeats)
        .Int("reflection", t.Reflection)
        .Single("min_height", lo)
        .Single("max_height", hi)
        .Int("non_finite_heights", nonFinite);
    return o.str();
}

int RunInfo(CommandContext& ctx) {
    std::string path;
    CommandLine args(ctx);
    args.Positional("FILE", path, "a track (.zytrack) or terrain (.zytera) file").Reads({".zytrack", ".zytera"});
    if (const auto done = args.Parse()) return *done;
    if (const int check = CheckInputFile(ctx, path, args.Files("FILE")); check != kExitOk) return check;
    LoadedFile file;
    if (!LoadSceneFile(ctx, path, file)) return kExitLoadFailed;
    if (file.isTrack) {
        ctx.out << TrackInfoJson(file.track) << "\n";
    } else {
        JsonObject o;
        o.Text("kind", "terrain").Raw("terrain", TerrainJson(file.track.Terra));
        ctx.out << o.str() << "\n";
    }
    return kExitOk;
}

int RunHeights(CommandContext& ctx) {
    std::string path;
    CommandLine args(ctx);
    args.Positional("FILE", path, "a track (.zytrack) or terrain (.zytera) file").Reads({".zytrack", ".zytera"});
    if (const auto done = args.Parse()) return *done;
    if (const int check = CheckInputFile(ctx, path, args.Files("FILE")); check != kExitOk) return check;
    LoadedFile file;
    if (!LoadSceneWithTerrain(ctx, path, file)) return kExitLoadFailed;
    const TerrainChunk& t = file.track.Terra;
    std::string line;
    for (int32_t row = 0; row < t.PointsZ; ++row) {
        line.clear();
        const float* heights = t.Heights.Row(static_cast<std::size_t>(row));
        for (int32_t col = 0; col < t.PointsX; ++col) {
            if (col) line += ',';
            line += FormatSingle(heights[col]);
        }
        line += '\n';
        ctx.out << line;
    }
    return kExitOk;
}

int RunResave(CommandContext& ctx) {
    std::string inPath, outPath;
    CommandLine args(ctx);
    args.Positional("IN", inPath, "a track (.zytrack) or terrain (.zytera) file")
        .Reads({".zytrack", ".zytera"})
        .Positional("OUT", outPath, "the file to write, of the same kind as IN")
        .Writes({".zytrack", ".zytera"});
    if (const auto done = args.Parse()) return *done;
    // A file is saved again as what it is: a track as a track, a terrain as
    // a terrain.
    if (const int check = CheckInputFile(ctx, inPath, args.Files("IN")); check != kExitOk) return check;
    const int check = HasExtension(inPath, ".zytera") ? CheckOutputFile(ctx, outPath, {".zytera"})
                                                      : CheckOutputFile(ctx, outPath, {".zytrack"});
    if (check != kExitOk) return check;
    LoadedFile file;
    if (!LoadSceneFile(ctx, inPath, file)) return kExitLoadFailed;
    FileBuffer buffer;
    const Status saved =
        file.isTrack ? SaveTrack(outPath, file.track, buffer) : SaveTerrainFile(outPath, file.track.Terra, buffer);
    return Report(ctx, saved);
}

}  // namespace zq::cli
