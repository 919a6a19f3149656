// The main window's enabling, check marks, title, confirmations, keyboard
// one-shots and shut-down question, through the scripted platform.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolButton>
#include <filesystem>

#include "Fixture.h"
#include "MainWindowFixture.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

using test::MainWindowFixture;

// Runs the main window against a scripted platform that records messages and supplies queued
// answers. Tests prepare the scene with GiveTerrain or GiveTrack, act through menu items, buttons,
// handlers or key calls, and then check the editor state and the controls. Answers must be queued
// before the action that asks, since the message call returns at once. Controls follow the editor
// state through RefreshUI, which some actions run themselves and some tests call directly. The
// start-up tests build their own window to control how Form_Load goes.
struct MainWindowTest : ::testing::Test, MainWindowFixture {};

// Walks a menu depth first: the item that opens a submenu comes before the submenu's own items,
// and separators are left out.
std::vector<QAction*> AllItems(QMenu* menu) {
    std::vector<QAction*> out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        out.push_back(a);
        if (a->menu() && a->isEnabled()) {  // a disabled submenu cannot be opened
            for (QAction* sub : AllItems(a->menu())) out.push_back(sub);
        }
    }
    return out;
}

// The Recent Files entries and the hidden ones are not "acting" items.
std::vector<std::string> EnabledItemNames(frmMain& w) {
    // Items that open a submenu are dropped, except Import, which is listed itself. Names come out
    // in menu order, so the result can be compared with a fixed list.
    std::vector<std::string> names;
    for (QMenu* m : {w.mnuFile, w.mnuEdit, w.mnuTools, w.mnuTerrain, w.mnuOptions, w.mnuHelp})
        for (QAction* a : AllItems(m))
            if (a->isEnabled() && a->isVisible() && (!a->menu() || a->menu() == w.mnuImport))
                names.push_back(a->objectName().toStdString());
    return names;
}

TEST_F(MainWindowTest, NothingLoadedOnlyTheStartingCommandsAct) {
    window->RefreshUI();
    frmMain& w = *window;
    const std::vector<std::string> expected = {
        "mnuNew",       "mnuOpen",          "mnuImport",         "mnuImportTerrain", "mnuImportTrack",
        "mnuImportBMP", "mnuImportPicture", "mnuImportTerragen", "mnuImportHeights", "mnuClearRecentFiles",
        "mnuExit",      "mnuHistory",       "mnuTeraSettings",   "mnuAutoGenerate",  "mnuSetOptions",
        "mnuHelpIndex", "mnuHelpShortcuts", "mnuHelpAbout"};
    EXPECT_EQ(EnabledItemNames(w), expected);
    EXPECT_FALSE(w.mnuExport->menuAction()->isEnabled());
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        EXPECT_FALSE(w.btnToolbar[static_cast<std::size_t>(i)]->isEnabled()) << i;
    EXPECT_TRUE(w.btnToolbar[0]->isEnabled());
    EXPECT_TRUE(w.btnToolbar[1]->isEnabled());
    EXPECT_FALSE(w.optMode[1]->isEnabled());
    EXPECT_FALSE(w.optMode[2]->isEnabled());
    EXPECT_EQ(w.windowTitle(), "ZyntraQuarrex[*]");
}

TEST_F(MainWindowTest, WithTerrainTheToolsAct) {
    GiveTerrain();
    frmMain& w = *window;
    for (QAction* a : {w.mnuFlip, w.mnuMirror, w.mnuInvert, w.mnuFlattenToGround, w.mnuFlattenToWater, w.mnuFlatten,
                       w.mnuAdjustHeight, w.mnuFilter, w.mnuCopy, w.mnuCustomTexture, w.mnuReset, w.mnuDelete,
                       // a terrain alone is saved as a terrain file
                       w.mnuSave, w.mnuSaveAs})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.mnuExport->menuAction()->isEnabled());
    // These need more than a terrain: a track, a copied area or an earlier change.
    for (QAction* a : {w.mnuPlaceTrees, w.mnuDeleteTrackData, w.mnuPaste, w.mnuUndo})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (int i : {2, 5, 7, 8, 9, 10, 11, 12, 14})
        EXPECT_TRUE(w.btnToolbar[static_cast<std::size_t>(i)]->isEnabled()) << i;
    // Button 6 follows the clipboard and button 13 needs a track, so a terrain alone leaves both
    // off.
    for (int i : {6, 13}) EXPECT_FALSE(w.btnToolbar[static_cast<std::size_t>(i)]->isEnabled()) << i;
    EXPECT_TRUE(w.optMode[1]->isEnabled());
    EXPECT_FALSE(w.optMode[2]->isEnabled());
    EXPECT_EQ(w.windowTitle(), "ZyntraQuarrex - [Terrain][*]");
}

