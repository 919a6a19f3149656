#pragma once

// Everything the editor holds from start-up to exit, in one object created by
// main(): the scene, camera and cursor, sculpt settings, history and
// clipboard, the cached mesh, the track trace, the preferences, the file
// buffer and the platform it asks the user through. Tests build as many as
// they like.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "document/DocumentChanges.h"
#include "editing/History.h"
#include "editing/Sculpt.h"
#include "generators/TerrainSettings.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "picture/cDIBSection.h"
#include "platform/platform.h"
#include "render/RenderTypes.h"
#include "render/modRender.h"
#include "scene/ChunkIO.h"
#include "scene/FileSystem.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"
#include "workflow/PointerEditing.h"
#include "workflow/Settings.h"
#include "workflow/mCamera.h"

namespace zq {

enum EditModes : int16_t { CameraMoveMode = 0, TerrainEditMode = 1, TrackMoveMode = 2 };

constexpr int32_t kRecentFileCount = 5;

// One slot of the recent-files list; empty path and name when unused.
struct RecentFile {
    std::string Path;
    std::string Name;  // file name without ".zytrack"
};

// A track file read at start-up while the window was still being made:
// OpenTrack takes it in place of reading the same file again, as long as
// the file has not changed since (a file that could not be read is not kept:
// opening it reads it and says why).
struct TrackReadAhead {
    std::string Path;  // in full
    FileStamp Stamp;
    TrackData Track;
};

struct Editor {
    explicit Editor(Platform& p) : platform(p) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Platform& platform;

    Scene scene;
    CameraState camera;
    Vector3D CursorPos{};
    EditModes EditMode = CameraMoveMode;
    SculptSettings sculpt;
    BrushState brushes;  // the brush the pointer paints with
    UndoHistory history;
    EffectClipboard clipboard;
    TerrainMesh mesh;
    TrackTrace trace;
    Settings settings;
    FileBuffer fileBuffer;
    std::array<RecentFile, kRecentFileCount> RecentFiles;
    KeyDownTable keys{};
    RenderState render;  // the 3D view's context, quadric and texture slots
    cDIBSection image;   // the shared image: textures, imports, exports
    TerrainSettingsShared terrainSettings;
    DocumentObserver* observer = nullptr;  // the window, told of every document change
    std::optional<TrackReadAhead> trackReadAhead;

    // The door every change to the document goes through.
    DocumentDoor Door() {
        return DocumentDoor{scene.terrain, mesh, scene.doc, history, observer, &scene.track, &trace};
    }

    // The history may hold what the UndoMemoryMB setting allows.
    void ApplyHistoryBudget() {
        SetHistoryBudget(history, static_cast<std::size_t>(std::max(settings.UndoMemoryMB, 0)) * 1024 * 1024);
    }

    // What a frame reads, borrowed from the pieces above.
    RenderInputs FrameInputs() {
        return RenderInputs{scene.doc,        scene.terrain,   mesh,   scene.track, trace,
                            settings.view,    settings.colors, camera, CursorPos,   sculpt.SculptSize,
                            sculpt.SculptTool};
    }
};

}  // namespace zq
