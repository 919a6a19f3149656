#include "commands/ConvertCommand.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "commands/CommandLine.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightExport.h"
#include "generators/TerrainSettings.h"
#include "picture/AppPath.h"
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
    std::string track;      // --track: the spine box of the 3DS export
    std::string into;       // --into: the track whose terrain a .zytrack output replaces
    bool textured = false;  // --textured: an .obj with its .mtl and ground texture
    Export3DSOptions colours;
    HeightImportOptions heights;
    std::optional<RawLayout> raw;
    int64_t band = 0;
    int32_t exportPoints = 0;  // --points N sizing a height output (0: --points sizes the import, or none)
    bool noRailsMesh = false, noWaterPlane = false, waterPlane = false;
    bool centreGiven = false, lonLatGiven = false, pixelSizeGiven = false, vscaleGiven = false, noDataGiven = false;
    double lon = 0.0, lat = 0.0;
    // Which options were given, for the checks of what applies to the files.
    bool waterGiven = false, noWater = false, structureGiven = false, heightsGiven = false, pointsGiven = false,
         resampleGiven = false, extentGiven = false, bandGiven = false, coloursGiven = false, noUv = false;
};

// ".a, .b or .c": the formats read or written, as the table lists them;
// `withNotes` says which targets need --into.
std::string Listed(FormatUse use, bool withNotes = false) {
    std::vector<std::string> extensions;
    for (const FileFormat& format : TerrainFormats()) {
        if (!format.Serves(use)) continue;
        const bool into = withNotes && use == FormatUse::Write && format.Takes(FormatChoice::IntoTrack);
        extensions.push_back(format.Extensions.front() + (into ? " (with --into)" : ""));
    }
    return ListInWords(extensions);
}

// "a .3ds or .glb output only": the formats that take `choice`, as a message names them.
std::string Only(FormatChoice choice, FormatUse use) {
    const std::vector<std::string> extensions = ExtensionsTaking(choice, use);
    const bool vowel = !extensions.empty() && extensions.front().find_first_of("aeiou") == 1;
    return std::string(vowel ? "an " : "a ") + ListInWords(extensions) +
           (use == FormatUse::Read ? " input only" : " output only");
}

// "RRGGBB,RRGGBB,RRGGBB": ambient, diffuse, specular.
bool ParseColours(std::string_view s, Rgb3& ambient, Rgb3& diffuse, Rgb3& specular) {
    Rgb3* targets[3] = {&ambient, &diffuse, &specular};
    for (int i = 0; i < 3; ++i) {
        const std::string_view part = s.substr(0, 6);
        if (part.size() != 6 || (i < 2 && (s.size() < 7 || s[6] != ',')) || (i == 2 && s.size() != 6)) return false;
        uint32_t v = 0;
        const auto r = std::from_chars(part.data(), part.data() + 6, v, 16);
        if (r.ec != std::errc() || r.ptr != part.data() + 6) return false;
        *targets[i] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        s.remove_prefix(i < 2 ? 7 : 6);
    }
    return true;
}