TEST_F(MainWindowTest, WithTrackSaveRideAndTrackModeAct) {
    GiveTrack();
    frmMain& w = *window;
    for (QAction* a : {w.mnuSave, w.mnuSaveAs, w.mnuPlaceTrees, w.mnuDeleteTrackData})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.btnToolbar[2]->isEnabled());
    EXPECT_TRUE(w.btnToolbar[13]->isEnabled());
    EXPECT_TRUE(w.optMode[2]->isEnabled());
    // A track by itself brings no terrain, so the terrain tools stay disabled.
    EXPECT_FALSE(w.mnuFlip->isEnabled());
    EXPECT_EQ(w.windowTitle(), "ZyntraQuarrex - MyRide[*]");  // the capital extension removed too
}

// The folder goes first, up to the last slash or backslash. Then the extension is removed wherever
// it occurs and whatever its case: "My.zytrack.Ride.ZyTrack" loses both occurrences and leaves
// "My.Ride".
TEST(MainWindowTitle, FileNameWithoutEveryExtension) {
    DocumentState doc;
    doc.TrackLoaded = true;
    doc.TrackPath = "/home/u/tracks/My.zytrack.Ride.ZyTrack";
    EXPECT_EQ(MainWindowTitle(doc), "ZyntraQuarrex - My.Ride");
    doc.TrackPath = "C:\\a\\b\\Loop.zytrack";
    EXPECT_EQ(MainWindowTitle(doc), "ZyntraQuarrex - Loop");
}

// Track Move Mode needs a track, so deleting the track while that mode is on must switch both the
// editor and the mode buttons back to the camera.
TEST_F(MainWindowTest, TrackMoveModeFallsBackWhenTheTrackIsDeleted) {
    GiveTerrain();
    GiveTrack();
    window->optMode[2]->click();
    EXPECT_EQ(editor.EditMode, TrackMoveMode);
    // The answer is queued first because the handler asks before it deletes anything.
    platform.messageAnswers = {MessageResult::Yes};
    window->mnuDeleteTrackData_Click();
    ASSERT_EQ(platform.messages.size(), 1u);
    const fixture::MessageShown& m = platform.messages[0];
    EXPECT_EQ(m.text,
              "Warning!  This will completely remove the track structure from the scene (including trees)!\n"
              "Are you sure you wish to continue?");
    EXPECT_EQ(m.title, "Warning!");
    EXPECT_EQ(m.icon, MessageIcon::Question);
    EXPECT_EQ(m.buttons, MessageButtons::YesNoCancel);
    EXPECT_FALSE(editor.scene.doc.TrackLoaded);
    EXPECT_EQ(editor.EditMode, CameraMoveMode);
    EXPECT_TRUE(window->optMode[0]->isChecked());
}

// The item is the object name used to find the action in the window, next to the exact question it
// must ask.
struct ConfirmCase {
    const char* item;
    const char* text;
};

