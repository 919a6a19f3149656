#pragma once

// Getting tracks in and out of the editor: a new terrain, opening a track
// (menu, recent files, command line) and reconciling its terrain with the
// editor's, saving, saving under a new name, the import-overwrite question
// and handing the saved track to the simulator.

#include <cstdint>
#include <string>
#include <vector>

#include "document/DocumentChanges.h"
#include "workflow/Settings.h"
#include "scene/SceneModel.h"

namespace zq {

struct Editor;
struct EditorDocument;

// The three ask dialogs; each has a first and a second button.
enum class AskKind { LoadTrackTerrain, LoadNoTerrain, ImportOverwrite };

// What the workflow needs from the main window: the ask dialogs and the
// refreshes after a change, and (as the document door's observer) word of
// every change. frmMain implements it; tests record the calls.
class DocumentWindow : public DocumentObserver {
public:
    virtual ~DocumentWindow() = default;
    // Shows the ask dialog and returns the index of the button that closed
    // it (AskResult); when "Don't Ask Me Again." was ticked, `setting` has
    // become that index + 1.
    virtual int16_t Ask(AskKind kind, AskChoices& setting) = 0;
    // The terrain settings dialog, which builds the new grid.
    virtual void OpenTerrainSettings() = 0;
    virtual void LoadTerrainTextures() = 0;
    virtual void RenderScene() = 0;
    virtual void ResetCamera() = 0;
    // Menus, toolbar and the window title.
    virtual void RefreshUI() = 0;
};

// The texts of the workflow's messages.
inline constexpr const char* kInvalidTrackFilename = "Invalid Track Filename.";
inline constexpr const char* kTrackFileNotFound = "Track File Not Found.";
inline constexpr const char* kInvalidTrackFile = "Invalid Track File.";

// Asks before discarding an existing terrain (the save question when the
// document is modified), then opens the terrain settings dialog. The track
// data is not touched; without a track the terrain is a fresh document.
void NewTerrain(Editor& editor, DocumentWindow& window);

// The document's name as the title and the save question show it: the track
// file's or terrain file's name without its extension, "Untitled" for a
// terrain never saved.
std::string DocumentName(const DocumentState& doc);

// Before the document's unsaved changes would be lost (exit, new, open):
// true when it is not modified, or the user chose Discard, or chose Save and
// the save succeeded; false on Cancel or a failed save (nothing changes).
bool MayCloseDocument(Editor& editor, DocumentWindow& window);

// Before an import replaces the terrain: false at once while the setting
// says never to import over a terrain (modified or not); else the save
// question when the document is modified, else the import-overwrite
// question as it always was.
bool MayReplaceTerrain(Editor& editor, DocumentWindow& window);

// Save: the track (as SaveTrackDocument) while one is loaded; else the
// terrain to its terrain file, or through Save As when it has none yet.
// Nothing (true) without track and terrain.
bool SaveDocument(Editor& editor, DocumentWindow& window);

// Save As: the track under a new name while one is loaded, else the terrain
// as a terrain file (.zytera). False when cancelled or the save failed.
bool SaveDocumentAs(Editor& editor, DocumentWindow& window);

// Writes the terrain alone to `path` (.zytera, atomically); on success it
// becomes the document's terrain file and the document is saved.
bool SaveTerrainDocument(Editor& editor, DocumentWindow& window, const std::string& path);

// Opens a recovery copy (a track file or a terrain file, by `isTrack`) as a
// modified document that belongs at `originalPath`, so Save writes the
// original file. False, leaving the open document as it was, when the copy
// does not read back.
bool RestoreRecoveredDocument(Editor& editor, const std::string& copyPath, bool isTrack,
                              const std::string& originalPath);

// The bytes a save of the document would write now, and the extension of
// its kind (".zytrack" or ".zytera"); false when there is nothing to save.
bool DocumentBytes(EditorDocument& document, std::vector<uint8_t>& bytes, std::string& extension);

// Opens the track at `path`, or the one chosen in the open dialog when
// `path` is empty, after the save question when the document is modified.
// The track is decoded on its own and takes the document's place only when
// it loaded: the three refusals (name, missing, damaged) show their message
// naming the file and the reason, and leave the open document as it was.
void OpenTrack(Editor& editor, DocumentWindow& window, const std::string& path);

// Recent file `index` of the File menu: opened as a track; when the file is
// no longer there, the user is told which and asked whether to take it off
// the list.
void OpenRecentFile(Editor& editor, DocumentWindow& window, std::size_t index);

// The track named on the command line: the arguments joined by spaces (the
// whole command line), every double quote removed, made a full path; empty
// when there is no argument or no such file, or when it holds a control
// character.
std::string CommandLineTrackPath(const std::vector<std::string>& arguments);

// Stores the editor's terrain in the track and writes it (atomically). A
// failed write shows an error naming the file and the reason, leaves the old
// file and TerrainModified as they were, and returns false. Nothing happens
// (true) while no track is loaded.
bool SaveTrackDocument(Editor& editor, DocumentWindow& window, const std::string& path);

// Asks for a new name (pre-filled with TrackPath) and saves there; false
// when cancelled or the save failed.
bool SaveTrackAs(Editor& editor, DocumentWindow& window);

// The message a failed save of a `what` ("track", "terrain") file shows.
std::string SaveFailedMessage(const std::string& path, const std::string& reason, const char* what = "track");

// True when an import may replace the editor's terrain.
bool ConfirmImportOverwrite(const DocumentState& doc, AskChoices& askImportOverwrite, DocumentWindow& window);

// How the simulator (a Windows program) is started here: through `program`
// with `leadingArguments` before the simulator's own command line.
struct SimulatorRunner {
    std::string program;  // empty: no way to start it was found
    std::vector<std::string> leadingArguments;
    bool translatePaths = false;  // Wine: hand the track over as a Z: path
};

// Wine when a "wine" program is on `searchPath` (a PATH-style list).
SimulatorRunner FindSimulatorRunner(const std::string& searchPath);
SimulatorRunner DefaultSimulatorRunner();  // from the PATH of this process

// The program and arguments that start the simulator on `trackPath`; the
// arguments are passed as they are, never through a shell.
struct ProcessCommand {
    std::string program;
    std::vector<std::string> arguments;
};
ProcessCommand SimulatorCommand(const SimulatorRunner& runner, const std::string& exe, const std::string& trackPath);

// A Unix path as Wine's Z: drive sees it ("/a/b" -> "Z:\a\b").
std::string WinePath(const std::string& unixPath);

// Saves the track and starts the simulator on it without waiting.
void RideTrack(Editor& editor, DocumentWindow& window, const SimulatorRunner& runner);

}  // namespace zq