// kExitOk when the command line is good; the exit code otherwise (help or
// a usage mistake, reported).
std::optional<int> ParseArgs(CommandContext& ctx, ConvertOptions& o) {
    bool& noWater = o.noWater;
    bool& waterGiven = o.waterGiven;
    bool& noUv = o.noUv;
    bool terrainColours = false, trackColours = false;
    int64_t waterHeight = 0;
    const std::string sourceHelp = "the terrain source: " + Listed(FormatUse::Read);
    const std::string targetHelp = "the terrain target: " + Listed(FormatUse::Write, true);
    CommandLine args(ctx);
    args.Positional("IN", o.in, sourceHelp.c_str())
        .Reads(FormatExtensions(FormatUse::Read))
        .Positional("OUT", o.out, targetHelp.c_str())
        .Writes(FormatExtensions(FormatUse::Write))
        .Flag("--heightmap", o.heightmap, "a .bmp input is a height map, one pixel per point")
        .Flag("--picture", o.picture, "a .bmp input is a picture, resampled; a .bmp output is a colour map")
        .Value(
            "--structure", "low|normal|high", "takes low, normal or high",
            [&o](const std::string& s) {
                o.structure = s == "low" ? 0 : s == "normal" ? 1 : s == "high" ? 2 : -1;
                return o.structure >= 0;
            },
            "the point spacing of a picture import (default normal)", &o.structureGiven)
        .Flag("--invert", o.invert, "a picture import turned upside down (dark is high)")
        .Whole("--water", "H", 0, 128, waterHeight, "water at the grey level H (imports)", &waterGiven)
        .Flag("--no-water", noWater, "an import without water")
        .Flag("--no-uv", noUv, "a .3ds output without texture coordinates")
        .Text("--track", "TRACK", o.track, "a .3ds output with the track's spine box, a .glb output with its rails")
        .Value(
            "--terrain-colors", "A,D,S", "takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex",
            [&o](const std::string& v) {
                return ParseColours(v, o.colours.TerrainAmbient, o.colours.TerrainDiffuse, o.colours.TerrainSpecular);
            },
            "the .3ds terrain material's colours", &terrainColours)
        .Value(
            "--track-colors", "A,D,S", "takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex",
            [&o](const std::string& v) {
                return ParseColours(v, o.colours.TrackAmbient, o.colours.TrackDiffuse, o.colours.TrackSpecular);
            },
            "the .3ds track material's colours", &trackColours)
        .Text("--into", "TRACK", o.into, "a .zytrack output: the track whose terrain is replaced")
        .Value(
            "--heights", "MODE", "takes range:MIN,MAX, fit:MIN,MAX, metres or metres:BASE",
            [&o](const std::string& v) { return ParseHeightsChoice(v, o.heights.Heights); },
            "height data: the whole value range (range, default -10,150; the default for sources without "
            "units), the data's lowest..highest (fit) mapped to MIN..MAX metres, or the source's own metres "
            "with the lowest point at BASE (metres, default 0). Sources in metres (GIS rasters, float grids, "
            "Terragen) take metres when their heights fit 0..150 m, else fit:0,150, which keeps their shape; "
            "the editor's own exports come back as they were written",
            &o.heightsGiven)
        .Value(
            "--extent", "square|pad|stretch|true", "takes square, pad, stretch or true",
            [&o](const std::string& v) { return ParseExtentChoice(v, o.heights.Extent); },
            "height data: the part of the source the terrain's square takes: its largest centred square "
            "(square, the default), the whole source with the short side padded with the lowest height (pad), "
            "the whole source stretched over the square (stretch; the default for the editor's own exports), or "
            "a 1024 m square at the source's real scale around --centre (true; padded with the lowest height where "
            "it runs past the source)",
            &o.extentGiven)
        .Value(
            "--centre", "X,Y", "takes X,Y in the source's coordinates",
            [&o](const std::string& v) {
                o.heights.HasCentre = ParseCentre(v, o.heights.CentreX, o.heights.CentreY);
                return o.heights.HasCentre;
            },
            "height data with --extent true: the square's centre in the source's coordinates (default the source's "
            "centre)",
            &o.centreGiven)
        .Value(
            "--centre-lonlat", "LON,LAT", "takes LON,LAT in degrees",
            [&o](const std::string& v) {
                return ParseCentre(v, o.lon, o.lat) && std::abs(o.lon) <= 180.0 && std::abs(o.lat) <= 90.0;
            },
            "height data with --extent true: the square's centre as longitude and latitude (WGS 84), converted to "
            "the source's coordinates",
            &o.lonLatGiven)
        .Value(
            "--pixel-size", "M", "takes a number of metres above 0",
            [&o](const std::string& v) {
                double unused = 0.0;
                return ParseCentre(v + ",0", o.heights.PixelSize, unused) && o.heights.PixelSize > 0.0;
            },
            "height data with --extent true: the metres a sample covers, for a source that does not say",
            &o.pixelSizeGiven)
        .Value(
            "--vscale", "K", "takes a number above 0",
            [&o](const std::string& v) {
                double unused = 0.0;
                return ParseCentre(v + ",0", o.heights.Heights.VScale, unused) && o.heights.Heights.VScale > 0.0;
            },
            "height data in metres: the heights above the base (or sea level) times K, to exaggerate or flatten "
            "them (default 1)",
            &o.vscaleGiven)
        .Value(
            "--nodata", "fill|lowest", "takes fill or lowest",
            [&o](const std::string& v) {
                if (v != "fill" && v != "lowest") return false;
                o.heights.FillNoData = v == "fill";
                return true;
            },
            "height data: points without data filled from the valid points around them (fill, the default) or set "
            "to the lowest height (lowest)",
            &o.noDataGiven)
        .Whole("--band", "N", 1, 65535, o.band, "height data: the band of a raster of several (default 1)",
               &o.bandGiven)
        .Value(
            "--points", "N|WxZ", "takes N or WxZ, each from 2 to 512 (N to 8193 for a height output)",
            [&o](const std::string& v) {
                if (ParsePointsChoice(v, o.heights.PointsX, o.heights.PointsZ)) {
                    o.exportPoints = o.heights.PointsX == o.heights.PointsZ ? o.heights.PointsX : -1;
                    return true;
                }
                int32_t n = 0;
                const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < kMinExportPoints || n > kMaxExportPoints)
                    return false;
                o.exportPoints = n;
                o.heights.PointsX = o.heights.PointsZ = 0;
                return true;
            },
            "height data: the terrain's points (N x N, or W x Z); default the size of the part taken, its "
            "longer side resampled to 512 when larger. A .png, .r16 or .tif output: the points a side the "
            "heights are resampled to on the way out (a game engine's 513 or 1025), the terrain read at its "
            "default size",
            &o.pointsGiven)
        .Value(
            "--resample", "bilinear|nearest|average", "takes bilinear, nearest or average",
            [&o](const std::string& v) { return ParseResampling(v, o.heights.Resample); },
            "height data: how the source is resampled to the points: the area mean of the samples under each "
            "point (average, the default for a source at least twice as fine as the terrain, as gdalwarp -r "
            "average), bilinear (the default otherwise) or nearest",
            &o.resampleGiven)
        .Value(
            "--raw", "WxH:u16le|WxH:f32le", "takes WxH:u16le or WxH:f32le",
            [&o](const std::string& v) {
                RawLayout layout;
                if (!ParseRawLayout(v, layout)) return false;
                o.raw = layout;
                return true;
            },
            "a .raw or .r16 input's layout: W x H samples of 16-bit unsigned or 32-bit float, little-endian "
            "(default a square 16-bit grid)")
        .Flag("--textured", o.textured, "an .obj output with a .mtl and a PNG of the ground texture beside it")
        .Flag("--no-rails-mesh", o.noRailsMesh, "a .glb output with --track without the rails' tubes")
        .Flag("--no-water-plane", o.noWaterPlane, "a .glb output without the water's quad")
        .Flag("--water-plane", o.waterPlane,
              "an .obj or .3ds output with the water's quad when the terrain has water (a .glb has it unless "
              "--no-water-plane)")
        .NotBoth("--heightmap", "--picture")
        .NotBoth("--water", "--no-water")
        .NotBoth("--water-plane", "--no-water-plane")
        .NotBoth("--centre", "--centre-lonlat");
    if (const auto done = args.Parse()) return done;
    o.water = !noWater;
    o.waterHeight = static_cast<int32_t>(waterHeight);
    o.uvs = !noUv;
    o.coloursGiven = terrainColours || trackColours;
    return std::nullopt;
}

