#pragma once

// Heights out to other programs, without loss: a 16-bit grey PNG and a raw
// 16-bit grid (both mapping the editor's -10..150 m onto 0..65535), a Float32
// GeoTIFF holding the heights exactly (through GDAL), and a Terragen file
// that GDAL and Terragen read in metres. Row 0 of the terrain is the top
// (north) row of every picture and raster. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/HeightData.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// How many heights of the grid are NaN or infinite.
int64_t CountNonFiniteHeights(const Terrain& terrain);

// Sets every non-finite height to 0 (what every export writes for them);
// returns how many there were.
int64_t ZeroNonFiniteHeights(Terrain& terrain);

// "3 heights that were not numbers written as 0": the warning an export
// gives when it met some; empty for none.
std::string NonFiniteWarning(int64_t count);

// round((h + 10) / 160 x 65535), clamped to 0..65535; a non-finite height
// counts as 0 m.
uint16_t HeightToSample16(float height);
// The inverse of the mapping (the height a 16-bit sample stands for).
double Sample16ToHeight(uint16_t sample);

// PointsX x PointsZ samples, row 0 first.
std::vector<uint16_t> HeightSamples16(const Terrain& terrain);

// The terrain with its heights resampled bilinearly, corner to corner, to
// points x points: the first and last rows and columns stay where they are
// and the spacings stretch to match, so the grid covers the same ground (a
// game engine's 513 or 1025 grid). A copy as it is when `points` is 0 or the
// terrain already has that size; non-finite heights count as 0.
Terrain ResampledForExport(const Terrain& terrain, int32_t points);

// The grid sizes a height export may be resampled to.
constexpr int32_t kMinExportPoints = 2;
constexpr int32_t kMaxExportPoints = 8193;

// Each writes atomically; a failure names `path`.
Status WriteHeightPng(const std::string& path, const Terrain& terrain);
Status WriteRaw16(const std::string& path, const Terrain& terrain);
// `geo`: in its coordinate system and geotransform instead of centred on 0,0.
Status WriteGeoTiff(const std::string& path, const Terrain& terrain, const GeoReference* geo = nullptr);
Status WriteTerragen(const std::string& path, const Terrain& terrain);

// The whole Terragen file: SIZE, XPTS, YPTS, SCAL (the grid spacing in
// metres on each axis), ALTW with the height scale and base chosen to cover
// the terrain's heights in 65536 steps, then EOF. The first sample row is the
// terrain's last row (Terragen counts rows from the south edge).
std::vector<uint8_t> TerragenBytes(const Terrain& terrain);

}  // namespace zq
