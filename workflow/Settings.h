#pragma once

// The editor's preferences as plain data with their defaults. Reading and
// writing the settings file works on this struct; nothing here touches a file.

#include <cstdint>

#include "editing/Erosion.h"
#include "editing/FitTerrain.h"
#include "picture/EditorColors.h"
#include "render/RenderTypes.h"

namespace zq {

// What the three ask dialogs do: ask, or answer with their first or second
// button by themselves.
enum AskChoices : int16_t { AskAlways = 0, AskFirstChoice = 1, AskSecondChoice = 2 };

// How long a modified document may go without a recovery copy; an hour is as
// much work as anyone would want to risk.
constexpr int32_t kDefaultRecoverySeconds = 60;
constexpr int32_t kMaxRecoverySeconds = 3600;

// How much memory the undo history may hold before its oldest steps go
// (twenty are always kept, whatever it holds); 0 keeps just those.
constexpr int32_t kDefaultUndoMemoryMB = 256;
constexpr int32_t kMaxUndoMemoryMB = 65536;

// The generator dialog's choices, as its controls hold them.
struct GeneratorMemory {
    int32_t MaxHeight = 150;  // hsMaxHeight, 10..150
    bool Soften = true;
    bool CutTrack = true;
    bool Erode = false;
    bool Water = true;
    int32_t WaterShift = 100;  // hsWater, 10..200
    int64_t Seed = -1;         // the last Generate's; -1: none yet (a new one when the dialog opens)
};

// The last choices of the terrain dialogs, so that each opens as it was
// left; kept with the sculpt settings (the Tools section).
struct DialogMemory {
    ErosionRequest Erode;  // Threads is not kept
    FitSettings Fit;       // Clearance is not kept here: the view's ClearanceThreshold is the dialog's
    bool FitEffectArea = false;
    GeneratorMemory Generate;
};

struct Settings {
    // View menu check marks and the drawing options (guide lines start off).
    ViewOptions view = DefaultViewOptions();
    bool StayAbove = true;  // "Keep Camera Above Ground"
    // Terrain Edit Mode points at the ground with the free mouse pointer
    // instead of pushing a captured cursor ("Pointer"); off by default.
    bool Pointer = false;

    EditorColorTable colors = DefaultEditorColors();

    AskChoices AskImportOverwrite = AskAlways;
    AskChoices AskLoadNoTerrain = AskAlways;
    AskChoices AskLoadTrackTerrain = AskAlways;

    bool RmbrViews = true;
    bool RmbrTools = true;
    bool RmbrRecents = true;

    // Seconds after a change before a recovery copy of a modified document is
    // written, 0..kMaxRecoverySeconds; 0 writes none.
    int32_t RecoverySeconds = kDefaultRecoverySeconds;

    int32_t UndoMemoryMB = kDefaultUndoMemoryMB;

    DialogMemory dialogs;

    static ViewOptions DefaultViewOptions() {
        ViewOptions v;
        v.ViewGuidelines = false;
        return v;
    }
};

}  // namespace zq
