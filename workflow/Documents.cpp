#include "workflow/Documents.h"

#include <cstdlib>

#include "editing/History.h"
#include "exchange/FileFormats.h"
#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"
#include "workflow/Editor.h"
#include "workflow/FileDialogs.h"
#include "workflow/RecentFiles.h"
#include "workflow/TerrainFiles.h"

namespace zq {
namespace {

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A refused open names the file and why; the open document stays as it was.
void WarnOpen(Platform& platform, const char* text, const std::string& path, const std::string& reason) {
    platform.ShowMessageWithDetails(text, FileNamePart(path) + ": " + reason, "Warning", MessageIcon::Exclamation,
                                    MessageButtons::Ok);
}

// A file the user may not write is replaced only when the user says so.
bool MayWriteOver(Platform& platform, const std::string& path) {
    if (!IsReadOnlyFile(path)) return true;
    return platform.ShowMessageWithDefault(FileNamePart(path) + " is read-only.\nReplace it anyway?", "Warning",
                                           MessageIcon::Exclamation, MessageButtons::YesNo,
                                           MessageResult::No) == MessageResult::Yes;
}

// The track's terrain replaces the editor's (the opened document starts a
// history of its own).
void LoadTrackTerrain(EditorDocument& document) {
    Scene& scene = document.scene;
    CopyChunkToTerrain(scene.doc, scene.track.Terra, scene.terrain);
    if (!scene.doc.TrackLoaded) return;  // an untraced track never replaces the terrain
    BuildTerrainMesh(scene.terrain, document.mesh);
}

void RemoveEditorTerrain(EditorDocument& document) {
    ClearTerrain(document.scene.doc, document.scene.terrain);
    BuildTerrainMesh(document.scene.terrain, document.mesh);
}

// The track read ahead at start-up, when it is this file and the file is
// still as it was read; it is used once either way.
bool TakeTrackReadAhead(EditorApplication& application, const std::string& path, TrackData& track) {
    if (!application.trackReadAhead) return false;
    TrackReadAhead ahead = std::move(*application.trackReadAhead);
    application.trackReadAhead.reset();
    FileStamp now;
    if (ahead.Path != path || !StampOfFile(path, now) || !(now == ahead.Stamp)) return false;
    track = std::move(ahead.Track);
    return true;
}

// 0 ask, 1 first choice, 2 second choice; the answer is the button index.
int16_t Decide(DocumentWindow& window, AskKind kind, AskChoices& setting) {
    if (setting == AskFirstChoice) return 0;
    if (setting == AskSecondChoice) return 1;
    return window.Ask(kind, setting);
}

// The opened document's history: the file's own state is its saved point.
// When the editor's terrain was kept, the next save writes other terrain
// than the file holds: keeping is the history's first step, after the
// file's state (the track's terrain, or none), so the document starts
// modified and Undo brings the file's terrain.
void ReconcileTerrain(Editor& editor, DocumentWindow& window) {
    Scene& scene = editor.scene;
    const bool editorHas = scene.doc.TerrainPresent;
    const bool trackHas = scene.track.Terra.Present;
    if (editorHas && trackHas) {
        // Keeping sets the track's terrain aside: the next save replaces it.
        if (Decide(window, AskKind::LoadTrackTerrain, editor.settings.AskLoadTrackTerrain) == 0) {
            LoadTrackTerrain(editor);
            StartDocumentHistory(editor.Door(), false);
            return;
        }
        DocumentState fileDoc = scene.doc;
        fileDoc.TerrainPresent = false;
        Terrain fileTerrain;
        CopyChunkToTerrain(fileDoc, scene.track.Terra, fileTerrain);
        KeepEditorTerrain(editor.Door(), "Merge Track with Current Terrain",
                          fileDoc.TerrainPresent ? &fileTerrain : nullptr);
        return;
    }
    if (editorHas) {
        // Keeping stores the editor's terrain in the track at the next save.
        if (Decide(window, AskKind::LoadNoTerrain, editor.settings.AskLoadNoTerrain) == 0) {
            RemoveEditorTerrain(editor);
            StartDocumentHistory(editor.Door(), false);
            return;
        }
        KeepEditorTerrain(editor.Door(), "Keep Terrain", nullptr);
        return;
    }
    if (trackHas) LoadTrackTerrain(editor);
    StartDocumentHistory(editor.Door(), false);
}

}  // namespace

std::string DocumentName(const DocumentState& doc) {
    if (doc.TrackLoaded) return FileNameWithout(doc.TrackPath, ".zytrack");
    if (!doc.TerrainPath.empty()) return FileNameWithout(doc.TerrainPath, ".zytera");
    return "Untitled";
}

bool MayCloseDocument(Editor& editor, DocumentWindow& window) {
    const DocumentState& doc = editor.scene.doc;
    // With neither track nor terrain left there is nothing a save could keep.
    if (!doc.TerrainModified || (!doc.TrackLoaded && !doc.TerrainPresent)) return true;
    const SaveChoice choice = editor.platform.AskSaveChanges(
        "Save changes to " + DocumentName(editor.scene.doc) + " before closing?",
        "There are unsaved changes. If you do not save them they are lost.", "ZyntraQuarrex");
    switch (choice) {
        case SaveChoice::Save:
            return SaveDocument(editor, window) && !editor.scene.doc.TerrainModified;
        case SaveChoice::Discard:
            return true;
        case SaveChoice::Cancel:
            break;
    }
    return false;
}

bool MayReplaceTerrain(Editor& editor, DocumentWindow& window) {
    // A standing "never" holds for a modified terrain too: asking whether to
    // save first would only lead to an import the user has refused.
    if (editor.scene.doc.TerrainPresent && editor.settings.AskImportOverwrite == AskSecondChoice) return false;
    if (editor.scene.doc.TerrainModified) return MayCloseDocument(editor, window);
    return ConfirmImportOverwrite(editor.scene.doc, editor.settings.AskImportOverwrite, window);
}

void NewTerrain(Editor& editor, DocumentWindow& window) {
    if (editor.scene.doc.TerrainModified) {
        // The save question stands in for the warning: its answer is the choice.
        if (!MayCloseDocument(editor, window)) return;
    } else if (editor.scene.doc.TerrainPresent) {
        const MessageResult answer = editor.platform.ShowMessage(
            "Warning!  This will completely remove the current terrain structure!\nAre you sure you wish to continue?",
            "Warning!", MessageIcon::Question, MessageButtons::YesNoCancel);
        if (answer != MessageResult::Yes) return;
    }
    // Without a track the new terrain is a document of its own, not yet saved;
    // with one, the track no longer has the terrain its file holds. Either
    // way New starts a new history.
    DocumentState& doc = editor.scene.doc;
    if (!doc.TrackLoaded) doc.TerrainPath.clear();
    const bool hadTerrain = doc.TerrainPresent;
    doc.TerrainPresent = false;
    StartDocumentHistory(editor.Door(), doc.TrackLoaded && hadTerrain);
    if (editor.observer) editor.observer->DocumentChanged(ChangeTerrain);
    window.OpenTerrainSettings();
}

void OpenTrack(Editor& editor, DocumentWindow& window, const std::string& givenPath) {
    Scene& scene = editor.scene;
    if (!MayCloseDocument(editor, window)) return;
    std::string path = givenPath;
    if (path.empty()) {
        OpenDialogRequest request;
        request.Title = "Open Track File...";
        request.Filter = DialogFilter({".zytrack"});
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
        WarnOpen(editor.platform, kInvalidTrackFilename, path, "not a .zytrack file");
        return;
    }
    if (!FileExists(path)) {
        WarnOpen(editor.platform, kTrackFileNotFound, path, "no such file");
        return;
    }
    // Decoded on its own: a damaged file leaves the open document as it was.
    TrackData opened;
    if (!TakeTrackReadAhead(editor, path, opened)) {
        if (const Status loaded = LoadTrack(path, opened, editor.fileBuffer); !loaded) {
            editor.fileBuffer.clear();
            WarnOpen(editor.platform, kInvalidTrackFile, path, loaded.Message());
            return;
        }
    }
    TrackTrace trace;
    const bool traced = TraceTrack(opened, trace);
    scene.track = std::move(opened);
    editor.trace = std::move(trace);

    scene.doc.TrackFolder = FolderPart(path);
    scene.doc.TrackPath = path;
    scene.doc.TerrainPath.clear();
    AddRecentFile(editor.RecentFiles, editor.settings.RmbrRecents, path);

    scene.doc.TrackLoaded = traced;
    scene.doc.TerrainModified = false;
    ReconcileTerrain(editor, window);

    window.LoadTerrainTextures();
    window.RenderScene();
    window.ResetCamera();
    window.RefreshUI();
}

void OpenRecentFile(Editor& editor, DocumentWindow& window, std::size_t index) {
    if (index >= editor.RecentFiles.size()) return;
    const RecentFile entry = editor.RecentFiles[index];
    if (entry.Path.empty()) return;
    if (FileExists(entry.Path)) {
        OpenTrack(editor, window, entry.Path);
        return;
    }
    const std::string text =
        "The track " + entry.Name + " is no longer there:\n" + entry.Path + "\nRemove it from the Recent Files list?";
    if (editor.platform.ShowMessage(text, "Recent Files", MessageIcon::Question, MessageButtons::YesNo) !=
        MessageResult::Yes)
        return;
    RemoveRecentFile(editor.RecentFiles, index);
    window.RefreshUI();
}

std::string CommandLineTrackPath(const std::vector<std::string>& arguments) {
    // The whole command line is one path: an unquoted path with spaces
    // arrives as several arguments.
    std::string path;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) path += ' ';
        for (char c : arguments[i])
            if (c != '"') path += c;
    }
    // A control character is in no name the editor opens (and a line break
    // would end the recent entry's line in the settings file).
    if (HasControlCharacters(path)) return {};
    // Stored in full, so the recent entry still opens from another folder.
    return FileExists(path) ? FullPath(path) : std::string();
}

