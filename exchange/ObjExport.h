#pragma once

// The terrain surface as a Wavefront OBJ text file (Z up, CR LF lines).

#include <cstdint>
#include <string>

#include "mesh/TerrainMesh.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// "-2.5", "10.", "0.25": the value taken to the nearest millionth (ties to
// even), at least one integer digit, no trailing zeros, the point always kept.
void AppendObjNumber(std::string& out, float value);

// 42025 grouped in threes with `separator` ("42,025"); no grouping when the
// separator is empty.
std::string GroupThousands(int64_t value, const std::string& separator);

// The material of a textured OBJ: the .mtl file beside it and the PNG copy
// of the ground texture the material shows, both named after the OBJ.
struct ObjMaterial {
    std::string MtlFile;      // "Terrain.mtl"
    std::string TextureFile;  // "Terrain-ground.png"
    std::string Name = "TERRAIN";
    bool Water = false;  // the .mtl also holds the water plane's material, WATER
};

// The names beside `objPath` ("dir/Terrain.obj": Terrain.mtl, Terrain-ground.png).
ObjMaterial TexturedObjNames(const std::string& objPath);

// The whole file: vertices from the mesh's vertex array as (x, -z, height),
// Z up; two faces per grid cell, both facing +Z. With a material, also the
// mtllib and usemtl lines, a texture coordinate (the ground texture repeated
// as the 3D view repeats it) and a normal per vertex, and faces as a/a/a.
// `waterPlane` with the terrain's water on: a group WATER after it, one quad
// at 0 m over the whole terrain facing +Z (with a material: usemtl WATER).
std::string ObjText(const Terrain& terrain, const TerrainMesh& mesh, const std::string& thousandsSeparator,
                    const ObjMaterial* material = nullptr, bool waterPlane = false);

// The .mtl file of a textured OBJ.
std::string MtlText(const ObjMaterial& material);

// Writes ObjText atomically; a failure when it cannot be written.
Status WriteObjFile(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                    const std::string& thousandsSeparator, bool waterPlane = false);

// The textured OBJ: the ground texture as PNG, the .mtl and the .obj, named
// after and beside the file the .obj replaces (a link followed). All three
// are written whole before any is put in place, so a failure leaves the old
// files as they were. A failure names the file it concerns.
Status WriteTexturedObjFiles(const std::string& path, const Terrain& terrain, const TerrainMesh& mesh,
                             const std::string& thousandsSeparator, const std::string& appFolder, Platform& pictures,
                             bool waterPlane = false);

// Export > "To 3D OBJect...": nothing without a terrain; asks for the file,
// writes it, reports a failure. True when written (and `written`, when
// given, names the file).
bool ExportObj(const Terrain& terrain, const TerrainMesh& mesh, const DocumentState& doc, Platform& platform,
               const std::string& thousandsSeparator, std::string* written = nullptr);

// The thousands separator of the user's locale (LC_NUMERIC of the
// environment), "" where the locale groups no digits.
std::string LocaleThousandsSeparator();

}  // namespace zq
