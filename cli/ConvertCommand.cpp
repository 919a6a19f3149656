#include "cli/ConvertCommand.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string_view>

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

struct Failure {
    std::string path, why;
};

const Command& ConvertCommandEntry() {
    for (const Command& c : Commands())
        if (std::string(c.name) == "convert") return c;
    return Commands().front();
}

std::optional<int32_t> WholeNumber(std::string_view s) {
    int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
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

// False (with the reason) on a malformed command line.
bool ParseArgs(const std::vector<std::string>& args, ConvertOptions& o, std::string& why) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "--heightmap") {
            o.heightmap = true;
        } else if (a == "--picture") {
            o.picture = true;
        } else if (a == "--invert") {
            o.invert = true;
        } else if (a == "--no-water") {
            o.water = false;
        } else if (a == "--no-uv") {
            o.uvs = false;
        } else if (a == "--structure" && hasValue) {
            const std::string& s = value();
            o.structure = s == "low" ? 0 : s == "normal" ? 1 : s == "high" ? 2 : -1;
            if (o.structure < 0) return why = "--structure takes low, normal or high", false;
        } else if (a == "--water" && hasValue) {
            const auto h = WholeNumber(value());
            if (!h || *h < 0 || *h > 128) return why = "--water takes a whole number 0..128", false;
            o.water = true;
            o.waterHeight = *h;
        } else if (a == "--track" && hasValue) {
            o.track = value();
        } else if (a == "--into" && hasValue) {
            o.into = value();
        } else if (a == "--terrain-colors" && hasValue) {
            if (!ParseColours(value(), o.colours.TerrainAmbient, o.colours.TerrainDiffuse, o.colours.TerrainSpecular))
                return why = "--terrain-colors takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex", false;
        } else if (a == "--track-colors" && hasValue) {
            if (!ParseColours(value(), o.colours.TrackAmbient, o.colours.TrackDiffuse, o.colours.TrackSpecular))
                return why = "--track-colors takes AMBIENT,DIFFUSE,SPECULAR as RRGGBB hex", false;
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            return why = "unknown or incomplete option " + a, false;
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return why = "give one input and one output file", false;
    o.in = files[0];
    o.out = files[1];
    return true;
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
    if (!FileExists(in)) return f = {in, "no such file"}, false;
    if (HasExtension(in, ".zytrack") || HasExtension(in, ".zytera")) {
        FileBuffer bytes;
        std::string why;
        if (!ReadWholeFile(in, bytes, &why)) return f = {in, why}, false;
        TerrainChunk chunk;
        const bool track = HasExtension(in, ".zytrack");
        const TerraReadResult r = track ? ReadTerrainFromTrackBytes(bytes, chunk) : ReadTerrainFileBytes(bytes, chunk);
        switch (r) {
            case TerraReadResult::Ok:
                break;
            case TerraReadResult::NotTerrain:
                return f = {in, track ? "not a track file (no ZYNT tag)" : "not a terrain file (no TERA tag)"}, false;
            case TerraReadResult::NoTerrain:
                return f = {in, "the track holds no terrain"}, false;
            case TerraReadResult::Damaged:
                return f = {in, "damaged terrain (truncated or impossible grid)"}, false;
        }
        if (!chunk.Present) return f = {in, "the file holds no terrain"}, false;
        CopyChunkFieldsToTerrain(chunk, terrain);
        return true;
    }
    if (HasExtension(in, ".ter")) {
        ImportGrid grid;
        if (!ReadTerragenFile(in, grid)) return f = {in, "not a valid Terragen terrain file"}, false;
        TerragenToTerrain(grid, o.water, o.waterHeight, terrain);
    } else if (IsPictureExtension(in)) {
        // A bitmap is a height map or a picture as the user says; other
        // formats can only be pictures.
        const bool bmp = HasExtension(in, ".bmp");
        if (bmp && !o.heightmap && !o.picture)
            return f = {in, "a .bmp input needs --heightmap (one pixel per point) or --picture (resampled)"}, false;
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
        return f = {in, "not a terrain source (.zytrack, .zytera, .ter, .bmp, .gif, .jpg or .tga)"}, false;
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
        if (!SaveTerrainFile(out, chunk, bytes, &why)) return f = {out, why}, false;
        return true;
    }
    if (HasExtension(out, ".zytrack")) {
        if (o.into.empty())
            return f = {out, "a track output needs --into TRACK (the track whose terrain it replaces)"}, false;
        TrackData track;
        FileBuffer buffer;
        if (!LoadTrack(o.into, track, buffer, &why)) return f = {o.into, why.empty() ? "not a track file" : why}, false;
        DocumentState doc;
        doc.TerrainPresent = true;
        CopyTerrainToChunk(doc, terrain, track.Terra, true);
        if (!SaveTrack(out, track, buffer, &why)) return f = {out, why}, false;
        return true;
    }
    if (HasExtension(out, ".bmp") || HasExtension(out, ".tga")) {
        cDIBSection image;
        const bool colourMap = HasExtension(out, ".tga") || o.picture;
        const PictureExportResult r =
            colourMap ? WriteColourMap(out, terrain, image, &why) : WriteHeightMapBmp(out, terrain, image, &why);
        if (r == PictureExportResult::ImageFailed) return f = {out, "the picture could not be created"}, false;
        if (r == PictureExportResult::WriteFailed) return f = {out, why}, false;
        return true;
    }
    if (HasExtension(out, ".obj")) {
        TerrainMesh mesh;
        BuildTerrainMesh(terrain, mesh);
        if (!WriteObjFile(out, terrain, mesh, LocaleThousandsSeparator(), &why)) return f = {out, why}, false;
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
                return f = {o.track, why.empty() ? "not a track file" : why}, false;
            traced = TraceTrack(track, trace);
            if (!traced) return f = {o.track, "the track cannot be traced (fewer than two segments)"}, false;
        }
        Model3DS model;
        if (!Export3DSToFile(terrain, traced, trace, options, out, model, {}, &why)) return f = {out, why}, false;
        return true;
    }
    return f = {out, "not a terrain target (.zytera, .zytrack, .bmp, .tga, .obj or .3ds)"}, false;
}

}  // namespace

int RunConvert(CommandContext& ctx) {
    ConvertOptions o;
    std::string why;
    if (!ParseArgs(ctx.args, o, why)) {
        ctx.err << "quarrex convert: " << why << "\n";
        return UsageError(ctx, ConvertCommandEntry());
    }
    if (const int check = CheckOutputFile(ctx, o.out, {".zytera", ".zytrack", ".bmp", ".tga", ".obj", ".3ds"},
                                          "not a terrain target (.zytera, .zytrack, .bmp, .tga, .obj or .3ds)");
        check != kExitOk)
        return check;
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