std::string SaveFailedMessage(const std::string& path, const std::string& reason, const char* what) {
    return std::string("Error - The ") + what + " file could not be saved.\n" + path + "\n" + reason +
           "\nThe file on disk has not been changed.";
}

bool SaveTrackDocument(Editor& editor, DocumentWindow& window, const std::string& path) {
    Scene& scene = editor.scene;
    if (!scene.doc.TrackLoaded) return true;
    if (!MayWriteOver(editor.platform, TrackSavePath(path))) return false;
    CopyTerrainToChunk(scene.doc, scene.terrain, scene.track.Terra, false);
    if (const Status saved = SaveTrack(path, scene.track, editor.fileBuffer); !saved) {
        editor.platform.ShowMessage(SaveFailedMessage(TrackSavePath(path), saved.Message()), "Error", MessageIcon::Stop,
                                    MessageButtons::Ok);
        window.RefreshUI();
        return false;
    }
    AddRecentFile(editor.RecentFiles, editor.settings.RmbrRecents, TrackSavePath(path));
    DocumentSaved(editor.Door());
    window.RefreshUI();
    return true;
}

bool SaveTerrainDocument(Editor& editor, DocumentWindow& window, const std::string& path) {
    Scene& scene = editor.scene;
    if (!scene.doc.TerrainPresent) return true;
    if (!MayWriteOver(editor.platform, path)) return false;
    CopyTerrainToChunk(scene.doc, scene.terrain, scene.track.Terra, true);
    if (const Status saved = SaveTerrainFile(path, scene.track.Terra, editor.fileBuffer); !saved) {
        editor.platform.ShowMessage(SaveFailedMessage(path, saved.Message(), "terrain"), "Error", MessageIcon::Stop,
                                    MessageButtons::Ok);
        window.RefreshUI();
        return false;
    }
    scene.doc.TerrainPath = path;
    DocumentSaved(editor.Door());
    window.RefreshUI();
    return true;
}

