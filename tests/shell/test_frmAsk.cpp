// The ask dialogs: their texts, the refused close box and the remembered
// choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "workflow/Editor.h"
#include "shell/frmAsk.h"

namespace zq {
namespace {

// Drives the three ask dialogs, which share one class and differ by kind and texts. A dialog is
// given a reference to a stored choice; clicking a button ends it with index 0 or 1, and the
// choice is written if the box is ticked. The tests cover a dialog shown directly and one run by
// the blocking ShowAskDialog, which has to be answered from a timer.
struct AskTexts {
    AskKind kind;
    const char* objectName;
    const char* caption;
    const char* button0;
    const char* button1;
    const char* message;
};

// The order of the two button texts matters, because the index of the clicked button is the
// result.
const AskTexts kAsks[] = {
    {AskKind::LoadTrackTerrain, "frmAskLoadTrackTerrain", "Track Contains Terrain Data...", "Load Track's Terrain",
     "Merge Track with Current Terrain", "This track already contains terrain data.  Would you like to load this track's terrain, losing the current "
     "terrain in the editor?  Or merge this track with the current terrain?"},
    {AskKind::LoadNoTerrain, "frmAskLoadNoTerrain", "Track Does Not Have Terrain...", "Remove Terrain", "Keep Terrain",
     "This track does not have any terrain, but there is terrain in the editor.  Would you like to remove the "
     "current terrain?  Or keep the terrain and merge it with this track?"},
    {AskKind::ImportOverwrite, "frmAskImportOverwrite", "Overwrite Current Terrain...", "Yes", "No",
     "Importing terrain will overwrite the terrain currently in the editor.  Are you sure you wish to continue?"},
};

TEST(frmAsk, EachDialogShowsItsTexts) {
    for (const AskTexts& t : kAsks) {
        AskChoices setting = AskAlways;
        frmAskDialog dialog(t.kind, setting);
        EXPECT_EQ(dialog.objectName(), t.objectName);
        EXPECT_EQ(dialog.windowTitle(), t.caption);
        EXPECT_EQ(dialog.btnMain[0]->text(), t.button0);
        EXPECT_EQ(dialog.btnMain[1]->text(), t.button1);
        EXPECT_EQ(dialog.chkDontAskAgain->text(), "Don't Ask Me Again.");
        EXPECT_EQ(dialog.lblMessage->text(), t.message) << t.objectName;
    }
}

TEST(frmAsk, CloseBoxAndEscapeAreRefused) {
    AskChoices setting = AskAlways;
    frmAskLoadNoTerrain dialog(setting);
    dialog.show();
    // QWidget::close returns false when the widget refuses the close event, so the dialog has to
    // be left through one of its buttons.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.btnMain[1]->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.AskResult(), 1);
    EXPECT_EQ(setting, 0);  // not ticked: still asks next time
}

TEST(frmAsk, TickedBoxRemembersTheClickedButtonPlusOne) {
    for (int button = 0; button < 2; ++button) {
        AskChoices setting = AskAlways;
        frmAskLoadNoTerrain dialog(setting);
        dialog.show();
        dialog.chkDontAskAgain->setChecked(true);
        dialog.btnMain[button]->click();
        EXPECT_EQ(dialog.AskResult(), button);
        // The stored value is one higher than the button because 0 means ask again: button 0
        // stores 1 and button 1 stores 2.
        EXPECT_EQ(setting, button + 1);
    }
}

TEST(frmAsk, ShowAskDialogIsModalAndReturnsTheClickedButton) {
    AskChoices setting = AskAlways;
    bool refusedWhileOpen = false;
    // ShowAskDialog does not return until it is answered, so the timer must be running before the
    // call and does its work inside the dialog's own event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmAskDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopping first keeps a later tick from answering a second time.
        poll.stop();
        dialog->close();
        // The outcome is kept in a variable because the dialog is gone once the call returns.
        refusedWhileOpen = dialog->isVisible();
        dialog->chkDontAskAgain->setChecked(true);
        dialog->btnMain[0]->click();
    });
    poll.start(5);
    EXPECT_EQ(ShowAskDialog(AskKind::ImportOverwrite, setting, nullptr), 0);
    EXPECT_TRUE(refusedWhileOpen);
    EXPECT_EQ(setting, 1);
}

}  // namespace
}  // namespace zq
