// Camera and keyboard rules, driven by calling the step functions directly.
#include <gtest/gtest.h>

#include <cmath>

#include "editing/EditFixture.h"
#include "workflow/mCamera.h"

namespace zq {
namespace {

// Held keys and mouse movements are turned into camera positions and angles, with the step
// functions called directly and their results compared with worked numbers. Yaw 0 faces -Z, yaw 90
// faces -X, and a positive pitch looks up. StepCameraKeys moves and turns, HoldCamera applies the
// limits and the ground floor, and MouseFlyStep does both moving and holding in one call. On each
// axis a terrain point lies at -512 plus its index times the spacing.
KeyDownTable Keys(std::initializer_list<int32_t> held) {
    KeyDownTable k{};
    for (int32_t c : held) k[static_cast<std::size_t>(c)] = true;
    return k;
}

CameraState CameraAt(float x, float y, float z, float yaw = 0.0f, float pitch = 0.0f) {
    CameraState c;
    c.CameraPos = {x, y, z};
    c.CameraYaw = yaw;
    c.CameraPitch = pitch;
    return c;
}

struct MoveCase {
    const char* name;
    std::initializer_list<int32_t> keys;
    Vector3D expected;  // from (0, 100, 0) at yaw 0, pitch 0
};

// A step is 1 unit, 5 with Shift, 0.1 with Control and 20 with B. The modifiers do not multiply:
// Shift wins over Control, and Control over B, so W with all three held goes from z 0 to -5.
TEST(KeyboardStep, MovementKeysAtEverySpeed) {
    const MoveCase cases[] = {
        {"W", {KeyW}, {0, 100, -1}},
        {"S", {KeyS}, {0, 100, 1}},
        {"A", {KeyA}, {-1, 100, 0}},
        {"D", {KeyD}, {1, 100, 0}},
        {"PageUp", {KeyPageUp}, {0, 101, 0}},
        {"PageDown", {KeyPageDown}, {0, 99, 0}},
        {"W+B", {KeyW, KeyB}, {0, 100, -20}},
        {"W+Ctrl", {KeyW, KeyControl}, {0, 100, -0.1f}},
        {"W+Shift", {KeyW, KeyShift}, {0, 100, -5}},
        {"Shift beats Ctrl and B", {KeyW, KeyShift, KeyControl, KeyB}, {0, 100, -5}},
        {"Ctrl beats B", {KeyPageUp, KeyControl, KeyB}, {0, 100.1f, 0}},
    };
    for (const MoveCase& c : cases) {
        CameraState cam = CameraAt(0, 100, 0);
        EXPECT_TRUE(StepCameraKeys(Keys(c.keys), cam)) << c.name;
        EXPECT_NEAR(cam.CameraPos.x, c.expected.x, 1e-5) << c.name;
        EXPECT_NEAR(cam.CameraPos.y, c.expected.y, 1e-4) << c.name;
        EXPECT_NEAR(cam.CameraPos.z, c.expected.z, 1e-5) << c.name;
    }
}

TEST(KeyboardStep, ForwardFollowsTheViewIncludingPitch) {
    CameraState cam = CameraAt(0, 100, 0, 90.0f, 30.0f);  // facing -X, looking up
    // The 20 units of B are split by the pitch: 20 * cos 30 = 17.32 toward -X and 20 * sin 30 = 10
    // upward, so y goes from 100 to 110.
    StepCameraKeys(Keys({KeyW, KeyB}), cam);
    EXPECT_NEAR(cam.CameraPos.x, -20 * std::cos(30 * M_PI / 180), 1e-3);
    EXPECT_NEAR(cam.CameraPos.y, 100 + 20 * std::sin(30 * M_PI / 180), 1e-3);
    EXPECT_NEAR(cam.CameraPos.z, 0, 1e-3);
}

// Right lowers the yaw and Left raises it, by 1 degree, or 5 with Shift. The keys leave -0.5 and
// 360.5 as they are, whereas LookByMouse brings the yaw back into one turn.
TEST(KeyboardStep, ArrowKeysTurnWithoutWrapping) {
    CameraState cam = CameraAt(0, 10, 0, 0.5f);
    StepCameraKeys(Keys({KeyRight}), cam);
    EXPECT_FLOAT_EQ(cam.CameraYaw, -0.5f);
    StepCameraKeys(Keys({KeyUp, KeyShift}), cam);
    EXPECT_FLOAT_EQ(cam.CameraPitch, 5.0f);
    cam.CameraYaw = 359.5f;
    StepCameraKeys(Keys({KeyLeft}), cam);
    EXPECT_FLOAT_EQ(cam.CameraYaw, 360.5f);
    EXPECT_FALSE(StepCameraKeys(Keys({KeyZ}), cam));
}

TEST(KeyboardStep, CameraLimits) {
    Terrain t = test::MakeTerrain(257, 257);
    t.SpacingX = 4.0f;
    t.SpacingZ = 2.0f;
    DocumentState doc;
    CameraState cam = CameraAt(600, 900, -700);
    // The upper limits stop one spacing short of 512, so x ends at 512 - 4 = 508 here and z at 512
    // - 2 = 510 in the next call. The lower limit is -512 on both axes, and height is held between
    // -10 and 512.
    HoldCamera(cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.x, 508.0f);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 512.0f);
    EXPECT_FLOAT_EQ(cam.CameraPos.z, -512.0f);
    cam = CameraAt(-600, -50, 600);
    HoldCamera(cam, t, doc, true);  // no terrain present: no floor
    EXPECT_FLOAT_EQ(cam.CameraPos.x, -512.0f);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, -10.0f);
    EXPECT_FLOAT_EQ(cam.CameraPos.z, 510.0f);
}

