#pragma once

// The terrain file formats in one table. A row is one format: the text the
// file dialogs show, its extensions, how a terrain is read from it and
// written to it, how it is opened as height data, and the choices (import
// and export settings, quarrex convert's options) that apply to it.
// `quarrex convert` accepts exactly the extensions of the table and refuses a
// choice the files given do not take; the import and export dialogs build
// their filters from it; quarrex's --help and manual page list its rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/Export3DS.h"
#include "exchange/GltfExport.h"
#include "exchange/HeightData.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// How a source is turned into a terrain (the import dialogs' choices).
struct TerrainReadOptions {
    bool HeightMap = false;  // a format taking HeightMap: one pixel per point; otherwise a picture
    int32_t Structure = 1;   // a picture's point spacing: low, normal (default), high
    bool Invert = false;     // a picture upside down: dark is high
    bool Water = true;
    int32_t WaterHeight = 0;
    Platform* Pictures = nullptr;  // decodes the pictures that are not Targa files
    // Height data (ReadHeightDataTerrain, the readers of the formats that
    // hold heights alone): resampled to Heights' points, heights by its
    // mode, clamped, reported.
    HeightImportOptions Heights;
    const RawLayout* Raw = nullptr;              // the layout of a grid of a format taking RawLayout
    int32_t Band = 0;                            // the band of a format taking Band (0: the first)
    std::vector<std::string>* Report = nullptr;  // receives the height import's report lines
    GeoReference* Geo = nullptr;                 // receives where a true-scale window lies (when the source says)
    // A true-scale window centred on longitude and latitude (WGS 84),
    // converted to the source's coordinates.
    bool CentreLonLat = false;
    double Lon = 0.0, Lat = 0.0;
};

// What a target needs beside the terrain.
struct TerrainWriteOptions {
    bool ColourMap = false;            // a format taking ColourMap is written as a colour map, not a height map
    std::string Into;                  // a .zytrack: the track whose terrain is replaced
    std::string Track;                 // a .3ds: the track whose spine box goes with the terrain
    Export3DSOptions Model;            // a .3ds: the materials and texture coordinates (ExportTrack follows Track)
    bool Textured = false;             // an .obj with its .mtl and the ground texture beside it
    std::string AppFolder;             // where the terrain's texture names lead (textured outputs)
    Platform* Pictures = nullptr;      // decodes the ground texture when it is not a Targa file
    const GltfRails* Rails = nullptr;  // a .glb: the loaded track's rails (else Track is read for them)
    int32_t Points = 0;                // a format taking Points: the heights resampled to N x N (0: as they are)
    bool RailsMesh = true;             // a .glb: the rails drawn as tubes (false: left out)
    // A format taking WaterPlane, with the terrain's water on: the water as a
    // quad of its own. Unset: the format's default (a .glb has it, others not).
    std::optional<bool> WaterPlane;
    // A .tif: the coordinate system and geotransform of a terrain taken at
    // true scale from a geo-referenced source (null: centred on 0,0, no CRS).
    const GeoReference* Geo = nullptr;
};

// A read or a write fails with the file it concerns (the source, the target,
// or a track named by an option) and what is wrong; a Usage failure when an
// option does not apply to this source.
using TerrainReader = Status (*)(const std::string& path, const TerrainReadOptions& options, Terrain& terrain);
using TerrainWriter = Status (*)(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& options);

// The choices beside the terrain itself that a format takes.
enum class FormatChoice {
    HeightMap,   // read one pixel per point (TerrainReadOptions::HeightMap), else as a picture
    Picture,     // read as a picture: resampled by a structure, maybe upside down
    Water,       // an import with water at a level, or none
    RawLayout,   // a grid of samples whose layout may be given (SourceRequest::Raw)
    ColourMap,   // written as a colour map instead of a height map
    IntoTrack,   // written into a given track (TerrainWriteOptions::Into)
    Track,       // written with a track's spine box or rails (TerrainWriteOptions::Track)
    Materials,   // written with material colours and texture coordinates (TerrainWriteOptions::Model)
    Textured,    // written with its material file and the ground texture beside it
    Band,        // a raster of several bands, one of which is read (SourceRequest::Band)
    Points,      // heights written at a grid size of their own (TerrainWriteOptions::Points)
    RailsMesh,   // the track's rails written as triangles (TerrainWriteOptions::RailsMesh)
    WaterPlane,  // the water written as a quad of its own (TerrainWriteOptions::WaterPlane)
};

