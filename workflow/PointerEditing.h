#pragma once

// Pointing at the ground: with the Pointer option on, the terrain cursor
// follows the point of the ground under the mouse pointer (without capturing
// the mouse) and the left button paints with the current brush there. A drag
// lays brush steps along the pointer's path a quarter of the brush's size
// apart, so a fast drag still paints a continuous stroke; press to release is
// one step of the history, named for the brush ("Smooth Stroke"). Plain rules
// on the editor's state; the window gives the pointer's position and the
// view's size.

#include <array>
#include <cstdint>
#include <string>

#include "editing/Brushes.h"
#include "scene/Status.h"
#include "scene/Vector3D.h"

namespace zq {

struct Editor;

// The stroke under way: where it began, the height under its start (the
// Flatten and Path brushes keep it), and where its last step went.
struct PointerStroke {
    bool Active = false;
    Vector3D Start{};
    Vector3D Last{};
    float StartHeight = 0.0f;
    bool Lower = false;  // Raise/Lower lowers (Shift held at the press)
};

// The brush chosen and what it works with, for the editor's session.
struct BrushState {
    BrushSettings brush;
    StampGrid stamp;  // the Stamp brush's shape, loaded by the window
    bool CloneSourceSet = false;
    Vector3D CloneSource{};  // Ctrl+click: where the Clone brush copies from
    bool CloneOffsetTaken = false;
    PointerStroke stroke;
};

// The height change of one Raise/Lower step with the pointer: the sculpt
// step at delta 1 (raising), as ten pixels of a captured drag would make.
constexpr float kPointerSculptDelta = 1.0f;

// Where the pointer at (px, py) of a view w x h pixels points at the ground
// as drawn (Clip Terrain respected, out to the far plane). False over the
// sky or off the terrain.
bool GroundUnderPointer(const Editor& editor, double px, double py, double w, double h, Vector3D& at);

// The cursor onto `at` (held in the terrain square, its height the
// ground's at its control point, as the captured cursor's).
void PutCursorAt(Editor& editor, const Vector3D& at);

// The distance between the steps of a stroke: a quarter of the brush's
// width, and never less than a quarter of the grid's spacing.
double BrushStepSpacing(const Editor& editor);

// The history step's name for the current brush ("Raise/Lower Stroke").
std::string StrokeName(const Editor& editor);

// The press: the stroke opens and its first step goes at `at`. `lower`
// makes Raise/Lower lower the ground.
void BeginPointerStroke(Editor& editor, const Vector3D& at, bool lower);
// The pointer moved to `at` with the button held: steps laid from the last
// one toward it, every BrushStepSpacing. The Slope brush lays nothing until
// the release.
void ContinuePointerStroke(Editor& editor, const Vector3D& at);
// The release: the Slope brush grades from the start to where the stroke
// ended; the step is closed.
void EndPointerStroke(Editor& editor);

// The keys of the Pointer option and of the brushes in BrushKind's order;
// each acts once per press.
constexpr int32_t kPointerKey = 'E';
constexpr std::array<int32_t, kBrushCount> kBrushKeys = {'Q', 'H', 'L', 'T', 'O', 'J', 'N', 'U', 'K', 'G'};
inline bool IsBrushKey(int32_t code) {
    if (code == kPointerKey) return true;
    for (int32_t k : kBrushKeys)
        if (k == code) return true;
    return false;
}

// Reads a picture or height-data file (any the import reads, one point per
// pixel where its format can be read so) as the Stamp brush's shape.
Status LoadStamp(Editor& editor, const std::string& path);

// Ctrl+click with the Clone brush: where it copies from. The next stroke
// takes its offset from its start to this point and keeps it.
void SetCloneSource(Editor& editor, const Vector3D& at);

}  // namespace zq