TEST(KeyboardStep, AboveGroundFloor) {
    // Spacing 1: the camera at world (0, 0) stands on control point (512, 512).
    Terrain t = test::MakeTerrain(600, 600, -10.0f, true);
    t.Heights(512, 512) = 20.0f;
    DocumentState doc;
    doc.TerrainPresent = true;
    CameraState cam = CameraAt(0, 0, 0);
    // The floor is 5 above the ground: 20 + 5 = 25.
    HoldCamera(cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 25.0f);
    cam = CameraAt(10, 0, 0);  // deep water: never below 5
    // Ground at -10 would put the floor at -5, but the floor itself is not let under 5.
    HoldCamera(cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 5.0f);
    cam = CameraAt(10, -8, 0);  // the rule off
    // Without the floor only the general lower limit of -10 is left, and -8 is above it.
    HoldCamera(cam, t, doc, false);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, -8.0f);
}

TEST(KeyboardStep, OneShotKeysAreTakenOnceInTheirOrder) {
    KeyDownTable k = Keys({KeyF12, KeyZ, KeySpace, 51, KeyW});
    // The table records which keys are held, not when they went down, so the order comes from the
    // function. Taken keys are cleared in the table, which is why the second call finds none.
    const std::vector<int32_t> taken = TakeOneShotKeys(k);
    EXPECT_EQ(taken, (std::vector<int32_t>{KeySpace, 51, KeyZ, KeyF12}));
    EXPECT_TRUE(TakeOneShotKeys(k).empty());
    EXPECT_TRUE(k[KeyW]);  // continuous keys stay held
    EXPECT_TRUE(AnyKeyDown(k));
    k[KeyW] = false;
    EXPECT_FALSE(AnyKeyDown(k));
}

TEST(KeyboardStep, OneShotKeysAreTheEditingKeysNotTheMovingOnes) {
    for (int32_t code : std::initializer_list<int32_t>{KeySpace, 49, 54, KeyEnter, KeyZ, KeyX, KeyC, KeyV, KeyF, KeyM,
                                                       KeyI, KeyF5, KeyF2, KeyF12, KeyR})
        EXPECT_TRUE(IsOneShotKey(code)) << code;
    for (int32_t code :
         std::initializer_list<int32_t>{KeyW, KeyS, KeyA, KeyD, KeyPageUp, KeyPageDown, KeyUp, KeyDown, KeyLeft,
                                        KeyRight, KeyShift, KeyControl, KeyB, 48, 55, KeyEscape})
        EXPECT_FALSE(IsOneShotKey(code)) << code;
}

// Where the view from `camera` meets the height `y`, walking along it.
Vector3D ViewMeetsHeight(CameraState camera, float y) {
    // The camera is a copy, so the caller's view stays put. A step is half a unit along the view;
    // 4000 of them, 2000 units, end the loop for a view that never comes down to y.
    for (int i = 0; i < 4000 && camera.CameraPos.y > y; ++i) MoveCameraAlongView(camera, Vector3D{0, 0, -0.5f});
    return camera.CameraPos;
}

TEST(CameraOverTerrain, AboveTheHighestPointLookingDownAtTheMiddle) {
    struct Case {
        const char* name;
        int32_t points;
        float spacing;
    } cases[] = {{"whole square", 129, 8.0f}, {"small grid", 21, 2.0f}, {"odd spacing", 100, 10.0f}};
    for (const Case& c : cases) {
        Terrain t = test::MakeTerrain(c.points, c.points, 12.0f);
        t.SpacingX = t.SpacingZ = c.spacing;
        // A tall hill in the middle, where the design's reset put the camera inside it.
        const std::size_t mid = static_cast<std::size_t>(c.points / 2);
        for (std::size_t z = mid - 2; z <= mid + 2; ++z)
            for (std::size_t x = mid - 2; x <= mid + 2; ++x) t.Heights(z, x) = 140.0f;
        t.Heights(0, 0) = std::nanf("");  // a damaged height is no highest point
        CameraState cam;
        PlaceCameraOverTerrain(cam, t);
        // Half the grid's length from its edge at -512: 129 points at 8 give 0, 21 at 2 give -492
        // and 100 at 10 give -17.
        const float middle = -512.0f + (c.points - 1) * c.spacing / 2;
        EXPECT_GT(cam.CameraPos.y, 145.0f) << c.name;
        EXPECT_LE(cam.CameraPos.y, 512.0f) << c.name;
        EXPECT_LT(cam.CameraPitch, 0.0f) << c.name;  // looking down
        EXPECT_FLOAT_EQ(cam.CameraYaw, 0.0f) << c.name;
        EXPECT_GT(cam.CameraPos.z, middle) << c.name;  // south of the middle, facing north
        EXPECT_LE(cam.CameraPos.z, 512.0f - c.spacing) << c.name;
        // The line of sight comes down onto the middle of the terrain.
        const Vector3D seen = ViewMeetsHeight(cam, 140.0f);
        EXPECT_NEAR(seen.x, middle, 1.0f) << c.name;
        EXPECT_NEAR(seen.z, middle, 3 * c.spacing) << c.name;
    }
}

