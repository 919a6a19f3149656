#pragma once

// Terragen terrain files (.ter): the reader that fills the import grid, and
// the conversion the import dialog's OK runs.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ImportGrid.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// Why a file is not a Terragen terrain, the start of the reason its error
// box gives (title "Error").
extern const std::string kTerragenNotValid;

// Parses a whole .ter file already in memory into `grid`. Chunks are found by
// their tags (SIZE, XPTS, YPTS, SCAL, CRAD, CRVM in any order, the optional ones
// may be absent) up to ALTW, whose samples are read; without XPTS/YPTS the grid
// is a square of SIZE + 1 points. Each sample becomes elevation / 256 + 128.
// A failure, leaving `grid` untouched, when the header is wrong, a chunk is
// unknown or cut short, no ALTW chunk is found, or the samples are fewer than
// X x Y; it says what is wrong ("it ends before its 5 x 5 heights").
Status ReadTerragenBytes(const std::vector<uint8_t>& bytes, ImportGrid& grid, struct TerragenUnits* units = nullptr);

// What a Terragen file's samples mean in metres: metres = ScaleZ x
// (BaseHeight + sample x HeightScale / 65536), ScaleZ from SCAL (30 m per
// terrain unit when absent), the sample the signed 16-bit elevation.
struct TerragenUnits {
    double ScaleZ = 30.0;
    int32_t HeightScale = 0;
    int32_t BaseHeight = 0;
};

// What the editor writes after a Terragen file's EOF chunk, where every
// reader has stopped: its elevations are the world's heights in metres and
// the file is a whole terrain, read back unshifted.
inline constexpr std::string_view kTerragenWorldMark = "ZyntraQuarrex world heights\n";
// True when `bytes` end with that mark.
bool HasTerragenWorldMark(const std::vector<uint8_t>& bytes);

// Reads the file at `path` (a failure, a sentence saying which, when it
// cannot be read or is not valid). A grid larger than 512 points on a side is
// resampled so its longer side is 512 (FitImportGrid).
Status ReadTerragenFile(const std::string& path, ImportGrid& grid);

// Import > "From Terragen..." up to the dialog (the caller has confirmed the
// overwrite): asks for the file and reads it, showing the error box naming
// the file and why when it cannot be read or is not valid. False when
// cancelled or refused; the terrain is untouched. `path`, when given, names
// the file read.
bool AskAndReadTerragen(ImportGrid& grid, Platform& platform, std::string* path = nullptr);

// The import dialog's preview: one pixel per control point.
void TerragenPreview(const ImportGrid& grid, bool water, int32_t waterHeight, PreviewImage& out);

// The OK button's conversion: counts, spacings, WaterEnabled and heights of
// `terrain` from the grid (texture fields are left to the caller).
void TerragenToTerrain(const ImportGrid& grid, bool water, int32_t waterHeight, Terrain& terrain);

}  // namespace zq
