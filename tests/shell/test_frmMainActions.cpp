// The main window's one action table: the toolbar buttons are the menu's own
// actions (so their enabling can never differ), they stand in index order,
// their tips name their key, exclusive choices are radio items, and the size
// read-out follows every way of choosing a size.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

using test::MainWindowFixture;

struct ActionTableTest : ::testing::Test, MainWindowFixture {};

TEST_F(ActionTableTest, ToolbarButtonsAreTheMenuActions) {
    const char* const expected[15] = {"mnuNew",
                                      "mnuOpen",
                                      "mnuSave",
                                      "mnuUndo",
                                      "mnuRedo",
                                      "mnuCopy",
                                      "mnuPaste",
                                      "mnuFlip",
                                      "mnuMirror",
                                      "mnuInvert",
                                      "mnuFlattenToGround",
                                      "mnuFlattenToWater",
                                      "mnuFilter",
                                      "actRideTrack",
                                      "mnuFlatten"};
    for (int i = 0; i < 15; ++i) {
        QToolButton* b = window->btnToolbar[static_cast<std::size_t>(i)];
        ASSERT_NE(b, nullptr) << i;
        ASSERT_NE(b->defaultAction(), nullptr) << i;
        EXPECT_EQ(b->defaultAction()->objectName().toStdString(), expected[i]) << i;
        EXPECT_FALSE(b->icon().isNull()) << "the picture of " << expected[i];
        EXPECT_EQ(window->findChild<QToolButton*>(QString("btnToolbar%1").arg(i)), b);
    }
    // One state: what disables a menu item disables its button.
    GiveTerrain();
    EXPECT_TRUE(window->btnToolbar[7]->isEnabled());
    editor.scene.doc.TerrainPresent = false;
    window->RefreshUI();
    EXPECT_FALSE(window->mnuFlip->isEnabled());
    EXPECT_FALSE(window->btnToolbar[7]->isEnabled());
}

TEST_F(ActionTableTest, ToolbarStandsInIndexOrder) {
    window->show();
    for (const QSize size : {QSize(1400, 700), window->minimumSize()}) {
        window->resize(size);
        QApplication::processEvents();
        // Reading order: rows top to bottom, each left to right.
        QPoint previous(-1, -1);
        for (int i = 0; i < 15; ++i) {
            const QPoint at = window->btnToolbar[static_cast<std::size_t>(i)]->mapTo(window->fmeToolbar, QPoint(0, 0));
            EXPECT_TRUE(at.y() > previous.y() + 4 || (std::abs(at.y() - previous.y()) <= 4 && at.x() > previous.x()))
                << "button " << i << " at " << at.x() << "," << at.y();
            previous = at;
        }
    }
}

TEST_F(ActionTableTest, TipsShowTheKeyThatRunsTheCommand) {
    const struct {
        int button;
        const char* tip;
    } cases[] = {
        {2, "Save Current Track and Terrain (F2)"},
        {3, "Undo Last Action (Z)"},
        {6, "Paste Terrain Effect Area (V)"},
        {7, "Flip North to South (F)"},
        {9, "Invert (I)"},
        {12, "Apply Filter to Terrain"},  // no key of its own
        {13, "Ride Track in Simulator (F5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->btnToolbar[static_cast<std::size_t>(c.button)]->toolTip().toStdString(), c.tip);
    EXPECT_EQ(window->optSize[2]->toolTip(), "Effect Area: Medium (3)");
    EXPECT_EQ(window->mnuSaveAs->text(), "Save Track As...\tF12");
    EXPECT_EQ(window->mnuSculptSize[5]->text(), "Gigantic\t6");
}

TEST_F(ActionTableTest, SculptChoicesAreRadioItemsAndPressedButtons) {
    GiveTerrain();
    for (auto* group : {window->mnuSculptMode[0]->actionGroup(), window->mnuSculptSize[0]->actionGroup()}) {
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isExclusive());
    }
    EXPECT_EQ(window->mnuSculptSize[6]->actionGroup(), window->mnuSculptSize[0]->actionGroup());
    EXPECT_NE(window->mnuSculptMode[0]->actionGroup(), window->mnuSculptSize[0]->actionGroup());

    window->mnuSculptMode[1]->trigger();
    EXPECT_EQ(editor.sculpt.SculptMode, SculptAbsolute);
    EXPECT_FALSE(window->mnuSculptMode[0]->isChecked());
    EXPECT_TRUE(window->optMove[1]->isChecked());
    EXPECT_FALSE(window->optMove[0]->isChecked());

    window->optSize[4]->click();
    EXPECT_EQ(editor.sculpt.SculptSize, 4);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(window->mnuSculptSize[static_cast<std::size_t>(i)]->isChecked(), i == 4);

    // The mode buttons are one exclusive group too.
    window->optMode[1]->click();
    EXPECT_EQ(editor.EditMode, TerrainEditMode);
    EXPECT_TRUE(window->optMode[1]->isChecked());
    EXPECT_FALSE(window->optMode[0]->isChecked());
    // A chosen option is drawn pressed, not only highlighted on hover.
    EXPECT_FALSE(window->optMode[1]->autoRaise());
}

TEST_F(ActionTableTest, SizeLabelFollowsEveryWayOfChoosingASize) {
    GiveTerrain();
    QLabel* label = window->lblSculptSize;
    window->Form_KeyDown(Key1 + 4);  // "5": Huge
    EXPECT_EQ(label->text(), "4");
    window->mnuSculptSize[2]->trigger();  // Medium
    EXPECT_EQ(label->text(), "2");
    EXPECT_EQ(window->hsSculptSize->value(), 2);
    window->hsSculptSize->setValue(9);  // the slider: a custom size
    EXPECT_EQ(label->text(), "9");
    EXPECT_TRUE(window->mnuSculptSize[6]->isChecked());
    window->optSize[0]->click();  // Tiny
    EXPECT_EQ(label->text(), "0");
    EXPECT_EQ(editor.sculpt.SculptSize, 0);
}

}  // namespace
}  // namespace zq
