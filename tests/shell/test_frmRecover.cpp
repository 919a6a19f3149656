// The recovery dialog: its texts, and that only its two buttons answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "shell/frmRecover.h"

namespace zq {
namespace {

// The time is a constant, so two entries made from the same name give the same message and can be
// compared.
RecoveryEntry Entry(const std::string& name) {
    RecoveryEntry entry;
    entry.displayName = name;
    entry.originalPath = "/home/user/tracks/" + name + ".zytrack";
    entry.time = 1797622925;
    return entry;
}

TEST(frmRecover, ShowsTheTitleTheMessageAndTheTwoButtons) {
    frmRecover dialog(Entry("Demo"));
    EXPECT_EQ(dialog.objectName(), "frmRecover");
    EXPECT_EQ(dialog.windowTitle(), "Recover Unsaved Work");
    EXPECT_EQ(dialog.lblMessage->objectName(), "lblMessage");
    EXPECT_EQ(dialog.lblMessage->text().toStdString(), RecoveryMessage(Entry("Demo")));
    // The line above compares the dialog with RecoveryMessage and would pass whatever that
    // function returned; this one pins the wording itself.
    EXPECT_TRUE(
        dialog.lblMessage->text().startsWith("ZyntraQuarrex closed without saving Demo. A recovery copy from "));
    EXPECT_EQ(dialog.btnRestore->objectName(), "btnRestore");
    EXPECT_EQ(dialog.btnRestore->text(), "Restore");
    EXPECT_EQ(dialog.btnDiscard->objectName(), "btnDiscard");
    EXPECT_EQ(dialog.btnDiscard->text(), "Discard");
    EXPECT_TRUE(dialog.btnRestore->isDefault());
    EXPECT_FALSE(dialog.btnDiscard->isDefault());
    EXPECT_EQ(dialog.Choice(), RecoverChoice::Neither);
}

TEST(frmRecover, ADocumentNameIsShownAsItIsNeverAsMarkup) {
    frmRecover dialog(Entry("<b>Loop</b> & co"));
    // This is the check that counts: left to detect the format itself, a QLabel would take the
    // name for rich text and show a bold Loop. The text() call below returns the string as it was
    // set, in either format.
    EXPECT_EQ(dialog.lblMessage->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.lblMessage->text().contains("<b>Loop</b> & co"));
}

TEST(frmRecover, EachWayOfClosingGivesItsAnswer) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*close)(frmRecover&);
        RecoverChoice choice;
    };
    const Case cases[] = {
        {"Restore clicked", [](frmRecover& d) { QTest::mouseClick(d.btnRestore, Qt::LeftButton); },
         RecoverChoice::Restore},
        {"Discard clicked", [](frmRecover& d) { QTest::mouseClick(d.btnDiscard, Qt::LeftButton); },
         RecoverChoice::Discard},
        {"Enter", [](frmRecover& d) { QTest::keyClick(&d, Qt::Key_Return); }, RecoverChoice::Restore},
        // Neither: the copy stays for the next start.
        {"Escape", [](frmRecover& d) { QTest::keyClick(&d, Qt::Key_Escape); }, RecoverChoice::Neither},
        {"close box", [](frmRecover& d) { d.close(); }, RecoverChoice::Neither},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so that an earlier answer cannot pass for the present one.
        frmRecover dialog(Entry("Demo"));
        dialog.show();
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        EXPECT_EQ(dialog.Choice(), c.choice) << c.what;
    }
}

// ShowRecoverDialog does not return until the dialog is answered, so the answer has to come from a
// timer started beforehand, which fires inside the dialog's own event loop.
TEST(frmRecover, ShowRecoverDialogIsModalAndReturnsTheAnswer) {
    QTimer poll;
    bool wasModal = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Null while no modal window is up yet or when it is another kind of window; the timer
        // then tries again 10 ms later.
        auto* dialog = qobject_cast<frmRecover*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Read before the click, since the click ends the dialog.
        wasModal = dialog->isModal();
        dialog->btnDiscard->click();
    });
    poll.start(10);
    EXPECT_EQ(ShowRecoverDialog(Entry("Demo"), nullptr), RecoverChoice::Discard);
    EXPECT_TRUE(wasModal);
}

}  // namespace
}  // namespace zq
