// Terrain alone in and out of files: .zytera import and export, and the
// terrain of another track file.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocsTestSupport.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "workflow/Editor.h"
#include "workflow/TerrainFiles.h"

namespace zq {
namespace {

using fixture::FakePlatform;

// Terrain goes between files and the editor through two imports and one export, run against real
// files in a folder named after the test. A test queues the path that a faked dialog will return,
// makes the call, then reads the recorded dialogs, messages and window notices; the answer has to
// be queued first because the dialog is answered inside the call. Refusals and failures are
// checked from both sides: what the user is told, and that the old terrain or file is intact.
class TerrainFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir(std::string("terrainfiles-") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // The fill of 7 on a 5 by 4 grid is what EditorTerrainUntouched looks for, so the two must be
    // changed together. AskFirstChoice lets an import go ahead over this terrain, where
    // AskSecondChoice would refuse it before a dialog.
    void GiveEditorTerrain() {
        editor.scene.terrain = test::FilledTerrain(5, 4, 7.0f);
        editor.scene.doc.TerrainPresent = true;
        editor.settings.AskImportOverwrite = AskFirstChoice;
    }
    bool EditorTerrainUntouched() const {
        return editor.scene.doc.TerrainPresent && editor.scene.terrain.PointsX == 5 &&
               editor.scene.terrain.Heights(3, 4) == 7.0f;
    }
    // The assertion on the count ends only this helper, not the calling test; it is there so that
    // messages[0] is not read from an empty list.
    void ExpectOneMessage(const std::string& text, const char* title, MessageIcon icon) {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, text);
        EXPECT_EQ(platform.messages[0].title, title);
        EXPECT_EQ(platform.messages[0].icon, icon);
        EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
    }

    std::string dir;
    FakePlatform platform;
    Editor editor{platform};
    test::RecordingWindow window;
    TerrainFilesTest() { editor.observer = &window; }
};

TEST_F(TerrainFilesTest, LowerCaseTagIsAcceptedAndFillsTheTerrainWithoutATrack) {
    fixture::Chunk tera = fixture::TerraChunk(4, 3, "teratextures\\Sand.jpg");
    tera.tag = "tera";
    platform.openAnswers.push_back(fixture::WriteFile(dir + "/t.zytera", tera.Serialize()));
    editor.scene.doc.TerrainModified = true;

    ImportTerrainFile(editor, window);

    ASSERT_EQ(platform.openDialogs.size(), 1u);
    EXPECT_EQ(platform.openDialogs[0].title, "Import Terrain File...");
    EXPECT_EQ(platform.openDialogs[0].filter, "Zyntra Terrain Files (*.zytera)|*.zytera");
    EXPECT_EQ(platform.openDialogs[0].defaultExtension, "zytera");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(editor.scene.doc.TrackLoaded);
    EXPECT_TRUE(editor.scene.doc.TerrainPresent);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);  // the import is not saved yet
    EXPECT_EQ(UndoName(editor.history), "Import Terrain File");  // Undo brings the old terrain back
    const Terrain& t = editor.scene.terrain;
    EXPECT_EQ(t.PointsX, 4);
    EXPECT_EQ(t.PointsZ, 3);
    EXPECT_EQ(t.GroundTexture, "teratextures\\Sand.jpg");
    EXPECT_EQ(t.Heights(2, 3), 23.25f);
    EXPECT_EQ(editor.mesh.PointsX, 4);
    // The door tells the window the terrain was replaced (it then loads the
    // textures, resets the camera and refreshes).
    ASSERT_FALSE(window.changes.empty());
    EXPECT_TRUE(window.changes.back() & ChangeTerrain);
}

TEST_F(TerrainFilesTest, AFileThatIsNotTerrainOrIsCutShortChangesNothing) {
    GiveEditorTerrain();
    fixture::Bytes cut = fixture::TerraChunk(4, 3).Serialize();
    // Ten bytes go from the end, so the tag is still whole and the failure has to come from the
    // length of the data behind it.
    cut.resize(cut.size() - 10);
    const std::string folder = dir + "/folder.zytera";
    // A folder with the right ending exists but cannot be read as a file. Its expected text stops
    // at the bracket, and the loop compares only the start of the message, so the reason after it
    // is left open.
    std::filesystem::create_directories(folder);
    // The message names the file and says why.
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {fixture::WriteFile(dir + "/track.zytera", fixture::SampleTrack()),
         "It does not begin with the TERA tag of a terrain file."},
        {fixture::WriteFile(dir + "/cut.zytera", cut), "Its terrain is cut short or has an impossible grid."},
        {folder, "The file cannot be read ("},
    };
    for (const auto& c : cases) {
        // Messages pile up across the loop, so they are cleared to let the count of one hold for
        // each case.
        platform.messages.clear();
        platform.openAnswers.push_back(c.path);
        ImportTerrainFile(editor, window);
        ASSERT_EQ(platform.messages.size(), 1u) << c.path;
        const std::string start =
            "Error - The file does not appear to be a valid Zyntra Terrain file.\n" + c.path + "\n" + c.why;
        EXPECT_EQ(platform.messages[0].text.substr(0, start.size()), start);
        EXPECT_EQ(platform.messages[0].title, "Error");
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
        EXPECT_TRUE(EditorTerrainUntouched()) << c.path;
    }
}