bool SaveDocument(Editor& editor, DocumentWindow& window) {
    const DocumentState& doc = editor.scene.doc;
    if (doc.TrackLoaded) return SaveTrackDocument(editor, window, doc.TrackPath);
    if (!doc.TerrainPresent) return true;
    if (doc.TerrainPath.empty()) return SaveDocumentAs(editor, window);
    return SaveTerrainDocument(editor, window, doc.TerrainPath);
}

namespace {

// The save dialog of Save As: overwrite prompt, the first filter, the
// document's file filled in; false when cancelled.
bool AskSaveAsPath(Platform& platform, const char* title, const std::string& filter, const char* extension,
                   const std::string& current, std::string& path) {
    SaveDialogRequest request;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExtension = extension;
    request.PromptOverwrite = true;
    FileDialogFields fields;
    fields.FileName = current;
    fields.FilterIndex = 1;
    if (!ShowSaveDialog(platform, request, fields)) return false;
    path = fields.FileName;
    return true;
}

}  // namespace

bool SaveDocumentAs(Editor& editor, DocumentWindow& window) {
    const DocumentState& doc = editor.scene.doc;
    if (doc.TrackLoaded) return SaveTrackAs(editor, window);
    if (!doc.TerrainPresent) return false;
    std::string path;
    if (!AskSaveAsPath(editor.platform, "Save Terrain As...", DialogFilter({".zytera"}), "zytera", doc.TerrainPath,
                       path))
        return false;
    if (!HasExtension(path, ".zytera")) path += ".zytera";
    return SaveTerrainDocument(editor, window, path);
}

