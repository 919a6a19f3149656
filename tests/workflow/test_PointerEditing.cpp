// Pointing at the ground with the free mouse: the cursor follows the ground
// under the pointer and the left button paints with the brush.
#include <gtest/gtest.h>

#include <cmath>

#include "FakePlatform.h"
#include "editing/EditFixture.h"
#include "workflow/PointerEditing.h"
#include "workflow/TerrainPick.h"
#include "workflow/mMouse.h"

namespace zq {
namespace {

class ViewHost : public MouseHost {
public:
    int draws = 0, refreshes = 0, grabs = 0;
    bool fly = false;
    void GrabPointer() override { ++grabs; }
    void UngrabPointer() override {}
    void Recentre() override {}
    void KeyboardStep() override {}
    bool MouseFlyRunning() const override { return fly; }
    void SetMouseFly(bool running) override { fly = running; }
    void RefreshUI() override { ++refreshes; }
    void DrawMovement() override { ++draws; }
    bool ViewSize(double& w, double& h) const override {
        w = 800;
        h = 600;
        return true;
    }
};

struct PointerTest : ::testing::Test {
    fixture::FakePlatform platform;
    Editor editor{platform};
    MouseMachine mouse;
    ViewHost host;

    void SetUp() override {
        // 256 x 256 points 4 m apart over the whole terrain square, gently rolling.
        Terrain t = test::BuildTerrain(256, 256, 4.0f, 4.0f);
        test::SetHeights(t, [](int32_t x, int32_t z) { return 20.0 + 5.0 * std::sin(x / 9.0) * std::cos(z / 13.0); });
        editor.scene.terrain = t;
        StartHistory(editor.history, false);
        BuildTerrainMesh(editor.scene.terrain, editor.mesh);
        editor.scene.doc.TerrainPresent = true;
        editor.EditMode = TerrainEditMode;
        editor.settings.Pointer = true;
        // Above the middle, looking down and north.
        editor.camera.CameraPos = {0.0f, 120.0f, 150.0f};
        editor.camera.CameraPitch = -45.0f;
        editor.camera.CameraYaw = 0.0f;
    }
    // Where the pointer at (px, py) meets the drawn ground, as the test reckons it.
    TerrainHit Hit(double px, double py) const {
        return PickTerrain(editor.mesh, DrawnCellRange(editor.scene.terrain, false),
                           PointerRay(editor.camera, px, py, 800, 600), 1e9);
    }
    float H(int32_t x, int32_t z) const { return editor.scene.terrain.Heights(z, x); }
};

TEST_F(PointerTest, HoveringPutsTheCursorOnTheGroundUnderThePointer) {
    for (const auto& p : {std::pair{400.0, 300.0}, std::pair{120.0, 500.0}, std::pair{700.0, 200.0}}) {
        MouseMove(mouse, editor, host, 0, static_cast<float>(p.first), static_cast<float>(p.second));
        const TerrainHit hit = Hit(p.first, p.second);
        ASSERT_TRUE(hit.Hit);
        // The cursor's point is drawn half a spacing on from its position.
        EXPECT_LE(std::abs(editor.CursorPos.x + 2.0 - hit.Point[0]), 4.0);
        EXPECT_LE(std::abs(editor.CursorPos.z + 2.0 - hit.Point[2]), 4.0);
        EXPECT_EQ(editor.CursorPos.y, HeightUnder(editor.scene.terrain, editor.CursorPos.x, editor.CursorPos.z));
    }
    EXPECT_FALSE(mouse.Captured);
    EXPECT_EQ(mouse.MouseState, MouseFree);
    // Over the sky the cursor stays where it was.
    const Vector3D before = editor.CursorPos;
    editor.camera.CameraPitch = 0.0f;
    ASSERT_FALSE(Hit(400, 2).Hit);
    MouseMove(mouse, editor, host, 0, 400, 2);
    EXPECT_EQ(editor.CursorPos, before);
}

TEST_F(PointerTest, ALeftDragRaisesTheGroundAlongThePathAsOneStep) {
    editor.sculpt.SculptSize = 2;
    editor.sculpt.SculptMode = SculptAbsolute;
    const Terrain before = editor.scene.terrain;
    const int64_t steps = editor.history.Current();
    MouseMove(mouse, editor, host, 0, 300, 320);
    MouseDown(mouse, editor, host, MouseLeft, 300, 320);
    const Vector3D start = editor.CursorPos;
    // One fast movement far across: steps are laid all along the way.
    MouseMove(mouse, editor, host, MouseLeft, 520, 320);
    const Vector3D end = editor.CursorPos;
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_EQ(editor.history.Current(), steps + 1);
    EXPECT_EQ(HistoryStepNames(editor.history).back(), "Raise/Lower Stroke");
    const double length = std::hypot(end.x - start.x, end.z - start.z);
    ASSERT_GT(length, 40.0);
    for (int k = 0; k <= 10; ++k) {
        const float x = static_cast<float>(start.x + (end.x - start.x) * k / 10.0);
        const float z = static_cast<float>(start.z + (end.z - start.z) * k / 10.0);
        const int32_t c = WorldToControlPoint(x, 4.0f), r = WorldToControlPoint(z, 4.0f);
        EXPECT_GT(H(c, r), before.Heights(r, c) + 0.5f) << k;
    }
    // Undo takes the whole stroke back.
    UndoChange(editor.Door());
    EXPECT_EQ(test::CountChanged(before, editor.scene.terrain), 0);
}

TEST_F(PointerTest, StepsAreAQuarterOfTheBrushApart) {
    editor.sculpt.SculptSize = 3;  // 7 points of 4 m: steps 7 m apart
    EXPECT_DOUBLE_EQ(BrushStepSpacing(editor), 7.0);
    editor.sculpt.SculptSize = 0;
    EXPECT_DOUBLE_EQ(BrushStepSpacing(editor), 1.0);
}

TEST_F(PointerTest, FlattenKeepsTheStartHeightAndClonesFromTheCtrlClick) {
    editor.sculpt.SculptSize = 2;
    editor.brushes.brush.Kind = BrushKind::Flatten;
    MouseDown(mouse, editor, host, MouseLeft, 400, 300);
    const float start = HeightUnder(editor.scene.terrain, editor.CursorPos.x, editor.CursorPos.z);
    MouseMove(mouse, editor, host, MouseLeft, 440, 300);
    MouseUp(mouse, editor, host, MouseLeft);
    const int32_t c = WorldToControlPoint(editor.CursorPos.x, 4.0f), r = WorldToControlPoint(editor.CursorPos.z, 4.0f);
    EXPECT_EQ(H(c, r), start);
    EXPECT_EQ(HistoryStepNames(editor.history).back(), "Flatten Stroke");

    // Ctrl+click sets the source; the stroke copies from it, the offset kept.
    editor.brushes.brush.Kind = BrushKind::Clone;
    editor.sculpt.SculptSize = 1;
    const Terrain before = editor.scene.terrain;
    editor.keys[KeyControl] = true;
    MouseDown(mouse, editor, host, MouseLeft, 300, 250);
    MouseUp(mouse, editor, host, MouseLeft);
    editor.keys[KeyControl] = false;
    const Vector3D source = editor.CursorPos;
    EXPECT_EQ(test::CountChanged(before, editor.scene.terrain), 0) << "the Ctrl+click only chooses";
    MouseMove(mouse, editor, host, 0, 500, 350);
    MouseDown(mouse, editor, host, MouseLeft, 500, 350);
    MouseUp(mouse, editor, host, MouseLeft);
    const int32_t dc = WorldToControlPoint(source.x, 4.0f) - WorldToControlPoint(editor.CursorPos.x, 4.0f);
    const int32_t dr = WorldToControlPoint(source.z, 4.0f) - WorldToControlPoint(editor.CursorPos.z, 4.0f);
    const int32_t cc = WorldToControlPoint(editor.CursorPos.x, 4.0f),
                  cr = WorldToControlPoint(editor.CursorPos.z, 4.0f);
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) EXPECT_EQ(H(cc + i, cr + j), before.Heights(cr + j + dr, cc + i + dc));
}

TEST_F(PointerTest, SlopeGradesFromThePressToTheRelease) {
    editor.sculpt.SculptSize = 2;
    editor.brushes.brush.Kind = BrushKind::Slope;
    MouseDown(mouse, editor, host, MouseLeft, 250, 330);
    const Vector3D a = editor.CursorPos;
    const float ha = HeightAtWorld(editor.scene.terrain, a.x, a.z);
    MouseMove(mouse, editor, host, MouseLeft, 550, 330);
    const Vector3D b = editor.CursorPos;
    const float hb = HeightAtWorld(editor.scene.terrain, b.x, b.z);
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_NEAR(HeightAtWorld(editor.scene.terrain, a.x, a.z), ha, 0.05);
    EXPECT_NEAR(HeightAtWorld(editor.scene.terrain, b.x, b.z), hb, 0.05);
    const float mx = (a.x + b.x) / 2, mz = (a.z + b.z) / 2;
    EXPECT_NEAR(HeightAtWorld(editor.scene.terrain, mx, mz), (ha + hb) / 2, 0.3);
    EXPECT_EQ(HistoryStepNames(editor.history).back(), "Slope Stroke");
}

TEST_F(PointerTest, ARightDragLooksAroundAndARightClickStillCaptures) {
    MouseDown(mouse, editor, host, MouseRight, 400, 300);
    MouseMove(mouse, editor, host, MouseRight, 380, 300);
    MouseUp(mouse, editor, host, MouseRight);
    EXPECT_NE(editor.camera.CameraYaw, 0.0f);
    EXPECT_FALSE(mouse.Captured);
    MouseDown(mouse, editor, host, MouseRight, 400, 300);
    MouseUp(mouse, editor, host, MouseRight);
    EXPECT_TRUE(mouse.Captured);
    EXPECT_EQ(mouse.MouseState, MouseTerrain);
}

TEST(PointerKeys, ThePointerAndBrushKeysActOncePerPressAndAreAllDifferent) {
    EXPECT_TRUE(IsOneShotKey(kPointerKey));
    for (std::size_t i = 0; i < kBrushKeys.size(); ++i) {
        EXPECT_TRUE(IsOneShotKey(kBrushKeys[i])) << kBrushKeys[i];
        EXPECT_NE(kBrushKeys[i], kPointerKey);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(kBrushKeys[i], kBrushKeys[j]);
        // None is a key that moves the camera or already does something else.
        for (int32_t taken : {KeyW, KeyS, KeyA, KeyD, KeyB, KeyZ, KeyX, KeyC, KeyV, KeyF, KeyM, KeyI, KeyR, KeyP})
            EXPECT_NE(kBrushKeys[i], taken);
    }
}

TEST_F(PointerTest, WithThePointerOffTheFreeMouseDoesNothing) {
    editor.settings.Pointer = false;
    const Vector3D cursor = editor.CursorPos;
    const Terrain before = editor.scene.terrain;
    MouseMove(mouse, editor, host, 0, 400, 300);
    MouseDown(mouse, editor, host, MouseLeft, 400, 300);
    MouseMove(mouse, editor, host, MouseLeft, 450, 280);
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_EQ(editor.CursorPos, cursor);
    EXPECT_EQ(test::CountChanged(before, editor.scene.terrain), 0);
    EXPECT_EQ(host.draws, 0);
}

}  // namespace
}  // namespace zq
