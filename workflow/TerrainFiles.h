#pragma once

// Moving the terrain alone between the editor and files: import from a
// terrain file (.zytera) or from the terrain chunk of a track file, and
// export to a terrain file. The rest of the scene is not touched.

#include "workflow/Documents.h"

namespace zq {

inline constexpr const char* kNotTerrainFile = "Error - The file does not appear to be a valid Zyntra Terrain file.";
inline constexpr const char* kTrackNotFound = "Error - Could not find track file.";
inline constexpr const char* kNotTrackFile = "Error - File is not a valid Zyntra Track file.";
inline constexpr const char* kNoTerrainInTrack = "Notice - The track file does not contain terrain data.";

// Each of the messages above as it is shown: the text, then the file it is
// about, then the detail of what is wrong (when there is more to say).
std::string AboutFile(const char* text, const std::string& path, const std::string& detail = {});

// A chunk read from a file becomes the editor's terrain (and the track's
// chunk), whatever TrackLoaded says, through the document door: its
// observer loads the textures, redraws and resets the camera.
void ReplaceTerrainWithChunk(EditorDocument& document, TerrainChunk&& chunk, const std::string& stepName);

// "Import > From Terrain File..."; `path`, when given, names the file
// chosen (empty when none was).
void ImportTerrainFile(Editor& editor, DocumentWindow& window, std::string* path = nullptr);

// "Import > From Track File...": the terrain read from the first T,E,R,A
// bytes after the file's first four (a byte scan, even inside a text).
void ImportTerrainFromTrack(Editor& editor, DocumentWindow& window, std::string* path = nullptr);

// "Export > To Terrain File..." (nothing, not even a dialog, without
// terrain); `written`, when given, names the file once it is written.
void ExportTerrainFile(Editor& editor, std::string* written = nullptr);

}  // namespace zq
