#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Fixture.h"
#include "TerrainBuilder.h"
#include "exchange/FileFormats.h"

namespace zq {
namespace {

using Strings = std::vector<std::string>;

// The texts the import and export dialogs show, as users have always seen
// them: built from the table, they must not change.
TEST(FileFormats, DialogFiltersKeepTheirTexts) {
    const struct {
        std::string built, shown;
    } cases[] = {
        {DialogFilter({".zytrack"}), "Zyntra Track Files (*.zytrack)|*.zytrack"},
        {DialogFilter({".zytera"}), "Zyntra Terrain Files (*.zytera)|*.zytera"},
        {DialogFilter({".ter"}), "Terragen Terrain Files (*.ter)|*.ter"},
        {DialogFilter({".bmp"}), "Windows Bitmap Files (*.bmp)|*.bmp"},
        {DialogFilter({".tga", ".bmp"}), "Targa True Vision Files (*.tga)|*.tga|Windows Bitmap Files (*.bmp)|*.bmp"},
        {DialogFilter({".obj"}), "OBJect Files (*.obj)|*.obj"},
        {DialogFilter({".3ds"}), "3DStudioMax Files (*.3ds)|*.3ds"},
        {PictureImportFilter(), "Picture Files (*.bmp;*.gif;*.jpg;*.tga)|*.bmp;*.gif;*.jpg;*.tga"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.shown);
}

// What convert accepts is what the table reads and writes, every spelling
// of an extension included; the messages list one per format.
TEST(FileFormats, ConvertAcceptsExactlyTheTablesExtensions) {
    EXPECT_EQ(FormatExtensions(FormatUse::Read),
              (Strings{".zytrack", ".zytera", ".ter", ".bmp", ".gif", ".jpg", ".jpeg", ".tga", ".png", ".tif", ".tiff",
                       ".raw", ".r16", ".asc", ".hgt", ".img", ".grd", ".nc", ".dem", ".bt", ".dt0", ".dt1", ".dt2",
                       ".bil"}));
    EXPECT_EQ(FormatExtensions(FormatUse::Write), (Strings{".zytrack", ".zytera", ".ter", ".bmp", ".tga", ".obj", ".3ds",
                                                           ".glb", ".png", ".tif", ".tiff", ".r16"}));
    EXPECT_EQ(MainExtensions(FormatUse::Read), (Strings{".zytrack", ".zytera", ".ter", ".bmp", ".gif", ".jpg", ".tga",
                                                        ".png", ".tif", ".raw", ".r16", ".asc", ".hgt", ".img", ".grd",
                                                        ".nc", ".dem"}));

    // The height-data export offers each format of heights alone it writes.
    EXPECT_EQ(HeightFormatExtensions(FormatUse::Write), (Strings{".png", ".tif", ".r16"}));

    for (const char* path : {"a.JPEG", "dir.x/b.Tga", "C:\\t\\c.ZyTrack"}) {
        const FileFormat* f = FormatOfPath(path);
        ASSERT_NE(f, nullptr) << path;
        EXPECT_NE(f->Read, nullptr) << path;
    }
    for (const char* path : {"a.pdf", "a.jpg.txt", "zytera", "x.3ds "}) EXPECT_EQ(FormatOfPath(path), nullptr) << path;
}

// Each extension names one format, so a file is read and written one way.
TEST(FileFormats, EachExtensionBelongsToOneRow) {
    std::vector<std::string> seen;
    for (const FileFormat& format : TerrainFormats()) {
        EXPECT_FALSE(format.Extensions.empty()) << format.Description;
        EXPECT_TRUE(format.Read || format.Write) << format.Description;
        for (const std::string& e : format.Extensions) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), e), 0) << e;
            seen.push_back(e);
            EXPECT_EQ(FormatOfPath("a" + e), &format) << e;
        }
    }
}

