#pragma once

// Terrain in and out of pictures: grey-level height maps one pixel per
// control point, pictures resampled to a terrain structure, and the
// colour-coded map (green land, blue water).

#include <cstdint>
#include <functional>
#include <string>

#include "exchange/BmpFile.h"
#include "exchange/ImportGrid.h"
#include "scene/SceneModel.h"

namespace zq {

// (blue + green + red) / 3 to the nearest integer, ties to even.
uint8_t GreyLevel(const uint8_t* bgr);

// ------------------------------------------------------------ height-map BMP

// Grey - 50 (within -10..150) per pixel, the top line as row 0, cropped to the
// top-left 512 x 512; counts, spacings, heights and WaterEnabled of `terrain`
// (texture fields are left to the caller). False for an empty picture.
bool HeightMapToTerrain(const BgrImage& picture, Terrain& terrain);

// Grey level = low 8 bits of floor(height) + 50, terrain row 0 as the top line.
void HeightMapImage(const Terrain& terrain, BgrImage& out);

// ------------------------------------------------------------ pictures

// Target points per side of "Low", "Normal" and "High Detail" (index 0..2).
int32_t PictureStructurePoints(int32_t structureIndex);

// ImportPicture's grid: grey levels, row 0 the bottom line of the picture.
void PictureToImportGrid(const BgrImage& picture, ImportGrid& grid);

// The resampling walk: every target point (c, r) the walk reaches, with its
// sample v (inverted when asked). Steps and coordinates are 32-bit floats
// advanced by repeated addition; points beyond N x N are never reported.
void WalkPicture(const ImportGrid& grid, int32_t N, bool invert,
                 const std::function<void(int32_t c, int32_t r, double v)>& visit);

// The dialog's preview, N x N pixels (cleared to black first).
void PicturePreview(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert, PreviewImage& out);

// The dialog's OK: an N x N terrain; points the walk does not reach stay 0.
void PictureToTerrain(const ImportGrid& grid, int32_t N, bool water, int32_t waterHeight, bool invert,
                      Terrain& terrain);

// The colour-coded map: floor(height) h >= 0 green round(1.4 h + 40), h < 0
// blue 255 + 12 h, each as its low 8 bits.
void ColourMapImage(const Terrain& terrain, BgrImage& out);

// True when the path's last four characters, lower-cased, are ".bmp".
bool IsBmpPath(const std::string& path);

// Writes the image as a 24-bit bitmap (atomically).
bool WriteBmpFile(const std::string& path, const BgrImage& image, std::string* error = nullptr);

}  // namespace zq
