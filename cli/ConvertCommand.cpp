#include "cli/ConvertCommand.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "cli/CommandLine.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightExport.h"
#include "generators/TerrainSettings.h"
#include "platform/qt/QtPictures.h"
#include "scene/FileSystem.h"

namespace zq::cli {
namespace {

struct ConvertOptions {
    std::string in, out;
    bool heightmap = false;
    bool picture = false;
    int32_t structure = 1;  // Normal Detail
    bool invert = false;
    bool water = true;
    int32_t waterHeight = 0;
    bool uvs = true;
    std::string track;  // --track: the spine box of the 3DS export
    std::string into;   // --into: the track whose terrain a .zytrack output replaces
    Export3DSOptions colours;
};

// ".a, .b or .c": the formats read or written, as the table lists them;
// `withNotes` says that a track target needs --into.
std::string Listed(FormatUse use, bool withNotes = false) {
    const std::vector<std::string> extensions = MainExtensions(use);
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // The separator goes in front of an item, so the first gets none and the last gets " or ".
        // With three extensions, i = 1 adds ", " and i = 2 adds " or ".
        if (i > 0) list += i + 1 == extensions.size() ? " or " : ", ";
        list += extensions[i];
        if (withNotes && use == FormatUse::Write && extensions[i] == ".zytrack") list += " (with --into)";
    }
    return list;
}

// "RRGGBB,RRGGBB,RRGGBB": ambient, diffuse, specular.
bool ParseColours(std::string_view s, Rgb3& ambient, Rgb3& diffuse, Rgb3& specular) {
    // The targets are written as the parts are read, so a mistake in the second or third colour
    // leaves the earlier ones changed. The caller has to treat false as the end of the run, not as
    // "nothing happened".
    Rgb3* targets[3] = {&ambient, &diffuse, &specular};
    for (int i = 0; i < 3; ++i) {
        const std::string_view part = s.substr(0, 6);
        // The first two parts need a comma right behind their six digits and the third must end
        // the text, so a good text has exactly 20 characters.
        if (part.size() != 6 || (i < 2 && (s.size() < 7 || s[6] != ',')) || (i == 2 && s.size() != 6)) return false;
        // FF8000 is read as 0xFF8000: the shift by 16 gives FF, the shift by 8 leaves 80 after the
        // cast to a byte, and the lowest byte is 00.
        uint32_t v = 0;
        const auto r = std::from_chars(part.data(), part.data() + 6, v, 16);
        // from_chars stops at the first character that is no hex digit and still reports success,
        // so "12G456" would pass as 12 without the test of the end pointer.
        if (r.ec != std::errc() || r.ptr != part.data() + 6) return false;
        *targets[i] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        // Drops the digits and, but for the last part, the comma. The length test above guarantees
        // that this many characters are there.
        s.remove_prefix(i < 2 ? 7 : 6);
    }
    return true;
}

// kExitOk when the command line is good; the exit code otherwise (help or
// a usage mistake, reported).
std::optional<int> ParseArgs(CommandContext& ctx, ConvertOptions& o) {
    bool noWater = false, waterGiven = false, noUv = false;
    int64_t waterHeight = 0;
    const std::string sourceHelp = "the terrain source: " + Listed(FormatUse::Read);
    const std::string targetHelp = "the terrain target: " + Listed(FormatUse::Write, true);
    CommandLine args(ctx);
    args.Positional("IN", o.in, sourceHelp.c_str())
        .Positional("OUT", o.out, targetHelp.c_str())
        .Flag("--heightmap", o.heightmap, "a .bmp input is a height map, one pixel per point")
        .Flag("--picture", o.picture, "a .bmp input is a picture, resampled; a .bmp output is a colour map")
        .Value("--structure", "low|normal|high", "takes low, normal or high",
               [&o](const std::string& s) {
                   o.structure = s == "low" ? 0 : s == "normal" ? 1 : s == "high" ? 2 : -1;
                   return o.structure >= 0;
               },
               "the point spacing of a picture import (default normal)")
        .Flag("--invert", o.invert, "a picture import turned upside down (dark is high)")
        .Whole("--water", "H", 0, 128, waterHeight, "water at the grey level H (imports)", &waterGiven)
        .Flag("--no-water", noWater, "an import without water")
        .Flag("--no-uv", noUv, "a .3ds output without texture coordinates")
        .Text("--track", "TRACK", o.track, "a .3ds output with the track's spine box")
        .Value("--terrain-colors", "A,D,S", "takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex",
               [&o](const std::string& v) {
                   return ParseColours(v, o.colours.TerrainAmbient, o.colours.TerrainDiffuse,
                                       o.colours.TerrainSpecular);
               },
               "the .3ds terrain material's colours")
        .Value("--track-colors", "A,D,S", "takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex",
               [&o](const std::string& v) {
                   return ParseColours(v, o.colours.TrackAmbient, o.colours.TrackDiffuse, o.colours.TrackSpecular);
               },
               "the .3ds track material's colours")
        .Text("--into", "TRACK", o.into, "a .zytrack output: the track whose terrain is replaced")
        .NotBoth("--heightmap", "--picture")
        .NotBoth("--water", "--no-water");
    if (const auto done = args.Parse()) return done;
    o.water = !noWater;
    o.waterHeight = static_cast<int32_t>(waterHeight);
    o.uvs = !noUv;
    return std::nullopt;
}

// Reads the source by its format and writes the target by its own (both
// extensions are known to the table by now).
bool Convert(CommandContext& ctx, const ConvertOptions& o, FormatFailure& f) {
    if (!FileExists(o.in)) {
        f = {o.in, "no such file"};
        return false;
    }
    HeadlessPlatform platform;
    TerrainReadOptions read;
    read.HeightMap = o.heightmap;
    read.Structure = o.structure;
    read.Invert = o.invert;
    read.Water = o.water;
    read.WaterHeight = o.waterHeight;
    read.Pictures = &platform;
    const FileFormat& source = *FormatOfPath(o.in);
    Terrain terrain;
    if (!source.Read(o.in, read, terrain, f)) return false;
    if (!source.NamesTextures) ApplyDefaultTextures(terrain);
    // No output holds a height that is not a number.
    if (const int64_t bad = ZeroNonFiniteHeights(terrain))
        ctx.err << "quarrex: " << o.out << ": " << NonFiniteWarning(bad) << "\n";

    TerrainWriteOptions write;
    write.ColourMap = o.picture;
    write.Into = o.into;
    write.Track = o.track;
    write.Model = o.colours;
    write.Model.ExportUVs = o.uvs;
    return FormatOfPath(o.out)->Write(o.out, terrain, write, f);
}

}  // namespace

