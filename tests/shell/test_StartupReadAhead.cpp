// The track the editor reads ahead at start-up must open as the file itself
// would: the same document, the same mesh built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../workflow/DocsTestSupport.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "shell/StartupReadAhead.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"
#include "workflow/SettingsFile.h"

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

TEST(StartupReadAhead, TheDemoTrackReadAheadOpensAsTheFileDoes) {
    StartupReadAhead ahead(kDemo);
    std::optional<TrackReadAhead> track = ahead.Take();
    ASSERT_TRUE(track.has_value());
    EXPECT_EQ(track->Path, kDemo);

    fixture::FakePlatform platform;
    test::RecordingWindow window;
    Editor editor{platform};
    editor.scene.doc.AppFolder = DataFolder();
    editor.observer = &window;
    OpenTrack(editor, window, kDemo);
    ASSERT_TRUE(editor.scene.doc.TerrainPresent);

    Editor early{platform};
    early.scene.doc.AppFolder = DataFolder();
    early.observer = &window;
    early.trackReadAhead = std::move(track);
    OpenTrack(early, window, kDemo);
    EXPECT_FALSE(early.trackReadAhead.has_value());
    ASSERT_TRUE(early.scene.doc.TerrainPresent);
    EXPECT_EQ(early.scene.doc.TrackLoaded, editor.scene.doc.TrackLoaded);
    EXPECT_FALSE(early.scene.doc.TerrainModified);
    EXPECT_TRUE(early.scene.terrain.Heights == editor.scene.terrain.Heights);
    EXPECT_EQ(early.scene.terrain.GroundTexture, editor.scene.terrain.GroundTexture);
    EXPECT_EQ(early.scene.track.Terra.Present, editor.scene.track.Terra.Present);
    EXPECT_TRUE(SameBytes(early.mesh.TerrainVertices, editor.mesh.TerrainVertices));
    EXPECT_TRUE(SameBytes(early.mesh.TerrainNormals, editor.mesh.TerrainNormals));
    EXPECT_TRUE(SameBytes(early.mesh.GroundTexCoords, editor.mesh.GroundTexCoords));
    EXPECT_TRUE(SameBytes(early.mesh.WaterTexCoords, editor.mesh.WaterTexCoords));
}

TEST(StartupReadAhead, NoTrackOrAnUnreadableOneLeavesNothingToTake) {
    const std::string dir = fixture::TempDir("startup_read_ahead_bad");
    const std::string bad = fixture::WriteFile(dir + "/Bad.zytrack", {'n', 'o', 'p', 'e'});
    for (const std::string& path : {std::string(), bad, dir + "/Missing.zytrack"}) {
        EXPECT_FALSE(ReadTrackAhead(path).has_value()) << path;
        StartupReadAhead ahead(path);
        EXPECT_FALSE(ahead.Take().has_value()) << path;
    }
}

}  // namespace
}  // namespace zq
