// The Qt message box behind Platform: exact texts, icon, buttons and default,
// answered by polling for the modal box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace
}  // namespace zq