// The options that do not apply to the files given (what their formats'
// rows take), or contradict how the source is read; "" when every option
// applies.
std::string Inapplicable(const ConvertOptions& o, const FileFormat& source, const FileFormat& target, bool heightData) {
    using enum FormatChoice;
    const std::string in = source.Extensions.front();
    // --points sizes a height output, not the import, when the output takes it.
    const bool importPoints = o.pointsGiven && !target.Takes(Points);
    const bool heightOption =
        o.heightsGiven || importPoints || o.resampleGiven || o.extentGiven || o.vscaleGiven || o.noDataGiven;
    if ((o.centreGiven || o.lonLatGiven || o.pixelSizeGiven) && o.heights.Extent != ExtentMode::True)
        return std::string(o.centreGiven   ? "--centre"
                           : o.lonLatGiven ? "--centre-lonlat"
                                           : "--pixel-size") +
               " applies with --extent true";
    if (o.vscaleGiven && o.heights.Heights.Mode != HeightsMode::Metres &&
        o.heights.Heights.Mode != HeightsMode::Default)
        return "--vscale applies to heights in metres (--heights metres, metres:BASE or metres:absolute)";
    if (heightOption && !ReadsHeightData(source))
        return "--heights, --points, --resample and --extent apply to height data, not to a " + in + " input";
    if (o.pointsGiven && target.Takes(Points) && o.exportPoints < 0)
        return "--points of a " + target.Extensions.front() + " output is N, its N x N points";
    if (importPoints && o.heights.PointsX == 0)
        return "--points above 512 applies to " + Only(Points, FormatUse::Write);
    if (o.bandGiven && !source.Takes(Band)) return "--band applies to " + Only(Band, FormatUse::Read);
    if (o.heightmap && !source.Takes(HeightMap)) return "--heightmap applies to " + Only(HeightMap, FormatUse::Read);
    if (o.picture && !source.Takes(HeightMap) && !target.Takes(ColourMap))
        return "--picture applies to " + Only(HeightMap, FormatUse::Read) + " or " + Only(ColourMap, FormatUse::Write);
    if (heightData && (o.heightmap || (o.picture && source.Takes(HeightMap))))
        return std::string(o.heightmap ? "--heightmap" : "--picture") + " reads a " + in +
               " by its own rule; give it or --heights/--points/--resample, not both";
    const bool heightMap = source.Takes(HeightMap) && o.heightmap;
    const bool picture = !heightData && source.Takes(Picture) && !heightMap;
    const bool takesWater = !heightData && source.Takes(Water) && !heightMap;
    if ((o.waterGiven || o.noWater) && !takesWater)
        return std::string(o.waterGiven ? "--water" : "--no-water") + " applies to a Terragen or picture import" +
               (heightData ? " (height data has water where it lies below 0)" : "");
    if ((o.structureGiven || o.invert) && !picture)
        return std::string(o.structureGiven ? "--structure" : "--invert") + " applies to a picture import";
    if (o.raw && !source.Takes(RawLayout)) return "--raw applies to " + Only(RawLayout, FormatUse::Read);
    if (!o.track.empty() && !target.Takes(Track)) return "--track applies to " + Only(Track, FormatUse::Write);
    if (o.noUv && !target.Takes(Materials)) return "--no-uv applies to " + Only(Materials, FormatUse::Write);
    if (o.coloursGiven && !target.Takes(Materials))
        return "--terrain-colors and --track-colors apply to " + Only(Materials, FormatUse::Write);
    if (!o.into.empty() && !target.Takes(IntoTrack)) return "--into applies to " + Only(IntoTrack, FormatUse::Write);
    if (o.noRailsMesh && !target.Takes(RailsMesh))
        return "--no-rails-mesh applies to " + Only(RailsMesh, FormatUse::Write);
    if ((o.waterPlane || o.noWaterPlane) && !target.Takes(WaterPlane))
        return std::string(o.waterPlane ? "--water-plane" : "--no-water-plane") + " applies to " +
               Only(WaterPlane, FormatUse::Write);
    if (o.textured && !target.Takes(Textured)) return "--textured applies to " + Only(Textured, FormatUse::Write);
    return {};
}

