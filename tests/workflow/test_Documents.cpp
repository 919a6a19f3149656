// The document workflow: opening (its refusals and the terrain decisions),
// saving (and a failed save), recent files, new terrain, the import question
// and riding.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "DocsTestSupport.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "document/DocumentChanges.h"
#include "workflow/Documents.h"
#include "workflow/Editor.h"
#include "workflow/FileDialogs.h"
#include "workflow/RecentFiles.h"

namespace zq {
namespace {

using fixture::FakePlatform;
using test::RecordingWindow;

// Base of the workflow tests: an editor on a fake platform, with a folder for the test's files.
// The window serves both as the workflow's window and as the editor's observer, so door notices
// and refresh requests land in one list, in the order they happen. The platform is declared before
// the editor because members are built in that order and the editor takes it at construction.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // For a parameterised test the name holds a slash, as in FollowsTheTable/BothAskLoad, so
        // the folder is then a nested one.
        dir = fixture::TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        editor.scene.doc.AppFolder = dir + "/";
        editor.scene.doc.TrackFolder = dir + "/tracks";
        editor.observer = &window;
    }

    std::string WriteTrack(const std::string& name, const fixture::TrackOptions& options = {}) {
        return fixture::WriteFile(dir + "/" + name, fixture::SampleTrack(options));
    }

    // Writes the scene directly instead of going through the door: no undo level, no notice, no
    // modified mark and no new mesh. A test that needs one of these has to make the change with
    // EditHeights or set it itself.
    void GiveEditorTerrain(float height = 7.0f) {
        editor.scene.terrain = test::FilledTerrain(5, 4, height);
        editor.scene.doc.TerrainPresent = true;
    }

    // Recognises the terrain by its 5 x 4 size and the height of its last point, row 3 and column
    // 4. The sample track's terrain is 3 x 2, so the two cannot be confused.
    bool EditorHasOwnTerrain(float height = 7.0f) const {
        const Terrain& t = editor.scene.terrain;
        return editor.scene.doc.TerrainPresent && t.PointsX == 5 && t.PointsZ == 4 && t.Heights(3, 4) == height;
    }

    // The sample track's terrain: 3 x 2 points, heights row * 10 + col + 0.25.
    bool EditorHasTrackTerrain() const {
        const Terrain& t = editor.scene.terrain;
        // The last point is row 1, column 2: 1 * 10 + 2 + 0.25 = 12.25, a value that a float holds
        // exactly.
        return editor.scene.doc.TerrainPresent && t.PointsX == 3 && t.PointsZ == 2 && t.Heights(1, 2) == 12.25f;
    }

    std::string dir;
    FakePlatform platform;
    Editor editor{platform};
    RecordingWindow window;
};

// ---------------------------------------------------------------- opening

TEST_F(DocumentsTest, RefusedOpensShowTheirWarningAndChangeNothing) {
    fixture::Bytes damaged = fixture::SampleTrack();
    // Half a file has the right name and can be found, so the refusal must come from decoding its
    // contents.
    damaged.resize(damaged.size() / 2);
    const std::string damagedPath = fixture::WriteFile(dir + "/damaged.zytrack", damaged);
    // This file exists and holds a complete track, which leaves the misspelt extension as the one
    // reason to refuse it.
    const std::string wrongName = WriteTrack("track.zytrak");
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {wrongName, "Invalid Track Filename."},
        {dir + "/missing.zytrack", "Track File Not Found."},
        {damagedPath, "Invalid Track File."},
    };
    for (const Case& c : cases) {
        GiveEditorTerrain();
        // A marker that no open would set, so a refused open that touches the path is noticed. It
        // is set again for each case, together with the terrain, so one case cannot hide the
        // damage of another.
        editor.scene.doc.TrackPath = "before";
        platform.messages.clear();
        OpenTrack(editor, window, c.path);
        ASSERT_EQ(platform.messages.size(), 1u) << c.path;
        // The message, then the file and the reason as its details.
        const std::string& text = platform.messages[0].text;
        // Compares the first line alone; the lines after it carry the file name and a reason whose
        // wording is not fixed here.
        EXPECT_EQ(text.substr(0, text.find('\n')), c.message);
        EXPECT_NE(text.find("\n" + FileNamePart(c.path) + ": "), std::string::npos) << text;
        EXPECT_EQ(platform.messages[0].title, "Warning");
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(EditorHasOwnTerrain()) << c.path;
        EXPECT_EQ(editor.scene.doc.TrackPath, "before");
        EXPECT_FALSE(editor.scene.doc.TrackLoaded);
        EXPECT_TRUE(editor.RecentFiles[0].Path.empty());
        EXPECT_TRUE(window.asked.empty());
    }
}

TEST_F(DocumentsTest, UpperCaseExtensionOpensAndTheTrackIsTraced) {
    const std::string path = WriteTrack("Track.ZYTRACK");
    OpenTrack(editor, window, path);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(editor.scene.doc.TrackLoaded);
    EXPECT_EQ(editor.scene.doc.TrackPath, path);
    EXPECT_EQ(editor.scene.doc.TrackFolder, dir);
    EXPECT_EQ(editor.RecentFiles[0].Path, path);
    EXPECT_EQ(editor.RecentFiles[0].Name, "Track");
    EXPECT_FALSE(editor.scene.doc.TerrainModified);
    EXPECT_TRUE(EditorHasTrackTerrain());  // the editor had none: loaded without asking
    EXPECT_TRUE(window.asked.empty());
    // The door says the fresh document has a new history and is unmodified,
    // then the usual refreshes.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"DocumentChanged", "LoadTerrainTextures", "RenderScene",
                                                      "ResetCamera", "RefreshUI"}));
    EXPECT_EQ(window.changes, std::vector<uint32_t>{ChangeHistory | ChangeModified});
}

