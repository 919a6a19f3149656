#pragma once

// The export menu's commands for the formats of the one table: ask for the
// file with a filter of the formats offered and write the terrain in the
// format its name says, or the chosen filter's when the name has no
// extension. No Qt here.

#include <string>
#include <vector>

#include "exchange/FileFormats.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"

namespace zq {

// Nothing without a terrain. Heights that are not numbers are written as 0
// and counted in a box after the file is written. A failure is reported with
// the file and why. True when written (and `written`, when given, names
// the file).
bool ExportTerrainAs(const Terrain& terrain, const DocumentState& doc, Platform& platform, const std::string& title,
                     const std::vector<std::string>& extensions, const TerrainWriteOptions& options,
                     std::string* written = nullptr);

// The file's format: the typed extension's when it is one of `extensions`,
// else the chosen filter entry's. Null when neither is in the table.
const FileFormat* ExportFormatFor(const std::string& path, const std::vector<std::string>& extensions,
                                  const std::string& filter, int chosen);

}  // namespace zq