enum class FormatUse { Read, Write };

struct FileFormat {
    std::string Description;              // "Windows Bitmap Files", as the dialogs show it
    std::vector<std::string> Extensions;  // ".jpg", ".jpeg": the dialogs list the first
    TerrainReader Read = nullptr;         // null: not a source
    TerrainWriter Write = nullptr;        // null: not a target
    HeightOpener OpenHeights = nullptr;   // null: never read as height data (a picture that may have lost detail)
    bool HeightsOnly = false;             // holds heights alone: always read as height data
    bool ReadInRows = false;              // its height data is read a row at a time, whatever the file's size
    bool NamesTextures = false;           // the file holds the terrain's textures (else the defaults apply)
    // True for a file of this format the editor exported itself (its
    // heights marked as the world's): read as height data by default, so it
    // comes back as it went out. Null: never so marked.
    bool (*WorldMarked)(const std::string& path) = nullptr;
    std::vector<FormatChoice> Choices = {};  // what applies to it beside the terrain

    bool Takes(FormatChoice choice) const;
    bool Serves(FormatUse use) const { return use == FormatUse::Read ? Read != nullptr : Write != nullptr; }
};

// Every format, in the order the messages list them.
const std::vector<FileFormat>& TerrainFormats();

// The format whose extension `path` ends with (any letter case); null when none.
const FileFormat* FormatOfPath(const std::string& path);

// Every extension of the formats read (or written): what convert accepts.
std::vector<std::string> FormatExtensions(FormatUse use);
// The first extension of each, as messages and dialogs list them.
std::vector<std::string> MainExtensions(FormatUse use);
// ".a", ".a or .b", ".a, .b or .c": a list as the messages say it.
std::string ListInWords(const std::vector<std::string>& items);
// The first extension of each format of heights alone read (or written):
// what the height-data export offers.
std::vector<std::string> HeightFormatExtensions(FormatUse use);
// The first extension of each format read (or written) that takes `choice`.
std::vector<std::string> ExtensionsTaking(FormatChoice choice, FormatUse use);

// Dialog filters ("Desc (*.a)|*.a|..."): one entry per format named by its
// extension, in the order given.
std::string DialogFilter(const std::vector<std::string>& extensions);
// One entry covering every format named: "Picture Files (*.bmp;*.gif)|*.bmp;*.gif".
std::string GroupDialogFilter(const std::string& description, const std::vector<std::string>& extensions);
// The path a save dialog's answer stands for: a file name without an
// extension takes the first extension of the filter entry `chosen` (0 = the
// first entry of "Desc (*.a)|*.a|..."); any other name is kept.
std::string PathForChosenFilter(const std::string& path, const std::string& filter, int chosen);

// The first extension of filter entry `chosen` (".tga"); empty when none.
std::string ChosenFilterExtension(const std::string& filter, int chosen);

// The group of every picture the picture import reads.
std::string PictureImportFilter();

// Whether a source of this format may be read as height data (with
// --heights, --points, --resample): the row has a height opener.
bool ReadsHeightData(const FileFormat& format);

// The height-data import's filter: every format read as height data in one
// entry, then one entry per format.
std::string HeightDataFilter();

// Opens `path` as height data by its format's opener. A Usage failure when
// its format is never read as height data or an option does not apply to
// it (--raw to anything but a raw grid), a File failure when the file cannot
// be read or is not what it claims.
Result<std::unique_ptr<HeightSource>> OpenHeightSource(const std::string& path, const SourceRequest& request);

// Reads `path` as height data into `terrain` (counts, spacings, heights,
// water; textures left). A Usage failure when an option does not apply.
Status ReadHeightDataTerrain(const std::string& path, const TerrainReadOptions& options, Terrain& terrain);

}  // namespace zq