// The track read ahead at start-up is opened in place of its file only while
// the file is as it was read; it is used up either way. The read-ahead here
// holds another track (a 4 x 2 terrain), so it shows whether it was taken.
TEST_F(DocumentsTest, ATrackReadAheadStandsInForItsFileOnlyWhileTheFileIsUnchanged) {
    enum class Then { Nothing, FileRewritten, OtherPath };
    for (const Then then : {Then::Nothing, Then::FileRewritten, Then::OtherPath}) {
        const std::string path = WriteTrack("Ahead.zytrack");
        fixture::TrackOptions wider;
        wider.pointsX = 4;
        const std::string other = WriteTrack("Wider.zytrack", wider);
        TrackReadAhead ahead;
        ahead.Path = then == Then::OtherPath ? other : path;
        ASSERT_TRUE(StampOfFile(ahead.Path, ahead.Stamp));
        FileBuffer buffer;
        ASSERT_TRUE(LoadTrack(other, ahead.Track, buffer));
        if (then == Then::FileRewritten) {
            fixture::TrackOptions changed;
            changed.foreignChunk = true;  // another size, another change time
            fixture::WriteFile(path, fixture::SampleTrack(changed));
        }
        Editor fresh{platform};
        fresh.scene.doc.AppFolder = dir + "/";
        fresh.observer = &window;
        fresh.trackReadAhead = std::move(ahead);
        OpenTrack(fresh, window, path);
        EXPECT_FALSE(fresh.trackReadAhead.has_value());
        EXPECT_TRUE(fresh.scene.doc.TrackLoaded);
        EXPECT_EQ(fresh.scene.doc.TrackPath, path);
        EXPECT_EQ(fresh.scene.terrain.PointsX, then == Then::Nothing ? 4 : 3) << static_cast<int>(then);
    }
}

TEST_F(DocumentsTest, OpenDialogStartsInTheTrackFolderAndCancelDoesNothing) {
    // An empty path asks for the dialog. No answer has been queued, which the fake platform treats
    // as a cancel.
    OpenTrack(editor, window, "");
    ASSERT_EQ(platform.openDialogs.size(), 1u);
    const FileDialogOptions& o = platform.openDialogs[0];
    EXPECT_EQ(o.title, "Open Track File...");
    EXPECT_EQ(o.filter, "Zyntra Track Files (*.zytrack)|*.zytrack");
    EXPECT_EQ(o.defaultExtension, "zytrack");
    EXPECT_EQ(o.initialFolder, dir + "/tracks");
    EXPECT_TRUE(o.fileMustExist);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(window.calls.empty());

    const std::string path = WriteTrack("chosen.zytrack");
    platform.openAnswers.push_back(path);
    OpenTrack(editor, window, "");
    EXPECT_EQ(editor.scene.doc.TrackPath, path);
}

TEST_F(DocumentsTest, OpeningTheSameTrackAgainMovesItsEntryToTheTop) {
    const std::string a = WriteTrack("a.zytrack");
    const std::string b = WriteTrack("b.zytrack");
    // Without this setting the second open would ask, and the window's unscripted answer, the
    // second button, would keep the editor's terrain and leave the document modified for the third
    // open.
    editor.settings.AskLoadTrackTerrain = AskFirstChoice;  // each open takes its own terrain
    OpenTrack(editor, window, a);
    OpenTrack(editor, window, b);
    OpenTrack(editor, window, a);
    EXPECT_EQ(editor.RecentFiles[0].Path, a);
    EXPECT_EQ(editor.RecentFiles[1].Path, b);
    // Opening a, b and a again must give two entries; a third one would mean that a was added
    // twice.
    EXPECT_TRUE(editor.RecentFiles[2].Path.empty());
}

TEST(RecentFiles, MatchIgnoresCaseKeepsThePathAsWrittenLastAndDropsTheOldest) {
    // The list holds five entries, newest first. After the loop it reads 5, 4, 3, 2, 1.
    RecentFileList list;
    for (const char* p : {"/t/1.zytrack", "/t/2.zytrack", "/t/3.zytrack", "/t/4.zytrack", "/t/5.zytrack"})
        AddRecentFile(list, true, p);
    // Matches the third entry apart from case: the entry moves to the top with the new spelling
    // and the others keep their order, giving 3, 5, 4, 2, 1.
    AddRecentFile(list, true, "/T/3.ZYTRACK");
    EXPECT_EQ(list[0].Path, "/T/3.ZYTRACK");
    EXPECT_EQ(list[0].Name, "3");
    const char* rest[] = {"/t/5.zytrack", "/t/4.zytrack", "/t/2.zytrack", "/t/1.zytrack"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(list[i + 1].Path, rest[i]);

    AddRecentFile(list, true, "/t/6.zytrack");  // not in the list: /t/1 drops out
    EXPECT_EQ(list[0].Path, "/t/6.zytrack");
    EXPECT_EQ(list[4].Path, "/t/2.zytrack");

    // False stands for recents not being remembered, so the call must leave the list as it is.
    AddRecentFile(list, false, "/t/7.zytrack");
    EXPECT_EQ(list[0].Path, "/t/6.zytrack");

    ClearRecentFiles(list);
    for (const RecentFile& r : list) EXPECT_TRUE(r.Path.empty() && r.Name.empty());
}

TEST_F(DocumentsTest, ARecentFileNoLongerThereIsOfferedForRemoval) {
    const std::string kept = WriteTrack("kept.zytrack");
    const std::string gone = dir + "/gone.zytrack";
    // The missing file sits between two other entries, so removing it shows both that the one
    // above stays put and that the one below moves up.
    editor.RecentFiles[0] = {kept, "kept"};
    editor.RecentFiles[1] = {gone, "gone"};
    editor.RecentFiles[2] = {"/t/old.zytrack", "old"};

    // No: the entry stays, nothing opens.
    platform.messageAnswers = {MessageResult::No};
    OpenRecentFile(editor, window, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    const fixture::MessageShown& m = platform.messages[0];
    EXPECT_EQ(m.text, "The track gone is no longer there:\n" + gone + "\nRemove it from the Recent Files list?");
    EXPECT_EQ(m.buttons, MessageButtons::YesNo);
    // Declining must keep the entry, because the second half of the test opens the same index
    // again.
    EXPECT_EQ(editor.RecentFiles[1].Path, gone);
    EXPECT_FALSE(editor.scene.doc.TrackLoaded);

    // Yes: it goes and the older entries move up.
    platform.messageAnswers = {MessageResult::Yes};
    window.calls.clear();
    OpenRecentFile(editor, window, 1);
    EXPECT_EQ(editor.RecentFiles[0].Path, kept);
    EXPECT_EQ(editor.RecentFiles[1].Path, "/t/old.zytrack");
    // After the move the freed slot must be emptied as well, or the old entry would appear twice.
    EXPECT_TRUE(editor.RecentFiles[2].Path.empty() && editor.RecentFiles[4].Name.empty());
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "RefreshUI"), window.calls.end());

    // An entry that is there opens without a question.
    platform.messages.clear();
    OpenRecentFile(editor, window, 0);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(editor.scene.doc.TrackLoaded);
    EXPECT_EQ(editor.scene.doc.TrackPath, kept);
}

