// The Qt message box behind Platform: exact texts, icon, buttons and default,
// answered by polling for the modal box.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "platform/qt/QtPlatform.h"

namespace zq {
namespace {

// Opens real message and save dialogs through the Qt platform class and answers them from inside.
// Each test hands WithModal two callables: the first makes the blocking call, the second receives
// the modal widget, inspects it and dismisses it. The blocking call then returns, and the test
// checks the value captured by reference. The second callable therefore has to end the dialog, or
// the first would not come back.
TEST(QtPlatformMessages, QuestionWithNoAsDefault) {
    QtPlatform platform;
    // Ok is not a button of this box, so the Yes checked at the end cannot be a leftover of this
    // starting value.
    MessageResult answer = MessageResult::Ok;
    test::WithModal(
        [&] {
            answer = platform.ShowMessageWithDefault("There are unsaved changes to the terrain.\nAre you sure?",
                                                     "Are you sure?", MessageIcon::Question, MessageButtons::YesNo,
                                                     MessageResult::No);
        },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A fatal assertion here leaves just the lambda, not the whole test.
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Are you sure?");
            EXPECT_EQ(box->text(), "There are unsaved changes to the terrain.\nAre you sure?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            // The button pressed is not the default one, so a Yes answer shows that the click is
            // reported, not the default.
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
    // Each row gives the icon and button set asked for, the Qt icon they must become, the button
    // to press and the answer that must come back.
    const Case cases[] = {
        {MessageIcon::Stop, MessageButtons::Ok, QMessageBox::Critical, QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::Question, MessageButtons::YesNoCancel, QMessageBox::Question, QMessageBox::Cancel,
         MessageResult::Cancel},
        {MessageIcon::Exclamation, MessageButtons::OkCancel, QMessageBox::Warning, QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::Information, MessageButtons::YesNo, QMessageBox::Information, QMessageBox::No, MessageResult::No},
    };
    QtPlatform platform;
    for (const Case& c : cases) {
        // No row expects Yes, so a call that left the answer alone would fail in every row.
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

}  // namespace
}  // namespace zq
