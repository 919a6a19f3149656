#pragma once

// Terrain in and out of pictures: grey-level height maps one pixel per
// control point, pictures resampled to a terrain structure, and the
// colour-coded map (green land, blue water).

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/ImportGrid.h"
#include "picture/cDIBSection.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// (blue + green + red) / 3 to the nearest integer, ties to even.
uint8_t GreyLevel(const uint8_t* bgr);

// ------------------------------------------------------------ height-map BMP

// Grey - 50 (within -10..150) per pixel, the top line as row 0, cropped to the
// top-left 512 x 512; counts, spacings, heights and WaterEnabled of `terrain`
// (texture fields are left to the caller). False for an empty picture.
bool HeightMapToTerrain(const cDIBSection& picture, Terrain& terrain);

// Grey level = low 8 bits of floor(height) + 50, terrain row 0 as the top
// line. False when the image cannot be created at the terrain's size.
bool HeightMapImage(const Terrain& terrain, cDIBSection& out);

// ------------------------------------------------------------ pictures

// Target points per side of "Low", "Normal" and "High Detail" (index 0..2).
int32_t PictureStructurePoints(int32_t structureIndex);

// ImportPicture's grid: grey levels, row 0 the bottom line of the picture.
void PictureToImportGrid(const cDIBSection& picture, ImportGrid& grid);

// The resampling walk: every target point (c, r) of N x N with its sample v
// (inverted when asked): the source column floor(c x (width - 1) / (N - 1))
// of the grid row floor((height - 1) - r x (height - 1) / (N - 1)) (row 0
// the bottom line), so the first and last points sample the picture's edges.
void WalkPicture(const ImportGrid& grid, int32_t N, bool invert,
                 const std::function<void(int32_t c, int32_t r, double v)>& visit);

// The dialog's preview, N x N pixels (cleared to black first).
void PicturePreview(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert, PreviewImage& out);

// The dialog's OK: an N x N terrain, every point sampled from the picture.
void PictureToTerrain(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert,
                      Terrain& terrain);

// The colour-coded map: floor(height) h >= 0 green round(1.4 h + 40), h < 0
// blue 255 + 12 h, each as its low 8 bits. False as HeightMapImage.
bool ColourMapImage(const Terrain& terrain, cDIBSection& out);

// True when the path's last four characters, lower-cased, are ".bmp".
bool IsBmpPath(const std::string& path);

// Writes the image as a 24-bit bitmap (atomically).
Status WriteBmpFile(const std::string& path, const cDIBSection& image);

// Writes the image as a bitmap when `path` ends in ".bmp" (any case),
// otherwise as a Targa file.
Status WriteBmpOrTarga(const std::string& path, const cDIBSection& image);

// ------------------------------------------------------------ the commands

// What a failure says when the shared image could not be made for an export.
extern const char* const kPictureNotCreated;

// The height map as a bitmap at `path`, through the shared image.
Status WriteHeightMapBmp(const std::string& path, const Terrain& terrain, cDIBSection& image);

// The colour map at `path` (WriteBmpOrTarga).
Status WriteColourMap(const std::string& path, const Terrain& terrain, cDIBSection& image);

// Export > "To Height Map BMP..." and "To Picture...": nothing without a
// terrain; ask for the file, write it, report a failure. True when written
// (and `written`, when given, names the file).
bool ExportHeightMapBmp(const Terrain& terrain, const DocumentState& doc, cDIBSection& image, Platform& platform,
                        std::string* written = nullptr);
bool ExportPicture(const Terrain& terrain, const DocumentState& doc, cDIBSection& image, Platform& platform,
                   std::string* written = nullptr);

enum class PictureImportKind { HeightMapBmp, Picture };

// The open dialog of an import (the caller has confirmed the overwrite
// first); "" when cancelled.
std::string AskImportPicture(PictureImportKind kind, Platform& platform);

// LoadImageFile, with the picture error box on failure.
bool LoadImportPicture(const std::string& path, cDIBSection& image, Platform& platform);

}  // namespace zq