TEST(RecentFiles, DisplayNameIsTheFileNameWithoutAnyTrackExtension) {
    EXPECT_EQ(RecentFileDisplayName("/home/u/tracks/Big Loop.zytrack"), "Big Loop");
    // Backslashes separate folders here too, even though the tests run on Linux, and the extension
    // is matched without regard to case.
    EXPECT_EQ(RecentFileDisplayName("C:\\Zyntra\\tracks\\Old.ZyTrack"), "Old");
    // The extension is removed repeatedly: a.zytrack.zytrack becomes a.zytrack and then a.
    EXPECT_EQ(RecentFileDisplayName("/t/a.zytrack.zytrack"), "a");
    EXPECT_EQ(RecentFileDisplayName("plain"), "plain");
}

TEST_F(DocumentsTest, WithoutRememberingRecentsOpenAndSaveLeaveTheListAlone) {
    editor.settings.RmbrRecents = false;
    editor.RecentFiles[0] = {"/kept.zytrack", "kept"};
    const std::string path = WriteTrack("a.zytrack");
    OpenTrack(editor, window, path);
    // Asserted so that the untouched list below cannot be explained by an open that failed.
    ASSERT_TRUE(editor.scene.doc.TrackLoaded);
    ASSERT_TRUE(SaveTrackDocument(editor, window, path));
    EXPECT_EQ(editor.RecentFiles[0].Path, "/kept.zytrack");
    EXPECT_TRUE(editor.RecentFiles[1].Path.empty());
}

TEST(CommandLine, QuotesAreRemovedAndOnlyAnExistingFileIsOpened) {
    const std::string dir = fixture::TempDir("cmdline");
    const std::string path = fixture::WriteFile(dir + "/x.zytrack", fixture::SampleTrack());
    EXPECT_EQ(CommandLineTrackPath({"\"" + path + "\""}), path);
    EXPECT_EQ(CommandLineTrackPath({dir + "/\"x.zytrack"}), path);
    EXPECT_EQ(CommandLineTrackPath({dir + "/none.zytrack"}), "");
    EXPECT_EQ(CommandLineTrackPath({}), "");
    // Not even a file of that name is opened.
    for (const std::string name : {"/bell\x07.zytrack", "/line\nbreak.zytrack", "/tab\t.zytrack"}) {
        fixture::WriteFile(dir + name, fixture::SampleTrack());
        EXPECT_EQ(CommandLineTrackPath({dir + name}), "") << name;
    }
}

TEST(CommandLine, TakenWholeAndStoredAsAFullPath) {
    const std::string dir = fixture::TempDir("cmdline_whole");
    // The name has two spaces before Ride. Split at each space it gives My, Big, an empty argument
    // and Ride.zytrack; joining those with single spaces restores both spaces, so the empty
    // argument must not be dropped.
    const std::string spaced = fixture::WriteFile(dir + "/My Big  Ride.zytrack", fixture::SampleTrack());
    // An unquoted path with spaces arrives split at each space.
    EXPECT_EQ(CommandLineTrackPath({dir + "/My", "Big", "", "Ride.zytrack"}), spaced);
    EXPECT_EQ(CommandLineTrackPath({"\"" + dir + "/My", "Big", "", "Ride.zytrack\""}), spaced);
    EXPECT_EQ(CommandLineTrackPath({dir + "/My", "Big", "Ride.zytrack"}), "");  // one space short

    // Relative to the folder the editor was started in.
    std::filesystem::create_directories(dir + "/sub");
    // The working folder belongs to the whole process, so it is put back before the results are
    // checked and before other tests run.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string relative = CommandLineTrackPath({"My", "Big", "", "Ride.zytrack"});
    // The result must equal the plain path, so the dot and the sub/.. step have to be resolved
    // away and not just appended to the folder. The folder sub is created above so that the path
    // also exists on disk.
    const std::string viaSub = CommandLineTrackPath({"./sub/../My", "Big", "", "Ride.zytrack"});
    std::filesystem::current_path(before);
    EXPECT_EQ(relative, spaced);
    EXPECT_EQ(viaSub, spaced);
}

// ---------------------------------------------------------------- the terrain decision

enum class Outcome { TrackTerrain, EditorTerrain, NoTerrain };

