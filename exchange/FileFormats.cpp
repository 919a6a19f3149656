#include "exchange/FileFormats.h"

#include <utility>

#include "exchange/GltfExport.h"
#include "exchange/HeightExport.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "geometry/TrackTrace.h"
#include "picture/mPictureLoader.h"
#include "mesh/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

Status Fail(std::string path, std::string why) { return Status::FileFailure(std::move(why), std::move(path)); }

// ------------------------------------------------------------ sources

Status ReadZyntraTerrain(const std::string& path, bool track, Terrain& terrain) {
    FileBuffer bytes;
    std::string why;
    if (!ReadWholeFile(path, bytes, &why)) return Fail(path, why);
    TerrainChunk chunk;
    const TerraReadResult r = track ? ReadTerrainFromTrackBytes(bytes, chunk) : ReadTerrainFileBytes(bytes, chunk);
    switch (r) {
        case TerraReadResult::Ok:
            break;
        case TerraReadResult::NotTerrain:
            return Fail(path, track ? "not a track file (no ZYNT tag)" : "not a terrain file (no TERA tag)");
        case TerraReadResult::NoTerrain:
            return Fail(path, "the track holds no terrain");
        case TerraReadResult::Damaged:
            return Fail(path, "damaged terrain (truncated or impossible grid)");
    }
    if (!chunk.Present) return Fail(path, "the file holds no terrain");
    CopyChunkFieldsToTerrain(chunk, terrain);
    return {};
}

Status ReadTrackTerrain(const std::string& path, const TerrainReadOptions&, Terrain& terrain) {
    return ReadZyntraTerrain(path, true, terrain);
}

Status ReadTerrainOnly(const std::string& path, const TerrainReadOptions&, Terrain& terrain) {
    return ReadZyntraTerrain(path, false, terrain);
}

Status ReadHeights(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    return ReadHeightDataTerrain(path, o, terrain).About(path);
}

Status ReadTerragen(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    if (o.HeightData) return ReadHeights(path, o, terrain);
    ImportGrid grid;
    if (!ReadTerragenFile(path, grid)) return Fail(path, "not a valid Terragen terrain file");
    TerragenToTerrain(grid, o.Water, o.WaterHeight, terrain);
    return {};
}

const char* const kNotAPicture = "not a picture this tool can read (uncompressed BMP or 24/32-bit TGA)";

Status LoadPicture(const std::string& path, Platform* pictures, cDIBSection& image) {
    if (!pictures) return Fail(path, kNotAPicture);
    switch (LoadImageFile(path, image, *pictures)) {
        case LoadImageOk:
            return {};
        case LoadImageNoFile:
            return Fail(path, "no such file");
        case LoadImageFolder:
            return Fail(path, "is a folder");
        case LoadImageTooFewBits:
            return Fail(path,
                        "a Targa picture below 24 bits per pixel (a grey one is read as height data with --heights)");
        case LoadImageWrongType:
            return Fail(path, "a Targa picture of a type other than true colour");
        default:
            return Fail(path, kNotAPicture);
    }
}

// A bitmap is a height map or a picture as the caller says; the other
// formats can only be pictures.
Status ReadPicture(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    if (o.HeightData) {
        const FileFormat* format = FormatOfPath(path);
        if (format && ReadsHeightData(*format)) return ReadHeights(path, o, terrain);
        return Status::UsageMistake(
            "a " + (format ? format->Extensions.front() : std::string("such")) +
                " picture is not read as height data (it may have lost detail); give a .png, .bmp or .tga",
            path);
    }
    cDIBSection image;
    if (Status loaded = LoadPicture(path, o.Pictures, image); !loaded) return loaded;
    if (o.HeightMap && HasExtension(path, ".bmp")) {
        HeightMapToTerrain(image, terrain);
        return {};
    }
    ImportGrid grid;
    PictureToImportGrid(image, grid);
    PictureToTerrain(grid, PictureStructurePoints(o.Structure), o.Water, o.WaterHeight, o.Invert, terrain);
    return {};
}

// ------------------------------------------------------------ targets

Status WriteTerrainOnly(const std::string& path, const Terrain& terrain, const TerrainWriteOptions&) {
    DocumentState doc;
    doc.TerrainPresent = true;
    TerrainChunk chunk;
    CopyTerrainToChunk(doc, terrain, chunk, true);
    FileBuffer bytes;
    std::string why;
    if (!SaveTerrainFile(path, chunk, bytes, &why)) return Fail(path, why);
    return {};
}

