// The Qt message box behind Platform: exact texts, icon, buttons and default,
// answered by polling for the modal box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "shell/MainWindowFixture.h"
#include "Fixture.h"
#include "ui/QtPlatform.h"

namespace zq {
namespace {

TEST(QtPlatformMessages, QuestionWithNoAsDefault) {
    QtPlatform platform;
    MessageResult answer = MessageResult::Ok;
    test::WithModal(
        [&] {
            answer = platform.ShowMessageWithDefault("There are unsaved changes to the terrain.\nAre you sure?",
                                                     "Are you sure?", MessageIcon::Question, MessageButtons::YesNo,
                                                     MessageResult::No);
        },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Are you sure?");
            EXPECT_EQ(box->text(), "There are unsaved changes to the terrain.\nAre you sure?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        });
    EXPECT_EQ(answer, MessageResult::Yes);
}

TEST(QtPlatformMessages, ButtonsAndIconsMapped) {
    struct Case {
        MessageIcon icon;
        MessageButtons buttons;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButton press;
        MessageResult expected;
    };
    const Case cases[] = {
        {MessageIcon::Stop, MessageButtons::Ok, QMessageBox::Critical, QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::Question, MessageButtons::YesNoCancel, QMessageBox::Question, QMessageBox::Cancel,
         MessageResult::Cancel},
        {MessageIcon::Exclamation, MessageButtons::OkCancel, QMessageBox::Warning, QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::Information, MessageButtons::YesNo, QMessageBox::Information, QMessageBox::No, MessageResult::No},
    };
    QtPlatform platform;
    for (const Case& c : cases) {
        MessageResult answer = MessageResult::Yes;
        test::WithModal([&] { answer = platform.ShowMessage("text", "title", c.icon, c.buttons); },
                        [&](QWidget* modal) {
                            auto* box = qobject_cast<QMessageBox*>(modal);
                            ASSERT_NE(box, nullptr);
                            EXPECT_EQ(box->icon(), c.qtIcon);
                            box->button(c.press)->click();
                        });
        EXPECT_EQ(answer, c.expected);
    }
}

// A name typed without an extension takes the extension of the filter
// shown when the dialog closes, and the dialog says which one that was:
// "Targa" with a bare name used to write a .bmp (the default extension).
TEST(QtPlatformSaveDialog, ABareNameTakesTheChosenFiltersExtension) {
    const std::string dir = fixture::TempDir("qt-save-filter");
    FileDialogOptions o;
    o.title = "Export Picture...";
    o.filter = "Targa True Vision Files (*.tga)|*.tga|Windows Bitmap Files (*.bmp)|*.bmp";
    o.defaultExtension = "bmp";
    o.promptOverwrite = true;
    QtPlatform platform;
    for (int choose : {-1, 1, 0}) {
        std::string path;
        int chosen = -2;
        test::WithModal([&] { path = platform.ShowSaveDialogWithFilter(o, chosen); },
                        [&](QWidget* modal) {
                            auto* dialog = qobject_cast<QFileDialog*>(modal);
                            if (!dialog) {
                                ADD_FAILURE() << "no file dialog";
                                modal->close();
                                return;
                            }
                            if (choose >= 0) {
                                // As a user picks it from the list.
                                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                                EXPECT_NE(types, nullptr);
                                if (types) {
                                    types->setCurrentIndex(choose);
                                    // The two signals a click in the list sends.
                                    QMetaObject::invokeMethod(types, "activated", Q_ARG(int, choose));
                                    QMetaObject::invokeMethod(types, "textActivated",
                                                              Q_ARG(QString, types->itemText(choose)));
                                }
                            }
                            // The name typed as a user types it, without an extension.
                            dialog->setDirectory(QString::fromStdString(dir));
                            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                            EXPECT_NE(name, nullptr);
                            if (name) name->setText("bare");
                            QMetaObject::invokeMethod(dialog, "accept");
                            if (dialog->isVisible()) {
                                ADD_FAILURE() << "the dialog did not accept the name";
                                dialog->close();
                            }
                        });
        const int expected = choose < 0 ? 0 : choose;
        EXPECT_EQ(chosen, expected) << choose << " " << path;
        EXPECT_EQ(path, dir + (expected == 1 ? "/bare.bmp" : "/bare.tga")) << choose;
    }
}

// Opening a document through the desktop's opener program: its exit status
// is the answer (xdg-open starts and exits 3 when it finds no browser, where
// Qt's own opener would report success); one still running after the grace
// time has a browser keeping it waiting. The answer comes once.
TEST(QtPlatformOpenDocument, TheOpenersExitStatusIsTheAnswer) {
    const std::string dir = fixture::TempDir("opener");
    const std::string noBrowser = dir + "/no-browser";
    fixture::WriteFile(noBrowser, fixture::Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'x', 'i', 't',
                                                 ' ', '3', '\n'});
    const std::string waits = dir + "/waits";
    fixture::WriteFile(waits, fixture::Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 's', 'l', 'e', 'e', 'p',
                                             ' ', '2', '\n'});
    std::filesystem::permissions(noBrowser, std::filesystem::perms::owner_all);
    std::filesystem::permissions(waits, std::filesystem::perms::owner_all);
    const struct {
        std::string opener;
        bool opened;
    } cases[] = {{"/bin/true", true}, {noBrowser, false}, {dir + "/missing", false}, {waits, true}};
    for (const auto& c : cases) {
        QtPlatform platform;
        platform.SetDocumentOpener(c.opener, 300);
        int answers = 0;
        bool opened = !c.opened;
        platform.OpenDocumentThen(dir + "/index.htm", [&](bool o) {
            ++answers;
            opened = o;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers > 0; }, 5000)) << c.opener;
        QTest::qWait(c.opener == waits ? 2500 : 100);  // the opener's end, after the grace time, says nothing more
        EXPECT_EQ(answers, 1) << c.opener;
        EXPECT_EQ(opened, c.opened) << c.opener;
    }
}

}  // namespace
}  // namespace zq
