#include <gtest/gtest.h>

#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "CustomTextureFixture.h"
#include "Fixture.h"
#include "ScriptedRandom.h"
#include "TerrainBuilder.h"
#include "generators/CustomTexture.h"
#include "generators/TextNumbers.h"

namespace zq {
namespace {

using testing_support::ScriptedRandom;

Terrain Flat(int32_t n, float height) { return test::SpanningTerrain(n, n, height); }

struct Rgb {
    int r, g, b;
};

// Takes the column first, while Terrain::Heights takes the row first: the point Heights(z, x) is
// painted at Pixel(image, x, z).
Rgb Pixel(const RgbImage& image, int32_t x, int32_t y) {
    const std::size_t at = image.Offset(x, y);
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// Red sits in the lowest byte: 9352641, the default sand colour, splits into 193, 181, 142.
Rgb Unpack(int32_t colour) { return {colour & 255, (colour >> 8) & 255, (colour >> 16) & 255}; }

// Uses EXPECT so that all three components are reported. A failure points at these lines, not at
// the caller, so `what` has to name the pixel.
void ExpectColour(const Rgb& got, const Rgb& want, const char* what) {
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
}

TEST(CustomTexture, FlatTerrainAtOneMetreIsAllSandBrightenedBySixteenAtMost) {
    const Terrain terrain = Flat(20, 1.0f);
    const CustomTextureSettings defaults;
    SeededRandom random(9);
    RgbImage image;
    ComputeCustomTexture(terrain, defaults, random, image);
    ASSERT_EQ(image.width, 20);
    ASSERT_EQ(image.height, 20);
    bool brightened = false;
    for (int32_t z = 0; z < 20; ++z)
        for (int32_t x = 0; x < 20; ++x) {
            const Rgb p = Pixel(image, x, z);
            // The bounds are the sand swatch (193, 181, 142) and the same plus the default
            // variation of 16, so 193 + 16 = 209 is the most red can reach.
            ASSERT_GE(p.r, 193);
            ASSERT_LE(p.r, 209);
            ASSERT_GE(p.g, 181);
            ASSERT_LE(p.g, 197);
            ASSERT_GE(p.b, 142);
            ASSERT_LE(p.b, 158);
            brightened = brightened || p.r != 193;
        }
    EXPECT_TRUE(brightened);
}

TEST(CustomTexture, VariationZeroGivesTheExactSwatchColoursByClass) {
    // Flat at 50 (grass) with a 4 m cliff between columns 4 and 5, and a
    // second copy above the snow limit.
    for (const float base : {50.0f, 150.0f}) {
        Terrain terrain = Flat(10, base);
        for (int32_t z = 0; z < 10; ++z)
            for (int32_t x = 5; x < 10; ++x) terrain.Heights(z, x) = base + 4.0f;
        CustomTextureSettings s;
        s.Variation = "0";
        SeededRandom random;
        RgbImage image;
        ComputeCustomTexture(terrain, s, random, image);
        const int32_t flat = base > 100.0f ? s.Colors[ColorSnow] : s.Colors[ColorGrass];
        // The step of 4 exceeds the default limit of 3.5, so both sides of the cliff turn to rock.
        // In the pass at 150 this also shows that rock goes before snow.
        ExpectColour(Pixel(image, 4, 5), Unpack(s.Colors[ColorRock]), "west of the cliff");
        ExpectColour(Pixel(image, 5, 5), Unpack(s.Colors[ColorRock]), "east of the cliff");
        ExpectColour(Pixel(image, 2, 5), Unpack(flat), "flat");
        ExpectColour(Pixel(image, 7, 3), Unpack(flat), "flat");
        // The border steps down to the outside height 0.
        ExpectColour(Pixel(image, 0, 5), Unpack(s.Colors[ColorRock]), "border");
    }
}

TEST(CustomTexture, SandWinsAndUncheckedBoxesLeaveRockAndGrass) {
    Terrain terrain = Flat(8, 2.0f);
    terrain.Heights(4, 4) = 2.5f;
    CustomTextureSettings s;
    s.Variation = "0";
    s.Snow = "1.0";  // below the sand limit: sand still wins
    SeededRandom random;
    RgbImage image;
    ComputeCustomTexture(terrain, s, random, image);
    ExpectColour(Pixel(image, 4, 4), Unpack(s.Colors[ColorSand]), "sand over snow");
    ExpectColour(Pixel(image, 0, 0), Unpack(s.Colors[ColorSand]), "sand over rock");
    s.UseSand = s.UseSnow = false;
    ComputeCustomTexture(terrain, s, random, image);
    ExpectColour(Pixel(image, 4, 4), Unpack(s.Colors[ColorGrass]), "grass");
    s.Grass = "x";  // reads as 0: every step is rock
    ComputeCustomTexture(terrain, s, random, image);
    ExpectColour(Pixel(image, 4, 3), Unpack(s.Colors[ColorRock]), "rock");
    // All neighbours are level here, and a step of 0 does not exceed a limit of 0: the comparison
    // is strict, or the whole map would be rock.
    ExpectColour(Pixel(image, 2, 2), Unpack(s.Colors[ColorGrass]), "no step at all");
}

TEST(CustomTexture, BrighteningRoundsAndClampsEachComponent) {
    Terrain terrain = Flat(1, 50.0f);
    CustomTextureSettings s;
    s.UseSand = s.UseSnow = false;
    // The only point is also the border, with a drop of 50 to the outside height 0. A limit below
    // 50 would paint it as rock.
    s.Grass = "100";
    s.Colors[ColorGrass] = PackColour(250, 10, 0);
    s.Variation = "16";
    // One draw per component, in the order red, green, blue, each multiplied by the variation: 0.9
    // x 16 = 14.4, 0.5 x 16 = 8, 0.03125 x 16 = 0.5.
    ScriptedRandom random({0.9f, 0.5f, 0.03125f});
    RgbImage image;
    ComputeCustomTexture(terrain, s, random, image);
    ExpectColour(Pixel(image, 0, 0), {255, 18, 0}, "250 + 14.4 clamped, 10 + 8, 0 + 0.5 to even");
    EXPECT_EQ(random.count, 3u);
}

TEST(CustomTexture, SmoothingWeighsNeighboursTwiceAndRepeatsTheCentreAtTheEdge) {
    RgbImage image;
    image.Allocate(3, 3);
    // The centre counts once and its eight neighbours twice, 17 in all, so 170 gives 170 / 17 = 10
    // at the centre and 2 x 170 / 17 = 20 next to it.
    image.Set(1, 1, 170, 17, 0);
    SmoothTexture(image);
    ExpectColour(Pixel(image, 1, 1), {10, 1, 0}, "centre");
    ExpectColour(Pixel(image, 0, 0), {20, 2, 0}, "corner: one inside neighbour, the rest repeat 0");
    // Needs the unsmoothed values as input. If the corner had already been overwritten with 20,
    // this pixel would come to (340 + 40) / 17 = 22.
    ExpectColour(Pixel(image, 1, 0), {20, 2, 0}, "edge");

    RgbImage uniform;
    uniform.Allocate(4, 2);
    for (auto& b : uniform.rgb) b = 77;
    SmoothTexture(uniform);
    for (auto b : uniform.rgb) ASSERT_EQ(b, 77);
}

TEST(CustomTexture, SaveTextureIs512SquaredFromAnyGrid) {
    const Terrain terrain = Flat(205, 50.0f);
    SeededRandom random;
    RgbImage preview;
    ComputeCustomTexture(terrain, CustomTextureSettings{}, random, preview);
    const RgbImage saved = BuildSaveTexture(preview);
    EXPECT_EQ(saved.width, 512);
    EXPECT_EQ(saved.height, 512);
    ASSERT_EQ(saved.rgb.size(), 512u * 512u * 3u);

    RgbImage two;
    two.Allocate(2, 1);
    two.Set(1, 0, 255, 255, 255);
    const RgbImage wide = StretchNearest(two, 5, 2);
    EXPECT_EQ(Pixel(wide, 2, 1).r, 0);  // 2 x 2 / 5 = 0
    // 3 x 2 / 5 = 1, the white source pixel.
    EXPECT_EQ(Pixel(wide, 3, 0).r, 255);

    Terrain t;
    // The folder is written in a different case from the path and is still cut off; the rest keeps
    // its case, with a backslash as separator.
    ApplyCustomGroundTexture(t, "/opt/ZQ/TeraTextures/mine.tga", "/opt/zq/");
    EXPECT_EQ(t.GroundTexture, "TeraTextures\\mine.tga");
    EXPECT_EQ(t.GroundRepeats, 1.0f);
    EXPECT_EQ(t.DetailTexture, "teratextures\\MultiDetail.jpg");
    EXPECT_EQ(t.DetailRepeats, 100.0f);
}

TEST(CustomTexturePresets, TheFileIsTheSettingsTextInItsOrder) {
    EXPECT_EQ(CustomTexturePresetText(CustomTextureSettings{}),
              ";Zyntra Quarrex v1.3 Custom Texture Preset\r\n"
              "GrassLevel=3.5\r\nGrassColor=3560553\r\nDirtColor=3562050\r\nUseSand=1\r\nSandHeight=3.0\r\n"
              "SandColor=9352641\r\nUseSnow=1\r\nSnowHeight=100.0\r\nSnowColor=13156544\r\nVariation=16\r\n");
    const std::string dir = fixture::TempDir("gen-preset");
    ASSERT_TRUE(SaveCustomTexturePreset(dir + "/p.zyqcp", CustomTextureSettings{}));
    const fixture::Bytes bytes = fixture::ReadFile(dir + "/p.zyqcp");
    const std::string text(bytes.begin(), bytes.end());
    // The file holds one more line break than the preset text.
    EXPECT_EQ(text, CustomTexturePresetText(CustomTextureSettings{}) + "\r\n");
}

TEST(CustomTexturePresets, SavedAndLoadedReproducesAllTenValues) {
    const std::string dir = fixture::TempDir("gen-preset-rt");
    const std::string path = dir + "/Unusual.zyqcp";
    ASSERT_TRUE(SaveCustomTexturePreset(path, UnusualTextureSettings()));
    CustomTextureSettings loaded;
    ASSERT_TRUE(LoadCustomTexturePreset(path, loaded));
    EXPECT_TRUE(loaded == UnusualTextureSettings());

    // A failed load must leave the caller's settings as they were, so this starts from values that
    // differ from the defaults.
    CustomTextureSettings untouched = UnusualTextureSettings();
    EXPECT_FALSE(LoadCustomTexturePreset(dir + "/missing.zyqcp", untouched));
    EXPECT_TRUE(untouched == UnusualTextureSettings());
}

TEST(CustomTexturePresets, ReadingTrimsFoldsKeysAndFillsGaps) {
    // The GrassColor key fills the ColorRock entry, whatever its name says. 16777471 is 2^24 +
    // 255, so masking leaves 255. UseSand=7 counts as checked, and the lines may end in either
    // "\r\n" or "\n".
    const CustomTextureSettings s = ParseCustomTexturePreset(
        ";comment\r\ngrasslevel=  4.5  \r\nGRASSCOLOR=16777471\r\nUseSand=7\nVariation=12.5\r\n");
    EXPECT_EQ(s.Grass, "4.5");
    EXPECT_EQ(s.Colors[ColorRock], 255);  // masked to 24 bits
    EXPECT_TRUE(s.UseSand);
    EXPECT_FALSE(s.UseSnow);             // missing: unchecked
    EXPECT_EQ(s.Colors[ColorGrass], 0);  // missing: black
    EXPECT_EQ(s.Snow, "");
    EXPECT_EQ(s.Variation, "12.5");
    // A key on the comment line is never found.
    EXPECT_EQ(ParseCustomTexturePreset("GrassLevel=1\r\n").Grass, "");
}

// A value with a control character is no value a preset holds: it reads as
// missing, and a text typed with one is saved as missing, never as lines of
// its own.
TEST(CustomTexturePresets, AValueWithAControlCharacterCountsAsMissing) {
    const CustomTextureSettings s = ParseCustomTexturePreset(
        std::string(";c\r\nGrassLevel=4.5\0evil\r\nGrassColor=255\x1b\r\nUseSand=1\x7f\r\n"
                    "SnowHeight=9\tx\r\nVariation=12\r\n",
                    84));
    EXPECT_EQ(s.Grass, "");
    EXPECT_EQ(s.Colors[ColorRock], 0);
    EXPECT_FALSE(s.UseSand);
    EXPECT_EQ(s.Snow, "");
    EXPECT_EQ(s.Variation, "12");

    CustomTextureSettings typed;
    typed.Grass = "2\r\nUseSnow=0";
    typed.Variation = "7\n";
    const std::string text = CustomTexturePresetText(typed);
    EXPECT_NE(text.find("\r\nGrassLevel=\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nUseSnow=1\r\n"), std::string::npos) << text;
    EXPECT_EQ(ParseCustomTexturePreset(text).Variation, "");
    EXPECT_TRUE(ParseCustomTexturePreset(text).UseSnow);
}

TEST(CustomTexturePresets, NumbersReadWithAPointUnderACommaLocale) {
    // The preset and the text boxes must read the same under a decimal comma.
    fixture::CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
    const std::string dir = fixture::TempDir("gen-preset-locale");
    ASSERT_TRUE(SaveCustomTexturePreset(dir + "/u.zyqcp", UnusualTextureSettings()));
    CustomTextureSettings loaded;
    ASSERT_TRUE(LoadCustomTexturePreset(dir + "/u.zyqcp", loaded));
    EXPECT_TRUE(loaded == UnusualTextureSettings());
    EXPECT_EQ(NumericPrefix("2.75"), 2.75);
    // Parsing stops at the comma even though the active locale would take it as the decimal sign.
    EXPECT_EQ(NumericPrefix("2,75"), 2.0);
    EXPECT_EQ(ShortestNumber(4.49), "4.49");
    // A step of 3 against a grass limit of 2.75 is rock, not grass.
    Terrain terrain = Flat(4, 50.0f);
    terrain.Heights(1, 2) = 53.0f;
    CustomTextureSettings s = loaded;
    s.Variation = "0";
    SeededRandom random;
    RgbImage image;
    ComputeCustomTexture(terrain, s, random, image);
    ExpectColour(Pixel(image, 1, 1), Unpack(s.Colors[ColorRock]), "rock");
    // The locale belongs to the whole process, so it is set back to "C" at the end.
    std::setlocale(LC_ALL, "C");
}

// Leading blanks are skipped, whatever follows the number is ignored, and text without a number
// gives 0. "inf" and "nan" are listed because strtod would accept them as numbers.
TEST(TextNumbers, NumericPrefixReadsLikeATextBox) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"3.5", 3.5},   {"  16", 16.0}, {"100.0m", 100.0}, {"", 0.0},   {"abc", 0.0},
                 {"-2.5x", -2.5}, {"+4", 4.0},    {".5", 0.5},       {"inf", 0.0}, {"nan", 0.0}};
    for (const auto& c : cases) EXPECT_EQ(NumericPrefix(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace zq
