#include "cli/ConvertCommand.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "cli/CommandLine.h"
#include "exchange/Export3DS.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "generators/TerrainSettings.h"
#include "geometry/TrackTrace.h"
#include "platform/qt/QtPictures.h"
#include "render/TerrainMesh.h"
#include "picture/mPictureLoader.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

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

const auto kSources = {".zytrack", ".zytera", ".ter", ".bmp", ".gif", ".jpg", ".jpeg", ".tga"};
const char* const kNotASource = "not a terrain source (.zytrack, .zytera, .ter, .bmp, .gif, .jpg or .tga)";

struct Failure {
    std::string path, why;
};

bool Fail(Failure& f, std::string path, std::string why) {
    f = {std::move(path), std::move(why)};
    return false;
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
    bool noWater = false, waterGiven = false, noUv = false;
    int64_t waterHeight = 0;
    CommandLine args(ctx);
    args.Positional("IN", o.in, "the terrain source: .zytrack, .zytera, .ter, .bmp, .gif, .jpg or .tga")
        .Positional("OUT", o.out, "the terrain target: .zytera, .zytrack (with --into), .bmp, .tga, .obj or .3ds")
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

bool IsPictureExtension(const std::string& path) {
    for (const char* e : {".bmp", ".gif", ".jpg", ".jpeg", ".tga"})
        if (HasExtension(path, e)) return true;
    return false;
}

// ------------------------------------------------------------ input

bool LoadPicture(const std::string& path, cDIBSection& image, Failure& f) {
    HeadlessPlatform platform;
    const int16_t code = LoadImageFile(path, image, platform);
    if (code >= 0) return true;
    switch (code) {
        case LoadImageNoFile:
            f = {path, "no such file"};
            break;
        case LoadImageFolder:
            f = {path, "is a folder"};
            break;
        case LoadImageTooFewBits:
            f = {path, "a Targa picture below 24 bits per pixel"};
            break;
        case LoadImageWrongType:
            f = {path, "a Targa picture of a type other than true colour"};
            break;
        default:
            f = {path, "not a picture this tool can read (uncompressed BMP or 24/32-bit TGA)"};
            break;
    }
    return false;
}

bool ReadInput(const ConvertOptions& o, Terrain& terrain, Failure& f) {
    const std::string& in = o.in;
    if (!FileExists(in)) return Fail(f, in, "no such file");
    if (HasExtension(in, ".zytrack") || HasExtension(in, ".zytera")) {
        FileBuffer bytes;
        std::string why;
        if (!ReadWholeFile(in, bytes, &why)) return Fail(f, in, why);
        TerrainChunk chunk;
        const bool track = HasExtension(in, ".zytrack");
        const TerraReadResult r = track ? ReadTerrainFromTrackBytes(bytes, chunk) : ReadTerrainFileBytes(bytes, chunk);
        switch (r) {
            case TerraReadResult::Ok:
                break;
            case TerraReadResult::NotTerrain:
                return Fail(f, in, track ? "not a track file (no ZYNT tag)" : "not a terrain file (no TERA tag)");
            case TerraReadResult::NoTerrain:
                return Fail(f, in, "the track holds no terrain");
            case TerraReadResult::Damaged:
                return Fail(f, in, "damaged terrain (truncated or impossible grid)");
        }
        if (!chunk.Present) return Fail(f, in, "the file holds no terrain");
        CopyChunkFieldsToTerrain(chunk, terrain);
        return true;
    }
    if (HasExtension(in, ".ter")) {
        ImportGrid grid;
        if (!ReadTerragenFile(in, grid)) return Fail(f, in, "not a valid Terragen terrain file");
        TerragenToTerrain(grid, o.water, o.waterHeight, terrain);
    } else if (IsPictureExtension(in)) {
        // A bitmap is a height map or a picture as the user says; other
        // formats can only be pictures.
        const bool bmp = HasExtension(in, ".bmp");
        cDIBSection image;
        if (!LoadPicture(in, image, f)) return false;
        if (bmp && o.heightmap) {
            HeightMapToTerrain(image, terrain);
        } else {
            ImportGrid grid;
            PictureToImportGrid(image, grid);
            PictureToTerrain(grid, PictureStructurePoints(o.structure), o.water, o.waterHeight, o.invert, terrain);
        }
    } else {
        return Fail(f, in, kNotASource);
    }
    ApplyDefaultTextures(terrain);
    return true;
}

// ------------------------------------------------------------ output

bool WriteOutput(const ConvertOptions& o, const Terrain& terrain, Failure& f) {
    const std::string& out = o.out;
    std::string why;
    if (HasExtension(out, ".zytera")) {
        DocumentState doc;
        doc.TerrainPresent = true;
        TerrainChunk chunk;
        CopyTerrainToChunk(doc, terrain, chunk, true);
        FileBuffer bytes;
        if (!SaveTerrainFile(out, chunk, bytes, &why)) return Fail(f, out, why);
        return true;
    }
    if (HasExtension(out, ".zytrack")) {
        TrackData track;
        FileBuffer buffer;
        if (!LoadTrack(o.into, track, buffer, &why)) return Fail(f, o.into, why.empty() ? "not a track file" : why);
        DocumentState doc;
        doc.TerrainPresent = true;
        CopyTerrainToChunk(doc, terrain, track.Terra, true);
        if (!SaveTrack(out, track, buffer, &why)) return Fail(f, out, why);
        return true;
    }
    if (HasExtension(out, ".bmp") || HasExtension(out, ".tga")) {
        cDIBSection image;
        const bool colourMap = HasExtension(out, ".tga") || o.picture;
        const PictureExportResult r =
            colourMap ? WriteColourMap(out, terrain, image, &why) : WriteHeightMapBmp(out, terrain, image, &why);
        if (r == PictureExportResult::ImageFailed) return Fail(f, out, "the picture could not be created");
        if (r == PictureExportResult::WriteFailed) return Fail(f, out, why);
        return true;
    }
    if (HasExtension(out, ".obj")) {
        TerrainMesh mesh;
        BuildTerrainMesh(terrain, mesh);
        if (!WriteObjFile(out, terrain, mesh, LocaleThousandsSeparator(), &why)) return Fail(f, out, why);
        return true;
    }
    if (HasExtension(out, ".3ds")) {
        TrackTrace trace;
        bool traced = false;
        Export3DSOptions options = o.colours;
        options.ExportUVs = o.uvs;
        options.ExportTrack = !o.track.empty();
        if (options.ExportTrack) {
            TrackData track;
            FileBuffer buffer;
            if (!LoadTrack(o.track, track, buffer, &why))
                return Fail(f, o.track, why.empty() ? "not a track file" : why);
            traced = TraceTrack(track, trace);
            if (!traced) return Fail(f, o.track, "the track cannot be traced (fewer than two segments)");
        }
        Model3DS model;
        if (!Export3DSToFile(terrain, traced, trace, options, out, model, {}, &why)) return Fail(f, out, why);
        return true;
    }
    return Fail(f, out, "not a terrain target (.zytera, .zytrack, .bmp, .tga, .obj or .3ds)");
}

}  // namespace

