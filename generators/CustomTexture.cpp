#include "generators/CustomTexture.h"

#include <algorithm>
#include <cmath>

#include "generators/TerrainSettings.h"
#include "generators/TextNumbers.h"
#include "picture/cDIBSection.h"
#include "picture/mPictureLoader.h"
#include "picture/mSaveTGA.h"
#include "scene/FileSystem.h"
#include "scene/mINI.h"

namespace zq {
namespace {

// Points outside the grid count as height 0, so the border is compared with a drop to zero. With a
// grass limit of 3.5, a border point at height 10 has a step of 10 and is painted as rock unless
// sand replaces it.
float HeightOrZero(const Terrain& terrain, int32_t x, int32_t z) {
    if (x < 0 || z < 0 || x >= terrain.PointsX || z >= terrain.PointsZ) return 0.0f;
    return terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x));
}

// The draw adds between nothing and the full variation to one colour component. With variation 16
// and a draw of 0.5, component 105 becomes 113, while 250 would reach 258 and is held at 255.
uint8_t Brighten(float draw, int32_t variation, int32_t component) {
    const int32_t v = RoundHalfEven(static_cast<double>(draw) * variation + component);
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

int32_t PresetInteger(const std::string& text) { return RoundHalfEven(NumericPrefix(text)); }

// A text with a control character is no value of a preset: it reads (and is
// written) as a missing one, so a line break can never make keys of its own.
std::string PresetText(const std::string& text) { return HasControlCharacters(text) ? std::string() : text; }

}  // namespace

void ComputeCustomTexture(const Terrain& terrain, const CustomTextureSettings& settings, RandomSource& random,
                          RgbImage& out) {
    const auto grassMax = static_cast<float>(NumericPrefix(settings.Grass));
    const auto sandBelow = static_cast<float>(NumericPrefix(settings.Sand));
    const auto snowAbove = static_cast<float>(NumericPrefix(settings.Snow));
    const int32_t variation = RoundHalfEven(NumericPrefix(settings.Variation));
    const int32_t px = std::max(terrain.PointsX, 0);
    const int32_t pz = std::max(terrain.PointsZ, 0);
    // The grid may hold fewer rows than the counts claim only in a damaged
    // terrain; never read past it.
    const bool gridFits = static_cast<std::size_t>(px) <= terrain.Heights.StorageCols() &&
                          static_cast<std::size_t>(pz) <= terrain.Heights.StorageRows();
    // Allocated before the grid check, so a damaged terrain still gives a black picture of the
    // claimed size instead of leaving the previous contents in place.
    out.Allocate(px, pz);
    if (!gridFits) return;
    for (int32_t z = 0; z < pz; ++z)
        for (int32_t x = 0; x < px; ++x) {
            const float h = HeightOrZero(terrain, x, z);
            const float dN = std::fabs(h - HeightOrZero(terrain, x, z - 1));
            const float dS = std::fabs(h - HeightOrZero(terrain, x, z + 1));
            const float dW = std::fabs(h - HeightOrZero(terrain, x - 1, z));
            const float dE = std::fabs(h - HeightOrZero(terrain, x + 1, z));
            int32_t colour;
            // A step equal to the limit is still grass. Snow is tested only on the gentle branch,
            // so steep ground stays rock at any height, but sand is tested last and replaces rock,
            // grass and snow alike. With the default settings, a point at height 2 beside one at 8
            // is first rock for its step of 6, then sand because 2 is below 3.
            if (dN > grassMax || dS > grassMax || dW > grassMax || dE > grassMax) {
                colour = settings.Colors[ColorRock];
            } else {
                colour = settings.Colors[ColorGrass];
                if (settings.UseSnow && h > snowAbove) colour = settings.Colors[ColorSnow];
            }
            if (settings.UseSand && h < sandBelow) colour = settings.Colors[ColorSand];
            // Undoes PackColour: 3560553 gives red 105, green 21504 / 256 = 84 and blue 3538944 /
            // 65536 = 54.
            const int32_t red = colour & 255;
            const int32_t green = (colour & 65280) / 256;
            const int32_t blue = (colour & 16711680) / 65536;
            // The draws go into named values because C++ does not fix the order in which call
            // arguments are evaluated. Drawing inside the Set call could swap the channels' draws
            // between compilers and change the picture for the same seed.
            const float d1 = random.NextSingle();
            const float d2 = random.NextSingle();
            const float d3 = random.NextSingle();
            out.Set(x, z, Brighten(d1, variation, red), Brighten(d2, variation, green), Brighten(d3, variation, blue));
        }
}

void SmoothTexture(RgbImage& image) {
    // Sums read from this untouched copy; reading the image itself would mix in pixels already
    // smoothed in this pass.
    const std::vector<uint8_t> copy = image.rgb;
    const int32_t w = image.width, h = image.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const std::size_t centre = image.Offset(x, y);
            for (int c = 0; c < 3; ++c) {
                // The weights add up to 1 + 8 * 2 = 17, so a flat area keeps its value. A lone
                // interior pixel of 170 on black drops to 10, while each of its neighbours rises
                // to 340 / 17 = 20.
                int32_t sum = copy[centre + c];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int32_t nx = x + dx, ny = y + dy;
                        const bool inside = nx >= 0 && ny >= 0 && nx < w && ny < h;
                        sum += 2 * copy[inside ? image.Offset(nx, ny) + c : centre + c];
                    }
                image.rgb[centre + c] = static_cast<uint8_t>(std::clamp(sum / 17, 0, 255));
            }
        }
}