// One row of the decision table. A setting of 0 asks, 1 takes the first choice (load the track's
// terrain, or remove the editor's) and 2 takes the second (keep the editor's). The answer is the
// button's index, so a remembered answer is stored as answer + 1.
struct DecisionCase {
    const char* name;
    bool editorHas;
    bool trackHas;
    int16_t setting;  // of the question that applies
    bool asks;
    int16_t answer;
    bool dontAskAgain;
    Outcome outcome;
    int16_t settingAfter;
};

// DocumentsTest already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class TerrainDecision : public DocumentsTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(TerrainDecision, FollowsTheTable) {
    const DecisionCase& c = GetParam();
    fixture::TrackOptions options;
    options.withTerrain = c.trackHas;
    const std::string path = WriteTrack("t.zytrack", options);
    if (c.editorHas) GiveEditorTerrain();
    // The track decides which question applies: load its terrain if it has one, otherwise whether
    // to go on without. This is a reference, so the check on settingAfter reads what the open
    // stored in the editor's settings.
    AskChoices& setting = c.trackHas ? editor.settings.AskLoadTrackTerrain : editor.settings.AskLoadNoTerrain;
    setting = static_cast<AskChoices>(c.setting);
    // Queued for every case, also those that must not ask; there it stays unused and the check on
    // asked catches a stray question.
    window.answers.push_back({c.answer, c.dontAskAgain});

    OpenTrack(editor, window, path);

    ASSERT_TRUE(editor.scene.doc.TrackLoaded);
    if (c.asks) {
        ASSERT_EQ(window.asked.size(), 1u);
        EXPECT_EQ(window.asked[0], c.trackHas ? AskKind::LoadTrackTerrain : AskKind::LoadNoTerrain);
    } else {
        EXPECT_TRUE(window.asked.empty());
    }
    switch (c.outcome) {
        case Outcome::TrackTerrain:
            EXPECT_TRUE(EditorHasTrackTerrain());
            break;
        case Outcome::EditorTerrain:
            EXPECT_TRUE(EditorHasOwnTerrain());
            break;
        case Outcome::NoTerrain:
            EXPECT_FALSE(editor.scene.doc.TerrainPresent);
            // Without a terrain the grid must be empty too, not merely flagged as absent.
            EXPECT_EQ(editor.scene.terrain.PointsX, 0);
            break;
    }
    EXPECT_EQ(setting, c.settingAfter);
    // Keeping the editor's terrain means the next save writes other terrain
    // than the file holds: the document starts modified.
    EXPECT_EQ(editor.scene.doc.TerrainModified, c.outcome == Outcome::EditorTerrain);

    // A remembered choice is taken silently the next time.
    if (c.dontAskAgain) {
        window.asked.clear();
        // The first open may have replaced or removed the editor's terrain, so it is put back;
        // otherwise the second open would face a different row of the table.
        if (c.editorHas) GiveEditorTerrain();
        platform.messageAnswers.push_back(MessageResult::No);  // discard, if the save question comes
        OpenTrack(editor, window, path);
        EXPECT_TRUE(window.asked.empty());
    }
}

