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

// Why the terrain of a file did not read.
std::string ReadFailureReason(TerraReadResult result, bool track) {
    switch (result) {
        case TerraReadResult::NotTerrain:
            return track ? "It does not begin with the ZYNT tag of a track file."
                         : "It does not begin with the TERA tag of a terrain file.";
        case TerraReadResult::Damaged:
            return "Its terrain is cut short or has an impossible grid.";
        case TerraReadResult::NoTerrain:
        case TerraReadResult::Ok:
            break;
    }
    return {};
}

}  // namespace

std::string AboutFile(const char* text, const std::string& path, const std::string& detail) {
    return std::string(text) + "\n" + path + (detail.empty() ? std::string() : "\n" + detail);
}

void ReplaceTerrainWithChunk(Editor& editor, TerrainChunk&& chunk, const std::string& stepName) {
    Scene& scene = editor.scene;
    scene.track.Terra = std::move(chunk);
    ReplaceTerrain(
        editor.Door(),
        [&](Terrain& terrain) {
            CopyChunkFieldsToTerrain(scene.track.Terra, terrain);
            return true;
        },
        ReplaceKind::Edit, stepName);
}

void ImportTerrainFile(Editor& editor, DocumentWindow& window) {
    if (!MayReplaceTerrain(editor, window)) return;
    std::string path;
    if (!ChooseFileToImport(editor, "Import Terrain File...", DialogFilter({".zytera"}), "zytera", path)) return;

    // Read into a chunk of our own: a refused or damaged file changes nothing.
    TerrainChunk chunk;
    std::string error;
    if (!ReadWholeFile(path, editor.fileBuffer, &error)) {
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTerrainFile, path, "The file cannot be read (" + error + ")."), "Error",
             MessageIcon::Stop);
        return;
    }
    const TerraReadResult result = ReadTerrainFileBytes(editor.fileBuffer, chunk);
    if (result != TerraReadResult::Ok) {
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTerrainFile, path, ReadFailureReason(result, false)), "Error",
             MessageIcon::Stop);
        return;
    }
    editor.fileBuffer.clear();
    ReplaceTerrainWithChunk(editor, std::move(chunk), "Import Terrain File");
}

void ImportTerrainFromTrack(Editor& editor, DocumentWindow& window) {
    if (!MayReplaceTerrain(editor, window)) return;
    std::string path;
    if (!ChooseFileToImport(editor, "Import Terrain from Track File...", DialogFilter({".zytrack"}), "zytrack", path)) return;
    if (!FileExists(path)) {
        Tell(editor.platform, AboutFile(kTrackNotFound, path), "Error", MessageIcon::Stop);
        return;
    }

    TerrainChunk chunk;
    std::string error;
    if (!ReadWholeFile(path, editor.fileBuffer, &error)) {
        editor.fileBuffer.clear();
        Tell(editor.platform, AboutFile(kNotTrackFile, path, "The file cannot be read (" + error + ")."), "Error",
             MessageIcon::Exclamation);
        return;
    }
    const TerraReadResult result = ReadTerrainFromTrackBytes(editor.fileBuffer, chunk);
    editor.fileBuffer.clear();
    switch (result) {
        case TerraReadResult::Ok:
            ReplaceTerrainWithChunk(editor, std::move(chunk), "Import Terrain from Track");
            return;
        case TerraReadResult::NoTerrain:
            Tell(editor.platform, AboutFile(kNoTerrainInTrack, path), "Notice", MessageIcon::Information);
            window.ResetCamera();
            window.RefreshUI();
            return;
        case TerraReadResult::NotTerrain:
        case TerraReadResult::Damaged:
            // A terrain that runs past the end of the file is refused like a
            // file that is no track at all.
            Tell(editor.platform, AboutFile(kNotTrackFile, path, ReadFailureReason(result, true)), "Error",
                 MessageIcon::Exclamation);
            return;
    }
}

void ExportTerrainFile(Editor& editor) {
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
    std::string error;
    if (!SaveTerrainFile(fields.FileName, scene.track.Terra, editor.fileBuffer, &error)) {
        Tell(editor.platform, SaveFailedMessage(fields.FileName, error, "terrain"), "Error", MessageIcon::Stop);
    }
}

}  // namespace zq