// Reads the source by its format and writes the target by its own (both
// extensions are known to the table by now).
Status Convert(CommandContext& ctx, const ConvertOptions& o, bool heightData, std::vector<std::string>& report) {
    if (!FileExists(o.in)) return Status::FileFailure("no such file", o.in);
    HeadlessPlatform platform;
    TerrainReadOptions read;
    read.HeightMap = o.heightmap;
    read.Structure = o.structure;
    read.Invert = o.invert;
    read.Water = o.water;
    read.WaterHeight = o.waterHeight;
    read.Pictures = &platform;
    read.Heights = o.heights;
    // --points sized the output: the terrain is read at its default size.
    if (FormatOfPath(o.out)->Takes(FormatChoice::Points)) read.Heights.PointsX = read.Heights.PointsZ = 0;
    read.Raw = o.raw ? &*o.raw : nullptr;
    read.Band = static_cast<int32_t>(o.band);
    read.Report = &report;
    GeoReference geo;
    read.Geo = &geo;
    read.CentreLonLat = o.lonLatGiven;
    read.Lon = o.lon;
    read.Lat = o.lat;
    const FileFormat& source = *FormatOfPath(o.in);
    Terrain terrain;
    if (Status r = heightData ? ReadHeightDataTerrain(o.in, read, terrain) : source.Read(o.in, read, terrain); !r)
        return std::move(r).About(o.in);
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
    write.Textured = o.textured;
    write.AppFolder = FindAppFolder(ExecutableFolder());
    write.Pictures = &platform;
    const FileFormat& target = *FormatOfPath(o.out);
    if (target.Takes(FormatChoice::Points)) write.Points = o.exportPoints;
    write.RailsMesh = !o.noRailsMesh;
    write.Geo = geo.Present ? &geo : nullptr;
    if (o.waterPlane || o.noWaterPlane) write.WaterPlane = o.waterPlane;
    return target.Write(o.out, terrain, write);
}

}  // namespace

