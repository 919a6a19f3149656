#include "workflow/TerrainFiles.h"

#include "editing/History.h"
#include "exchange/FileFormats.h"
#include "mesh/TerrainMesh.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "workflow/Editor.h"
#include "workflow/FileDialogs.h"

namespace zq {
namespace {

void Tell(Platform& platform, const std::string& text, const char* title, MessageIcon icon) {
    platform.ShowMessage(text, title, icon, MessageButtons::Ok);
}

// False means the dialog gave no file; `path` is then left as it was and the callers return
// without a message.
bool ChooseFileToImport(Editor& editor, const char* title, const std::string& filter, const char* extension,
                        std::string& path) {
    OpenDialogRequest request;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExtension = extension;
    request.FileMustExist = true;
    request.HideReadOnly = true;
    FileDialogFields fields;
    if (!ShowOpenDialog(editor.platform, request, fields)) return false;
    path = fields.FileName;
    return true;
}

// Why the terrain of a refused file did not read, in the dialog's words:
// the file is not of its kind, or its terrain is damaged.
std::string ReadFailureReason(const FileBuffer& bytes, bool track) {
    if (!BeginsWithTag(bytes, track ? "ZYNT" : "TERA"))
        return track ? "It does not begin with the ZYNT tag of a track file."
                     : "It does not begin with the TERA tag of a terrain file.";
    return "Its terrain is cut short or has an impossible grid.";
}

}  // namespace

std::string AboutFile(const char* text, const std::string& path, const std::string& detail) {
    return std::string(text) + "\n" + path + (detail.empty() ? std::string() : "\n" + detail);
}

void ReplaceTerrainWithChunk(EditorDocument& document, TerrainChunk&& chunk, const std::string& stepName) {
    Scene& scene = document.scene;
    scene.track.Terra = std::move(chunk);
    ReplaceTerrain(
        document.Door(),
        [&](Terrain& terrain) {
            CopyChunkFieldsToTerrain(scene.track.Terra, terrain);
            return true;
        },
        ReplaceKind::Edit, stepName);
}

void ImportTerrainFile(Editor& editor, DocumentWindow& window, std::string* chosen) {
    if (!MayReplaceTerrain(editor, window)) return;
    std::string path;
    if (!ChooseFileToImport(editor, "Import Terrain File...", DialogFilter({".zytera"}), "zytera", path)) return;
    if (chosen) *chosen = path;

    // Read into a chunk of our own: a refused or damaged file changes nothing.
    TerrainChunk chunk;
    if (const Status read = ReadWholeFile(path, editor.fileBuffer); !read) {
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTerrainFile, path, "The file cannot be read (" + read.Message() + ")."),
             "Error", MessageIcon::Stop);
        return;
    }
    if (!ReadTerrainFileBytes(editor.fileBuffer, chunk)) {
        const std::string reason = ReadFailureReason(editor.fileBuffer, false);
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTerrainFile, path, reason), "Error", MessageIcon::Stop);
        return;
    }
    editor.fileBuffer.clear();
    ReplaceTerrainWithChunk(editor, std::move(chunk), "Import Terrain File");
}

void ImportTerrainFromTrack(Editor& editor, DocumentWindow& window, std::string* chosen) {
    if (!MayReplaceTerrain(editor, window)) return;
    std::string path;
    if (!ChooseFileToImport(editor, "Import Terrain from Track File...", DialogFilter({".zytrack"}), "zytrack", path))
        return;
    if (chosen) *chosen = path;
    if (!FileExists(path)) {
        Tell(editor.platform, AboutFile(kTrackNotFound, path), "Error", MessageIcon::Stop);
        return;
    }

    TerrainChunk chunk;
    if (const Status read = ReadWholeFile(path, editor.fileBuffer); !read) {
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTrackFile, path, "The file cannot be read (" + read.Message() + ")."),
             "Error", MessageIcon::Exclamation);
        return;
    }
    const bool read = ReadTerrainFromTrackBytes(editor.fileBuffer, chunk).IsOk();
    const std::string reason = read ? std::string() : ReadFailureReason(editor.fileBuffer, true);
    editor.fileBuffer.clear();
    if (!read) {
        // A terrain that runs past the end of the file is refused like a
        // file that is no track at all.
        Tell(editor.platform, AboutFile(kNotTrackFile, path, reason), "Error", MessageIcon::Exclamation);
        return;
    }
    if (!chunk.Present) {
        Tell(editor.platform, AboutFile(kNoTerrainInTrack, path), "Notice", MessageIcon::Information);
        window.ResetCamera();
        window.RefreshUI();
        return;
    }
    ReplaceTerrainWithChunk(editor, std::move(chunk), "Import Terrain from Track");
}

void ExportTerrainFile(Editor& editor, std::string* written) {
    Scene& scene = editor.scene;
    if (!scene.doc.TerrainPresent) return;
    SaveDialogRequest request;
    request.Title = "Export Terrain File...";
    request.Filter = DialogFilter({".zytera"});
    request.DefaultExtension = "zytera";
    request.PromptOverwrite = true;
    FileDialogFields fields;
    if (!ShowSaveDialog(editor.platform, request, fields)) return;

    CopyTerrainToChunk(scene.doc, scene.terrain, scene.track.Terra, true);
    if (const Status saved = SaveTerrainFile(fields.FileName, scene.track.Terra, editor.fileBuffer); !saved)
        Tell(editor.platform, SaveFailedMessage(fields.FileName, saved.Message(), "terrain"), "Error",
             MessageIcon::Stop);
    else if (written)
        *written = fields.FileName;
}

}  // namespace zq
