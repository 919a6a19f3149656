#pragma once

// The mouse state machine of the 3D view: capture by right click, mouse look,
// pushing the terrain cursor, the sculpt stroke (one undo level per left
// press) and the track move. The window side (grabbing the pointer, warping
// it, timers, drawing) is behind MouseHost so the rules can be driven directly.

#include <cstdint>
#include <string>

#include "geometry/TrackTrace.h"
#include "scene/SceneModel.h"
#include "workflow/Editor.h"
#include "workflow/mCamera.h"

namespace zq {

enum MouseButtons : int16_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 4 };

// 0 free; 1/2 camera look (2: waiting for the movement the re-centring
// makes); 3/4 terrain cursor and sculpting; 5/6 track move.
enum MouseStates : int16_t {
    MouseFree = 0,
    MouseLook = 1,
    MouseLookWait = 2,
    MouseTerrain = 3,
    MouseTerrainWait = 4,
    MouseTrack = 5,
    MouseTrackWait = 6,
};

enum class TrackMoveCheck { Fits, OutsideSceneArea, BelowLowest, AboveHighest };

struct MouseMachine {
    MouseStates MouseState = MouseFree;
    float ReferenceX = 0.0f;
    float ReferenceY = 0.0f;
    int16_t PressButton = 0;
    bool LookFlag = false;  // a mouse-look movement draws itself; KeyboardStep must not
    bool Captured = false;
    bool RightDragged = false;  // Pointer: the right button looked around, so its release captures nothing
};

// What the state machine asks of the window.
class MouseHost {
public:
    virtual ~MouseHost() = default;
    virtual void GrabPointer() = 0;    // capture the mouse and hide the pointer
    virtual void UngrabPointer() = 0;  // release and show it
    virtual void Recentre() = 0;       // pointer to the centre of the main window
    virtual void KeyboardStep() = 0;
    virtual bool MouseFlyRunning() const = 0;
    virtual void SetMouseFly(bool running) = 0;
    virtual void RefreshUI() = 0;
    virtual void DrawMovement() = 0;  // position read-out, a frame, pending events
    // The 3D view's size in pixels (the pointer's coordinates are in them);
    // false where there is no view to point into.
    virtual bool ViewSize(double& width, double& height) const {
        (void)width;
        (void)height;
        return false;
    }
    // A track move was refused; `message` says so in words for the status area.
    virtual void TrackMoveRefused(const std::string& message) { (void)message; }
};

void CaptureMouse(MouseMachine& mouse, MouseHost& host);
void ReleaseMouse(MouseMachine& mouse, MouseHost& host);

// Escape: any captured state is left, as by a second right click.
void EscapeCapture(MouseMachine& mouse, MouseHost& host);

void MouseDown(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t button, float x, float y);
void MouseUp(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t button);
// `buttons`: the MouseButtons held during the movement, or-ed together.
void MouseMove(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t buttons, float x, float y);

// Cursor and track movement per pixel: Shift 0.5, else Ctrl 0.05, else 0.25.
float CursorSpeed(const KeyDownTable& keys);

// Holds the cursor inside the terrain square and above its floor, then sets
// its height to the terrain's at its control point.
void HoldCursor(Vector3D& cursor, const Terrain& terrain);

// Shifts the whole track (vertices and handles, foundations in X and Z only,
// free nodes) and traces it again. Refused, changing nothing, when any
// checked traced point would leave X/Z -220..220 or Y 1..150. True when moved.
// `refused`, when given, is set to the reason a refused move was refused.
bool MoveTrack(TrackData& track, TrackTrace& trace, const DocumentState& doc, float dx, float dy, float dz,
               TrackMoveCheck* refused = nullptr);

// Whether a move by (dx, dy, dz) keeps every checked traced point inside the
// bounds, and if not the first bound it would pass.
TrackMoveCheck CheckTrackMove(const TrackTrace& trace, float dx, float dy, float dz);

// The status-area text for a refused move; empty for one that fits.
std::string TrackMoveRefusal(TrackMoveCheck check);

}  // namespace zq