bool RestoreRecoveredDocument(Editor& editor, const std::string& copyPath, bool isTrack,
                              const std::string& originalPath) {
    Scene& scene = editor.scene;
    if (isTrack) {
        TrackData restored;
        const bool read = LoadTrack(copyPath, restored, editor.fileBuffer).IsOk();
        editor.fileBuffer.clear();
        if (!read) return false;
        TrackTrace trace;
        const bool traced = TraceTrack(restored, trace);
        scene.track = std::move(restored);
        editor.trace = std::move(trace);
        scene.doc.TrackPath = originalPath;
        scene.doc.TrackFolder = FolderPart(originalPath);
        scene.doc.TerrainPath.clear();
        // The copy is the track with the terrain it had: always the track's.
        scene.doc.TrackLoaded = true;
        CopyChunkToTerrain(scene.doc, scene.track.Terra, scene.terrain);
        scene.doc.TrackLoaded = traced;
        BuildTerrainMesh(scene.terrain, editor.mesh);
    } else {
        TerrainChunk chunk;
        const bool read = ReadWholeFile(copyPath, editor.fileBuffer) &&
                          ReadTerrainFileBytes(editor.fileBuffer, chunk);
        editor.fileBuffer.clear();
        if (!read) return false;
        scene.doc.TrackLoaded = false;
        scene.doc.TerrainPath = originalPath;
        ReplaceTerrainWithChunk(editor, std::move(chunk), "Recover");
    }
    // The copy is not what its file holds: a new history with no saved
    // state. The observer loads the textures, resets the camera and refreshes.
    StartHistory(editor.history, true);
    editor.scene.doc.TerrainModified = true;
    if (editor.observer)
        editor.observer->DocumentChanged(ChangeTerrain | ChangeTrack | ChangeTrees | ChangeHistory | ChangeModified);
    return true;
}

bool DocumentBytes(EditorDocument& document, std::vector<uint8_t>& bytes, std::string& extension) {
    Scene& scene = document.scene;
    if (scene.doc.TrackLoaded) {
        // The track's own chunk is what a save puts the terrain into; a copy
        // keeps the document as it is.
        TrackData copy = scene.track;
        CopyTerrainToChunk(scene.doc, scene.terrain, copy.Terra, false);
        extension = ".zytrack";
        return EncodeTrack(copy, bytes);
    }
    if (!scene.doc.TerrainPresent) return false;
    TerrainChunk chunk;
    CopyTerrainToChunk(scene.doc, scene.terrain, chunk, true);
    extension = ".zytera";
    return EncodeTerrainFile(chunk, bytes);
}

bool SaveTrackAs(Editor& editor, DocumentWindow& window) {
    Scene& scene = editor.scene;
    if (!scene.doc.TrackLoaded) return false;
    std::string chosen;
    if (!AskSaveAsPath(editor.platform, "Save Track As...", DialogFilter({".zytrack"}), "zytrack", scene.doc.TrackPath,
                       chosen))
        return false;
    // The name of the file the save writes, so that it can be opened again;
    // the document keeps its old name when the save fails.
    const std::string previous = scene.doc.TrackPath;
    scene.doc.TrackPath = TrackSavePath(chosen);
    if (SaveTrackDocument(editor, window, scene.doc.TrackPath)) return true;
    scene.doc.TrackPath = previous;
    window.RefreshUI();
    return false;
}

bool ConfirmImportOverwrite(const DocumentState& doc, AskChoices& askImportOverwrite, DocumentWindow& window) {
    if (!doc.TerrainPresent) return true;
    if (askImportOverwrite == AskFirstChoice) return true;
    if (askImportOverwrite == AskSecondChoice) return false;
    return window.Ask(AskKind::ImportOverwrite, askImportOverwrite) == 0;
}

SimulatorRunner FindSimulatorRunner(const std::string& searchPath) {
    std::size_t at = 0;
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
    return FindSimulatorRunner(path ? path : "");
}

std::string WinePath(const std::string& unixPath) {
    if (unixPath.empty() || unixPath.front() != '/') return unixPath;
    std::string out = "Z:";
    for (char c : unixPath) out += (c == '/') ? '\\' : c;
    return out;
}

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
    const std::string exe = scene.doc.AppFolder + "ZyntraSimulator.exe";
    if (!FileExists(exe)) {
        editor.platform.ShowMessage(
            "Warning - Zyntra Simulator not found.\nZyntra Quarrex must be in the same folder as Zyntra Simulator",
            "Warning!", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // Nothing is saved for a ride that cannot start.
    if (runner.program.empty()) {
        editor.platform.ShowMessage(
            "Warning - Zyntra Simulator cannot be started.\nIt is a Windows program: install Wine (the \"wine\" "
            "package) so that it can run here.",
            "Warning!", MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The simulator must see the current terrain; a track that could not be
    // written is not ridden in its stale form.
    if (!SaveTrackDocument(editor, window, scene.doc.TrackPath)) return;
    const ProcessCommand command = SimulatorCommand(runner, exe, TrackSavePath(scene.doc.TrackPath));
    if (!editor.platform.StartProcess(command.program, command.arguments)) {
        editor.platform.ShowMessage("Warning - Zyntra Simulator could not be started.\n" + command.program, "Warning!",
                                    MessageIcon::Exclamation, MessageButtons::Ok);
    }
}

}  // namespace zq
