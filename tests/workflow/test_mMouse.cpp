// The mouse state machine, driven through a host that records what the
// window would do.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "editing/EditFixture.h"
#include "workflow/mMouse.h"

namespace zq {
namespace {

class RecordingHost : public MouseHost {
public:
    int grabs = 0, ungrabs = 0, recentres = 0, keyboardSteps = 0, refreshes = 0, draws = 0;
    bool fly = false;
    void GrabPointer() override { ++grabs; }
    void UngrabPointer() override { ++ungrabs; }
    void Recentre() override { ++recentres; }
    void KeyboardStep() override { ++keyboardSteps; }
    bool MouseFlyRunning() const override { return fly; }
    void SetMouseFly(bool running) override { fly = running; }
    void RefreshUI() override { ++refreshes; }
    void DrawMovement() override { ++draws; }
    std::vector<std::string> refusals;
    void TrackMoveRefused(const std::string& message) override { refusals.push_back(message); }
};

struct MouseTest : ::testing::Test {
    fixture::FakePlatform platform;
    Editor editor{platform};
    MouseMachine mouse;
    RecordingHost host;

    void GiveTerrain(float fill = 10.0f) {
        // Spacing 2: world (0, 0) is control point (256, 256).
        editor.scene.terrain = test::MakeTerrain(513, 513, fill);
        editor.scene.terrain.SpacingX = editor.scene.terrain.SpacingZ = 2.0f;
        StartHistory(editor.history, false);
        BuildTerrainMesh(editor.scene.terrain, editor.mesh);
        editor.scene.doc.TerrainPresent = true;
    }
    void RightClick() {
        MouseDown(mouse, editor, host, MouseRight, 100, 100);
        MouseUp(mouse, editor, host, MouseRight);
    }
    // A movement from the reference point, then the one re-centring makes.
    void Move(int16_t buttons, float dx, float dy) {
        MouseMove(mouse, editor, host, buttons, mouse.ReferenceX + dx, mouse.ReferenceY + dy);
        MouseMove(mouse, editor, host, buttons, 100, 100);
    }
};

TEST_F(MouseTest, RightClickWithoutTerrainOrTrackLeavesTheMouseFree) {
    RightClick();
    EXPECT_EQ(mouse.MouseState, MouseFree);
    EXPECT_FALSE(mouse.Captured);
    EXPECT_EQ(host.grabs, 0);
}

TEST_F(MouseTest, RightClickCapturesForTheModeAndReleases) {
    GiveTerrain();
    // Indexed by the number of the edit mode. Terrain alone is enough to capture in the third mode
    // too, even though no track is given here.
    const int16_t expected[3] = {MouseLook, MouseTerrain, MouseTrack};
    for (int16_t mode = 0; mode < 3; ++mode) {
        editor.EditMode = static_cast<EditModes>(mode);
        RightClick();
        EXPECT_EQ(mouse.MouseState, expected[mode]);
        EXPECT_TRUE(mouse.Captured);
        RightClick();
        EXPECT_EQ(mouse.MouseState, MouseFree);
        EXPECT_FALSE(mouse.Captured);
    }
    EXPECT_EQ(host.grabs, 3);
    EXPECT_EQ(host.ungrabs, 3);
}

TEST_F(MouseTest, CursorSpeedsAndDirectionsAtYawZero) {
    GiveTerrain();
    editor.EditMode = TerrainEditMode;
    RightClick();
    struct Case {
        int32_t modifier;
        float speed;
    };
    // Speeds are units of cursor travel per pixel: 8 pixels move it 2 units, 4 with Shift and 0.4
    // with Control. A modifier of -1 stands for no key and must not be used as an index.
    for (const Case c : {Case{-1, 0.25f}, Case{KeyShift, 0.5f}, Case{KeyControl, 0.05f}}) {
        editor.keys = {};
        if (c.modifier >= 0) editor.keys[static_cast<std::size_t>(c.modifier)] = true;
        editor.CursorPos = {0, 0, 0};
        mouse.ReferenceX = 100;
        mouse.ReferenceY = 100;
        Move(0, 8, 0);  // right: toward +X
        EXPECT_FLOAT_EQ(editor.CursorPos.x, 8 * c.speed);
        EXPECT_FLOAT_EQ(editor.CursorPos.z, 0.0f);
        Move(0, 0, 8);  // down: toward +Z
        EXPECT_FLOAT_EQ(editor.CursorPos.z, 8 * c.speed);
    }
    EXPECT_EQ(mouse.MouseState, MouseTerrain);
}

TEST_F(MouseTest, CursorHeightSnapsToTheTerrain) {
    GiveTerrain(-10.0f);  // below the dry floor of 0
    editor.EditMode = TerrainEditMode;
    RightClick();
    mouse.ReferenceX = mouse.ReferenceY = 100;
    Move(0, 4, 0);
    EXPECT_FLOAT_EQ(editor.CursorPos.y, -10.0f);
    // Far past the edge, so the next movement brings x back to the upper limit, one spacing short
    // of 512: 512 - 2 = 510.
    editor.CursorPos.x = 2000.0f;
    Move(0, 1, 0);
    EXPECT_FLOAT_EQ(editor.CursorPos.x, 510.0f);
}

TEST_F(MouseTest, LeftPressTakesOneUndoLevelAndUpwardDragRaises) {
    GiveTerrain(10.0f);
    editor.sculpt.SculptMode = SculptAbsolute;
    editor.sculpt.SculptSize = 1;
    editor.EditMode = TerrainEditMode;
    RightClick();
    MouseDown(mouse, editor, host, MouseLeft, 100, 100);
    EXPECT_EQ(editor.history.undo.size(), 1u);
    EXPECT_TRUE(editor.scene.doc.TerrainModified);
    EXPECT_EQ(host.refreshes, 1);
    MouseMove(mouse, editor, host, MouseLeft, 100, 90);  // 10 px upward in one movement
    const Terrain& t = editor.scene.terrain;
    EXPECT_FLOAT_EQ(t.Heights(256, 256), 11.0f);
    EXPECT_FLOAT_EQ(t.Heights(257, 255), 11.0f);
    EXPECT_FLOAT_EQ(t.Heights(258, 256), 10.0f);  // outside radius 1
    EXPECT_FLOAT_EQ(editor.mesh.Vertex(256, 256).y, 11.0f);
    EXPECT_FLOAT_EQ(editor.CursorPos.y, 11.0f);
    EXPECT_EQ(mouse.MouseState, MouseTerrainWait);
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_EQ(editor.history.undo.size(), 1u);  // still one level for the stroke
    // Press and release without moving: one more level, unchanged heights.
    MouseDown(mouse, editor, host, MouseLeft, 100, 100);
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_EQ(editor.history.undo.size(), 2u);
}

TEST_F(MouseTest, MouseLookTurnsRecentresAndRunsTheKeyboardStep) {
    GiveTerrain();
    RightClick();
    ASSERT_EQ(mouse.MouseState, MouseLook);
    mouse.ReferenceX = mouse.ReferenceY = 100;
    // 5 pixels at 0.2 degrees make 1 degree. The same movement also runs one keyboard step, so
    // held keys act while the mouse turns the view, and draws once.
    MouseMove(mouse, editor, host, 0, 95, 100);  // 5 px left: yaw +1
    EXPECT_NEAR(editor.camera.CameraYaw, 1.0f, 1e-5);
    EXPECT_EQ(mouse.MouseState, MouseLookWait);
    EXPECT_EQ(host.recentres, 1);
    EXPECT_EQ(host.keyboardSteps, 1);
    EXPECT_EQ(host.draws, 1);
    EXPECT_FALSE(mouse.LookFlag);
    MouseMove(mouse, editor, host, 0, 100, 100);  // swallowed
    EXPECT_EQ(mouse.MouseState, MouseLook);
    EXPECT_EQ(host.draws, 1);
    MouseDown(mouse, editor, host, MouseLeft, 100, 100);
    EXPECT_TRUE(host.fly);
    MouseUp(mouse, editor, host, MouseLeft);
    EXPECT_FALSE(host.fly);
}

struct TrackMoveTest : MouseTest {
    // A traced track whose checked points lie at the given x and y.
    void GiveTrack(float x, float y) {
        TracedSegment seg;
        seg.PointCount = 3;
        seg.Points.resize(3);
        for (auto& p : seg.Points) p.Position = {x, y, 0};
        // With x at 219 this point lies at 319, far past the limit of 220; the moves that are
        // expected to fit would be refused if it were checked.
        seg.Points[2].Position = {x + 100, y + 100, 0};  // the last point is not checked
        editor.trace.Segments = {seg};
        editor.scene.track.Vertices.resize(1);
        editor.scene.track.Vertices[0].Position = {x, y, 0};
        editor.scene.track.Foundations.resize(1);
        editor.scene.track.Foundations[0].Position = {x, 0, 0};
        editor.scene.doc.TrackLoaded = true;
    }
};

TEST_F(TrackMoveTest, RefusedPastTheBounds) {
    GiveTrack(219.0f, 149.0f);
    TrackData& track = editor.scene.track;
    // 219 + 2 = 221 passes 220, and below 149 + 2 = 151 passes 150. A refused move changes
    // nothing, so the second starts from the same place as the first.
    EXPECT_FALSE(MoveTrack(track, editor.trace, editor.scene.doc, 2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(track.Vertices[0].Position.x, 219.0f);
    EXPECT_FALSE(MoveTrack(track, editor.trace, editor.scene.doc, 0.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(track.Vertices[0].Position.y, 149.0f);
    // Exactly onto the limits is allowed; west stays possible.
    EXPECT_TRUE(MoveTrack(track, editor.trace, editor.scene.doc, 1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(track.Vertices[0].Position.x, 220.0f);
    EXPECT_FLOAT_EQ(track.Vertices[0].Position.y, 150.0f);
    EXPECT_FLOAT_EQ(track.Foundations[0].Position.y, 0.0f);  // foundations keep their height
}

TEST_F(TrackMoveTest, ARefusedMoveSaysWhichBoundItWouldPass) {
    GiveTrack(219.0f, 2.0f);
    const struct {
        float dx, dy, dz;
        TrackMoveCheck check;
    } cases[] = {
        {2.0f, 0.0f, 0.0f, TrackMoveCheck::OutsideSceneArea}, {0.0f, 0.0f, -221.0f, TrackMoveCheck::OutsideSceneArea},
        {0.0f, -1.5f, 0.0f, TrackMoveCheck::BelowLowest},     {0.0f, 149.0f, 0.0f, TrackMoveCheck::AboveHighest},
        {-5.0f, -1.0f, 5.0f, TrackMoveCheck::Fits},
    };
    // From (219, 2, 0): x 221 passes 220, z -221 passes -220, y 2 - 1.5 = 0.5 is below 1 and y 151
    // is above 150. The last ends at (214, 1, 5), exactly on the lowest height, which still fits.
    for (const auto& c : cases) EXPECT_EQ(CheckTrackMove(editor.trace, c.dx, c.dy, c.dz), c.check) << c.dx << c.dy;
    TrackMoveCheck why = TrackMoveCheck::Fits;
    EXPECT_FALSE(MoveTrack(editor.scene.track, editor.trace, editor.scene.doc, 0.0f, -1.5f, 0.0f, &why));
    EXPECT_EQ(why, TrackMoveCheck::BelowLowest);
    EXPECT_EQ(TrackMoveRefusal(TrackMoveCheck::Fits), "");

    // Pushed by the mouse: the window is told in words, once per refused movement.
    editor.EditMode = TrackMoveMode;
    RightClick();
    mouse.ReferenceX = mouse.ReferenceY = 100;
    // Sideways travel is 0.25 units a pixel, so 40 pixels ask for 10, and 219 + 10 = 229.
    MouseMove(mouse, editor, host, 0, 140, 100);  // east, by 10 units: past X 220
    ASSERT_EQ(host.refusals.size(), 1u);
    EXPECT_EQ(host.refusals[0],
              "Track not moved: it would leave the simulator's scene area (X and Z from -220 to 220).");
    EXPECT_FLOAT_EQ(editor.scene.track.Vertices[0].Position.x, 219.0f);
    // Set by hand to the active state so that the next movement is acted on and not swallowed as
    // the re-centring one.
    mouse.MouseState = MouseTrack;
    // With the left button held, vertical travel changes the height by 0.1 a pixel: 20 pixels down
    // ask for 2 - 2 = 0.
    MouseMove(mouse, editor, host, MouseLeft, 100, 120);  // dragged down by 2: below Y 1
    ASSERT_EQ(host.refusals.size(), 2u);
    EXPECT_EQ(host.refusals[1], "Track not moved: it would go below the lowest height (Y 1).");
    mouse.MouseState = MouseTrack;
    MouseMove(mouse, editor, host, MouseLeft, 100, 95);  // up by 0.5: fits, nothing said
    EXPECT_EQ(host.refusals.size(), 2u);
    EXPECT_FLOAT_EQ(editor.scene.track.Vertices[0].Position.y, 2.5f);
}

TEST_F(MouseTest, EscapeLeavesAnyCapturedState) {
    GiveTerrain();
    for (const EditModes mode : {CameraMoveMode, TerrainEditMode}) {
        editor.EditMode = mode;
        RightClick();
        ASSERT_TRUE(mouse.Captured);
        host.fly = true;
        // Escape must end the mouse fly as well as the capture, or the camera would go on flying
        // with a free pointer.
        EscapeCapture(mouse, host);
        EXPECT_FALSE(mouse.Captured);
        EXPECT_EQ(mouse.MouseState, MouseFree);
        EXPECT_FALSE(host.fly);
    }
    const int ungrabs = host.ungrabs;
    EscapeCapture(mouse, host);  // nothing captured: nothing happens
    EXPECT_EQ(host.ungrabs, ungrabs);
    RightClick();  // and a right click captures again
    EXPECT_TRUE(mouse.Captured);
}

TEST_F(TrackMoveTest, DragUpByMouseAndIgnoredWithoutTrack) {
    GiveTrack(0.0f, 10.0f);
    editor.EditMode = TrackMoveMode;
    RightClick();
    ASSERT_EQ(mouse.MouseState, MouseTrack);
    mouse.ReferenceX = mouse.ReferenceY = 100;
    // 20 pixels up at 0.1 a pixel raise the track by 2, from 10 to 12.
    MouseMove(mouse, editor, host, MouseLeft, 100, 80);
    EXPECT_FLOAT_EQ(editor.scene.track.Vertices[0].Position.y, 12.0f);
    EXPECT_EQ(mouse.MouseState, MouseTrackWait);
    editor.scene.doc.TrackLoaded = false;
    mouse.MouseState = MouseTrack;
    const int draws = host.draws;
    // With the track gone the movement is dropped: nothing is drawn and the machine stays out of
    // the waiting state, so the next real movement would not be swallowed.
    MouseMove(mouse, editor, host, MouseLeft, 100, 60);
    EXPECT_EQ(mouse.MouseState, MouseTrack);
    EXPECT_EQ(host.draws, draws);
}

}  // namespace
}  // namespace zq