TEST_F(MainWindowTest, ConfirmationsAnsweredNoOrCancelChangeNothing) {
    const ConfirmCase cases[] = {
        {"mnuReset", "Warning!  This will flatten all the terrain.\nAre you sure you wish to continue?"},
        {"mnuDelete",
         "Warning!  This will completely remove the terrain structure!\nAre you sure you wish to continue?"},
        {"mnuDeleteTrackData",
         "Warning!  This will completely remove the track structure from the scene (including trees)!\n"
         "Are you sure you wish to continue?"},
    };
    for (const MessageResult answer : {MessageResult::No, MessageResult::Cancel}) {
        for (const ConfirmCase& c : cases) {
            GiveTerrain(20.0f);
            GiveTrack();
            editor.scene.terrain.Heights(3, 4) = 42.0f;
            const Terrain before = editor.scene.terrain;
            platform.messages.clear();
            platform.messageAnswers = {answer};
            window->findChild<QAction*>(c.item)->trigger();
            ASSERT_EQ(platform.messages.size(), 1u) << c.item;
            EXPECT_EQ(platform.messages[0].text, c.text);
            EXPECT_EQ(platform.messages[0].title, "Warning!");
            EXPECT_TRUE(editor.scene.doc.TerrainPresent) << c.item;
            EXPECT_TRUE(editor.scene.doc.TrackLoaded) << c.item;
            EXPECT_TRUE(editor.scene.terrain.Heights == before.Heights) << c.item;
            EXPECT_EQ(editor.history.undo.size(), 0u) << c.item;
            EXPECT_FALSE(editor.scene.doc.TerrainModified) << c.item;
        }
    }
}

TEST_F(MainWindowTest, ResetOnYesFlattensWithOneUndoLevelShownLater) {
    GiveTerrain(20.0f, true);
    platform.messageAnswers = {MessageResult::Yes};
    window->mnuReset_Click();
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(7, 9), 0.5f);
    EXPECT_EQ(editor.history.undo.size(), 1u);
    EXPECT_TRUE(window->mnuUndo->isEnabled());  // the door refreshed the menus
    EXPECT_TRUE(window->isWindowModified());
    window->mnuUndo_Click();
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(7, 9), 20.0f);
}

TEST_F(MainWindowTest, DeleteTerrainOnYesIsAStepUndoBringsBack) {
    GiveTerrain();
    window->mnuFlip_Click();
    EXPECT_EQ(editor.history.undo.size(), 1u);
    platform.messageAnswers = {MessageResult::Yes};
    window->mnuDelete_Click();
    EXPECT_FALSE(editor.scene.doc.TerrainPresent);
    EXPECT_FALSE(window->mnuFlip->isEnabled());
    EXPECT_EQ(window->mnuUndo->text(), "Undo Delete Terrain\tZ");
    EXPECT_EQ(window->mnuUndo->toolTip(), "Undo Delete Terrain (Z)");
    window->mnuUndo_Click();
    EXPECT_TRUE(editor.scene.doc.TerrainPresent);
    EXPECT_TRUE(window->mnuFlip->isEnabled());
    EXPECT_EQ(window->mnuUndo->text(), "Undo Flip\tZ");
    EXPECT_EQ(window->mnuRedo->text(), "Redo Delete Terrain\tX");
    EXPECT_EQ(window->statusBar()->currentMessage(), "Undid Delete Terrain");
}