int RunConvert(CommandContext& ctx) {
    ConvertOptions o;
    if (const auto done = ParseArgs(ctx, o)) return *done;
    const std::string notASource = "not a terrain source (" + Listed(FormatUse::Read) + ")";
    const std::string notATarget = "not a terrain target (" + Listed(FormatUse::Write) + ")";
    if (const int check = CheckInputFile(ctx, o.in, FormatExtensions(FormatUse::Read), notASource); check != kExitOk)
        return check;
    if (const int check = CheckOutputFile(ctx, o.out, FormatExtensions(FormatUse::Write), notATarget); check != kExitOk)
        return check;
    const FileFormat& source = *FormatOfPath(o.in);
    const FileFormat& target = *FormatOfPath(o.out);
    // The editor's own export of a format read two ways comes back as height
    // data, as it went out, unless an option asks for the other reading.
    const bool ownExport = !o.waterGiven && !o.noWater && !o.heightmap && !o.picture && !o.structureGiven &&
                           !o.invert && source.WorldMarked && source.WorldMarked(o.in);
    const bool heightData =
        source.HeightsOnly ||
        (ReadsHeightData(source) && (o.heightsGiven || (o.pointsGiven && !target.Takes(FormatChoice::Points)) ||
                                     o.resampleGiven || o.extentGiven || o.vscaleGiven || o.noDataGiven || ownExport));
    if (const std::string problem = Inapplicable(o, source, target, heightData); !problem.empty())
        return UsageError(ctx, problem);
    // A source read two ways (a height map or a picture) is read as it is told.
    if (source.Takes(FormatChoice::HeightMap) && !o.heightmap && !o.picture && !heightData)
        return UsageError(ctx, o.in + ": a " + source.Extensions.front() +
                                   " input needs --heightmap (one pixel per point), --picture (resampled) "
                                   "or --heights (height data)");
    if (target.Takes(FormatChoice::IntoTrack) && o.into.empty())
        return UsageError(ctx, o.out + ": a track output needs --into TRACK (the track whose terrain it replaces)");
    // Some height data is read a row at a time, whatever its size.
    const bool inRows = heightData && source.ReadInRows;
    for (const std::string* input : {&o.in, &o.track, &o.into})
        if ((input != &o.in || !inRows) && !CheckInputSize(ctx, *input)) return kExitLoadFailed;

    std::vector<std::string> report;
    if (const Status f = Convert(ctx, o, heightData, report); !f) {
        // A raw grid that is not square names the option that gives its layout.
        if (!o.raw && f.Path() == o.in && IsRawLayoutFailure(f))
            return Report(ctx, Status::FileFailure(f.Message() + "; give its layout with --raw WxH:u16le or WxH:f32le",
                                                   f.Path()));
        return Report(ctx, f);
    }
    for (const std::string& line : report) {
        // A raster of several bands: which was read, and how to read another.
        const bool band = line.starts_with("band ") && line.ends_with(" read");
        ctx.out << line << (band && !o.bandGiven ? " (--band N reads another)" : "") << "\n";
    }
    return kExitOk;
}

}  // namespace zq::cli
