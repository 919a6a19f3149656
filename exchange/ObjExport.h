#pragma once

// The terrain surface as a Wavefront OBJ text file (Z up, CR LF lines).

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "render/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

// "-2.5", "10.", "0.25": the value taken to the nearest millionth (ties to
// even), at least one integer digit, no trailing zeros, the point always kept.
void AppendObjNumber(std::string& out, float value);

// 42025 grouped in threes with `separator` ("42,025"); no grouping when the
// separator is empty.
std::string GroupThousands(int64_t value, const std::string& separator);

// The whole file: vertices from the mesh's vertex array (world y and z
// swapped), faces as the editor has always written them.
std::string ObjText(const Terrain& terrain, const TerrainMesh& mesh, const std::string& thousandsSeparator);

// Writes ObjText atomically; false with `error` set when it cannot be written.
bool WriteObjFile(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                  const std::string& thousandsSeparator, std::string* error = nullptr);

// Export > "To 3D OBJect...": nothing without a terrain; asks for the file,
// writes it, reports a failure. True when written.
bool ExportObj(const Terrain& terrain, const TerrainMesh& mesh, const DocumentState& doc, Platform& platform,
               const std::string& thousandsSeparator);

// The thousands separator of the user's locale (LC_NUMERIC of the
// environment), "" where the locale groups no digits.
std::string LocaleThousandsSeparator();

}  // namespace zq