// The rows cover both sides having a terrain, one of them, or neither. In BothAskKeepRemembered,
// for example, button 1 is pressed with the box ticked, the editor's terrain stays and the setting
// becomes 1 + 1 = 2. The last two rows have no terrain in the editor, so there is nothing to
// decide and no question.
INSTANTIATE_TEST_SUITE_P(
    Cells, TerrainDecision,
    ::testing::Values(
        DecisionCase{"BothAskLoad", true, true, 0, true, 0, false, Outcome::TrackTerrain, 0},
        DecisionCase{"BothAskKeep", true, true, 0, true, 1, false, Outcome::EditorTerrain, 0},
        DecisionCase{"BothAskLoadRemembered", true, true, 0, true, 0, true, Outcome::TrackTerrain, 1},
        DecisionCase{"BothAskKeepRemembered", true, true, 0, true, 1, true, Outcome::EditorTerrain, 2},
        DecisionCase{"BothAlwaysLoad", true, true, 1, false, 0, false, Outcome::TrackTerrain, 1},
        DecisionCase{"BothAlwaysKeep", true, true, 2, false, 0, false, Outcome::EditorTerrain, 2},
        DecisionCase{"EditorOnlyAskRemove", true, false, 0, true, 0, false, Outcome::NoTerrain, 0},
        DecisionCase{"EditorOnlyAskKeep", true, false, 0, true, 1, false, Outcome::EditorTerrain, 0},
        DecisionCase{"EditorOnlyAskRemoveRemembered", true, false, 0, true, 0, true, Outcome::NoTerrain, 1},
        DecisionCase{"EditorOnlyAskKeepRemembered", true, false, 0, true, 1, true, Outcome::EditorTerrain, 2},
        DecisionCase{"EditorOnlyAlwaysRemove", true, false, 1, false, 0, false, Outcome::NoTerrain, 1},
        DecisionCase{"EditorOnlyAlwaysKeep", true, false, 2, false, 0, false, Outcome::EditorTerrain, 2},
        DecisionCase{"TrackOnlyLoads", false, true, 0, false, 0, false, Outcome::TrackTerrain, 0},
        DecisionCase{"NeitherHasTerrain", false, false, 0, false, 0, false, Outcome::NoTerrain, 0}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentsTest, LoadingTheTracksTerrainEmptiesTheHistoryOfTheOldOne) {
    GiveEditorTerrain();
    EditHeights(editor.Door(), "Edit", [](Terrain&, TerrainMesh&) {});
    ASSERT_TRUE(editor.history.CanUndo);
    editor.settings.AskLoadTrackTerrain = AskFirstChoice;
    platform.messageAnswers.push_back(MessageResult::No);  // the edit is discarded
    OpenTrack(editor, window, WriteTrack("t.zytrack"));
    ASSERT_TRUE(EditorHasTrackTerrain());
    EXPECT_FALSE(editor.history.CanUndo);
    EXPECT_EQ(editor.mesh.PointsX, 3);
}

// ---------------------------------------------------------------- saving

TEST_F(DocumentsTest, KeptEditorTerrainIsWhatTheSaveWrites) {
    const std::string path = WriteTrack("t.zytrack");
    GiveEditorTerrain(3.5f);
    // Stands for keeping the editor's terrain, so the open does not ask and the file's 3 x 2
    // terrain is left unread into the scene.
    editor.settings.AskLoadTrackTerrain = AskSecondChoice;
    OpenTrack(editor, window, path);
    ASSERT_TRUE(EditorHasOwnTerrain(3.5f));
    editor.scene.doc.TerrainModified = true;
    ASSERT_TRUE(SaveTrackDocument(editor, window, editor.scene.doc.TrackPath));
    EXPECT_FALSE(editor.scene.doc.TerrainModified);

    TrackData reread;
    // Checks the bytes on disk by decoding them afresh, so a save that merely updated the document
    // in memory would fail.
    ASSERT_TRUE(DecodeTrack(fixture::ReadFile(path), reread));
    ASSERT_TRUE(reread.Terra.Present);
    EXPECT_EQ(reread.Terra.PointsX, 5);
    EXPECT_EQ(reread.Terra.Heights(3, 4), 3.5f);
    EXPECT_EQ(reread.Segments.Segments.size(), editor.scene.track.Segments.Segments.size());
}

// Opening starts a new history whose saved point is the file as it is;
// keeping the editor's terrain is its first step, so Undo brings back the
// file's own terrain (or none) unmodified, and saving there writes the
// file's bytes again.
TEST_F(DocumentsTest, KeepingTheEditorsTerrainIsAStepAfterTheOpenedFile) {
    struct Case {
        bool trackHasTerrain;
        const char* step;
    };
    for (const Case& c : {Case{true, "Merge Track with Current Terrain"}, Case{false, "Keep Terrain"}}) {
        SCOPED_TRACE(c.step);
        fixture::TrackOptions options;
        options.withTerrain = c.trackHasTerrain;
        const std::string path = WriteTrack("kept.zytrack", options);
        const fixture::Bytes original = fixture::ReadFile(path);
        GiveEditorTerrain(3.5f);
        EditHeights(editor.Door(), "Edit", [](Terrain&, TerrainMesh&) {});  // work from before the open
        platform.messageAnswers.push_back(MessageResult::No);                // discard it when asked
        editor.settings.AskLoadTrackTerrain = AskSecondChoice;
        editor.settings.AskLoadNoTerrain = AskSecondChoice;
        OpenTrack(editor, window, path);
        ASSERT_TRUE(EditorHasOwnTerrain(3.5f));
        EXPECT_TRUE(editor.scene.doc.TerrainModified);
        EXPECT_EQ(HistoryStepNames(editor.history), std::vector<std::string>{c.step});  // the old work is gone

        UndoChange(editor.Door());
        EXPECT_FALSE(editor.scene.doc.TerrainModified);
        EXPECT_EQ(editor.scene.doc.TerrainPresent, c.trackHasTerrain);
        if (c.trackHasTerrain) {
            EXPECT_TRUE(EditorHasTrackTerrain());
        }
        ASSERT_TRUE(SaveTrackDocument(editor, window, path));
        EXPECT_TRUE(fixture::ReadFile(path) == original);
        RedoChange(editor.Door());
        EXPECT_TRUE(EditorHasOwnTerrain(3.5f));
        EXPECT_TRUE(editor.scene.doc.TerrainModified);
    }
}

TEST_F(DocumentsTest, SaveWithoutTerrainDropsTheTerrainChunk) {
    const std::string path = WriteTrack("t.zytrack");
    OpenTrack(editor, window, path);
    ASSERT_TRUE(EditorHasTrackTerrain());
    // Clears the flag and leaves the grid filled: the flag, not the contents of the grid, decides
    // whether a terrain is written.
    editor.scene.doc.TerrainPresent = false;
    ASSERT_TRUE(SaveTrackDocument(editor, window, path));
    const fixture::Bytes bytes = fixture::ReadFile(path);
    TrackData reread;
    ASSERT_TRUE(DecodeTrack(bytes, reread));
    EXPECT_FALSE(reread.Terra.Present);
    // Looks for the tag in the raw bytes as well, because a chunk left in the file with nothing in
    // it might still decode as no terrain.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("TERA"), std::string::npos);
}

TEST_F(DocumentsTest, SaveRightAfterStartDoesNothing) {
    // The path is still empty and there is no terrain. Having nothing to save counts as success,
    // so a caller that waits for the save can go on, and no dialog or file may appear.
    EXPECT_TRUE(SaveTrackDocument(editor, window, editor.scene.doc.TrackPath));
    SaveTrackAs(editor, window);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.saveDialogs.empty());
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(DocumentsTest, FailedSaveNamesFileAndReasonAndKeepsTheOldFile) {
    const std::string path = WriteTrack("t.zytrack");
    OpenTrack(editor, window, path);
    const fixture::Bytes before = fixture::ReadFile(path);
    GiveEditorTerrain();  // a bigger terrain than the file holds
    editor.scene.doc.TerrainModified = true;
    platform.messages.clear();
    {
        // The inner block bounds the life of the limit, so it covers the save and is gone before
        // the checks run.
        test::FileSizeLimit full(64);
        EXPECT_FALSE(SaveTrackDocument(editor, window, path));
    }
    ASSERT_EQ(platform.messages.size(), 1u);
    const fixture::MessageShown& m = platform.messages[0];
    EXPECT_EQ(m.title, "Error");
    EXPECT_EQ(m.icon, MessageIcon::Stop);
    EXPECT_NE(m.text.find(path), std::string::npos) << m.text;
    // The system's own text for a write beyond the file size limit, which shows that the real
    // cause reaches the user and not just a general failure.
    EXPECT_NE(m.text.find("File too large"), std::string::npos) << m.text;
    // The old file must survive byte for byte, so a save cannot write over it before the new
    // contents are complete.
    EXPECT_EQ(fixture::ReadFile(path), before);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    // No stray temporary file is left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    // The track itself is the one file expected in the folder.
    EXPECT_EQ(files, 1u);
}

TEST_F(DocumentsTest, SaveAsWritesTheChosenFileAndMakesItTheDocument) {
    const std::string path = WriteTrack("t.zytrack");
    OpenTrack(editor, window, path);
    const std::string copy = dir + "/copy";  // the save adds the extension
    platform.saveAnswers.push_back(copy);
    SaveTrackAs(editor, window);
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].title, "Save Track As...");
    // The dialog offers the current file, so accepting it unchanged would save over the same
    // track; that is why the overwrite prompt is also checked.
    EXPECT_EQ(platform.saveDialogs[0].initialFile, path);
    EXPECT_TRUE(platform.saveDialogs[0].promptOverwrite);
    EXPECT_EQ(editor.scene.doc.TrackPath, copy + ".zytrack");
    EXPECT_TRUE(FileExists(copy + ".zytrack"));
    // The recent list takes the name with the extension added, the one that exists on disk, and
    // not the name as typed.
    EXPECT_EQ(editor.RecentFiles[0].Path, copy + ".zytrack");

    platform.saveDialogs.clear();
    SaveTrackAs(editor, window);  // cancelled
    EXPECT_EQ(editor.scene.doc.TrackPath, copy + ".zytrack");
}