int RunConvert(CommandContext& ctx) {
    ConvertOptions o;
    if (const auto done = ParseArgs(ctx, o)) return *done;
    const std::string notASource = "not a terrain source (" + Listed(FormatUse::Read) + ")";
    const std::string notATarget = "not a terrain target (" + Listed(FormatUse::Write) + ")";
    if (const int check = CheckInputFile(ctx, o.in, FormatExtensions(FormatUse::Read), notASource); check != kExitOk)
        return check;
    if (const int check = CheckOutputFile(ctx, o.out, FormatExtensions(FormatUse::Write), notATarget);
        check != kExitOk)
        return check;
    if (HasExtension(o.in, ".bmp") && !o.heightmap && !o.picture)
        return UsageError(ctx, o.in + ": a .bmp input needs --heightmap (one pixel per point) or --picture (resampled)");
    if (HasExtension(o.out, ".zytrack") && o.into.empty())
        return UsageError(ctx, o.out + ": a track output needs --into TRACK (the track whose terrain it replaces)");
    for (const std::string* input : {&o.in, &o.track, &o.into})
        if (!CheckInputSize(ctx, *input)) return kExitLoadFailed;

    FormatFailure f;
    if (!Convert(ctx, o, f)) {
        ctx.err << "quarrex: " << f.Path << ": " << f.Why << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

}  // namespace zq::cli