int RunConvert(CommandContext& ctx) {
    ConvertOptions o;
    if (const auto done = ParseArgs(ctx, o)) return *done;
    if (const int check = CheckInputFile(ctx, o.in, kSources, kNotASource); check != kExitOk) return check;
    if (const int check = CheckOutputFile(ctx, o.out, {".zytera", ".zytrack", ".bmp", ".tga", ".obj", ".3ds"},
                                          "not a terrain target (.zytera, .zytrack, .bmp, .tga, .obj or .3ds)");
        check != kExitOk)
        return check;
    if (HasExtension(o.in, ".bmp") && !o.heightmap && !o.picture)
        return UsageError(ctx, o.in + ": a .bmp input needs --heightmap (one pixel per point) or --picture (resampled)");
    if (HasExtension(o.out, ".zytrack") && o.into.empty())
        return UsageError(ctx, o.out + ": a track output needs --into TRACK (the track whose terrain it replaces)");
    for (const std::string* input : {&o.in, &o.track, &o.into})
        if (!CheckInputSize(ctx, *input)) return kExitLoadFailed;
    Terrain terrain;
    Failure f;
    if (!ReadInput(o, terrain, f) || !WriteOutput(o, terrain, f)) {
        ctx.err << "quarrex: " << f.path << ": " << f.why << "\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

}  // namespace zq::cli
