// The options dialog: what it shows on opening, OK and Cancel, colours that
// never drift, the water slider, the recovery interval and the tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "CommaLocale.h"
#include "FakePlatform.h"
#include "Fixture.h"
#include "scene/mINI.h"
#include "workflow/Editor.h"
#include "workflow/SettingsFile.h"
#include "shell/frmOptions.h"

namespace zq {
namespace {

// Each test gets its own editor, scripted platform and settings path. Run plays one whole visit to
// the dialog; afterwards a test looks at what the visit left behind in editor.settings, lighting,
// platform and the file at path.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder name, so no two tests of this fixture
        // share a file. TempDir hands the folder over empty, so an ini file found there later was
        // written by the test itself.
        path = fixture::TempDir(std::string("options-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "/ZyntraQuarrex.ini";
    }
    // Opens the dialog, lets `change` set controls, then clicks OK or Cancel.
    template <typename Change>
    void Run(bool ok, Change change) {
        frmOptions dialog(editor, path, [this](bool noLights) { lighting.push_back(noLights); });
        dialog.show();
        // Runs on the open dialog before the button is clicked, so expectations inside `change`
        // see the values the dialog opened with, and simulated clicks reach visible widgets.
        change(dialog);
        (ok ? dialog.btnOkay : dialog.btnCancel)->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    void RunOk() {
        Run(true, [](frmOptions&) {});
    }

    std::string path;
    fixture::FakePlatform platform;
    // Has to stay declared below platform: members are constructed in the order of declaration,
    // and this one is built from that one.
    Editor editor{platform};
    std::vector<bool> lighting;
};

TEST_F(OptionsTest, OpeningShowsTheSettings) {
    Settings& s = editor.settings;
    s.AskLoadTrackTerrain = AskSecondChoice;
    s.AskLoadNoTerrain = AskFirstChoice;
    s.AskImportOverwrite = AskAlways;
    s.RmbrViews = false;
    s.view.NoLights = true;
    s.view.UseWaterTrans = false;
    s.colors[ColorLift] = {1.0f, 1.0f, 1.0f};
    frmOptions dialog(editor, path, {});
    EXPECT_EQ(dialog.windowTitle(), "Quarrex Options...");
    // The array index of a radio button is the number of the choice: second choice is button 2,
    // first choice button 1, always button 0. The OK test below relies on the same numbering in
    // the other direction.
    EXPECT_TRUE(dialog.optAskLoadTrackTerrain[2]->isChecked());
    EXPECT_TRUE(dialog.OptAskLoadNoTerrain[1]->isChecked());
    EXPECT_TRUE(dialog.optAskImport[0]->isChecked());
    EXPECT_FALSE(dialog.chkSaveSettings->isChecked());
    EXPECT_TRUE(dialog.chkSaveTools->isChecked());
    EXPECT_TRUE(dialog.chkNoLights->isChecked());
    EXPECT_FALSE(dialog.chkUseWaterTrans->isChecked());
    EXPECT_FALSE(dialog.hsWaterTrans->isEnabled());
    // Switching translucency off only disables the slider; it still shows its percentage. The
    // slider runs against the stored number, as the OK test shows (40 on the slider is stored as
    // 0.6).
    EXPECT_EQ(dialog.hsWaterTrans->value(), 25);
    EXPECT_EQ(dialog.lblWaterTrans->text(), "25% Translucent");
    EXPECT_EQ(dialog.SwatchColour(ColorLift), 0xFFFFFF);
    EXPECT_EQ(dialog.SwatchColour(ColorStation), 0xFF8000);  // (1, 0.5, 0): 127.5 to even
    EXPECT_EQ(dialog.lblClrName[ColorTerrainCursor]->text(), "Terrain-Cursor");
    EXPECT_EQ(dialog.optAskLoadTrackTerrain[1]->text(),
              "Always Load The Terrain With The Track Overwriting Terrain In The Editor");
    EXPECT_EQ(dialog.SelectedTab(), 0);
    // isHidden, not isVisible: this dialog is never shown, so isVisible would be false for the
    // selected frame as well.
    EXPECT_FALSE(dialog.fmeTab[0]->isHidden());
    EXPECT_TRUE(dialog.fmeTab[1]->isHidden());
}

TEST_F(OptionsTest, OkStoresEveryControlSavesAndSwitchesTheLighting) {
    Run(true, [](frmOptions& d) {
        d.optAskLoadTrackTerrain[1]->setChecked(true);
        d.OptAskLoadNoTerrain[2]->setChecked(true);
        d.optAskImport[2]->setChecked(true);
        d.chkNoLights->setChecked(true);
        d.chkSaveRecent->setChecked(false);
        d.hsWaterTrans->setValue(40);
    });
    const Settings& s = editor.settings;
    EXPECT_EQ(s.AskLoadTrackTerrain, 1);
    EXPECT_EQ(s.AskLoadNoTerrain, 2);
    EXPECT_EQ(s.AskImportOverwrite, 2);
    EXPECT_TRUE(s.view.NoLights);
    EXPECT_FALSE(s.RmbrRecents);
    // The slider counts translucency and the setting counts the rest: 1 - 40 / 100 = 0.6.
    EXPECT_FLOAT_EQ(s.view.WaterTrans, 0.6f);
    // Compares the whole list, so a second call of the callback would fail the test just as a
    // missing one would.
    EXPECT_EQ(lighting, (std::vector<bool>{true}));
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(IniGetValue(text, "AskImportOverwrite"), "2");
    EXPECT_EQ(IniGetValue(text, "WaterTrans"), "0.6");
    EXPECT_FALSE(IniHasKey(text, "0RF"));
}

TEST_F(OptionsTest, NumbersAreSavedWithAPointUnderAGermanLocale) {
    // A default-constructed QLocale is the current default, so this has to be taken before the
    // next line replaces it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fixture::CommaLocale comma;  // the C library too, when it can be had
    Run(true, [](frmOptions& d) { d.hsWaterTrans->setValue(40); });
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise hand
    // the German default to later tests. The C library's locale needs no such care, since the
    // destructor of comma restores it on every way out.
    QLocale::setDefault(previous);
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(IniGetValue(text, "WaterTrans"), "0.6");
    EXPECT_EQ(IniGetValue(text, "5CR"), "0.75");
}

TEST_F(OptionsTest, CancelChangesNothing) {
    const Settings before = editor.settings;
    // The colour is really chosen inside the dialog by the click below; the test is that Cancel
    // drops it although the chooser accepted it.
    platform.colourAnswers.push_back(0x123456);
    Run(false, [](frmOptions& d) {
        d.optAskImport[1]->setChecked(true);
        d.chkUseWaterTrans->setChecked(false);
        d.lblColors_Click(ColorTrees);
    });
    EXPECT_EQ(editor.settings.AskImportOverwrite, before.AskImportOverwrite);
    EXPECT_EQ(editor.settings.view.UseWaterTrans, before.view.UseWaterTrans);
    EXPECT_EQ(editor.settings.colors, before.colors);
    EXPECT_TRUE(lighting.empty());
    // Holds only because SetUp starts with an empty folder: Cancel must not even write the
    // unchanged settings.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A swatch has 8 bits per channel and a setting is a float, so reading swatches back on OK would
// move colours nobody touched: 0.5 is shown as 128, and 128 / 255 would come back as 0.50196.
TEST_F(OptionsTest, ConfirmingAgainAndAgainNeverChangesAColour) {
    editor.settings.colors[ColorLift] = {1.0f, 1.0f, 1.0f};
    // Brings the derived entries in line with the colour set above before the copy is taken, so
    // that any difference found afterwards comes from confirming.
    DeriveHalfColors(editor.settings.colors);
    const EditorColorTable before = editor.settings.colors;
    for (int i = 0; i < 3; ++i) RunOk();
    EXPECT_EQ(editor.settings.colors, before);
}

TEST_F(OptionsTest, AChosenColourIsStoredToFiveDecimalsAndRepaintsTheSwatch) {
    platform.colourAnswers.push_back(0x80FF01);
    Run(true, [](frmOptions& d) {
        QTest::mouseClick(d.lblColors[ColorBrake], Qt::LeftButton);
        EXPECT_EQ(d.SwatchColour(ColorBrake), 0x80FF01);
        EXPECT_EQ(d.lblColors[ColorBrake]->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x01));
    });
    const EditorColor c = editor.settings.colors[ColorBrake];
    // Each channel is divided by 255 and rounded to five decimals: 0x80 is 128 / 255 = 0.50196,
    // 0xFF is 1, and 0x01 is 0.00392.
    EXPECT_EQ(c, (EditorColor{0.50196f, 1.0f, 0.00392f}));
    // Choosing a colour also renews its entry in the derived half of the table, kHalfColorBase
    // places further on, with each channel halved: 0.50196 becomes 0.25098.
    EXPECT_EQ(editor.settings.colors[kHalfColorBase + ColorBrake], (EditorColor{0.25098f, 0.5f, 0.00196f}));
    // And from then on it stays put.
    RunOk();
    EXPECT_EQ(editor.settings.colors[ColorBrake], c);
}

// Three visits in a row on the same editor: OK without a choice, OK with a new colour for swatch
// 1, and Cancel after a new colour for swatch 0. Swatch 0 belongs to ClearanceColour and swatch 1
// to TunnelColour.
TEST_F(OptionsTest, TheClearanceOverlayColoursAreChosenHereAndSaved) {
    Run(true, [](frmOptions& d) {
        EXPECT_EQ(d.OverlaySwatchColour(0), 0xFF0000) << "red by default";
        EXPECT_EQ(d.OverlaySwatchColour(1), 0x00FFFF);
    });
    EXPECT_EQ(editor.settings.view.ClearanceColour, (EditorColor{1.0f, 0.0f, 0.0f})) << "unchosen colours stay";
    platform.colourAnswers.push_back(0x80FF01);
    Run(true, [](frmOptions& d) {
        QTest::mouseClick(d.lblOverlayColors[1], Qt::LeftButton);
        EXPECT_EQ(d.OverlaySwatchColour(1), 0x80FF01);
        EXPECT_EQ(d.lblOverlayColors[1]->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x01));
    });
    EXPECT_EQ(editor.settings.view.TunnelColour, (EditorColor{0.50196f, 1.0f, 0.00392f}));
    EXPECT_EQ(editor.settings.view.ClearanceColour, (EditorColor{1.0f, 0.0f, 0.0f}));
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(IniGetValue(text, "TunnelCR"), "0.50196");
    // The earlier answer was used up by the click in the second visit, so this one is next in the
    // queue for the third.
    platform.colourAnswers.push_back(0x000001);
    Run(false, [](frmOptions& d) { QTest::mouseClick(d.lblOverlayColors[0], Qt::LeftButton); });
    EXPECT_EQ(editor.settings.view.ClearanceColour, (EditorColor{1.0f, 0.0f, 0.0f})) << "Cancel keeps it";
}

TEST_F(OptionsTest, SliderLabelAndTranslucencySwitch) {
    frmOptions dialog(editor, path, {});
    dialog.hsWaterTrans->setValue(60);
    EXPECT_EQ(dialog.lblWaterTrans->text(), "60% Translucent");
    dialog.chkUseWaterTrans->setChecked(false);
    EXPECT_FALSE(dialog.hsWaterTrans->isEnabled());
    EXPECT_FALSE(dialog.lblWaterTrans->isEnabled());
    dialog.chkUseWaterTrans->setChecked(true);
    EXPECT_TRUE(dialog.hsWaterTrans->isEnabled());
    EXPECT_EQ(dialog.hsWaterTrans->pageStep(), 10);
    EXPECT_EQ(dialog.hsWaterTrans->maximum(), 100);
}

TEST_F(OptionsTest, TabLabelsSwitchTheFrames) {
    frmOptions dialog(editor, path, {});
    // Needed for the isVisible checks below: a child widget counts as visible only while its
    // window is shown.
    dialog.show();
    EXPECT_EQ(dialog.lblMenu[1]->text(), " Colors");
    QTest::mouseClick(dialog.lblMenu[2], Qt::LeftButton);
    EXPECT_EQ(dialog.SelectedTab(), 2);
    EXPECT_TRUE(dialog.fmeTab[2]->isVisible());
    EXPECT_FALSE(dialog.fmeTab[0]->isVisible());
    EXPECT_FALSE(dialog.fmeTab[1]->isVisible());
    EXPECT_EQ(dialog.lblMenu[2]->palette().color(QPalette::Window), dialog.palette().color(QPalette::Highlight));
}

TEST_F(OptionsTest, SwitchingTabsNeverResizesTheDialogAndEveryTabFits) {
    frmOptions dialog(editor, path, {});
    dialog.show();
    // Layout work is posted as events; without handling them here and after each click, sizes
    // would be read before the layout has settled.
    QApplication::processEvents();
    const QSize opened = dialog.size();
    // Each way between the tabs, the small one first and last.
    for (int tab : {2, 0, 1, 0, 2, 1, 2, 0}) {
        QTest::mouseClick(dialog.lblMenu[tab], Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(dialog.size(), opened) << "after tab " << tab;
        const QFrame* shown = dialog.fmeTab[static_cast<std::size_t>(tab)];
        // A frame smaller than its minimum size hint would squeeze or cut off its controls, so a
        // constant dialog size alone is not enough.
        EXPECT_GE(shown->width(), shown->minimumSizeHint().width()) << tab;
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height()) << tab;
    }
}

TEST_F(OptionsTest, AFailedSaveIsReported) {
    const std::string blocker = fixture::TempDir("options-blocker") + "/file";
    fixture::WriteFile(blocker, {'x'});
    // No folder can be created beneath a regular file, so the save fails whatever rights the test
    // runs with. Run still expects the dialog to close.
    path = blocker + "/ZyntraQuarrex.ini";  // a file stands where the folder must be
    RunOk();
    // ASSERT, because the next lines index the first message.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Error");
    EXPECT_NE(platform.messages[0].text.find(path), std::string::npos);
}

TEST_F(OptionsTest, TheRecoveryIntervalIsShownOnTheGeneralTabAndStoredByOk) {
    editor.settings.RecoverySeconds = 90;
    Run(true, [](frmOptions& d) {
        // Inside the lambda a failed ASSERT returns from the lambda only; Run goes on to click OK.
        ASSERT_NE(d.txtRecoverySeconds, nullptr);
        EXPECT_EQ(d.txtRecoverySeconds->objectName(), "txtRecoverySeconds");
        EXPECT_TRUE(d.fmeTab[2]->isAncestorOf(d.txtRecoverySeconds));
        EXPECT_EQ(d.lblRecoverySeconds->text(), "Save a recovery copy every (seconds, 0 = off):");
        EXPECT_EQ(d.txtRecoverySeconds->value(), 90);
        EXPECT_EQ(d.txtRecoverySeconds->minimum(), 0);
        EXPECT_EQ(d.txtRecoverySeconds->maximum(), 3600);
        d.txtRecoverySeconds->setValue(0);
    });
    EXPECT_EQ(editor.settings.RecoverySeconds, 0);
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(IniGetValue(text, "RecoverySeconds"), "0");
}

// The undo budget is on the Miscellaneous tab; OK stores it and a smaller
// one drops the oldest steps at once (twenty stay).
TEST_F(OptionsTest, TheUndoMemoryIsShownOnTheMiscellaneousTabAndAppliedByOk) {
    for (int i = 0; i < 30; ++i) {
        OpenStep(editor.history, "Raise");
        HistoryStep& step = editor.history.undo.back();
        step.Trees = std::vector<Tree>(1024 * 1024 / sizeof(Tree));  // about 1 MB each
        RecountNewestStep(editor.history);
        CloseStep(editor.history);
    }
    ASSERT_EQ(editor.history.undo.size(), 30u);
    Run(true, [](frmOptions& d) {
        ASSERT_NE(d.txtUndoMemoryMB, nullptr);
        EXPECT_TRUE(d.fmeTab[2]->isAncestorOf(d.txtUndoMemoryMB));
        EXPECT_EQ(d.txtUndoMemoryMB->value(), 256);
        d.txtUndoMemoryMB->setValue(5);
    });
    EXPECT_EQ(editor.settings.UndoMemoryMB, 5);
    EXPECT_EQ(editor.history.undo.size(), 20u);
    std::string text;
    ASSERT_TRUE(IniLoad(path, text));
    EXPECT_EQ(IniGetValue(text, "UndoMemoryMB"), "5");
}

TEST_F(OptionsTest, ATypedRecoveryIntervalCountsAndCancelKeepsTheOldOne) {
    Run(false, [](frmOptions& d) { d.txtRecoverySeconds->setValue(5); });
    EXPECT_EQ(editor.settings.RecoverySeconds, 60);
    Run(true, [](frmOptions& d) {
        // The typed digits must replace the number shown, not be added to it. No Enter follows, so
        // OK has to take the text as it stands in the box.
        d.txtRecoverySeconds->selectAll();
        QTest::keyClicks(d.txtRecoverySeconds, "300");
    });
    EXPECT_EQ(editor.settings.RecoverySeconds, 300);
}

}  // namespace
}  // namespace zq