TEST(MouseLook, PixelsToDegreesAndYawWrap) {
    CameraState cam = CameraAt(0, 10, 0, 359.9f, 0.0f);
    // A pixel is 0.2 degrees: 359.9 + 0.2 = 360.1 wraps to 0.1, and one pixel back from there
    // gives 359.9 again.
    EXPECT_TRUE(LookByMouse(cam, 1.0f, 0.0f));
    EXPECT_NEAR(cam.CameraYaw, 0.1f, 1e-3);
    EXPECT_TRUE(LookByMouse(cam, -1.0f, 2.0f));
    EXPECT_NEAR(cam.CameraYaw, 359.9f, 1e-3);
    EXPECT_NEAR(cam.CameraPitch, 0.4f, 1e-6);
    cam.CameraYaw = 359.8f;
    LookByMouse(cam, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(cam.CameraYaw, 0.0f);  // exactly 360 becomes 0
    EXPECT_FALSE(LookByMouse(cam, 0.0f, 0.0f));
}

TEST(MouseFly, LeftForwardMiddleBackWithLimits) {
    Terrain t = test::MakeTerrain(10, 10);
    DocumentState doc;
    CameraState cam = CameraAt(0, 10, 0);
    // Button 1 flies forward and 4 flies back, at the speed the held keys choose: 20 with B to z
    // -20, then 1 back to -19. Button 2 moves nothing.
    MouseFlyStep(Keys({KeyB}), 1, cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.z, -20.0f);
    MouseFlyStep(Keys({}), 4, cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.z, -19.0f);
    cam.CameraPos.y = 900.0f;  // limits apply even without movement
    MouseFlyStep(Keys({}), 2, cam, t, doc, true);
    EXPECT_FLOAT_EQ(cam.CameraPos.y, 512.0f);
}

TEST(EnterKey, MovesTheCursorFiftyAheadOntoTheGround) {
    Terrain t = test::MakeTerrain(600, 600, 3.0f);
    t.Heights(462, 512) = 7.5f;  // world (0, -50)
    CameraState cam = CameraAt(0, 10, 0);
    Vector3D cursor{100, 100, 100};
    MoveCursorIntoView(cursor, cam, t);
    EXPECT_FLOAT_EQ(cursor.x, 0.0f);
    EXPECT_FLOAT_EQ(cursor.z, -50.0f);
    EXPECT_FLOAT_EQ(cursor.y, 7.5f);
    cam = CameraAt(-500, 10, 0, 270.0f);  // facing +X... pointing west of the edge is held
    cam.CameraYaw = 90.0f;                // facing -X: 50 ahead is past -512
    MoveCursorIntoView(cursor, cam, t);
    EXPECT_FLOAT_EQ(cursor.x, -512.0f);
}

TEST(PositionDisplay, PatternAndCompass) {
    const std::pair<float, const char*> cases[] = {{-5.5f, "-005.50"},   {123.456f, "123.46"}, {0.0f, "000.00"},
                                                   {-512.0f, "-512.00"}, {7.0f, "007.00"},     {1234.5f, "1234.50"}};
    // At least three digits stand before the point, with the sign in front of the zeros, and the
    // second decimal is rounded; longer numbers such as 1234.5 are not cut.
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatPosition(v), text) << v;

    // The needle turns about (14, 14) in a 28 by 28 box with y growing downward, so pointing up
    // ends at y 0.
    NeedleEnd up = CompassNeedle(0.0f, 28, 28);
    EXPECT_NEAR(up.x, 14, 1e-9);
    EXPECT_NEAR(up.y, 0, 1e-9);
    NeedleEnd west = CompassNeedle(90.0f, 28, 28);  // yaw 90 faces -X: the needle points left
    EXPECT_NEAR(west.x, 0, 1e-9);
    EXPECT_NEAR(west.y, 14, 1e-9);
}

}  // namespace
}  // namespace zq
