// The recovery dialog: its texts, and that only its two buttons answer; and
// the start-up offer around it: each answer, the unreadable copy's message,
// the clean-up note and the failures told in the status bar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "Fixture.h"
#include "shell/frmMain.h"
#include "shell/frmRecover.h"
#include "workflow/Editor.h"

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

// ------------------------------------------------------------------ the offer at start-up

namespace fs = std::filesystem;

RecoveryDocument Copy(const fixture::Bytes& bytes, const std::string& name) {
    RecoveryDocument doc;
    doc.bytes = bytes;
    doc.extension = kRecoverTrackExtension;
    doc.originalPath = name.empty() ? std::string() : "/home/user/tracks/" + name + ".zytrack";
    doc.displayName = name;
    return doc;
}

class OfferTest : public ::testing::Test {
protected:
    std::string folder = fixture::TempDir("offer") + "/recovery/";
    fixture::FakePlatform platform;
    Editor editor{platform};
    std::vector<QString> status;
    std::vector<std::string> asked;

    // Leaves a copy as an editor that crashed would.
    std::string LeaveCopy(const fixture::Bytes& bytes, const std::string& name) {
        const std::string dead = NewRecoveryName();
        EXPECT_TRUE(WriteRecoveryCopy(folder, Copy(bytes, name), dead));
        return dead;
    }
    // Starts an editor that answers `choice`; true when it restored a copy.
    bool Start(RecoveryWriter& writer, RecoverChoice choice) {
        return OfferRecoveryCopies(
            editor, writer,
            [&](const RecoveryEntry& entry) {
                asked.push_back(RecoveryMessage(entry));
                return choice;
            },
            [&](const QString& text) { status.push_back(text); });
    }
};

TEST_F(OfferTest, EachAnswerKeepsRestoresOrDropsTheCopy) {
    LeaveCopy(fixture::SampleTrack(), "Ride");
    {
        RecoveryWriter writer(folder);
        EXPECT_FALSE(Start(writer, RecoverChoice::Neither));
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("without saving Ride."), std::string::npos) << asked[0];
    ASSERT_EQ(FindRecoverable(folder).size(), 1u);  // offered again next time
    {
        RecoveryWriter writer(folder);
        EXPECT_TRUE(Start(writer, RecoverChoice::Restore));
        EXPECT_TRUE(editor.scene.doc.TrackLoaded);
        EXPECT_EQ(editor.scene.doc.TrackPath, "/home/user/tracks/Ride.zytrack");
        EXPECT_TRUE(editor.scene.doc.TerrainModified);
        // The copy is this editor's own now: its next copy replaces it.
        EXPECT_TRUE(fs::exists(folder + writer.Name() + ".zytrack"));
        EXPECT_TRUE(FindRecoverable(folder).empty());
    }
    ASSERT_EQ(FindRecoverable(folder).size(), 1u);  // that editor went without a clean exit
    {
        RecoveryWriter writer(folder);
        EXPECT_FALSE(Start(writer, RecoverChoice::Discard));
    }
    EXPECT_TRUE(FindRecoverable(folder).empty());
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(status.empty());
}

TEST_F(OfferTest, ACopyThatDoesNotOpenIsNamedInTheMessageAndKept) {
    struct Case {
        std::string name;
        const char* message;
    };
    const Case cases[] = {
        {"Ride", "The recovery copy of Ride could not be read."},
        {"", nullptr},  // no name, no file: the copy itself is named
    };
    for (const Case& c : cases) {
        folder = fixture::TempDir("offer-unreadable") + "/recovery/";
        platform.messages.clear();
        const std::string dead = LeaveCopy({1, 2, 3}, c.name);
        {
            RecoveryWriter writer(folder);
            EXPECT_FALSE(Start(writer, RecoverChoice::Restore));
        }
        ASSERT_EQ(platform.messages.size(), 1u);
        const std::string expected = c.message
                                         ? std::string(c.message)
                                         : "The recovery copy of " + folder + dead + ".zytrack could not be read.";
        EXPECT_EQ(platform.messages[0].text, expected);
        EXPECT_EQ(platform.messages[0].title, "Recover Unsaved Work");
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
        // Offered again on the next start, where Discard removes it.
        const std::vector<RecoveryEntry> again = FindRecoverable(folder);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].copyPath, folder + dead + ".zytrack");
        EXPECT_FALSE(editor.scene.doc.TrackLoaded);
    }
}

TEST_F(OfferTest, OldUnreadableCopiesAreRemovedAndThatIsSaidOnce) {
    const std::string dead = LeaveCopy(fixture::SampleTrack(), "Ride");
    fs::resize_file(folder + dead + ".zytrack", 10);  // cut short: not offered
    const timespec old[2] = {{std::time(nullptr) - 31 * 86400, 0}, {std::time(nullptr) - 31 * 86400, 0}};
    for (const char* extension : {".zytrack", ".info"})
        ::utimensat(AT_FDCWD, (folder + dead + extension).c_str(), old, 0);
    for (int start = 0; start < 2; ++start) {
        RecoveryWriter writer(folder);
        EXPECT_FALSE(Start(writer, RecoverChoice::Restore));
    }
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].toStdString(), RecoveryCleanupMessage(1));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(OfferTest, AFolderThatCannotBeUsedIsToldInTheStatusBarOnce) {
    const std::string base = fixture::TempDir("offer-link");
    fs::create_directory(base + "/real");
    fs::create_directory_symlink(base + "/real", base + "/recovery");
    QObject context;
    std::vector<QString> shown;
    RecoveryWriter writer(base + "/recovery/");
    ShowRecoveryFailures(writer, &context, [&](const QString& text) { shown.push_back(text); });
    EXPECT_FALSE(Start(writer, RecoverChoice::Restore));
    RecoveryDocument doc = Copy(fixture::SampleTrack(), "Ride");
    writer.Write(doc);
    writer.WaitIdle();
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith("Could not save a recovery copy: the recovery folder " +
                                    QString::fromStdString(base) + "/recovery is a symbolic link"))
        << shown[0].toStdString();
    EXPECT_TRUE(fs::is_empty(base + "/real"));
}

// The main window tells it in its status bar as soon as it has started.
TEST(frmRecover, TheMainWindowSaysInItsStatusBarThatNoCopyCanBeKept) {
    const std::string state = fixture::TempDir("offer-window");
    fs::create_directories(state + "/elsewhere");
    fs::create_directories(state + "/ZyntraQuarrex");
    fs::create_directory_symlink(state + "/elsewhere", state + "/ZyntraQuarrex/recovery");
    const std::string old = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    {
        fixture::FakePlatform platform;
        Editor editor(platform);
        frmMain window(editor, false);
        EXPECT_TRUE(window.Form_Load({}));
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            window.statusBar()->currentMessage().startsWith("Could not save a recovery copy: the recovery folder "))
            << window.statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(window.statusBar()->currentMessage().contains("is a symbolic link"));
    }
    ::setenv("XDG_STATE_HOME", old.c_str(), 1);
    EXPECT_TRUE(fs::is_empty(state + "/elsewhere"));
}

}  // namespace
}  // namespace zq