// ---------------------------------------------------------------- new terrain, import question

TEST_F(DocumentsTest, NewTerrainAsksBeforeRemovingTheTerrain) {
    GiveEditorTerrain();
    for (MessageResult answer : {MessageResult::No, MessageResult::Cancel}) {
        platform.messageAnswers.push_back(answer);
        NewTerrain(editor, window);
        EXPECT_TRUE(editor.scene.doc.TerrainPresent);
        EXPECT_FALSE(window.Called("OpenTerrainSettings"));
    }
    // One question for each of the two answers; declining must not make it ask twice.
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(
        platform.messages[0].text,
        "Warning!  This will completely remove the current terrain structure!\nAre you sure you wish to continue?");
    EXPECT_EQ(platform.messages[0].title, "Warning!");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);

    const std::string path = WriteTrack("t.zytrack");
    // The track brings its own terrain, so the open asks, and the unscripted second button keeps
    // the editor's. There is therefore still a terrain to remove in the next step.
    OpenTrack(editor, window, path);
    const std::size_t segments = editor.scene.track.Segments.Segments.size();
    platform.messageAnswers.push_back(MessageResult::Yes);
    NewTerrain(editor, window);
    EXPECT_FALSE(editor.scene.doc.TerrainPresent);
    EXPECT_TRUE(window.Called("OpenTerrainSettings"));
    EXPECT_EQ(editor.scene.track.Segments.Segments.size(), segments);  // the track stays
}

TEST_F(DocumentsTest, ConfirmImportOverwriteFollowsItsSetting) {
    // Where no question is due, the queued answer is the opposite of the expected result. With
    // setting 1, for instance, the result must be true while the answer would refuse, so a
    // question that slipped through would also give the wrong result.
    struct Case {
        bool terrain;
        int16_t setting;
        int16_t answer;
        bool asks;
        bool result;
    } cases[] = {
        {false, 0, 1, false, true}, {true, 0, 0, true, true},   {true, 0, 1, true, false},
        {true, 1, 1, false, true},  {true, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        DocumentState doc;
        doc.TerrainPresent = c.terrain;
        AskChoices setting = static_cast<AskChoices>(c.setting);
        RecordingWindow w;
        w.answers.push_back({c.answer, false});
        EXPECT_EQ(ConfirmImportOverwrite(doc, setting, w), c.result) << c.terrain << c.setting << c.answer;
        EXPECT_EQ(!w.asked.empty(), c.asks);
        if (c.asks) {
            EXPECT_EQ(w.asked[0], AskKind::ImportOverwrite);
        }
    }
}

// Before an import replaces a modified terrain the save question comes
// first, but a standing "never" refuses at once: no question, and Discard
// can never lead to the import.
TEST_F(DocumentsTest, NeverImportHoldsForAModifiedTerrain) {
    struct Case {
        const char* name;
        int16_t setting;
        bool modified;
        bool savesAsked;  // the save question came up
        bool overwriteAsked;
        bool goesOn;
    } cases[] = {
        {"never, modified", 2, true, false, false, false}, {"never, saved", 2, false, false, false, false},
        {"always, modified", 1, true, true, false, true},  {"ask, modified", 0, true, true, false, true},
        {"ask, saved", 0, false, false, true, false},
    };
    for (const Case& c : cases) {
        GiveEditorTerrain();
        editor.scene.doc.TerrainModified = c.modified;
        editor.settings.AskImportOverwrite = static_cast<AskChoices>(c.setting);
        platform.messages.clear();
        platform.messageAnswers.push_back(MessageResult::No);  // Discard, if asked
        window.asked.clear();
        EXPECT_EQ(MayReplaceTerrain(editor, window), c.goesOn) << c.name;
        EXPECT_EQ(!platform.messages.empty(), c.savesAsked) << c.name;
        EXPECT_EQ(!window.asked.empty(), c.overwriteAsked) << c.name;
        EXPECT_TRUE(EditorHasOwnTerrain()) << c.name;
        platform.messageAnswers.clear();
    }
}

// ---------------------------------------------------------------- riding

class RideTest : public DocumentsTest {
protected:
    // Leaves the file on disk with the sample's 3 x 2 terrain and the editor with a 5 x 4 one. The
    // column count in the file then tells whether a ride has saved.
    void SetUp() override {
        DocumentsTest::SetUp();
        track = WriteTrack("ride me.zytrack");
        OpenTrack(editor, window, track);
        ASSERT_TRUE(editor.scene.doc.TrackLoaded);
        GiveEditorTerrain(9.0f);  // a change the simulator must see
        platform.messages.clear();
    }
    // The tests need the file to exist and nothing more: the fake platform records the processes
    // it is asked to start, so these two bytes are not run.
    void InstallSimulator() { fixture::WriteFile(dir + "/ZyntraSimulator.exe", {'M', 'Z'}); }
    // Reads the file again on each call. False also covers a file that cannot be decoded, so the
    // tests that expect true get both checks in one.
    bool FileHasEditorTerrain() {
        TrackData reread;
        return DecodeTrack(fixture::ReadFile(track), reread) && reread.Terra.Present && reread.Terra.PointsX == 5;
    }
    std::string track;
    // A ready-made runner, so the ride tests do not depend on Wine being installed on the machine.
    SimulatorRunner wine{"/usr/bin/wine", {}, true};
};

TEST_F(RideTest, WithoutTheSimulatorItWarnsAndNeitherSavesNorStarts) {
    RideTrack(editor, window, wine);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              "Warning - Zyntra Simulator not found.\nZyntra Quarrex must be in the same folder as Zyntra Simulator");
    EXPECT_EQ(platform.messages[0].title, "Warning!");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(platform.processes.empty());
    // The check for the simulator has to come before the save, or a ride that cannot happen would
    // still change the file.
    EXPECT_FALSE(FileHasEditorTerrain());
}