TEST_F(TerrainFilesTest, ImportIsRefusedWithoutADialogWhenTheSettingSaysNever) {
    GiveEditorTerrain();
    // Both imports look at the setting before the user sees anything: no file dialog opens and the
    // window is asked nothing.
    editor.settings.AskImportOverwrite = AskSecondChoice;
    ImportTerrainFile(editor, window);
    ImportTerrainFromTrack(editor, window);
    EXPECT_TRUE(platform.openDialogs.empty());
    EXPECT_TRUE(window.asked.empty());
}

TEST_F(TerrainFilesTest, FromTrackTakesTheFirstTeraBytesEvenInsideATextAndTouchesNothingElse) {
    TrackData data;
    ASSERT_TRUE(DecodeTrack(fixture::SampleTrack(), data));
    // A complete small terrain chunk is hidden in the track's text, which is encoded ahead of the
    // track's own terrain. The import takes the first match for the tag in the raw bytes, so 2
    // points and this texture name are the expected result.
    const fixture::Bytes hidden = fixture::TerraChunk(2, 2, "from the text").Serialize();
    data.Info.Text = "notes: " + std::string(hidden.begin(), hidden.end());
    FileBuffer bytes;
    ASSERT_TRUE(EncodeTrack(data, bytes));
    platform.openAnswers.push_back(fixture::WriteFile(dir + "/other.zytrack", bytes));
    const std::size_t segmentsBefore = editor.scene.track.Segments.Segments.size();

    ImportTerrainFromTrack(editor, window);

    ASSERT_EQ(platform.openDialogs.size(), 1u);
    EXPECT_EQ(platform.openDialogs[0].title, "Import Terrain from Track File...");
    EXPECT_EQ(platform.openDialogs[0].filter, "Zyntra Track Files (*.zytrack)|*.zytrack");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(editor.scene.terrain.PointsX, 2);
    EXPECT_EQ(editor.scene.terrain.GroundTexture, "from the text");
    EXPECT_TRUE(editor.scene.doc.TerrainPresent);
    EXPECT_EQ(editor.scene.track.Segments.Segments.size(), segmentsBefore);
    EXPECT_TRUE(editor.scene.track.Info.Text.empty());
}

TEST_F(TerrainFilesTest, FromTrackRefusals) {
    fixture::TrackOptions bare;
    bare.withTerrain = false;
    const std::string noTerrain = fixture::WriteFile(dir + "/bare.zytrack", fixture::SampleTrack(bare));
    const std::string notTrack = fixture::WriteFile(dir + "/x.zytrack", fixture::TerraChunk(2, 2).Serialize());
    struct Case {
        std::string path;
        std::string text;
        const char* title;
        MessageIcon icon;
    } cases[] = {
        {dir + "/gone.zytrack", "Error - Could not find track file.\n" + dir + "/gone.zytrack", "Error",
         MessageIcon::Stop},
        {notTrack,
         "Error - File is not a valid Zyntra Track file.\n" + notTrack +
             "\nIt does not begin with the ZYNT tag of a track file.",
         "Error", MessageIcon::Exclamation},
        {noTerrain, "Notice - The track file does not contain terrain data.\n" + noTerrain, "Notice",
         MessageIcon::Information},
    };
    for (const Case& c : cases) {
        GiveEditorTerrain();
        EditHeights(editor.Door(), "Edit", [](Terrain&, TerrainMesh&) {});
        platform.messages.clear();
        platform.messageAnswers.push_back(MessageResult::No);  // discard the edit when asked to save it
        platform.openAnswers.push_back(c.path);
        ImportTerrainFromTrack(editor, window);
        ASSERT_FALSE(platform.messages.empty());
        platform.messages.erase(platform.messages.begin());  // the save question
        ExpectOneMessage(c.text, c.title, c.icon);
        EXPECT_TRUE(EditorTerrainUntouched()) << c.path;
        EXPECT_TRUE(editor.history.CanUndo) << c.path;
    }
}

TEST_F(TerrainFilesTest, ExportWithoutTerrainShowsNoDialog) {
    ExportTerrainFile(editor);
    EXPECT_TRUE(platform.saveDialogs.empty());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(TerrainFilesTest, ExportWritesOneTeraChunkThatImportsBack) {
    GiveEditorTerrain();
    editor.scene.terrain.Heights(1, 2) = -3.5f;
    const std::string path = dir + "/out.zytera";
    platform.saveAnswers.push_back(path);
    ExportTerrainFile(editor);
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].title, "Export Terrain File...");
    EXPECT_TRUE(platform.saveDialogs[0].promptOverwrite);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(editor.scene.track.Terra.Present);  // even with no track loaded

    const fixture::Bytes bytes = fixture::ReadFile(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TERA");
    TerrainChunk chunk;
    ASSERT_TRUE(ReadTerrainFileBytes(bytes, chunk));
    EXPECT_EQ(chunk.PointsX, 5);
    EXPECT_EQ(chunk.Heights(1, 2), -3.5f);
}

TEST_F(TerrainFilesTest, AFailedExportNamesTheFileAndKeepsTheOldOne) {
    GiveEditorTerrain();
    const std::string path = fixture::WriteFile(dir + "/old.zytera", {'o', 'l', 'd'});
    platform.saveAnswers.push_back(path);
    {
        // Writes fail past 16 bytes, too few for this terrain. The limit lasts for the inner
        // block, so it is lifted before the results are read.
        test::FileSizeLimit full(16);
        ExportTerrainFile(editor);
    }
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Error");
    EXPECT_NE(platform.messages[0].text.find(path), std::string::npos);
    EXPECT_EQ(fixture::ReadFile(path), (fixture::Bytes{'o', 'l', 'd'}));
}

}  // namespace
}  // namespace zq
