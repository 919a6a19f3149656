#pragma once

// The one-click terrain tools: the effect-area tools (flip, mirror, invert,
// flatten, set height) and the whole-terrain ones (adjust height, reset).
//
// Every operation does nothing unless doc.TerrainPresent. None records a
// history step or asks anything: the shell's handler runs the operation
// through the document door (one step), then RenderScene and RefreshUI, and
// asks its confirmation first where one is due (Reset: act only on Yes).

#include <cstdint>
#include <string_view>

#include "editing/History.h"
#include "editing/Sculpt.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"
#include "scene/World.h"

namespace zq {

enum AdjustModes : int32_t { AdjustRaise = 0, AdjustLower = 1, AdjustSet = 2 };

// Flatten to Ground / Reset level: 0.5 with water, 0.0 without.
inline float GroundLevel(const Terrain& terrain) { return terrain.WaterEnabled ? 0.5f : 0.0f; }
// Flatten to Water level: -10.0 with water, 0.0 without.
inline float WaterLevel(const Terrain& terrain) { return terrain.WaterEnabled ? kHeightFloorWater : kHeightFloorDry; }

// Reverses the rows (north-south) of the effect area within itself.
void FlipEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                    int32_t sculptSize);

// Reverses the columns (west-east) of the effect area within itself.
void MirrorEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                      int32_t sculptSize);

// Turns the effect area upside down between its own extremes: h -> M - h + m.
void InvertEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                      int32_t sculptSize);

// Sets the effect area to its middle height (Relational) or its lowest
// (Absolute). The mnuFlatten handler runs it without testing its item.
void FlattenEffectArea(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                       const SculptSettings& settings);

// Every point of the effect area gets exactly `level` (no limits). Flatten to
// Ground passes GroundLevel(terrain), Flatten to Water WaterLevel(terrain).
void SetEffectAreaHeight(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const Vector3D& cursor,
                         int32_t sculptSize, float level);

// The same five on the terrain alone: the document door brings the mesh in
// step where they wrote (their effect area).
void FlipEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize);
void MirrorEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize);
void InvertEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize);
void FlattenEffectArea(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor,
                       const SculptSettings& settings);
void SetEffectAreaHeight(Terrain& terrain, const DocumentState& doc, const Vector3D& cursor, int32_t sculptSize,
                         float level);

// Every control point raised by, lowered by or set to `amount` (AdjustModes),
// then limited to -10..150 with and without water; rebuilds the mesh.
void AdjustTerrainHeight(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, float amount, int32_t mode);
// The same on the terrain alone; it writes every point, so the document
// door rebuilds the mesh.
void AdjustTerrainHeight(Terrain& terrain, const DocumentState& doc, float amount, int32_t mode);

// frmAdjustHeight's OK: the amount typed into txtHeight (its leading number,
// 0 when there is none) as a single float.
float AdjustAmountFromText(std::string_view text);

// Reset on Yes: every control point to GroundLevel; rebuilds the mesh. The
// mnuReset handler: confirmation, on Yes ResetTerrain through the document
// door (one step), RenderScene (no RefreshUI). Delete Terrain and Delete
// Track Data are steps of the door too (document/DocumentChanges.h).
void ResetTerrain(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc);
void ResetTerrain(Terrain& terrain, const DocumentState& doc);

}  // namespace zq
