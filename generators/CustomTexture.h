#pragma once

// The custom texture painter: one pixel per control point, coloured rock,
// grass, sand or snow by the local slope and the height, brightened at
// random; scaled to 512 x 512 and smoothed for saving. Plus its preset files
// (.zyqcp).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generators/RandomSource.h"
#include "generators/RgbImage.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// lblColor indices.
enum CustomTextureColors : int32_t { ColorRock = 0, ColorGrass = 1, ColorSand = 2, ColorSnow = 3 };

// red + 256 green + 65536 blue.
constexpr int32_t PackColour(int32_t r, int32_t g, int32_t b) { return r + 256 * g + 65536 * b; }

constexpr int32_t kCustomTextureSize = 512;

// The controls of frmCustomTexture; texts as typed.
struct CustomTextureSettings {
    std::string Grass = "3.5";   // txtGrass: steepest neighbour step still grass, metres
    bool UseSand = true;         // chkSand
    std::string Sand = "3.0";    // txtSand
    bool UseSnow = true;         // chkSnow
    std::string Snow = "100.0";  // txtSnow
    std::array<int32_t, 4> Colors{PackColour(105, 84, 54), PackColour(66, 90, 54), PackColour(193, 181, 142),
                                  PackColour(192, 192, 200)};
    std::string Variation = "16";  // txtVariation

    bool operator==(const CustomTextureSettings&) const = default;
};

// Paints `out` (PointsX x PointsZ) from the heights; three draws per point.
void ComputeCustomTexture(const Terrain& terrain, const CustomTextureSettings& settings, RandomSource& random,
                          RgbImage& out);

// One pass of the 3 x 3 smoothing (neighbours weight 2, centre 1, / 17);
// outside neighbours take the centre's value.
void SmoothTexture(RgbImage& image);

// Nearest-neighbour stretch: target pixel (x, y) takes source (x w / W, y h / H).
RgbImage StretchNearest(const RgbImage& source, int32_t width, int32_t height);

// The picture "Save Texture" writes: the preview stretched to 512 x 512 and
// smoothed twice.
RgbImage BuildSaveTexture(const RgbImage& preview);

// Writes the picture through the shared image and its Targa writer
// (uncompressed 24 bits, bottom-left origin), atomically. A failure when
// there is no path or the file cannot be written.
Status SaveTextureTGA(const std::string& path, const RgbImage& image);

// The texture stored as `storedName` (see AppTextureName) becomes the ground
// texture (one repeat) with the multi detail texture repeated 100 times.
void UseCustomGroundTexture(Terrain& terrain, const std::string& storedName);

// The same for a texture written to `savedPath`, named by taking the
// application folder out of the path as written (no look at the disk).
void ApplyCustomGroundTexture(Terrain& terrain, const std::string& savedPath, const std::string& appFolder);

// ------------------------------------------------------------ presets

constexpr const char* kPresetComment = "Zyntra Quarrex v1.3 Custom Texture Preset";

// The preset file's text: the ten keys in their order.
std::string CustomTexturePresetText(const CustomTextureSettings& settings);

// Reads the ten values from a preset text (missing keys: empty texts, black
// colours, unchecked boxes). Colours are masked to 24 bits; any non-zero
// check-box value counts as checked.
CustomTextureSettings ParseCustomTexturePreset(const std::string& text);

Status SaveCustomTexturePreset(const std::string& path, const CustomTextureSettings& settings);

// A failure (settings unchanged) when the file does not exist or cannot be
// read, saying which.
Status LoadCustomTexturePreset(const std::string& path, CustomTextureSettings& settings);

}  // namespace zq
