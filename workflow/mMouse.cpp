#include "workflow/mMouse.h"

#include <algorithm>
#include <cmath>

#include "editing/History.h"
#include "editing/Sculpt.h"
#include "scene/World.h"
#include "workflow/PointerEditing.h"

namespace zq {

namespace {

constexpr double kDegToRadApprox = 0.0174532925;
constexpr float kTrackLimitXZ = static_cast<float>(kSceneAreaHalf);
constexpr float kTrackLowY = 1.0f;
constexpr float kTrackHighY = kHeightCeiling;

bool Inside(float v, float lo, float hi) { return v >= lo && v <= hi; }

void Shift(Vector3D& p, float dx, float dy, float dz) {
    p.x += dx;
    p.y += dy;
    p.z += dz;
}

}  // namespace

// Tests X and Z before height at each point and stops at the first point that fails, so the reason
// returned belongs to that point even if later ones break other bounds.
TrackMoveCheck CheckTrackMove(const TrackTrace& trace, float dx, float dy, float dz) {
    for (const TracedSegment& seg : trace.Segments) {
        // The smaller of the two counts keeps the index inside Points. It is signed, so a count of
        // 0 or 1 makes count - 2 negative and the loop does not run. With 5 points, indices 0 and
        // 2 are tested.
        const int32_t count = std::min<int32_t>(seg.PointCount, static_cast<int32_t>(seg.Points.size()));
        for (int32_t i = 0; i <= count - 2; i += 2) {
            const Vector3D& p = seg.Points[static_cast<std::size_t>(i)].Position;
            const float x = static_cast<float>(static_cast<double>(p.x) + dx);
            const float y = static_cast<float>(static_cast<double>(p.y) + dy);
            const float z = static_cast<float>(static_cast<double>(p.z) + dz);
            if (!Inside(x, -kTrackLimitXZ, kTrackLimitXZ) || !Inside(z, -kTrackLimitXZ, kTrackLimitXZ))
                return TrackMoveCheck::OutsideSceneArea;
            // The negated comparison also refuses a NaN, which a plain y < limit would let
            // through.
            if (!(y >= kTrackLowY)) return TrackMoveCheck::BelowLowest;
            if (!(y <= kTrackHighY)) return TrackMoveCheck::AboveHighest;
        }
    }
    return TrackMoveCheck::Fits;
}

// The limits are written out in these texts, so they must be changed together with the constants
// that CheckTrackMove uses.
std::string TrackMoveRefusal(TrackMoveCheck check) {
    switch (check) {
        case TrackMoveCheck::OutsideSceneArea:
            return "Track not moved: it would leave the simulator's scene area (X and Z from -220 to 220).";
        case TrackMoveCheck::BelowLowest:
            return "Track not moved: it would go below the lowest height (Y 1).";
        case TrackMoveCheck::AboveHighest:
            return "Track not moved: it would go above the highest height (Y 150).";
        case TrackMoveCheck::Fits:
            break;
    }
    return {};
}

namespace {

// States 3 and 5 move by the pointer's offset from the reference point.
void MoveCursorByMouse(Editor& editor, float dx, float dy) {
    const double s = CursorSpeed(editor.keys);
    const double yaw = editor.camera.CameraYaw * kDegToRadApprox;
    Vector3D& c = editor.CursorPos;
    if (dx != 0.0f) {
        // Pointer right and pointer down become two perpendicular directions turned by the yaw. At
        // yaw 0 and speed 0.25, 10 pixels right add 2.5 to X and 10 pixels down add 2.5 to Z; at
        // yaw 90 the same 10 pixels right take 2.5 from Z instead.
        c.x = static_cast<float>(c.x + dx * s * std::cos(yaw));
        c.z = static_cast<float>(c.z - dx * s * std::sin(yaw));
    }
    if (dy != 0.0f) {
        c.x = static_cast<float>(c.x + dy * s * std::sin(yaw));
        c.z = static_cast<float>(c.z + dy * s * std::cos(yaw));
    }
}

// A move that was refused says why, instead of doing nothing.
// With the Pointer option, Terrain Edit Mode points at the ground while the
// mouse is free: the cursor follows the ground under the pointer, the left
// button paints, a right-drag looks around (a right click still captures).
bool PointerRules(const MouseMachine& mouse, const Editor& editor) {
    return editor.settings.Pointer && editor.EditMode == TerrainEditMode && mouse.MouseState == MouseFree &&
           !mouse.Captured && editor.scene.doc.TerrainPresent;
}

bool PointAt(const Editor& editor, const MouseHost& host, float x, float y, Vector3D& at) {
    double w = 0.0, h = 0.0;
    return host.ViewSize(w, h) && GroundUnderPointer(editor, x, y, w, h, at);
}

void PointerDown(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t button, float x, float y) {
    mouse.RightDragged = false;
    if (button != MouseLeft) return;
    Vector3D at;
    if (!PointAt(editor, host, x, y, at)) return;
    PutCursorAt(editor, at);
    if (editor.keys[KeyControl] && editor.brushes.brush.Kind == BrushKind::Clone)
        SetCloneSource(editor, at);
    else
        BeginPointerStroke(editor, at, editor.keys[KeyShift]);
    host.RefreshUI();
    host.DrawMovement();
}

void PointerMove(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t buttons, float x, float y) {
    if (buttons == MouseRight) {
        if (LookByMouse(editor.camera, mouse.ReferenceX - x, mouse.ReferenceY - y)) mouse.RightDragged = true;
        mouse.ReferenceX = x;
        mouse.ReferenceY = y;
        host.DrawMovement();
        return;
    }
    Vector3D at;
    if (!PointAt(editor, host, x, y, at)) return;  // over the sky: the cursor stays
    if (buttons == MouseLeft) ContinuePointerStroke(editor, at);
    PutCursorAt(editor, at);
    host.DrawMovement();
}

// A move that was refused says why, instead of doing nothing.
void ReportRefusal(MouseHost& host, TrackMoveCheck why) {
    if (why != TrackMoveCheck::Fits) host.TrackMoveRefused(TrackMoveRefusal(why));
}

// One move through the document door: moves while the pointer is held are
// one step of the history.
bool MoveTrackBy(EditorDocument& document, float dx, float dy, float dz, TrackMoveCheck* refused) {
    const DocumentState& doc = document.scene.doc;
    return MoveTrackThroughDoor(document.Door(), [&](TrackData& track, TrackTrace& trace) {
        return MoveTrack(track, trace, doc, dx, dy, dz, refused);
    });
}

void MoveTrackByMouse(Editor& editor, MouseHost& host, float dx, float dy) {
    const double s = CursorSpeed(editor.keys);
    const double yaw = editor.camera.CameraYaw * kDegToRadApprox;
    TrackMoveCheck refused = TrackMoveCheck::Fits;
    if (dx != 0.0f)
        MoveTrackBy(editor, static_cast<float>(dx * s * std::cos(yaw)), 0.0f,
                    static_cast<float>(-dx * s * std::sin(yaw)), &refused);
    if (dy != 0.0f)
        MoveTrackBy(editor, static_cast<float>(dy * s * std::sin(yaw)), 0.0f,
                    static_cast<float>(dy * s * std::cos(yaw)), &refused);
    ReportRefusal(host, refused);
}

}  // namespace

float CursorSpeed(const KeyDownTable& keys) {
    if (keys[KeyShift]) return 0.5f;
    if (keys[KeyControl]) return 0.05f;
    return 0.25f;
}

// Captured pairs the host calls: a repeated capture or release does nothing, so one grab is
// matched by one ungrab.
void CaptureMouse(MouseMachine& mouse, MouseHost& host) {
    if (mouse.Captured) return;
    host.GrabPointer();
    mouse.Captured = true;
}

void ReleaseMouse(MouseMachine& mouse, MouseHost& host) {
    if (!mouse.Captured) return;
    host.UngrabPointer();
    mouse.Captured = false;
}

void EscapeCapture(MouseMachine& mouse, MouseHost& host) {
    if (mouse.MouseState == MouseFree && !mouse.Captured) return;
    ReleaseMouse(mouse, host);
    mouse.MouseState = MouseFree;
    host.SetMouseFly(false);
}

void MouseDown(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t button, float x, float y) {
    mouse.ReferenceX = x;
    mouse.ReferenceY = y;
    mouse.PressButton = button;
    mouse.LookFlag = false;
    const MouseStates st = mouse.MouseState;
    if (PointerRules(mouse, editor)) {
        PointerDown(mouse, editor, host, button, x, y);
        return;
    }
    if ((button == MouseLeft || button == MouseMiddle) && (st == MouseLook || st == MouseLookWait))
        host.SetMouseFly(true);
    if (button == MouseLeft && (st == MouseTerrain || st == MouseTerrainWait)) {
        // Every sculpt stroke is one undo level, moved or not.
        BeginStroke(editor.Door());
        host.RefreshUI();
    }
}

void MouseUp(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t button) {
    // A release ends the stroke or the track drag: the next change is a step of its own.
    if (button == MouseLeft) EndPointerStroke(editor);
    EndStroke(editor.Door());
    if (button == MouseRight && mouse.RightDragged) {
        // A right-drag of the Pointer looked around: no capture.
        mouse.RightDragged = false;
        host.SetMouseFly(false);
        return;
    }
    if (button == MouseRight && mouse.PressButton == MouseRight) {
        if (mouse.MouseState != MouseFree) {
            ReleaseMouse(mouse, host);
            mouse.MouseState = MouseFree;
        } else if (editor.scene.doc.TerrainPresent || editor.scene.doc.TrackLoaded) {
            CaptureMouse(mouse, host);
            static constexpr MouseStates kCapturedState[3] = {MouseLook, MouseTerrain, MouseTrack};
            const int16_t mode = std::clamp<int16_t>(editor.EditMode, CameraMoveMode, TrackMoveMode);
            mouse.MouseState = kCapturedState[mode];
        }
    }
    host.SetMouseFly(false);
}

void HoldCursor(Vector3D& cursor, const Terrain& terrain) {
    const float half = static_cast<float>(kTerrainHalfSize);
    cursor.x = std::clamp(cursor.x, -half, half - terrain.SpacingX);
    const float floor = SculptFloor(terrain);
    if (cursor.y < floor) cursor.y = floor;
    if (cursor.y > kViewCeiling) cursor.y = kViewCeiling;
    cursor.z = std::clamp(cursor.z, -half, half - terrain.SpacingZ);
    // Must follow the clamping of X and Z, since the height is looked up at those two.
    cursor.y = HeightUnder(terrain, cursor.x, cursor.z);
}

void MouseMove(MouseMachine& mouse, Editor& editor, MouseHost& host, int16_t buttons, float x, float y) {
    const DocumentState& doc = editor.scene.doc;
    const float dx = x - mouse.ReferenceX;
    const float dy = y - mouse.ReferenceY;
    switch (mouse.MouseState) {
        case MouseFree:
            if (PointerRules(mouse, editor)) PointerMove(mouse, editor, host, buttons, x, y);
            return;
        case MouseLookWait:
        case MouseTerrainWait:
        case MouseTrackWait:
            // The movement the re-centring itself produced: only a new reference.
            mouse.ReferenceX = x;
            mouse.ReferenceY = y;
            mouse.MouseState = static_cast<MouseStates>(mouse.MouseState - 1);
            return;
        case MouseLook:
            if (LookByMouse(editor.camera, mouse.ReferenceX - x, mouse.ReferenceY - y)) mouse.LookFlag = true;
            mouse.MouseState = MouseLookWait;
            host.Recentre();
            host.KeyboardStep();
            break;
        case MouseTerrain:
            if (!doc.TerrainPresent) return;
            if (buttons == 0) {
                MoveCursorByMouse(editor, dx, dy);
            } else if (buttons == MouseLeft && y != mouse.ReferenceY) {
                SculptStep(editor.Door(), editor.sculpt, editor.CursorPos,
                           static_cast<float>((mouse.ReferenceY - y) * 0.1));
            }
            HoldCursor(editor.CursorPos, editor.scene.terrain);
            mouse.MouseState = MouseTerrainWait;
            host.Recentre();
            break;
        case MouseTrack:
            if (!doc.TrackLoaded) return;
            if (buttons == 0) {
                MoveTrackByMouse(editor, host, dx, dy);
            } else if (buttons == MouseLeft && y != mouse.ReferenceY) {
                TrackMoveCheck refused = TrackMoveCheck::Fits;
                MoveTrackBy(editor, 0.0f, static_cast<float>((mouse.ReferenceY - y) * 0.1), 0.0f, &refused);
                ReportRefusal(host, refused);
            }
            mouse.MouseState = MouseTrackWait;
            host.Recentre();
            break;
        default:
            return;
    }
    if (!host.MouseFlyRunning()) host.DrawMovement();
    mouse.LookFlag = false;
}

bool MoveTrack(TrackData& track, TrackTrace& trace, const DocumentState& doc, float dx, float dy, float dz,
               TrackMoveCheck* refused) {
    if (!doc.TrackLoaded) return false;
    // The test comes before the first write, so a refused move leaves the track and its trace as
    // they were.
    const TrackMoveCheck check = CheckTrackMove(trace, dx, dy, dz);
    if (check != TrackMoveCheck::Fits) {
        if (refused) *refused = check;
        return false;
    }
    for (BezierVertex& v : track.Vertices) {
        // Both handles take the same shift as their vertex, which keeps the shape of the curve.
        Shift(v.Position, dx, dy, dz);
        Shift(v.HandleIn, dx, dy, dz);
        Shift(v.HandleOut, dx, dy, dz);
    }
    for (Foundation& f : track.Foundations) Shift(f.Position, dx, 0.0f, dz);  // foundations keep their height
    for (FreeNode& n : track.FreeNodes) Shift(n.Position, dx, dy, dz);
    // CheckTrackMove reads the trace and not the vertices, so a stale trace would test the next
    // move from the old place.
    TraceTrack(track, trace);
    return true;
}

}  // namespace zq