// Negative target sizes become 0 in Allocate, which is why the loops use the size of the output
// and not the arguments. An empty source gives a black picture of the requested size.
RgbImage StretchNearest(const RgbImage& source, int32_t width, int32_t height) {
    RgbImage out;
    out.Allocate(width, height);
    if (source.width < 1 || source.height < 1) return out;
    for (int32_t y = 0; y < out.height; ++y) {
        // Multiplying in 64 bits before dividing avoids overflow and keeps the result below the
        // source height. Stretching 3 rows to 512 takes row 0 up to y = 170 (510 / 512) and row 1
        // from y = 171 (513 / 512).
        const auto sy = static_cast<int32_t>(static_cast<int64_t>(y) * source.height / out.height);
        for (int32_t x = 0; x < out.width; ++x) {
            const auto sx = static_cast<int32_t>(static_cast<int64_t>(x) * source.width / out.width);
            const std::size_t from = source.Offset(sx, sy);
            out.Set(x, y, source.rgb[from], source.rgb[from + 1], source.rgb[from + 2]);
        }
    }
    return out;
}

RgbImage BuildSaveTexture(const RgbImage& preview) {
    // Stretching comes first so that the smoothing works on the enlarged blocks; smoothing the
    // small preview would blend whole control points and leave the block edges hard.
    RgbImage out = StretchNearest(preview, kCustomTextureSize, kCustomTextureSize);
    // Two passes soften the blocky enlargement.
    SmoothTexture(out);
    SmoothTexture(out);
    return out;
}

Status SaveTextureTGA(const std::string& path, const RgbImage& image) {
    // The shared Targa writer does nothing for an empty path; here that is a
    // failure the caller must hear about.
    if (path.empty()) return Status::FileFailure("no file name for the texture");
    cDIBSection shared;
    if (!shared.CreateFromPicture(DecodedPicture{image.width, image.height, image.rgb}))
        return Status::FileFailure("the texture picture could not be made", path);
    std::vector<std::vector<uint8_t>> rows;
    ImageToRows(shared, rows);
    return SaveTGA(path, rows, shared.Width(), shared.Height());
}

// Sets only the names and repeats of the ground and detail textures; heights, spacing and water
// stay as they are.
void UseCustomGroundTexture(Terrain& terrain, const std::string& storedName) {
    terrain.GroundTexture = storedName;
    terrain.GroundRepeats = 1.0f;
    terrain.DetailTexture = "teratextures\\MultiDetail.jpg";
    terrain.DetailRepeats = 100.0f;
}

void ApplyCustomGroundTexture(Terrain& terrain, const std::string& savedPath, const std::string& appFolder) {
    UseCustomGroundTexture(terrain, TextureNameFromChosenPath(savedPath, appFolder));
}

// ------------------------------------------------------------ presets

std::string CustomTexturePresetText(const CustomTextureSettings& s) {
    std::string text;
    IniStart(text, kPresetComment);
    // "GrassColor" and "DirtColor" name the rock and grass swatches: the
    // files in circulation were written that way.
    IniAddValue(text, "GrassLevel", PresetText(s.Grass));
    IniAddValue(text, "GrassColor", std::to_string(s.Colors[ColorRock]));
    IniAddValue(text, "DirtColor", std::to_string(s.Colors[ColorGrass]));
    IniAddValue(text, "UseSand", s.UseSand ? "1" : "0");
    IniAddValue(text, "SandHeight", PresetText(s.Sand));
    IniAddValue(text, "SandColor", std::to_string(s.Colors[ColorSand]));
    IniAddValue(text, "UseSnow", s.UseSnow ? "1" : "0");
    IniAddValue(text, "SnowHeight", PresetText(s.Snow));
    IniAddValue(text, "SnowColor", std::to_string(s.Colors[ColorSnow]));
    IniAddValue(text, "Variation", PresetText(s.Variation));
    return text;
}

CustomTextureSettings ParseCustomTexturePreset(const std::string& text) {
    const auto value = [&](const char* key) { return PresetText(IniGetValue(text, key)); };
    const auto colour = [&](const char* key) { return PresetInteger(value(key)) & 0xFFFFFF; };
    CustomTextureSettings s;
    s.Grass = value("GrassLevel");
    s.Colors[ColorRock] = colour("GrassColor");
    s.Colors[ColorGrass] = colour("DirtColor");
    s.UseSand = PresetInteger(value("UseSand")) != 0;
    s.Sand = value("SandHeight");
    s.Colors[ColorSand] = colour("SandColor");
    s.UseSnow = PresetInteger(value("UseSnow")) != 0;
    s.Snow = value("SnowHeight");
    s.Colors[ColorSnow] = colour("SnowColor");
    s.Variation = value("Variation");
    return s;
}

Status SaveCustomTexturePreset(const std::string& path, const CustomTextureSettings& settings) {
    return IniSave(path, CustomTexturePresetText(settings));
}

Status LoadCustomTexturePreset(const std::string& path, CustomTextureSettings& settings) {
    std::string text;
    if (Status loaded = IniLoad(path, text); !loaded) return loaded;
    settings = ParseCustomTexturePreset(text);
    return {};
}

}  // namespace zq