TEST_F(RideTest, SavesFirstThenStartsTheSimulatorThroughTheRunnerWithSeparateArguments) {
    InstallSimulator();
    RideTrack(editor, window, wine);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(FileHasEditorTerrain());
    ASSERT_EQ(platform.processes.size(), 1u);
    EXPECT_EQ(platform.processes[0].program, "/usr/bin/wine");
    // Wine maps drive Z: to the root folder, so /a/ride me.zytrack becomes Z:\a\ride me.zytrack.
    // The simulator's own path stays in its Unix form. The space in the track's name shows that
    // the path travels as a single argument.
    std::string windowsTrack = "Z:" + track;
    std::replace(windowsTrack.begin(), windowsTrack.end(), '/', '\\');
    EXPECT_EQ(platform.processes[0].arguments,
              (std::vector<std::string>{dir + "/ZyntraSimulator.exe", "-s", windowsTrack}));
}

TEST_F(RideTest, WithoutARunnerItSaysWhatToInstallAndSavesNothing) {
    InstallSimulator();
    // A default runner has no program, which is how a failed search is reported.
    RideTrack(editor, window, SimulatorRunner{});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("install Wine"), std::string::npos);
    EXPECT_TRUE(platform.processes.empty());
    // A ride that cannot start leaves the file on disk as it was.
    EXPECT_FALSE(FileHasEditorTerrain());
}

TEST_F(RideTest, AFailedSaveIsNotRidden) {
    InstallSimulator();
    {
        test::FileSizeLimit full(64);
        RideTrack(editor, window, wine);
    }
    ASSERT_EQ(platform.messages.size(), 1u);
    // Tells the two refusals apart: a failed save is titled Error, while a missing simulator gives
    // Warning! with an exclamation mark.
    EXPECT_EQ(platform.messages[0].title, "Error");
    EXPECT_TRUE(platform.processes.empty());
}

TEST(SimulatorRunner, FoundOnTheSearchPathOnlyWhenExecutable) {
    const std::string dir = fixture::TempDir("runner");
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    // Both folders exist but neither holds a wine yet, so the result must be empty.
    EXPECT_TRUE(FindSimulatorRunner(bin + ":" + dir).program.empty());
    fixture::WriteFile(bin + "/wine", {'#', '!'});
    EXPECT_TRUE(FindSimulatorRunner(bin).program.empty());  // not executable
    ::chmod((bin + "/wine").c_str(), 0755);
    // The first folder has no wine of its own, so the search must go on to the second.
    const SimulatorRunner runner = FindSimulatorRunner(dir + ":" + bin);
    EXPECT_EQ(runner.program, bin + "/wine");
    EXPECT_TRUE(runner.translatePaths);

    // Only the slashes change and the drive is put in front; the space and the quotes pass through
    // unescaped, because the arguments are handed over as a list and not as one command line.
    const ProcessCommand command = SimulatorCommand(runner, "/app/ZyntraSimulator.exe", "/t/a \"b\".zytrack");
    EXPECT_EQ(command.arguments,
              (std::vector<std::string>{"/app/ZyntraSimulator.exe", "-s", "Z:\\t\\a \"b\".zytrack"}));
}

}  // namespace
}  // namespace zq

// ---------------------------------------------------------------- unsaved work

namespace zq {
namespace {

// The save question, answered as the fake platform maps it: Save = Yes,
// Discard = No, Cancel = Cancel.
struct CloseCase {
    const char* name;
    MessageResult answer;
    bool saveFails;  // the track belongs in a folder that is gone
    bool goesOn;     // MayCloseDocument's answer
    bool fileChanged;
};

class SaveQuestion : public DocumentsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SaveQuestion, GoesOnOnlyWhenNothingIsLost) {
    const CloseCase& c = GetParam();
    editor.settings.AskLoadTrackTerrain = AskFirstChoice;
    const std::string path = WriteTrack("Demo.zytrack");
    OpenTrack(editor, window, path);
    const fixture::Bytes before = fixture::ReadFile(path);
    EditHeights(editor.Door(), "Edit", [](Terrain& t, TerrainMesh&) { t.Heights(1, 1) = 99.0f; });
    ASSERT_TRUE(editor.scene.doc.TerrainModified);
    if (c.saveFails) editor.scene.doc.TrackPath = dir + "/gone/Demo.zytrack";
    platform.messageAnswers.push_back(c.answer);
    platform.messages.clear();