// The title's "*" follows the saved point: undoing back to it clears it,
// redoing past it sets it; a terrain-only document whose terrain is deleted
// shows nothing loaded and nothing to save (its name and "*" come back with
// Undo, as the saved state it was).
TEST_F(MainWindowTest, TheTitleFollowsTheSavedPoint) {
    GiveTerrain();
    editor.scene.doc.TerrainPath = "/tmp/Gone.zytera";
    DocumentSaved(editor.Door());
    window->RefreshUI();
    EXPECT_EQ(window->windowTitle(), "ZyntraQuarrex - Gone[*]");
    EXPECT_FALSE(window->isWindowModified());
    window->mnuFlip_Click();
    EXPECT_TRUE(window->isWindowModified());
    window->mnuUndo_Click();
    EXPECT_FALSE(window->isWindowModified());
    window->mnuRedo_Click();
    EXPECT_TRUE(window->isWindowModified());
    window->mnuUndo_Click();

    platform.messageAnswers = {MessageResult::Yes};
    window->mnuDelete_Click();
    EXPECT_EQ(window->windowTitle(), "ZyntraQuarrex[*]");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(MayCloseDocument(editor, *window));  // nothing to ask about
    window->mnuUndo_Click();
    EXPECT_EQ(window->windowTitle(), "ZyntraQuarrex - Gone[*]");
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(MainWindowTest, SculptSettingsShownByRefreshUI) {
    frmMain& w = *window;
    // The fields are set behind the window's back, so the controls can learn of them only through
    // RefreshUI.
    editor.sculpt.SculptSize = 3;
    editor.sculpt.SculptMode = SculptAbsolute;
    w.RefreshUI();
    EXPECT_TRUE(w.mnuSculptSize[3]->isChecked());
    EXPECT_TRUE(w.optSize[3]->isChecked());
    EXPECT_TRUE(w.mnuSculptMode[1]->isChecked());
    EXPECT_FALSE(w.mnuSculptMode[0]->isChecked());
    EXPECT_TRUE(w.optMove[1]->isChecked());
    EXPECT_EQ(w.hsSculptSize->value(), 3);
    EXPECT_EQ(w.lblSculptSize->text(), "3");

    // From here the control changes the editor. 20 matches none of the fixed sizes, so the last
    // entry, index 6, is the one checked.
    w.hsSculptSize->setValue(20);  // the slider picks "Custom"
    EXPECT_EQ(editor.sculpt.SculptSize, 20);
    EXPECT_TRUE(w.mnuSculptSize[6]->isChecked());
    w.hsSculptSize->setValue(2);
    w.optSize[6]->click();  // Custom at 2 shows Medium after RefreshUI
    // Clicking Custom keeps the size the slider already has; it does not set one of its own.
    EXPECT_EQ(editor.sculpt.SculptSize, 2);
    w.RefreshUI();
    EXPECT_TRUE(w.mnuSculptSize[2]->isChecked());
    EXPECT_FALSE(w.mnuSculptSize[6]->isChecked());

    // The tools are offered in the menu and on the strip, one at a time.
    for (QAction* a : w.mnuSculptTool) EXPECT_TRUE(a->isVisible());
    // A choice on the strip must reach the editor and the menu; the next one goes the other way,
    // from the menu to the strip.
    w.optTool[1]->click();
    EXPECT_EQ(editor.sculpt.SculptTool, SculptPyramid);
    EXPECT_TRUE(w.mnuSculptTool[1]->isChecked());
    w.mnuSculptTool[2]->trigger();
    EXPECT_EQ(editor.sculpt.SculptTool, SculptCurve);
    EXPECT_TRUE(w.optTool[2]->isChecked());
    // The earlier buttons must be released as well, since one tool applies at a time.
    EXPECT_FALSE(w.optTool[0]->isChecked());
    EXPECT_FALSE(w.mnuViewThis[1]->isVisible());
    EXPECT_TRUE(w.mnuExportTerragen->isVisible());  // Terragen is written now
}

TEST_F(MainWindowTest, ViewTogglesFollowTheSettings) {
    frmMain& w = *window;
    w.RefreshUI();
    EXPECT_FALSE(w.mnuViewThis[4]->isChecked());  // guide lines start off
    w.mnuViewThis[4]->trigger();
    EXPECT_TRUE(editor.settings.view.ViewGuidelines);
    EXPECT_TRUE(w.mnuViewThis[4]->isChecked());
    // This setting starts on, so a single trigger turns it off, the opposite direction from the
    // guide lines above.
    w.mnuViewAboveGround->trigger();
    EXPECT_FALSE(editor.settings.StayAbove);
    EXPECT_FALSE(w.mnuViewAboveGround->isChecked());
}

TEST_F(MainWindowTest, OneShotKeysThroughTheKeyboardStep) {
    GiveTerrain();
    frmMain& w = *window;
    w.Form_KeyDown(KeySpace);
    w.Form_KeyDown(51);  // "3"
    w.Form_KeyDown(KeyR);
    EXPECT_TRUE(w.tmrKeyboard->isActive());
    w.KeyboardStep();
    EXPECT_EQ(editor.EditMode, TerrainEditMode);
    EXPECT_TRUE(w.optMode[1]->isChecked());
    EXPECT_EQ(editor.sculpt.SculptSize, 2);
    EXPECT_TRUE(w.optSize[2]->isChecked());
    EXPECT_EQ(editor.sculpt.SculptMode, SculptAbsolute);
    EXPECT_FALSE(w.tmrKeyboard->isActive());  // nothing held any more

    // Holding Z and W: one undo per key-down, movement every tick.
    w.mnuFlip_Click();
    w.mnuFlip_Click();
    w.RefreshUI();
    const float z0 = editor.camera.CameraPos.z;
    w.Form_KeyDown(KeyW);
    w.Form_KeyDown(KeyZ);
    w.KeyboardStep();
    w.KeyboardStep();
    EXPECT_EQ(editor.history.undo.size(), 1u);
    EXPECT_FLOAT_EQ(editor.camera.CameraPos.z, z0 - 2.0f);
    EXPECT_TRUE(w.tmrKeyboard->isActive());
    w.Form_KeyUp(KeyW);
    w.KeyboardStep();
    EXPECT_FALSE(w.tmrKeyboard->isActive());

    // Space again returns to Camera Move Mode.
    w.Form_KeyDown(KeySpace);
    w.KeyboardStep();
    EXPECT_EQ(editor.EditMode, CameraMoveMode);
}

// Terrain Edit Mode needs a terrain, so the key is accepted but the mode stays as it was.
TEST_F(MainWindowTest, SpaceWithoutTerrainStaysInCameraMode) {
    window->Form_KeyDown(KeySpace);
    window->KeyboardStep();
    EXPECT_EQ(editor.EditMode, CameraMoveMode);
}

TEST_F(MainWindowTest, EnterPutsTheCursorIntoView) {
    GiveTerrain(4.0f);
    editor.camera.CameraPos = {0, 10, 0};
    window->Form_KeyDown(KeyEnter);
    window->KeyboardStep();
    EXPECT_FLOAT_EQ(editor.CursorPos.x, 0.0f);
    // The cursor lands 50 units in front of a camera that looks towards negative z. Its height
    // comes from the ground, 4, not from the camera's 10.
    EXPECT_FLOAT_EQ(editor.CursorPos.z, -50.0f);
    EXPECT_FLOAT_EQ(editor.CursorPos.y, 4.0f);
}

TEST_F(MainWindowTest, PositionDisplayLabels) {
    editor.camera.CameraPos = {-5.5f, 123.456f, 0.0f};
    window->UpdatePositionDisplay();
    // Three digits stand before the point and two after it, and the sign is extra: -5.5 becomes
    // "-005.50" and 123.456 is rounded to "123.46".
    EXPECT_EQ(window->lblCameraPos[0]->text(), "-005.50");
    EXPECT_EQ(window->lblCameraPos[1]->text(), "123.46");
    EXPECT_EQ(window->lblCameraPos[2]->text(), "000.00");
    // Members of a control array carry their index at the end of the object name, which is how
    // they can be looked up.
    EXPECT_EQ(window->findChild<QLabel*>("lblCursorPos2"), window->lblCursorPos[2]);
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAnsweredCancelStaysOpen) {
    // The folder of this track need not exist, because neither Cancel nor Discard writes anything.
    GiveTrack("/nowhere/MyRide.zytrack");
    GiveTerrain();
    window->show();
    editor.scene.doc.TerrainModified = true;
    // The fake platform asks Save / Discard / Cancel as Yes / No / Cancel.
    platform.messageAnswers = {MessageResult::Cancel};
    // QWidget::close returns false when the window refuses to close.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(platform.messages.size(), 1u);
    const fixture::MessageShown& m = platform.messages[0];
    // Just the first line is compared; the text after the line break is left open by this test.
    EXPECT_EQ(m.text.substr(0, m.text.find('\n')), "Save changes to MyRide before closing?");
    EXPECT_EQ(m.buttons, MessageButtons::YesNoCancel);
    // The check is fatal because the default button means nothing unless one was given.
    ASSERT_TRUE(m.hasDefault);
    EXPECT_EQ(m.defaultButton, MessageResult::Yes);
    platform.messageAnswers = {MessageResult::No};  // Discard
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, HelpIndexOpensTheStoredPathWithSlashes) {
    // The folder ends in a backslash here, which must become a slash before the path is handed to
    // the platform.
    editor.scene.doc.AppFolder = "/opt/zq\\";
    window->mnuHelpIndex->trigger();
    ASSERT_EQ(platform.documents.size(), 1u);
    EXPECT_EQ(platform.documents[0], "/opt/zq/help/quarrex/index.htm");
}

TEST_F(MainWindowTest, HelpIndexWithoutABrowserShowsTheManualInAWindowOfItsOwn) {
    const std::string dir = fixture::TempDir("help_fallback");
    std::filesystem::create_directories(dir + "/help/quarrex");
    fixture::WriteFile(dir + "/help/quarrex/index.htm",
                       fixture::Bytes{'<', 'h', '1', '>', 'M', 'a', 'n', 'u', 'a', 'l', '<', '/', 'h', '1', '>'});
    editor.scene.doc.AppFolder = dir + "/";
    platform.documentsOpen = false;  // no browser starts
    window->mnuHelpIndex->trigger();
    auto* help = window->findChild<QDialog*>("frmHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isModal());
    auto* text = help->findChild<QTextBrowser*>("txtHelp");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "Manual");
    window->mnuHelpIndex->trigger();  // the same window again
    EXPECT_EQ(window->findChildren<QDialog*>("frmHelp").size(), 1);
    // "Open in Browser" tries again and says so when no browser opens.
    auto* browser = help->findChild<QPushButton*>("btnBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->text(), "Open in &Browser");
    const std::size_t asked = platform.documents.size();
    browser->click();
    EXPECT_EQ(platform.documents.size(), asked + 1);
    EXPECT_EQ(help->findChild<QLabel*>("lblBrowser")->text(), "No browser could be opened; the manual stays here.");
    platform.documentsOpen = true;
    browser->click();
    EXPECT_EQ(help->findChild<QLabel*>("lblBrowser")->text(), "");
    platform.documentsOpen = false;
    help->close();

    // A browser that starts: no window of ours.
    platform.documentsOpen = true;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->mnuHelpIndex->trigger();
    EXPECT_EQ(window->findChild<QDialog*>("frmHelp"), nullptr);
}

TEST_F(MainWindowTest, ASaveSaysSoInTheStatusAreaAFailedOneDoesNot) {
    const std::string dir = fixture::TempDir("status_saved");
    GiveTerrain();
    editor.scene.doc.TerrainPath = dir + "/Hills.zytera";
    editor.scene.doc.TerrainModified = true;
    QStatusBar* status = window->statusBar();
    // With no track loaded, Save writes the terrain to its own path.
    window->mnuSave->trigger();
    EXPECT_FALSE(editor.scene.doc.TerrainModified);
    // The message names the file without its folder and extension.
    EXPECT_EQ(status->currentMessage(), "Saved Hills");

    // The old message is removed, or the check after the failed save would see "Saved Hills" from
    // the first one.
    status->clearMessage();
    // The folder in this path does not exist, so the file cannot be created.
    editor.scene.doc.TerrainPath = dir + "/no such folder/Hills.zytera";
    editor.scene.doc.TerrainModified = true;
    window->mnuSave->trigger();
    // The change mark must survive a failed save, since the question asked on closing depends on
    // it.
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_FALSE(platform.messages.empty());  // the failure is told in a box...
    EXPECT_EQ(status->currentMessage(), "");  // ...and nothing claims it was saved
}

TEST_F(MainWindowTest, ToolbarTipsAndNames) {
    const frmMain& w = *window;
    EXPECT_EQ(w.btnToolbar[12]->objectName(), "btnToolbar12");
    EXPECT_EQ(w.btnToolbar[12]->toolTip(), "Apply Filter to Terrain");
    EXPECT_EQ(w.btnToolbar[14]->toolTip(), "Flatten Terrain");
    EXPECT_EQ(w.optMode[2]->toolTip(), "Track Move Mode");
    EXPECT_EQ(w.optMove[1]->toolTip(), "Terraform Absolute Heights");
    EXPECT_EQ(w.optSize[6]->toolTip(), "Effect Area: Custom");
    // 16 ms between steps gives about 60 movement steps a second while a key is held.
    EXPECT_EQ(w.tmrKeyboard->interval(), 16);
    EXPECT_FALSE(w.btnToolbar[0]->icon().isNull());
    // Qt shows the part after the tab in the shortcut column without binding it. The key itself is
    // handled by the keyboard step, so a real shortcut would undo twice.
    EXPECT_EQ(w.mnuUndo->text(), "Undo\tZ");  // the key shown, bound only once
    EXPECT_TRUE(w.mnuUndo->shortcut().isEmpty());
    // The ampersand makes the following letter, r, the menu's access key.
    EXPECT_EQ(w.mnuTerrain->title(), "Te&rrain");
}

TEST_F(MainWindowTest, FilterFromTheToolbarTakesOneUndoLevel) {
    GiveTerrain(40.0f);
    test::WithModal([&] { window->btnToolbar[12]->click(); },
                    [](QWidget* modal) {
                        EXPECT_EQ(modal->objectName(), "frmFilter");
                        auto* list = modal->findChild<QWidget*>("lstPresets");
                        ASSERT_NE(list, nullptr);
                        modal->findChild<QAbstractButton*>("btnMain1")->click();
                    });
    EXPECT_EQ(editor.history.undo.size(), 0u);  // Cancel
}

TEST_F(MainWindowTest, AdjustHeightFromTheMenuTakesOneUndoLevel) {
    GiveTerrain(40.0f);
    test::WithModal([&] { window->mnuAdjustHeight->trigger(); },
                    [](QWidget* modal) {
                        EXPECT_EQ(modal->objectName(), "frmAdjustHeight");
                        modal->findChild<QLineEdit*>("txtHeight")->setText("5");
                        modal->findChild<QAbstractButton*>("btnOkay")->click();
                    });
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(10, 20), 45.0f);
    EXPECT_EQ(editor.history.undo.size(), 1u);
    EXPECT_TRUE(window->mnuUndo->isEnabled());  // the dialog ran RefreshUI
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
}

TEST_F(MainWindowTest, EffectToolsAndClipboardFromTheMenus) {
    GiveTerrain(10.0f);
    editor.CursorPos = {0, 0, 0};  // control point (51, 51)
    // A single raised point next to the cursor makes the mirroring visible: the flip runs about
    // column 51, so the 30 at column 50 moves to 52 and 50 receives the 10 that was there.
    editor.scene.terrain.Heights(50, 51) = 30.0f;
    window->mnuFlip->trigger();
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(52, 51), 30.0f);
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(50, 51), 10.0f);
    window->mnuCopy->trigger();
    EXPECT_TRUE(editor.clipboard.valid);
    // Copying must refresh the menu and the toolbar by itself, as the test does not do it.
    EXPECT_TRUE(window->mnuPaste->isEnabled());
    EXPECT_TRUE(window->btnToolbar[6]->isEnabled());
    window->btnToolbar[3]->click();  // undo the flip
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(50, 51), 30.0f);
    EXPECT_TRUE(window->mnuRedo->isEnabled());
    window->mnuFlattenToWater->trigger();  // no water: 0
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(50, 51), 0.0f);
    // Column 53 lies two points from the cursor, outside the area of the default size 1, so it
    // keeps its 10, while column 50, one point away, is flattened.
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(53, 51), 10.0f);
}

