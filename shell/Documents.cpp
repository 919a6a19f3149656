/*
 * Opens, saves and rides track documents, and starts new terrains. Opening loads a track into the
 * scene, traces it and settles whether the editor's terrain or the track's is kept, before the
 * window is refreshed. Saving copies the editor's terrain into the track first, and riding saves
 * before it starts the simulator on the written file. They share editor.scene.doc, whose
 * TrackLoaded flag makes saving and riding do nothing without a usable track.
 */
#include "shell/Documents.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "editing/History.h"
#include "geometry/TrackTrace.h"
#include "render/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "shell/Editor.h"
#include "shell/FileDialogs.h"
#include "shell/RecentFiles.h"

namespace zq {
namespace {

void Warn(Platform& platform, const std::string& text) {
    platform.ShowMessage(text, "Warning", MessageIcon::Exclamation, MessageButtons::Ok);
}

// Cuts before the last slash of either kind: "/rides/loop.zytrack" gives "/rides", and a bare file
// name gives an empty string.
std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The regular-file test matters because folders usually carry the execute bit too and would pass
// access() alone.
bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The track's terrain replaces the editor's. The undo levels belong to the
// terrain being replaced, so they go with it.
void LoadTrackTerrain(Editor& editor) {
    Scene& scene = editor.scene;
    CopyChunkToTerrain(scene.doc, scene.track.Terra, scene.terrain);
    if (!scene.doc.TrackLoaded) return;  // an untraced track never replaces the terrain
    ResetHistory(editor.history, scene.doc);
    BuildTerrainMesh(scene.terrain, editor.mesh);
}

// The undo levels describe the terrain being removed, so they are reset with it, and the mesh is
// rebuilt last so that it is made from the cleared terrain.
void RemoveEditorTerrain(Editor& editor) {
    ClearTerrain(editor.scene.doc, editor.scene.terrain);
    ResetHistory(editor.history, editor.scene.doc);
    BuildTerrainMesh(editor.scene.terrain, editor.mesh);
}

// 0 ask, 1 first choice, 2 second choice; the answer is the button index.
int16_t Decide(DocumentWindow& window, AskKind kind, int16_t& setting) {
    // Settings count from 1 but buttons from 0, so AskFirstChoice (1) answers 0 and
    // AskSecondChoice (2) answers 1. Other values bring up the dialog.
    if (setting == AskFirstChoice) return 0;
    if (setting == AskSecondChoice) return 1;
    return window.Ask(kind, setting);
}

// Both flags are read before anything changes, because loading or removing a terrain can alter
// them. In both questions answer 0 is the one that gives up the editor's terrain; other answers
// keep it. With no terrain on either side nothing happens.
void ReconcileTerrain(Editor& editor, DocumentWindow& window) {
    const bool editorHas = editor.scene.doc.TerrainPresent;
    const bool trackHas = editor.scene.track.Terra.Present;
    if (editorHas && trackHas) {
        // Keeping sets the track's terrain aside: the next save replaces it.
        if (Decide(window, AskKind::LoadTrackTerrain, editor.settings.AskLoadTrackTerrain) == 0)
            LoadTrackTerrain(editor);
    } else if (editorHas) {
        // Keeping stores the editor's terrain in the track at the next save.
        if (Decide(window, AskKind::LoadNoTerrain, editor.settings.AskLoadNoTerrain) == 0) RemoveEditorTerrain(editor);
    } else if (trackHas) {
        // The editor has no terrain to lose here, so there is no question to ask.
        LoadTrackTerrain(editor);
    }
}

}  // namespace

void NewTerrain(Editor& editor, DocumentWindow& window) {
    if (editor.scene.doc.TerrainPresent) {
        const MessageResult answer = editor.platform.ShowMessage(
            "Warning!  This will completely remove the current terrain structure!\nAre you sure you wish to continue?",
            "Warning!", MessageIcon::Question, MessageButtons::YesNoCancel);
        // No and Cancel both leave the terrain and its undo levels untouched.
        if (answer != MessageResult::Yes) return;
    }
    editor.scene.doc.TerrainPresent = false;
    ResetHistory(editor.history, editor.scene.doc);
    window.OpenTerrainSettings();
}

// An empty givenPath brings up the file dialog; a given one skips it but passes the same checks.
// The extension and existence checks come before the load, so failing them leaves the current
// track in place.
void OpenTrack(Editor& editor, DocumentWindow& window, const std::string& givenPath) {
    Scene& scene = editor.scene;
    std::string path = givenPath;
    if (path.empty()) {
        OpenDialogRequest request;
        request.Title = "Open Track File...";
        request.Filter = kTrackFilter;
        request.DefaultExtension = "zytrack";
        request.InitialFolder = scene.doc.TrackFolder;
        request.FileMustExist = true;
        request.HideReadOnly = true;
        FileDialogFields fields;
        fields.FilterIndex = 1;
        if (!ShowOpenDialog(editor.platform, request, fields)) return;
        path = fields.FileName;
    }
    if (!HasExtension(path, ".zytrack")) {
        Warn(editor.platform, kInvalidTrackFilename);
        return;
    }
    if (!FileExists(path)) {
        Warn(editor.platform, kTrackFileNotFound);
        return;
    }
    // The read goes straight into scene.track, so after a failure the earlier track cannot be
    // relied on. Clearing TrackLoaded keeps SaveTrackDocument from writing it out.
    if (!LoadTrack(path, scene.track, editor.fileBuffer)) {
        scene.doc.TrackLoaded = false;
        Warn(editor.platform, kInvalidTrackFile);
        // The menus must stop offering Save and Ride for the track that is gone.
        window.RefreshUI();
        return;
    }

    // Recorded only after a successful read, so a file that cannot be read does not enter the
    // recent list or change the folder where the next open dialog starts.
    scene.doc.TrackFolder = FolderPart(path);
    scene.doc.TrackPath = path;
    AddRecentFile(editor.RecentFiles, editor.settings.RmbrRecents, path);

    // Must come before ReconcileTerrain, because LoadTrackTerrain tests TrackLoaded. A file that
    // reads well but cannot be traced ends up as not loaded.
    scene.doc.TrackLoaded = TraceTrack(scene.track, editor.trace);
    scene.doc.TerrainModified = false;

    ReconcileTerrain(editor, window);

    // The window is updated after the terrain question is settled, so that it draws the terrain
    // that was kept.
    window.LoadTerrainTextures();
    window.RenderScene();
    window.ResetCamera();
    window.RefreshUI();
}

// Looks at the first argument only and drops its double quotes. A path that does not exist gives
// an empty string; the extension is left for OpenTrack to check.
std::string CommandLineTrackPath(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    std::string path;
    for (char c : arguments.front())
        if (c != '"') path += c;
    return FileExists(path) ? path : std::string();
}

// The closing sentence is a promise to the user that depends on SaveTrack leaving the old file
// intact when it fails.
std::string SaveFailedMessage(const std::string& path, const std::string& reason) {
    return "Error - The track file could not be saved.\n" + path + "\n" + reason +
           "\nThe file on disk has not been changed.";
}

// Having no track counts as success, since there is nothing to write; false means only that a
// write failed.
bool SaveTrackDocument(Editor& editor, DocumentWindow& window, const std::string& path) {
    Scene& scene = editor.scene;
    if (!scene.doc.TrackLoaded) return true;
    // SaveTrack writes scene.track, so the editor's terrain has to be in its chunk before the
    // call.
    CopyTerrainToChunk(scene.doc, scene.terrain, scene.track.Terra, false);
    std::string error;
    if (!SaveTrack(path, scene.track, editor.fileBuffer, &error)) {
        // The message names TrackSavePath(path), the file really written, which can differ from
        // the path passed in.
        editor.platform.ShowMessage(SaveFailedMessage(TrackSavePath(path), error), "Error", MessageIcon::Stop,
                                    MessageButtons::Ok);
        window.RefreshUI();
        return false;
    }
    AddRecentFile(editor.RecentFiles, editor.settings.RmbrRecents, TrackSavePath(path));
    // Cleared only after a successful write, so a failed save leaves the terrain marked as it was.
    scene.doc.TerrainModified = false;
    window.RefreshUI();
    return true;
}

void SaveTrackAs(Editor& editor, DocumentWindow& window) {
    Scene& scene = editor.scene;
    if (!scene.doc.TrackLoaded) return;
    SaveDialogRequest request;
    request.Title = "Save Track As...";
    request.Filter = kTrackFilter;
    request.DefaultExtension = "zytrack";
    request.PromptOverwrite = true;
    FileDialogFields fields;
    fields.FileName = scene.doc.TrackPath;
    fields.FilterIndex = 1;
    // Cancelling returns before TrackPath is touched, so later saves still go to the old file.
    if (!ShowSaveDialog(editor.platform, request, fields)) return;
    // The name of the file the save writes, so that it can be opened again.
    scene.doc.TrackPath = TrackSavePath(fields.FileName);
    SaveTrackDocument(editor, window, scene.doc.TrackPath);
}

// True lets the import go on. Without a terrain nothing can be overwritten, so even a remembered
// refusal does not apply. Otherwise the first choice, or button 0 in the dialog, means yes.
bool ConfirmImportOverwrite(const DocumentState& doc, int16_t& askImportOverwrite, DocumentWindow& window) {
    if (!doc.TerrainPresent) return true;
    if (askImportOverwrite == AskFirstChoice) return true;
    if (askImportOverwrite == AskSecondChoice) return false;
    return window.Ask(AskKind::ImportOverwrite, askImportOverwrite) == 0;
}

// Walks a colon-separated folder list and returns the first executable "wine". An empty entry
// stands for the current folder: "/usr/bin::/opt" tries /usr/bin/wine, ./wine and /opt/wine. When
// none is found, the runner has an empty program, which RideTrack tests for.
SimulatorRunner FindSimulatorRunner(const std::string& searchPath) {
    std::size_t at = 0;
    // The "<=" lets a trailing empty entry be tried: for "/a:" the second pass starts at 3, the
    // length of the list, and looks in ".".
    while (at <= searchPath.size()) {
        std::size_t end = searchPath.find(':', at);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(at, end - at);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/wine";
        if (IsExecutableFile(candidate)) return SimulatorRunner{candidate, {}, true};
        at = end + 1;
    }
    return SimulatorRunner{};
}

SimulatorRunner DefaultSimulatorRunner() {
    const char* path = std::getenv("PATH");
    // A std::string must not be built from a null pointer, so an unset PATH becomes an empty list.
    return FindSimulatorRunner(path ? path : "");
}

// Wine shows the Unix root as drive Z:, so "/rides/a.zytrack" becomes "Z:\rides\a.zytrack".
// Relative and empty paths are returned unchanged.
std::string WinePath(const std::string& unixPath) {
    if (unixPath.empty() || unixPath.front() != '/') return unixPath;
    std::string out = "Z:";
    for (char c : unixPath) out += (c == '/') ? '\\' : c;
    return out;
}

// The runner's own arguments must come before the program it runs. Only the track path is
// translated: Wine accepts a Unix path for the program to start, while the track path is handed to
// the Windows program as an argument.
ProcessCommand SimulatorCommand(const SimulatorRunner& runner, const std::string& exe, const std::string& trackPath) {
    ProcessCommand command;
    command.program = runner.program;
    command.arguments = runner.leadingArguments;
    command.arguments.push_back(exe);
    command.arguments.push_back("-s");
    command.arguments.push_back(runner.translatePaths ? WinePath(trackPath) : trackPath);
    return command;
}

void RideTrack(Editor& editor, DocumentWindow& window, const SimulatorRunner& runner) {
    Scene& scene = editor.scene;
    if (!scene.doc.TrackLoaded) return;
    // The name is joined without a slash, so AppFolder must already end in one; SetAppFolders sees
    // to that.
    const std::string exe = scene.doc.AppFolder + "ZyntraSimulator.exe";
    if (!FileExists(exe)) {
        editor.platform.ShowMessage(
            "Warning - Zyntra Simulator not found.\nZyntra Quarrex must be in the same folder as Zyntra Simulator",
            "Warning!", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The simulator must see the current terrain; a track that could not be
    // written is not ridden in its stale form.
    if (!SaveTrackDocument(editor, window, scene.doc.TrackPath)) return;
    // By this point the track has been saved, so a missing Wine stops the ride but not the save.
    if (runner.program.empty()) {
        editor.platform.ShowMessage(
            "Warning - Zyntra Simulator cannot be started.\nIt is a Windows program: install Wine (the \"wine\" "
            "package) so that it can run here.",
            "Warning!", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // Uses TrackSavePath again so that the simulator opens the very file that was just written.
    const ProcessCommand command = SimulatorCommand(runner, exe, TrackSavePath(scene.doc.TrackPath));
    if (!editor.platform.StartProcess(command.program, command.arguments)) {
        editor.platform.ShowMessage("Warning - Zyntra Simulator could not be started.\n" + command.program, "Warning!",
                                    MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

}  // namespace zq