    EXPECT_EQ(MayCloseDocument(editor, window), c.goesOn);
    ASSERT_FALSE(platform.messages.empty());
    const std::string& question = platform.messages[0].text;
    EXPECT_EQ(question.substr(0, question.find('\n')), "Save changes to Demo before closing?");
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(fixture::ReadFile(path) != before, c.fileChanged);
    EXPECT_EQ(editor.scene.doc.TerrainModified, !c.fileChanged);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
                         ::testing::Values(CloseCase{"Save", MessageResult::Yes, false, true, true},
                                           CloseCase{"SaveFails", MessageResult::Yes, true, false, false},
                                           CloseCase{"Discard", MessageResult::No, false, true, false},
                                           CloseCase{"Cancel", MessageResult::Cancel, false, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentsTest, UnmodifiedDocumentIsNeverAskedAbout) {
    OpenTrack(editor, window, WriteTrack("Demo.zytrack"));
    platform.messages.clear();
    // No answer is queued, so the true result has to come from the document being unmodified.
    EXPECT_TRUE(MayCloseDocument(editor, window));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DocumentsTest, ReadOnlyTrackIsReplacedOnlyWhenTheUserSaysSo) {
    editor.settings.AskLoadTrackTerrain = AskFirstChoice;
    const std::string path = WriteTrack("Locked.zytrack");
    OpenTrack(editor, window, path);
    ::chmod(path.c_str(), 0444);
    const fixture::Bytes before = fixture::ReadFile(path);
    EditHeights(editor.Door(), "Edit", [](Terrain& t, TerrainMesh&) { t.Heights(1, 1) = 42.0f; });

    platform.messageAnswers.push_back(MessageResult::No);
    EXPECT_FALSE(SaveDocument(editor, window));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Locked.zytrack is read-only.\nReplace it anyway?");
    EXPECT_EQ(fixture::ReadFile(path), before);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);

    platform.messageAnswers.push_back(MessageResult::Yes);
    EXPECT_TRUE(SaveDocument(editor, window));
    EXPECT_NE(fixture::ReadFile(path), before);
    EXPECT_FALSE(editor.scene.doc.TerrainModified);
}

TEST_F(DocumentsTest, TerrainAloneIsSavedAsATerrainFileThenSavedInPlace) {
    GiveEditorTerrain();
    EditHeights(editor.Door(), "Edit", [](Terrain& t, TerrainMesh&) { t.Heights(2, 2) = 3.5f; });
    platform.saveAnswers.push_back(dir + "/Hills");  // the save adds the extension
    ASSERT_TRUE(SaveDocument(editor, window));
    ASSERT_EQ(platform.saveDialogs.size(), 1u);
    EXPECT_EQ(platform.saveDialogs[0].title, "Save Terrain As...");
    EXPECT_EQ(platform.saveDialogs[0].filter, "Zyntra Terrain Files (*.zytera)|*.zytera");
    EXPECT_EQ(editor.scene.doc.TerrainPath, dir + "/Hills.zytera");
    EXPECT_EQ(DocumentName(editor.scene.doc), "Hills");
    EXPECT_FALSE(editor.scene.doc.TerrainModified);

    EditHeights(editor.Door(), "Edit", [](Terrain& t, TerrainMesh&) { t.Heights(2, 2) = 4.5f; });
    ASSERT_TRUE(SaveDocument(editor, window));
    EXPECT_EQ(platform.saveDialogs.size(), 1u);  // no second dialog
    TerrainChunk chunk;
    ASSERT_TRUE(ReadTerrainFileBytes(fixture::ReadFile(dir + "/Hills.zytera"), chunk));
    EXPECT_EQ(chunk.Heights(2, 2), 4.5f);
}

TEST_F(DocumentsTest, RecoveredCopiesOpenAsModifiedDocumentsOfTheirOriginalFile) {
    // A track copy: the track with its terrain, belonging elsewhere.
    const std::string copy = WriteTrack("4242.zytrack");
    // The document takes the path of the original file and not that of the copy, so a later save
    // goes to Demo.zytrack. It is marked modified because the recovered contents have not been
    // saved there.
    ASSERT_TRUE(RestoreRecoveredDocument(editor, copy, true, "/home/u/Demo.zytrack"));
    EXPECT_TRUE(editor.scene.doc.TrackLoaded);
    EXPECT_EQ(editor.scene.doc.TrackPath, "/home/u/Demo.zytrack");
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_TRUE(EditorHasTrackTerrain());

    // A terrain copy, and one that does not read back (nothing changes).
    GiveEditorTerrain();
    TerrainChunk chunk;
    CopyTerrainToChunk(editor.scene.doc, editor.scene.terrain, chunk, true);
    FileBuffer bytes;
    ASSERT_TRUE(EncodeTerrainFile(chunk, bytes));
    const std::string terrainCopy = fixture::WriteFile(dir + "/4243.zytera", bytes);
    // A terrain copy without an original path: the track restored before must be closed, and the
    // document has no name until it is saved.
    ASSERT_TRUE(RestoreRecoveredDocument(editor, terrainCopy, false, ""));
    EXPECT_FALSE(editor.scene.doc.TrackLoaded);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_EQ(DocumentName(editor.scene.doc), "Untitled");
    EXPECT_FALSE(
        RestoreRecoveredDocument(editor, fixture::WriteFile(dir + "/bad.zytrack", {1, 2}), true, "/x.zytrack"));
    // The failed restore must leave the terrain from the restore before it in place, recognisable
    // by its 5 x 4 grid and height of 7.
    EXPECT_TRUE(EditorHasOwnTerrain());
}

}  // namespace
}  // namespace zq
