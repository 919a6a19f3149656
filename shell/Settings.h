#pragma once

// The editor's preferences as plain data with their defaults. Reading and
// writing the settings file works on this struct; nothing here touches a file.

#include <cstdint>

#include "render/EditorColors.h"
#include "render/RenderTypes.h"

namespace zq {

// What the three ask dialogs do: ask, or answer with their first or second
// button by themselves.
enum AskChoices : int16_t { AskAlways = 0, AskFirstChoice = 1, AskSecondChoice = 2 };

struct Settings {
    // View menu check marks and the drawing options (guide lines start off).
    ViewOptions view = DefaultViewOptions();
    bool StayAbove = true;  // "Keep Camera Above Ground"

    EditorColorTable colors = DefaultEditorColors();

    int16_t AskImportOverwrite = AskAlways;
    int16_t AskLoadNoTerrain = AskAlways;
    int16_t AskLoadTrackTerrain = AskAlways;

    bool RmbrViews = true;
    bool RmbrTools = true;
    bool RmbrRecents = true;

    static ViewOptions DefaultViewOptions() {
        ViewOptions v;
        v.ViewGuidelines = false;
        return v;
    }
};

}  // namespace zq