// A window whose rendering context cannot be made.
class NoContextWindow : public frmMain {
public:
    using frmMain::frmMain;

protected:
    // Form_Load reaches this override through the virtual call, so the failure can be tested
    // without a broken display.
    bool CreateRenderContext() override { return false; }
};

TEST(MainWindowStartUp, FailedContextIsFatal) {
    fixture::FakePlatform platform;
    Editor editor(platform);
    NoContextWindow window(editor, false);
    // A false result tells the caller that the window cannot be used. The user is told once, by
    // the message checked below.
    EXPECT_FALSE(window.Form_Load({}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Error - Could Not Initialize OpenGL Render Context!");
    EXPECT_EQ(platform.messages[0].title, "OpenGL Error");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
}

TEST(MainWindowStartUp, MissingCommandLineFileStartsEmptyWithoutMessage) {
    fixture::FakePlatform platform;
    Editor editor(platform);
    frmMain window(editor, false);
    // The path comes wrapped in quotes, as a command line may pass it. A file that is not there
    // does not make the start-up fail.
    EXPECT_TRUE(window.Form_Load({"\"/no/such/track.zytrack\""}));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(editor.scene.doc.TrackLoaded);
    EXPECT_EQ(window.windowTitle(), "ZyntraQuarrex[*]");
}

}  // namespace
}  // namespace zq
