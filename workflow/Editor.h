#pragma once

// Everything the editor holds from start-up to exit, in one object created by
// main(), in three parts: the document (the scene, its history and saved
// point, the cached mesh and the track trace), the view (camera and cursor,
// sculpt settings and clipboard, render state and textures) and the
// application (the platform, preferences, recent files, the file buffer).
// Tests build as many as they like.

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

// The document: what a save writes, its history and saved point, and what
// is kept in step with it (the cached mesh, the track's trace). Changes go
// through its door, which tells the observer.
struct EditorDocument {
    Scene scene;
    UndoHistory history;  // its saved point too
    TerrainMesh mesh;
    TrackTrace trace;
    DocumentObserver* observer = nullptr;  // the window, told of every document change

    // The door every change to the document goes through.
    DocumentDoor Door() {
        return DocumentDoor{scene.terrain, mesh, scene.doc, history, observer, &scene.track, &trace};
    }
};

// The view: how the document is looked at and pointed into.
struct EditorView {
    CameraState camera;
    Vector3D CursorPos{};
    EditModes EditMode = CameraMoveMode;
    SculptSettings sculpt;
    BrushState brushes;  // the brush the pointer paints with
    EffectClipboard clipboard;
    KeyDownTable keys{};
    RenderState render;  // the 3D view's context, quadric and texture slots
    cDIBSection image;   // the shared image: textures, imports, exports
    TerrainSettingsShared terrainSettings;
};

// The application: the platform it asks the user through, preferences,
// recent files, the file buffer and the track read ahead at start-up.
struct EditorApplication {
    explicit EditorApplication(Platform& p) : platform(p) {}

    Platform& platform;
    Settings settings;
    FileBuffer fileBuffer;
    std::array<RecentFile, kRecentFileCount> RecentFiles;
    std::optional<TrackReadAhead> trackReadAhead;
};

// The three together, as main() makes them. A function that needs only the
// document takes an EditorDocument.
struct Editor : EditorDocument, EditorView, EditorApplication {
    explicit Editor(Platform& p) : EditorApplication(p) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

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
