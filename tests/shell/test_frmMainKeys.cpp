// Keys of the main window as the window system delivers them: a one-shot
// key acts on its press even when released before the next tick, held keys
// are let go when a menu opens or the window loses the keyboard, keys typed
// into an open menu are the menu's, and Escape leaves the mouse capture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "MainWindowFixture.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

using test::MainWindowFixture;

struct MainWindowKeys : ::testing::Test, MainWindowFixture {
    // A right click on the 3D view, as the mouse machine sees it.
    void RightClick() {
        MouseDown(window->mouse(), editor, *window, MouseRight, 10, 10);
        MouseUp(window->mouse(), editor, *window, MouseRight);
    }
};

TEST_F(MainWindowKeys, AQuickTapActsBeforeAnyTick) {
    GiveTerrain(10.0f);
    // A slope, so a flip shows.
    for (std::size_t z = 0; z < 100; ++z)
        for (std::size_t x = 0; x < 100; ++x) editor.scene.terrain.Heights(z, x) = static_cast<float>(z);
    BuildTerrainMesh(editor.scene.terrain, editor.mesh);
    editor.CursorPos = {0, 0, 0};
    editor.sculpt.SculptSize = 3;
    // Row 49 is two rows north of the cursor's row.
    QTest::keyClick(window.get(), Qt::Key_F);  // press and release at once
    EXPECT_FLOAT_EQ(editor.scene.terrain.Heights(49, 51), 53.0f);
    EXPECT_EQ(editor.history.undo.size(), 1u);

    // The size keys, Space and R likewise.
    QTest::keyClick(window.get(), Qt::Key_4);
    EXPECT_EQ(editor.sculpt.SculptSize, 3);
    EXPECT_EQ(window->lblSculptSize->text(), "3");
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(editor.EditMode, TerrainEditMode);
    QTest::keyClick(window.get(), Qt::Key_R);
    EXPECT_EQ(editor.sculpt.SculptMode, SculptAbsolute);
    // Nothing is left over for the next tick to act on again.
    window->KeyboardStep();
    EXPECT_EQ(editor.history.undo.size(), 1u);
    EXPECT_EQ(editor.EditMode, TerrainEditMode);
}

TEST_F(MainWindowKeys, HeldKeysAreLetGoWhenAMenuOpensOrTheWindowLosesTheKeyboard) {
    GiveTerrain();
    editor.settings.StayAbove = false;
    const std::function<void()> leave[] = {
        [&] {
            window->mnuFile->popup(QPoint(0, 0));
            window->mnuFile->close();
        },
        [&] {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(window.get(), &deactivate);
        },
    };
    for (const auto& away : leave) {
        QTest::keyPress(window.get(), Qt::Key_W);
        ASSERT_TRUE(editor.keys[KeyW]);
        away();
        // The release went elsewhere and never came here.
        EXPECT_FALSE(editor.keys[KeyW]);
        EXPECT_FALSE(window->tmrKeyboard->isActive());
        const Vector3D at = editor.camera.CameraPos;
        window->KeyboardStep();
        EXPECT_FLOAT_EQ(editor.camera.CameraPos.z, at.z);
    }
}

TEST_F(MainWindowKeys, KeysInAnOpenMenuAreTheMenus) {
    GiveTerrain();
    window->show();
    const float yaw = editor.camera.CameraYaw;
    window->mnuView->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->mnuView));
    QTest::keyPress(window->mnuView, Qt::Key_Left);
    QTest::keyRelease(window->mnuView, Qt::Key_Left);
    QTest::keyClick(window->mnuView, Qt::Key_F);  // not the Flip key while a menu is open
    EXPECT_FALSE(editor.keys[KeyLeft]);
    window->KeyboardStep();
    EXPECT_FLOAT_EQ(editor.camera.CameraYaw, yaw);
    EXPECT_EQ(editor.history.undo.size(), 0u);
    window->mnuView->close();
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

TEST_F(MainWindowKeys, EscapeLeavesTheCaptureAndTheHintGoes) {
    GiveTerrain();
    EXPECT_TRUE(window->lblCaptureHint->isHidden());
    RightClick();
    ASSERT_TRUE(window->mouse().Captured);
    EXPECT_FALSE(window->lblCaptureHint->isHidden());
    EXPECT_EQ(window->lblCaptureHint->text(), "Right-click or Esc to release");
    EXPECT_EQ(window->lblCaptureHint->parentWidget(), window->pbOpenGL);  // the widget's, not the frame's

    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->mouse().Captured);
    EXPECT_EQ(window->mouse().MouseState, MouseFree);
    EXPECT_TRUE(window->lblCaptureHint->isHidden());
    // A right click captures again, and Escape with nothing captured does nothing.
    RightClick();
    EXPECT_TRUE(window->mouse().Captured);
    RightClick();
    EXPECT_FALSE(window->mouse().Captured);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->mouse().MouseState, MouseFree);
}

}  // namespace
}  // namespace zq
