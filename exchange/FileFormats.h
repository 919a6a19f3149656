#pragma once

// The terrain file formats in one table: each with the text the file dialogs
// show, its extensions, and how a terrain is read from it and written to it.
// `quarrex convert` accepts exactly the extensions of the table, and the
// import and export dialogs build their filters from it.

#include <cstdint>
#include <initializer_list>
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
    bool HeightMap = false;  // a .bmp is a height map, one pixel per point; otherwise a picture
    int32_t Structure = 1;   // a picture's point spacing: low, normal (default), high
    bool Invert = false;     // a picture upside down: dark is high
    bool Water = true;
    int32_t WaterHeight = 0;
    Platform* Pictures = nullptr;  // decodes the pictures that are not Targa files
    // Read as height data (always for the formats that hold nothing else; a
    // picture or Terragen file when a height option is given): resampled to
    // Heights' points, heights by its mode, clamped, reported.
    bool HeightData = false;
    HeightImportOptions Heights;
    const RawLayout* Raw = nullptr;            // --raw: the layout of a .raw or .r16 grid
    std::vector<std::string>* Report = nullptr;  // receives the height import's report lines
};

// What a target needs beside the terrain.
struct TerrainWriteOptions {
    bool ColourMap = false;  // a .bmp is written as a colour map rather than a height map
    std::string Into;        // a .zytrack: the track whose terrain is replaced
    std::string Track;       // a .3ds: the track whose spine box goes with the terrain
    Export3DSOptions Model;  // a .3ds: the materials and texture coordinates (ExportTrack follows Track)
    bool Textured = false;   // an .obj with its .mtl and the ground texture beside it
    std::string AppFolder;   // where the terrain's texture names lead (textured outputs)
    Platform* Pictures = nullptr;  // decodes the ground texture when it is not a Targa file
    const GltfRails* Rails = nullptr;  // a .glb: the loaded track's rails (else Track is read for them)
};

// A read or a write fails with the file it concerns (the source, the target,
// or a track named by an option) and what is wrong; a Usage failure when an
// option does not apply to this source.
using TerrainReader = Status (*)(const std::string& path, const TerrainReadOptions& options, Terrain& terrain);
using TerrainWriter = Status (*)(const std::string& path, const Terrain& terrain, const TerrainWriteOptions& options);

struct FileFormat {
    std::string Description;              // "Windows Bitmap Files", as the dialogs show it
    std::vector<std::string> Extensions;  // ".jpg", ".jpeg": the dialogs list the first
    bool Picture = false;                 // one of the pictures the picture import reads
    bool NamesTextures = false;           // the file holds the terrain's textures (else the defaults apply)
    TerrainReader Read = nullptr;         // null: not a source
    TerrainWriter Write = nullptr;        // null: not a target
    bool HeightsOnly = false;             // a source of heights alone, always read as height data
};

// Every format, in the order the messages list them.
const std::vector<FileFormat>& TerrainFormats();

// The format whose extension `path` ends with (any letter case); null when none.
const FileFormat* FormatOfPath(const std::string& path);

enum class FormatUse { Read, Write };

// Every extension of the formats read (or written): what convert accepts.
std::vector<std::string> FormatExtensions(FormatUse use);
// The first extension of each, as messages and dialogs list them.
std::vector<std::string> MainExtensions(FormatUse use);

// Dialog filters ("Desc (*.a)|*.a|..."): one entry per format named by its
// extension, in the order given.
std::string DialogFilter(std::initializer_list<const char*> extensions);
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
// --heights, --points, --resample): the height-only formats, pictures
// without loss (.bmp, .tga) and Terragen.
bool ReadsHeightData(const FileFormat& format);

// The height-data import's filter: every format read as height data in one
// entry, then one entry per format.
std::string HeightDataFilter();

// Reads `path` as height data into `terrain` (counts, spacings, heights,
// water; textures left). A Usage failure when an option does not apply.
Status ReadHeightDataTerrain(const std::string& path, const TerrainReadOptions& options, Terrain& terrain);

}  // namespace zq
