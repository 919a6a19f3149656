#include "exchange/FileFormats.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "exchange/GdalSource.h"
#include "exchange/GltfExport.h"
#include "exchange/HeightExport.h"
#include "exchange/ObjExport.h"
#include "exchange/PictureExchange.h"
#include "exchange/Terragen.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "picture/mPictureLoader.h"
#include "scene/FileSystem.h"
#include "scene/MemoryGuard.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq {
namespace {

Status Fail(std::string path, std::string why) { return Status::FileFailure(std::move(why), std::move(path)); }

// ------------------------------------------------------------ sources

Status ReadZyntraTerrain(const std::string& path, bool track, Terrain& terrain) {
    FileBuffer bytes;
    if (Status read = ReadWholeFile(path, bytes); !read) return read;
    TerrainChunk chunk;
    if (Status read = track ? ReadTerrainFromTrackBytes(bytes, chunk) : ReadTerrainFileBytes(bytes, chunk); !read)
        return std::move(read).About(path);
    if (!chunk.Present) return Fail(path, track ? "the track holds no terrain" : "the file holds no terrain");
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

// The editor's own Terragen export carries its mark after the EOF chunk:
// only the file's last bytes are read.
bool TerragenWorldMarked(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff n = static_cast<std::streamoff>(kTerragenWorldMark.size());
    if (!in || in.tellg() < n) return false;
    std::vector<uint8_t> tail(kTerragenWorldMark.size());
    in.seekg(-n, std::ios::end);
    return in.read(reinterpret_cast<char*>(tail.data()), n) && HasTerragenWorldMark(tail);
}

Status ReadTerragen(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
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

Status ReadPicture(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    cDIBSection image;
    if (Status loaded = LoadPicture(path, o.Pictures, image); !loaded) return loaded;
    ImportGrid grid;
    PictureToImportGrid(image, grid);
    PictureToTerrain(grid, PictureStructurePoints(o.Structure), o.Water, o.WaterHeight, o.Invert, terrain);
    return {};
}

// A bitmap is a height map or a picture as the caller says.
Status ReadBitmap(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    if (!o.HeightMap) return ReadPicture(path, o, terrain);
    cDIBSection image;
    if (Status loaded = LoadPicture(path, o.Pictures, image); !loaded) return loaded;
    HeightMapToTerrain(image, terrain);
    return {};
}

// ------------------------------------------------------------ targets

Status WriteTerrainOnly(const std::string& path, const Terrain& terrain, const TerrainWriteOptions&) {
    DocumentState doc;
    doc.TerrainPresent = true;
    TerrainChunk chunk;
    CopyTerrainToChunk(doc, terrain, chunk, true);
    FileBuffer bytes;
    return SaveTerrainFile(path, chunk, bytes);
}

Status WriteIntoTrack(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackData track;
    FileBuffer buffer;
    if (Status loaded = LoadTrack(o.Into, track, buffer); !loaded) return loaded;
    DocumentState doc;
    doc.TerrainPresent = true;
    CopyTerrainToChunk(doc, terrain, track.Terra, true);
    return SaveTrack(path, track, buffer);
}

// A bitmap is a height map unless a colour map is asked for; a Targa is a colour map.
Status WriteBitmap(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    cDIBSection image;
    return o.ColourMap ? WriteColourMap(path, terrain, image) : WriteHeightMapBmp(path, terrain, image);
}

Status WriteColourPicture(const std::string& path, const Terrain& terrain, const TerrainWriteOptions&) {
    cDIBSection image;
    return WriteColourMap(path, terrain, image);
}

Status WriteObj(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TerrainMesh mesh;
    BuildTerrainMesh(terrain, mesh);
    const bool water = o.WaterPlane.value_or(false);
    if (!o.Textured) return WriteObjFile(path, terrain, mesh, LocaleThousandsSeparator(), water);
    if (!o.Pictures) return Fail(path, "no picture decoder for the ground texture");
    return WriteTexturedObjFiles(path, terrain, mesh, LocaleThousandsSeparator(), o.AppFolder, *o.Pictures, water)
        .About(path);
}

Status Write3DS(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackTrace trace;
    bool traced = false;
    Export3DSOptions options = o.Model;
    options.ExportTrack = !o.Track.empty();
    options.WaterPlane = o.WaterPlane.value_or(false);
    std::string why;
    if (options.ExportTrack) {
        TrackData track;
        FileBuffer buffer;
        if (Status loaded = LoadTrack(o.Track, track, buffer); !loaded) return loaded;
        traced = TraceTrack(track, trace);
        if (!traced) return Fail(o.Track, "the track cannot be traced (fewer than two segments)");
    }
    Model3DS model;
    return Export3DSToFile(terrain, traced, trace, options, path, model, {});
}

// The height exports: the terrain's own heights, non-finite ones as 0;
// resampled to the points asked for by the formats that take them.
template <Status (*Writer)(const std::string&, const Terrain&)>
Status WriteHeights(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    if (o.Points <= 0 || (o.Points == terrain.PointsX && o.Points == terrain.PointsZ)) return Writer(path, terrain);
    if (o.Points < kMinExportPoints || o.Points > kMaxExportPoints)
        return Status::UsageMistake("a height export has " + std::to_string(kMinExportPoints) + " to " +
                                        std::to_string(kMaxExportPoints) + " points a side",
                                    path);
    return Writer(path, ResampledForExport(terrain, o.Points));
}

Status WriteFlatGeoTiff(const std::string& path, const Terrain& terrain) { return WriteGeoTiff(path, terrain); }

// The GeoTIFF: with a geo reference, in the source's coordinate system; a
// grid resampled on the way out keeps its outer pixel centres in place.
Status WriteTif(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    if (!o.Geo || !o.Geo->Present) return WriteHeights<WriteFlatGeoTiff>(path, terrain, o);
    const bool resample = o.Points > 0 && (o.Points != terrain.PointsX || o.Points != terrain.PointsZ);
    if (resample && (o.Points < kMinExportPoints || o.Points > kMaxExportPoints))
        return WriteHeights<WriteFlatGeoTiff>(path, terrain, o);  // refused there
    const Terrain out = resample ? ResampledForExport(terrain, o.Points) : terrain;
    GeoReference geo = *o.Geo;
    if (resample && terrain.PointsX > 1 && terrain.PointsZ > 1) {
        const double* t = o.Geo->Transform;
        const double dx = t[1] * (terrain.PointsX - 1) / (out.PointsX - 1);
        const double dy = t[5] * (terrain.PointsZ - 1) / (out.PointsZ - 1);
        geo.Transform[0] = t[0] + t[1] / 2.0 - dx / 2.0;
        geo.Transform[3] = t[3] + t[5] / 2.0 - dy / 2.0;
        geo.Transform[1] = dx;
        geo.Transform[5] = dy;
    }
    return WriteGeoTiff(path, out, &geo);
}

Status WriteGlb(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& o) {
    TrackData track;
    TrackTrace trace;
    std::string why;
    GltfRails rails;
    const GltfRails* withRails = o.RailsMesh ? o.Rails : nullptr;
    if (!withRails && o.RailsMesh && !o.Track.empty()) {
        FileBuffer buffer;
        if (Status loaded = LoadTrack(o.Track, track, buffer); !loaded) return loaded;
        if (!TraceTrack(track, trace)) return Fail(o.Track, "the track cannot be traced (fewer than two segments)");
        rails.Track = &track;
        rails.Trace = &trace;
        withRails = &rails;
    }
    if (!o.Pictures) return Fail(path, "no picture decoder for the ground texture");
    GltfParts parts;
    parts.Rails = withRails;
    parts.WaterPlane = o.WaterPlane.value_or(true);
    if (o.Rails) parts.WaterColour = o.Rails->Colors[ColorWater];
    return WriteGlbFile(path, terrain, o.AppFolder, *o.Pictures, std::move(parts));
}

std::string Patterns(const std::vector<std::string>& extensions) {
    std::string out;
    for (const std::string& e : extensions) {
        // Each extension is replaced by its format's first one, so ".jpeg" gives "*.jpg"; one that
        // is not in the table is kept as given.
        const FileFormat* format = FormatOfPath(e);
        if (!out.empty()) out += ';';
        out += "*" + (format ? format->Extensions.front() : e);
    }
    return out;
}

}  // namespace

const std::vector<FileFormat>& TerrainFormats() {
    using enum FormatChoice;
    static const std::vector<FileFormat> formats = {
        {.Description = "Zyntra Track Files",
         .Extensions = {".zytrack"},
         .Read = ReadTrackTerrain,
         .Write = WriteIntoTrack,
         .NamesTextures = true,
         .Choices = {IntoTrack}},
        {.Description = "Zyntra Terrain Files",
         .Extensions = {".zytera"},
         .Read = ReadTerrainOnly,
         .Write = WriteTerrainOnly,
         .NamesTextures = true},
        {.Description = "Terragen Terrain Files",
         .Extensions = {".ter"},
         .Read = ReadTerragen,
         .Write = WriteHeights<WriteTerragen>,
         .OpenHeights = OpenTerragenHeights,
         .WorldMarked = TerragenWorldMarked,
         .Choices = {Water}},
        {.Description = "Windows Bitmap Files",
         .Extensions = {".bmp"},
         .Read = ReadBitmap,
         .Write = WriteBitmap,
         .OpenHeights = OpenBitmapHeights,
         .Choices = {HeightMap, Picture, Water, ColourMap}},
        {.Description = "GIF Files", .Extensions = {".gif"}, .Read = ReadPicture, .Choices = {Picture, Water}},
        {.Description = "JPEG Files",
         .Extensions = {".jpg", ".jpeg"},
         .Read = ReadPicture,
         .Choices = {Picture, Water}},
        {.Description = "Targa True Vision Files",
         .Extensions = {".tga"},
         .Read = ReadPicture,
         .Write = WriteColourPicture,
         .OpenHeights = OpenTargaHeights,
         .Choices = {Picture, Water}},
        {.Description = "OBJect Files", .Extensions = {".obj"}, .Write = WriteObj, .Choices = {Textured, WaterPlane}},
        {.Description = "3DStudioMax Files",
         .Extensions = {".3ds"},
         .Write = Write3DS,
         .Choices = {Track, Materials, WaterPlane}},
        {.Description = "glTF Binary Files",
         .Extensions = {".glb"},
         .Write = WriteGlb,
         .Choices = {Track, RailsMesh, WaterPlane}},
        // Heights alone: read through the height-data import.
        {.Description = "16-bit PNG Height Maps",
         .Extensions = {".png"},
         .Read = ReadHeights,
         .Write = WriteHeights<WriteHeightPng>,
         .OpenHeights = OpenPngHeights,
         .HeightsOnly = true,
         .Choices = {Points}},
        {.Description = "GeoTIFF Height Files",
         .Extensions = {".tif", ".tiff"},
         .Read = ReadHeights,
         .Write = WriteTif,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true,
         .Choices = {Band, Points}},
        {.Description = "Raw Height Grids",
         .Extensions = {".raw"},
         .Read = ReadHeights,
         .OpenHeights = OpenRawHeights,
         .HeightsOnly = true,
         .Choices = {RawLayout}},
        {.Description = "Raw 16-bit Height Files",
         .Extensions = {".r16"},
         .Read = ReadHeights,
         .Write = WriteHeights<WriteRaw16>,
         .OpenHeights = OpenRawHeights,
         .HeightsOnly = true,
         .Choices = {RawLayout, Points}},
        {.Description = "ESRI ASCII Grid Files",
         .Extensions = {".asc"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true},
        {.Description = "SRTM Height Files",
         .Extensions = {".hgt"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true},
        {.Description = "ERDAS Imagine Files",
         .Extensions = {".img"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true,
         .Choices = {Band}},
        // A .grd is a GMT grid (netCDF inside) or a Surfer one: both drivers read it.
        {.Description = "GMT and Surfer Grid Files",
         .Extensions = {".grd"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true,
         .Choices = {Band}},
        {.Description = "netCDF Files",
         .Extensions = {".nc"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true,
         .Choices = {Band}},
        {.Description = "Other GIS Rasters",
         .Extensions = {".dem", ".bt", ".dt0", ".dt1", ".dt2", ".bil"},
         .Read = ReadHeights,
         .OpenHeights = OpenGdalSource,
         .HeightsOnly = true,
         .ReadInRows = true,
         .Choices = {Band}},
    };
    return formats;
}

bool FileFormat::Takes(FormatChoice choice) const {
    return std::find(Choices.begin(), Choices.end(), choice) != Choices.end();
}

// Also called with a bare extension such as ".bmp" in place of a path. The first entry that
// matches wins, so an extension should appear only once in the table.
const FileFormat* FormatOfPath(const std::string& path) {
    for (const FileFormat& format : TerrainFormats())
        for (const std::string& e : format.Extensions)
            if (HasExtension(path, e)) return &format;
    return nullptr;
}

std::vector<std::string> FormatExtensions(FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (format.Serves(use)) out.insert(out.end(), format.Extensions.begin(), format.Extensions.end());
    return out;
}

std::vector<std::string> MainExtensions(FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (format.Serves(use)) out.push_back(format.Extensions.front());
    return out;
}

std::string ListInWords(const std::vector<std::string>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) list += i + 1 == items.size() ? " or " : ", ";
        list += items[i];
    }
    return list;
}

std::vector<std::string> HeightFormatExtensions(FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (format.Serves(use) && format.HeightsOnly) out.push_back(format.Extensions.front());
    return out;
}

std::vector<std::string> ExtensionsTaking(FormatChoice choice, FormatUse use) {
    std::vector<std::string> out;
    for (const FileFormat& format : TerrainFormats())
        if (format.Serves(use) && format.Takes(choice)) out.push_back(format.Extensions.front());
    return out;
}

std::string DialogFilter(const std::vector<std::string>& extensions) {
    std::string out;
    for (const std::string& e : extensions) {
        const FileFormat* format = FormatOfPath(e);
        if (!format) continue;
        const std::string pattern = "*" + format->Extensions.front();
        if (!out.empty()) out += '|';
        out += format->Description + " (" + pattern + ")|" + pattern;
    }
    return out;
}

// One entry for several formats: "Picture Files" with .bmp and .gif gives "Picture Files
// (*.bmp;*.gif)|*.bmp;*.gif".
std::string GroupDialogFilter(const std::string& description, const std::vector<std::string>& extensions) {
    const std::string patterns = Patterns(extensions);
    return description + " (" + patterns + ")|" + patterns;
}

bool ReadsHeightData(const FileFormat& format) { return format.OpenHeights != nullptr; }

// The first entry covers all the formats together and one entry per format follows. Unlike the
// other filters this one lists every spelling, so GeoTIFF shows "*.tif;*.tiff". The loop collects
// both parts in one pass, and the group is put in front at the end.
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

Result<std::unique_ptr<HeightSource>> OpenHeightSource(const std::string& path, const SourceRequest& request) {
    const FileFormat* format = FormatOfPath(path);
    if (!format || !format->OpenHeights)
        return Status::UsageMistake("it is not a kind of file height data is read from", path);
    if (request.Band > 0 && !format->Takes(FormatChoice::Band))
        return Status::UsageMistake("--band chooses a band of a " +
                                        ListInWords(ExtensionsTaking(FormatChoice::Band, FormatUse::Read)) +
                                        " raster, not of this file",
                                    path);
    if (request.Raw && !format->Takes(FormatChoice::RawLayout))
        return Status::UsageMistake("--raw describes a " +
                                        ListInWords(ExtensionsTaking(FormatChoice::RawLayout, FormatUse::Read)) +
                                        " grid, not this file",
                                    path);
    return ReadWithinMemory([&] { return format->OpenHeights(path, request); });
}

Status ReadHeightDataTerrain(const std::string& path, const TerrainReadOptions& o, Terrain& terrain) {
    SourceRequest request;
    request.Raw = o.Raw;
    request.Pictures = o.Pictures;
    request.Band = o.Band;
    const Result<std::unique_ptr<HeightSource>> source = OpenHeightSource(path, request);
    if (!source) return source.Error();
    HeightImportOptions heights = o.Heights;
    if (o.CentreLonLat) {
        const Result<CrsPoint> centre = LonLatToCrs((*source)->Crs, o.Lon, o.Lat);
        if (!centre) return Status(centre.Error()).About(path);
        heights.HasCentre = true;
        heights.CentreX = centre->X;
        heights.CentreY = centre->Y;
    }
    HeightImportReport report;
    Status imported = ReadWithinMemory([&] { return ImportHeightData(**source, heights, terrain, report); });
    if (!imported) return std::move(imported).About(path);
    if (o.Report) *o.Report = report.Lines();
    if (o.Geo) *o.Geo = report.Geo;
    return {};
}

std::string ChosenFilterExtension(const std::string& filter, int chosen) {
    // Entries are description|patterns pairs; the patterns of entry i are
    // field 2i + 1.
    std::size_t start = 0;
    // Steps over 2 * chosen + 1 separators. In "A|*.obj|B|*.3ds" entry 1 skips three and lands on
    // "*.3ds". An index past the last entry runs out of separators and gives an empty result.
    for (int field = 0; field < 2 * chosen + 1; ++field) {
        start = filter.find('|', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    const std::string patterns = filter.substr(start, filter.find('|', start) - start);
    if (patterns.rfind("*.", 0) != 0) return "";
    // Takes the first pattern without its star: "*.tif;*.tiff" gives ".tif". With no semicolon,
    // npos - 1 is still longer than the string, so substr takes all that is left.
    const std::string ext = patterns.substr(1, patterns.find(';') - 1);
    // A pattern such as "*.*" names no single extension, so it counts as none.
    return ext.find('*') == std::string::npos ? ext : "";
}

std::string PathForChosenFilter(const std::string& path, const std::string& filter, int chosen) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component is tested, so a dot in a folder name does not count: "a.b/hill"
    // with an .obj entry chosen becomes "a.b/hill.obj". A name that has a dot anywhere is left as
    // typed, as is a path that ends in a separator.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + ChosenFilterExtension(filter, chosen);
}

std::string PictureImportFilter() {
    std::vector<std::string> pictures;
    for (const FileFormat& format : TerrainFormats())
        if (format.Takes(FormatChoice::Picture) && format.Read) pictures.push_back(format.Extensions.front());
    return GroupDialogFilter("Picture Files", pictures);
}

}  // namespace zq
