#pragma once

// Shapes the ground to the track in one step: Carve lowers the corridor under
// the track until the train clears it, Embank raises it up to the track. The
// change is full within the corridor's half-width (horizontal distance to the
// nearest trace point) and fades linearly to nothing over the bank width
// beyond it. No Qt, no GL.

#include <cstdint>

#include "geometry/TrackTrace.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/World.h"

namespace zq {

enum class FitMode : int32_t { Carve = 0, Embank = 1 };

struct FitSettings {
    FitMode Mode = FitMode::Carve;
    float Clearance = 2.0f;  // metres between the track and the ground it leaves
    float HalfWidth = 4.0f;  // full change within this distance of the track
    float BankWidth = 6.0f;  // then fading to nothing over this width
};

// The lowest ground a carve digs to and the highest an embankment builds.
constexpr float kFitFloor = kHeightFloorWater;
constexpr float kFitCeiling = kHeightCeiling;

// The largest clearance either way and the widest half-width or bank: the
// heights span -10..150, and a wider corridor would only cost time (the work
// grows with the square of its width).
constexpr float kMaxFitClearance = 200.0f;
constexpr float kMaxFitWidth = 100.0f;

// True when the numbers make a corridor: all finite, the clearance within
// +-kMaxFitClearance, the widths 0..kMaxFitWidth.
bool FitSettingsValid(const FitSettings& settings);

// Carve: every control point of the corridor is lowered to at most its
// nearest trace point's y - Clearance (never raised); the four control points
// around each trace point always are, so afterwards every trace point over the
// grid clears the ground by Clearance unless the floor -10 stops it.
// Embank: raised toward y - Clearance (never lowered, never above 150), the
// four around each trace point always; points whose nearest trace point is
// underground (a tunnel) are left alone. Under the track the ground rises up
// to Clearance below it and never above: afterwards every trace point over
// the grid that was not underground clears the ground by at least the lesser
// of Clearance and what it cleared before (the ground read as GroundHeightAt
// reads it), and most end within centimetres of Clearance.
// Only control points inside `limit` change when one is given. Writes the grid
// and the mesh vertices and refreshes the normals of the cells around every
// change. Takes no undo level (the caller goes through the document door).
// Returns how many control points changed.
int32_t FitTerrainToTrack(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit = nullptr);

}  // namespace zq
