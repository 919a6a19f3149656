// The export menu's dialogs: the format follows the typed extension, or the
// chosen filter when the name has none; heights that are not numbers are
// written as 0 and counted.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakePlatform.h"
#include "Fixture.h"
#include "TerrainBuilder.h"
#include "exchange/ExportAs.h"
#include "exchange/HeightExport.h"
#include "exchange/PictureExchange.h"
#include "picture/cDIBSection.h"

namespace zq {
namespace {

TEST(ChosenFilter, ABareNameTakesTheChosenEntrysExtension) {
    const std::string filter = DialogFilter({".png", ".tif", ".r16"});
    EXPECT_EQ(filter,
              "16-bit PNG Height Maps (*.png)|*.png|GeoTIFF Height Files (*.tif)|*.tif|Raw 16-bit Height Files "
              "(*.r16)|*.r16");
    const struct {
        const char* typed;
        int chosen;
        const char* path;
    } cases[] = {
        {"/d/ground", 0, "/d/ground.png"},         {"/d/ground", 1, "/d/ground.tif"},
        {"/d/ground", 2, "/d/ground.r16"},         {"/d/ground.png", 1, "/d/ground.png"},  // a typed one stays
        {"/d.x/ground", 1, "/d.x/ground.tif"},     {"/d/ground", 7, "/d/ground"},          // no such entry
        {"C:\\d\\ground", 2, "C:\\d\\ground.r16"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathForChosenFilter(c.typed, filter, c.chosen), c.path) << c.typed;
    EXPECT_EQ(ChosenFilterExtension("All (*.*)|*.*", 0), "");
}

class ExportAs : public ::testing::Test {
protected:
    // Five columns by four rows, with heights that differ by column and row so that the ground is
    // not flat. They run from -3 to 12.
    void SetUp() override {
        dir = fixture::TempDir("export-as");
        terrain = test::SpanningTerrain(5, 4);
        test::SetHeights(terrain, [](int c, int r) { return 3.0 * c - r; });
        doc.TerrainPresent = true;
    }
    // Queues one path and one filter index for each export, which keeps the two lists in step when
    // a test exports more than once.
    bool Export(const std::string& answer, int chosen) {
        platform.saveAnswers.push_back(answer);
        platform.saveFilterAnswers.push_back(chosen);
        return ExportTerrainAs(terrain, doc, platform, "Export Height Data...", {".png", ".tif", ".r16"}, {});
    }
    std::string dir;
    Terrain terrain;
    DocumentState doc;
    fixture::FakePlatform platform;
};

TEST_F(ExportAs, TheChosenFilterDecidesForABareNameAndTheExtensionOtherwise) {
    ASSERT_TRUE(Export(dir + "/bare", 1));
    const fixture::Bytes tif = fixture::ReadFile(dir + "/bare.tif");
    ASSERT_GE(tif.size(), 4u);
    // A TIFF begins with its byte-order mark, "II" or "MM", and either is accepted.
    EXPECT_TRUE((tif[0] == 'I' && tif[1] == 'I') || (tif[0] == 'M' && tif[1] == 'M'));  // a TIFF

    // Filter 0 stands for PNG, so this case sets the typed .r16 against the chosen entry. The size
    // of 40 bytes shows that raw samples were written, and the next check that no second extension
    // was added.
    ASSERT_TRUE(Export(dir + "/typed.r16", 0));
    EXPECT_EQ(fixture::ReadFile(dir + "/typed.r16").size(), 5u * 4u * 2u);
    EXPECT_TRUE(fixture::ReadFile(dir + "/typed.r16.png").empty());

    ASSERT_EQ(platform.saveDialogs.size(), 2u);
    EXPECT_EQ(platform.saveDialogs[0].title, "Export Height Data...");
    EXPECT_TRUE(platform.saveDialogs[0].promptOverwrite);
    EXPECT_TRUE(platform.messages.empty());
}

// The size chosen in the export: the plane 3c - r over 5 x 4 points comes
// out as the same plane over 9 x 9, its corners where they were.
TEST_F(ExportAs, TheHeightsAreResampledToThePointsChosen) {
    platform.saveAnswers.push_back(dir + "/nine.r16");
    platform.saveFilterAnswers.push_back(2);
    TerrainWriteOptions o;
    o.Points = 9;
    ASSERT_TRUE(ExportTerrainAs(terrain, doc, platform, "Export Height Data...", {".png", ".tif", ".r16"}, o));
    const fixture::Bytes raw = fixture::ReadFile(dir + "/nine.r16");
    ASSERT_EQ(raw.size(), 9u * 9u * 2u);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) {
            const std::size_t at = 2 * static_cast<std::size_t>(r * 9 + c);
            const double h = Sample16ToHeight(static_cast<uint16_t>(raw[at] | raw[at + 1] << 8));
            EXPECT_NEAR(h, 3.0 * (c * 4.0 / 8.0) - r * 3.0 / 8.0, 0.0025) << c << "," << r;
        }
    const Terrain nine = ResampledForExport(terrain, 9);
    EXPECT_FLOAT_EQ(ControlPointX(nine, 0), ControlPointX(terrain, 0));
    EXPECT_FLOAT_EQ(ControlPointZ(nine, 8), ControlPointZ(terrain, 3));
    // The terrain's own size, or none asked for, is the terrain as it is.
    EXPECT_EQ(ResampledForExport(terrain, 0).Heights, terrain.Heights);
}

TEST_F(ExportAs, NonFiniteHeightsAreWrittenAsZeroAndCountedInABox) {
    terrain.Heights(1, 1) = std::numeric_limits<float>::quiet_NaN();
    terrain.Heights(2, 3) = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(Export(dir + "/h.r16", 2));
    const fixture::Bytes raw = fixture::ReadFile(dir + "/h.r16");
    ASSERT_EQ(raw.size(), 40u);
    const auto sample = [&](int r, int c) {
        return raw[static_cast<std::size_t>((r * 5 + c) * 2)] | raw[static_cast<std::size_t>((r * 5 + c) * 2 + 1)] << 8;
    };
    EXPECT_EQ(sample(1, 1), 4096);  // 0 m
    EXPECT_EQ(sample(2, 3), 4096);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, dir + "/h.r16:\n2 heights that were not numbers written as 0.");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(std::isnan(terrain.Heights(1, 1)));  // the document itself is left alone
}

TEST_F(ExportAs, CancelledOrNoTerrainWritesNothingAndAFailureIsReported) {
    // The cancelled call is the only one of the first two to open a dialog. Without terrain the
    // export returns before asking, which is why one dialog is recorded after both.
    platform.saveAnswers.push_back("");
    EXPECT_FALSE(ExportTerrainAs(terrain, doc, platform, "Export Terragen...", {".ter"}, {}));
    doc.TerrainPresent = false;
    EXPECT_FALSE(ExportTerrainAs(terrain, doc, platform, "Export Terragen...", {".ter"}, {}));
    EXPECT_EQ(platform.saveDialogs.size(), 1u);
    doc.TerrainPresent = true;
    // The folder does not exist, so the write fails after the dialog was answered. That must bring
    // up exactly one message naming the path.
    platform.saveAnswers.push_back("/nonexistent-folder/t.ter");
    EXPECT_FALSE(ExportTerrainAs(terrain, doc, platform, "Export Terragen...", {".ter"}, {}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("/nonexistent-folder/t.ter could not be written"), std::string::npos);
}

// The picture export used to write a .bmp for a bare name with the Targa
// filter chosen.
TEST_F(ExportAs, APictureWithABareNameIsWrittenInTheChosenFiltersFormat) {
    terrain.GroundRepeats = 1;
    cDIBSection image;
    platform.saveAnswers = {dir + "/tga-picture", dir + "/bmp-picture"};
    platform.saveFilterAnswers = {0, 1};  // "Targa True Vision Files", then "Windows Bitmap Files"
    ASSERT_TRUE(ExportPicture(terrain, doc, image, platform));
    ASSERT_TRUE(ExportPicture(terrain, doc, image, platform));
    const fixture::Bytes tga = fixture::ReadFile(dir + "/tga-picture.tga"),
                         bmp = fixture::ReadFile(dir + "/bmp-picture.bmp");
    ASSERT_GT(tga.size(), 18u);
    EXPECT_EQ(tga[2], 2);  // uncompressed true colour
    ASSERT_GT(bmp.size(), 2u);
    EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM");
}

}  // namespace
}  // namespace zq
