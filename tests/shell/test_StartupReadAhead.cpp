// What the editor reads ahead at start-up must be what opening the track
// would have made, and stands in for a file only while the file is the one
// it was read from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "Fixture.h"
#include "picture/AppPath.h"
#include "picture/mPictureLoader.h"
#include "picture/mSaveTGA.h"
#include "platform/qt/QtPictures.h"
#include "render/TerrainArrays.h"
#include "render/TerrainLod.h"
#include "render/Textures.h"
#include "scene/FileSystem.h"
#include "shell/StartupReadAhead.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"
#include "workflow/SettingsFile.h"
#include "../workflow/DocsTestSupport.h"

namespace zq {
namespace {

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

const std::string kDemo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";

std::string DataFolder() {
    DocumentState folders;
    SetAppFolders(folders, std::string(ZQ_SOURCE_DIR) + "/data");
    return folders.AppFolder;
}

// The demo track's arrays, chunks and textures as read ahead match those
// made by opening it: the first frame's check against the mesh rebuilds no
// row, and the pictures are the files' own.
TEST(StartupReadAhead, TheDemoTrackAsReadAheadIsWhatOpeningItMakes) {
    StartupReadAhead ahead(kDemo, DataFolder());
    StartupWork work = ahead.Take();
    ASSERT_TRUE(work.Track.has_value());
    EXPECT_EQ(work.Track->Path, kDemo);
    ASSERT_FALSE(work.Arrays.Copy.TerrainVertices.empty());

    fixture::FakePlatform platform;
    test::RecordingWindow window;
    Editor editor{platform};
    editor.scene.doc.AppFolder = DataFolder();
    editor.observer = &window;
    OpenTrack(editor, window, kDemo);
    ASSERT_TRUE(editor.scene.doc.TerrainPresent);

    // Opened from the read-ahead, the document and its mesh are the same.
    Editor early{platform};
    early.scene.doc.AppFolder = DataFolder();
    early.observer = &window;
    early.trackReadAhead = work.Track;
    OpenTrack(early, window, kDemo);
    ASSERT_TRUE(early.scene.doc.TerrainPresent);
    EXPECT_TRUE(early.scene.terrain.Heights == editor.scene.terrain.Heights);
    EXPECT_TRUE(SameBytes(early.mesh.TerrainVertices, editor.mesh.TerrainVertices));
    EXPECT_TRUE(SameBytes(early.mesh.TerrainNormals, editor.mesh.TerrainNormals));
    EXPECT_TRUE(SameBytes(early.mesh.GroundTexCoords, editor.mesh.GroundTexCoords));
    EXPECT_TRUE(SameBytes(early.mesh.WaterTexCoords, editor.mesh.WaterTexCoords));

    TerrainArrays fresh;
    SyncTerrainArrays(fresh, editor.mesh);
    EXPECT_EQ(work.Arrays.Ground, fresh.Ground);
    EXPECT_EQ(work.Arrays.Water, fresh.Water);
    std::vector<CellSpan> changed;
    EXPECT_EQ(SyncTerrainArrays(work.Arrays, editor.mesh, &changed), 0);
    EXPECT_TRUE(changed.empty());

    TerrainLod lod;
    MarkTerrainLod(lod, fresh.Copy, {});
    UpdateTerrainLod(lod, fresh.Copy);
    ASSERT_EQ(work.Lod.Chunks.size(), lod.Chunks.size());
    for (std::size_t i = 0; i < lod.Chunks.size(); ++i)
        for (int level = 0; level < kLodLevels; ++level)
            EXPECT_EQ(work.Lod.Chunks[i].Error[level], lod.Chunks[i].Error[level]) << "chunk " << i;
    EXPECT_EQ(UpdateTerrainLod(work.Lod, editor.mesh), 0);

    const Terrain& t = editor.scene.terrain;
    ASSERT_EQ(work.Pictures.size(), 2u);
    const std::string names[2] = {t.GroundTexture, t.WaterTexture};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(work.Pictures[i].Path, ResolveAppFile(editor.scene.doc.AppFolder, names[i]));
        cDIBSection fromFile;
        HeadlessPlatform pictures;
        ASSERT_GE(LoadImageFile(work.Pictures[i].Path, fromFile, pictures), 0);
        ASSERT_EQ(work.Pictures[i].Image.Width(), fromFile.Width());
        ASSERT_EQ(work.Pictures[i].Image.Height(), fromFile.Height());
        const auto bytes = static_cast<std::size_t>(fromFile.BytesPerScanLine()) * fromFile.Height();
        EXPECT_TRUE(std::equal(fromFile.DIBSectionBitsPtr(), fromFile.DIBSectionBitsPtr() + bytes,
                               work.Pictures[i].Image.DIBSectionBitsPtr()));
    }
}

TEST(StartupReadAhead, NoTrackOrAnUnreadableOneLeavesNothingToTake) {
    const std::string dir = fixture::TempDir("startup_read_ahead_bad");
    const std::string bad = fixture::WriteFile(dir + "/Bad.zytrack", {'n', 'o', 'p', 'e'});
    for (const std::string& path : {std::string(), bad, dir + "/Missing.zytrack"}) {
        StartupWork work = DoStartupWork(path, DataFolder());
        EXPECT_FALSE(work.Track.has_value()) << path;
        EXPECT_TRUE(work.Arrays.Copy.TerrainVertices.empty());
        EXPECT_TRUE(work.Pictures.empty());
    }
}

// A one-pixel Targa of the given colour (blue, green, red).
std::string WritePixel(const std::string& path, uint8_t b, uint8_t g, uint8_t r) {
    EXPECT_TRUE(SaveTGA(path, {{b, g, r}}, 1, 1));
    return path;
}

TEST(StartupReadAhead, APictureReadAheadStandsInOnlyForItsUnchangedFile) {
    const std::string dir = fixture::TempDir("startup_read_ahead_picture");
    fixture::FakePlatform platform;
    enum class Then { Nothing, FileRewritten, OtherPath };
    for (const Then then : {Then::Nothing, Then::FileRewritten, Then::OtherPath}) {
        const std::string path = WritePixel(dir + "/ground.tga", 10, 20, 30);
        const std::string other = WritePixel(dir + "/other.tga", 10, 20, 30);
        std::vector<PictureReadAhead> ahead(1);
        ahead[0].Path = then == Then::OtherPath ? other : path;
        ASSERT_TRUE(StampOfFile(ahead[0].Path, ahead[0].Stamp));
        ASSERT_TRUE(ahead[0].Image.Create(2, 2));  // a black 2 x 2: not the file's
        if (then == Then::FileRewritten) {
            ASSERT_TRUE(RemoveFile(path));  // a new file in its place
            WritePixel(path, 1, 2, 3);
        }
        cDIBSection image;
        ASSERT_TRUE(LoadTexturePicture(path, image, platform, &ahead));
        EXPECT_EQ(image.Width(), then == Then::Nothing ? 2 : 1) << static_cast<int>(then);
        if (then == Then::FileRewritten) {
            EXPECT_EQ(image.DIBSectionBitsPtr()[0], 1);
        }
    }
}

}  // namespace
}  // namespace zq