Status WriteIntoTrack(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackData track;
    FileBuffer buffer;
    std::string why;
    if (!LoadTrack(o.Into, track, buffer, &why)) return Fail(o.Into, why.empty() ? "not a track file" : why);
    DocumentState doc;
    doc.TerrainPresent = true;
    CopyTerrainToChunk(doc, terrain, track.Terra, true);
    if (!SaveTrack(path, track, buffer, &why)) return Fail(path, why);
    return {};
}

Status WritePicture(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    cDIBSection image;
    std::string why;
    const bool colourMap = o.ColourMap || !HasExtension(path, ".bmp");
    const PictureExportResult r =
        colourMap ? WriteColourMap(path, terrain, image, &why) : WriteHeightMapBmp(path, terrain, image, &why);
    if (r == PictureExportResult::ImageFailed) return Fail(path, "the picture could not be created");
    if (r == PictureExportResult::WriteFailed) return Fail(path, why);
    return {};
}

Status WriteObj(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    std::string why, failed;
    if (!o.Textured) {
        if (!WriteObjFile(path, terrain, mesh, LocaleThousandsSeparator(), &why)) return Fail(path, why);
        return {};
    }
    if (!o.Pictures) return Fail(path, "no picture decoder for the ground texture");
    if (!WriteTexturedObjFiles(path, terrain, mesh, LocaleThousandsSeparator(), o.AppFolder, *o.Pictures, &why,
                               &failed))
        return Fail(failed.empty() ? path : failed, why);
    return {};
}

Status Write3DS(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackTrace trace;
    bool traced = false;
    Export3DSOptions options = o.Model;
    options.ExportTrack = !o.Track.empty();
    std::string why;
    if (options.ExportTrack) {
        TrackData track;
        FileBuffer buffer;
        if (!LoadTrack(o.Track, track, buffer, &why)) return Fail(o.Track, why.empty() ? "not a track file" : why);
        traced = TraceTrack(track, trace);
        if (!traced) return Fail(o.Track, "the track cannot be traced (fewer than two segments)");
    }
    Model3DS model;
    return Export3DSToFile(terrain, traced, trace, options, path, model, {});
}

// The height exports: the terrain's own heights, non-finite ones as 0.
template <Status (*Writer)(const std::string&, const Terrain&)>
Status WriteHeights(const std::string& path, const Terrain& terrain, const TerrainWriteOptions&) {
    return Writer(path, terrain);
}

Status WriteGlb(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackData track;
    TrackTrace trace;
    std::string why;
    GltfRails rails;
    const GltfRails* withRails = o.Rails;
    if (!withRails && !o.Track.empty()) {
        FileBuffer buffer;
        if (!LoadTrack(o.Track, track, buffer, &why)) return Fail(o.Track, why.empty() ? "not a track file" : why);
        if (!TraceTrack(track, trace)) return Fail(o.Track, "the track cannot be traced (fewer than two segments)");
        rails.Track = &track;
        rails.Trace = &trace;
        withRails = &rails;
    }
    if (!o.Pictures) return Fail(path, "no picture decoder for the ground texture");
    return WriteGlbFile(path, terrain, o.AppFolder, *o.Pictures, withRails);
}

std::string Patterns(const std::vector<std::string>& extensions) {
    std::string out;
    for (const std::string& e : extensions) {
        const FileFormat* format = FormatOfPath(e);
        if (!out.empty()) out += ';';
        out += "*" + (format ? format->Extensions.front() : e);
    }
    return out;
}

}  // namespace

const std::vector<FileFormat>& TerrainFormats() {
    static const std::vector<FileFormat> formats = {
        {"Zyntra Track Files", {".zytrack"}, false, true, ReadTrackTerrain, WriteIntoTrack},
        {"Zyntra Terrain Files", {".zytera"}, false, true, ReadTerrainOnly, WriteTerrainOnly},
        {"Terragen Terrain Files", {".ter"}, false, false, ReadTerragen, WriteHeights<WriteTerragen>},
        {"Windows Bitmap Files", {".bmp"}, true, false, ReadPicture, WritePicture},
        {"GIF Files", {".gif"}, true, false, ReadPicture, nullptr},
        {"JPEG Files", {".jpg", ".jpeg"}, true, false, ReadPicture, nullptr},
        {"Targa True Vision Files", {".tga"}, true, false, ReadPicture, WritePicture},
        {"OBJect Files", {".obj"}, false, false, nullptr, WriteObj},
        {"3DStudioMax Files", {".3ds"}, false, false, nullptr, Write3DS},
        {"glTF Binary Files", {".glb"}, false, false, nullptr, WriteGlb},
        // Heights alone: read through the height-data import.
        {"16-bit PNG Height Maps", {".png"}, false, false, ReadHeights, WriteHeights<WriteHeightPng>, true},
        {"GeoTIFF Height Files", {".tif", ".tiff"}, false, false, ReadHeights, WriteHeights<WriteGeoTiff>, true},
        {"Raw 16-bit Height Files", {".r16"}, false, false, ReadHeights, WriteHeights<WriteRaw16>, true},
        {"Raw Height Grids", {".raw"}, false, false, ReadHeights, nullptr, true},
        {"ESRI ASCII Grid Files", {".asc"}, false, false, ReadHeights, nullptr, true},
        {"SRTM Height Files", {".hgt"}, false, false, ReadHeights, nullptr, true},
        {"ERDAS Imagine Files", {".img"}, false, false, ReadHeights, nullptr, true},
        {"Other GIS Rasters", {".dem", ".grd", ".bt", ".dt0", ".dt1", ".dt2", ".bil"}, false, false, ReadHeights,
         nullptr, true},
    };
    return formats;
}

