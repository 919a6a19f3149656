#pragma once

// Camera and keyboard navigation: the held-key table, the speed rule, the
// continuous movement keys, the camera limits and the above-ground rule,
// mouse look, the Enter key's cursor placement and the position read-out
// texts. Plain functions on plain state; the main window's timers call them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/RenderTypes.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

struct RidePose;

// One entry per key code 0..255, true while the key is held.
using KeyDownTable = std::array<bool, 256>;

// The key codes the editor binds (the classic virtual-key numbering).
enum KeyCodes : int32_t {
    KeyBack = 8,
    KeyEnter = 13,
    KeyEscape = 27,
    KeyShift = 16,
    KeyControl = 17,
    KeyMenu = 18,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    Key1 = 49,
    Key6 = 54,
    KeyA = 65,
    KeyB = 66,
    KeyC = 67,
    KeyD = 68,
    KeyF = 70,
    KeyI = 73,
    KeyM = 77,
    KeyP = 80,
    KeyR = 82,
    KeyS = 83,
    KeyV = 86,
    KeyW = 87,
    KeyX = 88,
    KeyZ = 90,
    KeyF2 = 113,
    KeyF5 = 116,
    KeyF12 = 123,
};

// Movement per tick (units, or degrees for the arrow keys): Shift 5, else
// Ctrl 0.1, else B 20, otherwise 1.
float KeySpeed(const KeyDownTable& keys);

// The held continuous keys (W S A D, Page Up/Down, arrows) applied once, in
// their fixed order. True when any of them is held.
bool StepCameraKeys(const KeyDownTable& keys, CameraState& camera);

// Moves the camera by `v` in its own frame (yaw, then pitch).
void MoveCameraAlongView(CameraState& camera, const Vector3D& v);

// The camera limits (X, Y, Z) and, with a terrain and `stayAbove`, the floor
// of 5 units above the ground under the camera (never below 5).
void HoldCamera(CameraState& camera, const Terrain& terrain, const DocumentState& doc, bool stayAbove);

// The one-shot keys held, in the order they act (Space, 1..6, Enter, Z, X,
// C, V, F, M, I, F5, F2, F12); each returned entry is cleared.
std::vector<int32_t> TakeOneShotKeys(KeyDownTable& keys);

// A key that acts once per press (the keys above, R and P) rather than every
// tick while held: it acts on the press itself, so a quick tap is never lost.
bool IsOneShotKey(int32_t code);

// The optional sculpt-mode toggle key; taken after the others.
bool TakeKey(KeyDownTable& keys, int32_t code);

bool AnyKeyDown(const KeyDownTable& keys);

// One tick of flying with a mouse button held: forward for the left button
// (1), backward for the middle (4); then the limits as for the keys.
void MouseFlyStep(const KeyDownTable& keys, int32_t pressButton, CameraState& camera, const Terrain& terrain,
                  const DocumentState& doc, bool stayAbove);

// Mouse look by dx, dy pixels (previous minus current). Only mouse look
// wraps the yaw into 0..360. True when an angle changed.
bool LookByMouse(CameraState& camera, float dx, float dy);

// After a terrain is made or imported: the camera south of the terrain's
// middle and above its highest point, looking north and down at the middle,
// so the new ground is in view rather than around the camera.
void PlaceCameraOverTerrain(CameraState& camera, const Terrain& terrain);

// The ride camera at one point of the ride: the eye and the rider's view
// angles, roll included.
CameraState RideCameraState(const RidePose& pose);

// The Enter key: the cursor 50 units ahead of the camera on the ground plane,
// held in the terrain square, its height taken from the terrain.
void MoveCursorIntoView(Vector3D& cursor, const CameraState& camera, const Terrain& terrain);

// The height at the control point nearest world (x, z), indices clamped to
// [0, PointsX] and [0, PointsZ] (and to the grid's storage).
float HeightUnder(const Terrain& terrain, float x, float z);

// "000.00": three integer digits at least, two decimals, "-" in front of
// negative values (-5.5 gives "-005.50").
std::string FormatPosition(float value);

// End of the compass needle in a w x h box, from its centre; at yaw 0 it
// points straight up.
struct NeedleEnd {
    double x = 0.0;
    double y = 0.0;
};
NeedleEnd CompassNeedle(float yaw, double w, double h);

}  // namespace zq