// Height data is opened by the row's opener: the height-only formats always,
// the pictures that keep every grey level and Terragen when asked; a lossy
// picture never, and a choice the format does not take is a usage mistake
// naming the formats that take it.
TEST(FileFormats, HeightDataOpensThroughTheRowsOpener) {
    for (const FileFormat& format : TerrainFormats())
        if (format.HeightsOnly) {
            EXPECT_NE(format.OpenHeights, nullptr) << format.Description;
        }
    for (const char* e : {".bmp", ".tga", ".ter", ".png", ".tif", ".raw", ".asc"})
        EXPECT_TRUE(ReadsHeightData(*FormatOfPath(e))) << e;
    for (const char* e : {".gif", ".jpg", ".zytera", ".obj"}) EXPECT_FALSE(ReadsHeightData(*FormatOfPath(e))) << e;

    const std::string dir = fixture::TempDir("file-formats-heights");
    const std::string jpg = fixture::WriteFile(dir + "/p.jpg", {0xFF, 0xD8, 0xFF});
    const Result<std::unique_ptr<HeightSource>> lossy = OpenHeightSource(jpg, {});
    ASSERT_FALSE(lossy);
    EXPECT_EQ(lossy.Error().Code(), StatusCode::Usage);

    const std::string raw = fixture::WriteFile(dir + "/g.raw", std::vector<uint8_t>(2 * 3 * 2, 0));
    const RawLayout layout{3, 2, RawSample::U16LE};
    SourceRequest request;
    request.Raw = &layout;
    const Result<std::unique_ptr<HeightSource>> grid = OpenHeightSource(raw, request);
    ASSERT_TRUE(grid) << grid.Error().Text();
    EXPECT_EQ((*grid)->Width, 3);
    EXPECT_EQ((*grid)->Height, 2);

    const std::string png = fixture::WriteFile(dir + "/h.png", {0x89, 'P', 'N', 'G'});
    const Result<std::unique_ptr<HeightSource>> notRaw = OpenHeightSource(png, request);
    ASSERT_FALSE(notRaw);
    EXPECT_EQ(notRaw.Error().Code(), StatusCode::Usage);
    EXPECT_EQ(notRaw.Error().Message(), "--raw describes a .raw or .r16 grid, not this file");
}

// A terrain written by a format's writer comes back from its reader.
TEST(FileFormats, ATerrainFileWrittenByTheTableReadsBack) {
    const std::string dir = fixture::TempDir("file-formats");
    Terrain t = test::SpanningTerrain(5, 4);
    test::SetHeights(t, [](int32_t x, int32_t z) { return x * 10 - z * 3; });
    const std::string path = dir + "/t.zytera";
    const FileFormat* format = FormatOfPath(path);
    ASSERT_NE(format, nullptr);
    const Status written = format->Write(path, t, TerrainWriteOptions{});
    ASSERT_TRUE(written) << written.Text();
    Terrain back;
    const Status read = format->Read(path, TerrainReadOptions{}, back);
    ASSERT_TRUE(read) << read.Text();
    EXPECT_EQ(back.PointsX, 5);
    EXPECT_EQ(back.PointsZ, 4);
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(back.Heights(z, x), t.Heights(z, x)) << x << "," << z;
}

// A picture read without a decoder is refused with the reason, never read
// through a missing platform.
TEST(FileFormats, APictureWithoutADecoderIsRefused) {
    const std::string dir = fixture::TempDir("file-formats-picture");
    const std::string path = fixture::WriteFile(dir + "/p.jpg", {0xFF, 0xD8, 0xFF});
    Terrain t;
    const Status failure = FormatOfPath(path)->Read(path, TerrainReadOptions{}, t);
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.Code(), StatusCode::File);
    EXPECT_EQ(failure.Path(), path);
    EXPECT_NE(failure.Message().find("not a picture"), std::string::npos) << failure.Message();
}

}  // namespace
}  // namespace zq