const FileFormat* FormatOfPath(const std::string& path) {
    for (const FileFormat& format : TerrainFormats())
        for (const std::string& e : format.Extensions)
            if (HasExtension(path, e)) return &format;
    return nullptr;
}

namespace {

bool Serves(const FileFormat& format, FormatUse use) {
    return use == FormatUse::Read ? format.Read != nullptr : format.Write != nullptr;
}

}  // namespace

std::vector<std::string> FormatExtensions(FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (Serves(format, use)) out.insert(out.end(), format.Extensions.begin(), format.Extensions.end());
    return out;
}

std::vector<std::string> MainExtensions(FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (Serves(format, use)) out.push_back(format.Extensions.front());
    return out;
}

std::string DialogFilter(std::initializer_list<const char*> extensions) {
    std::string out;
    for (const char* e : extensions) {
        const FileFormat* format = FormatOfPath(e);
        if (!format) continue;
        const std::string pattern = "*" + format->Extensions.front();
        if (!out.empty()) out += '|';
        out += format->Description + " (" + pattern + ")|" + pattern;
    }
    return out;
}

std::string GroupDialogFilter(const std::string& description, const std::vector<std::string>& extensions) {
    const std::string patterns = Patterns(extensions);
    return description + " (" + patterns + ")|" + patterns;
}

bool ReadsHeightData(const FileFormat& format) {
    if (format.HeightsOnly) return true;
    const std::string& e = format.Extensions.front();
    return e == ".bmp" || e == ".tga" || e == ".ter";
}

std::string HeightDataFilter() {
    std::vector<std::string> all;
    std::string each;
    for (const FileFormat& format : TerrainFormats()) {
        if (!format.Read || !ReadsHeightData(format)) continue;
        std::string patterns;
        for (const std::string& e : format.Extensions) {
            all.push_back(e);
            patterns += (patterns.empty() ? "*" : ";*") + e;
        }
        each += "|" + format.Description + " (" + patterns + ")|" + patterns;
    }
    std::string group;
    for (const std::string& e : all) group += (group.empty() ? "*" : ";*") + e;
    return "Height Data Files (" + group + ")|" + group + each;
}

Status ReadHeightDataTerrain(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    SourceRequest request;
    request.Raw = o.Raw;
    request.Pictures = o.Pictures;
    const Result<std::unique_ptr<HeightSource>> source = OpenHeightSource(path, request);
    if (!source) return source.Error();
    HeightImportReport report;
    if (Status imported = ImportHeightData(**source, o.Heights, terrain, report); !imported)
        return std::move(imported).About(path);
    if (o.Report) *o.Report = report.Lines();
    return {};
}

std::string ChosenFilterExtension(const std::string& filter, int chosen) {
    // Entries are description|patterns pairs; the patterns of entry i are
    // field 2i + 1.
    std::size_t start = 0;
    for (int field = 0; field < 2 * chosen + 1; ++field) {
        start = filter.find('|', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    const std::string patterns = filter.substr(start, filter.find('|', start) - start);
    if (patterns.rfind("*.", 0) != 0) return "";
    const std::string ext = patterns.substr(1, patterns.find(';') - 1);
    return ext.find('*') == std::string::npos ? ext : "";
}

std::string PathForChosenFilter(const std::string& path, const std::string& filter, int chosen) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + ChosenFilterExtension(filter, chosen);
}

std::string PictureImportFilter() {
    std::vector<std::string> pictures;
    for (const FileFormat& format : TerrainFormats())
        if (format.Picture && format.Read) pictures.push_back(format.Extensions.front());
    return GroupDialogFilter("Picture Files", pictures);
}

}  // namespace zq
