#pragma once

// Shapes the ground to the track in one step: Carve lowers the corridor under
// the track until the train clears it, Embank raises it up to the track. The
// change is full within the corridor's half-width (horizontal distance to the
// nearest trace point) and fades linearly to nothing over the bank width
// beyond it. No Qt, no GL.

#include <cstdint>
#include <vector>

#include "editing/Clearance.h"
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
    // Fit to the train's envelope (its lowest edges, banking included)
    // rather than to the track's centre line.
    bool FitEnvelope = false;
    Envelope Train;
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
// +-kMaxFitClearance, the widths 0..kMaxFitWidth (and, fitting to the
// envelope, a valid envelope).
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
// With FitEnvelope the same holds for the envelope's lowest edges instead of
// the trace points: a carve brings every cell under them down to Clearance
// below their lowest point over the cell, so afterwards every point of the
// edges clears the ground by Clearance (what MeasureEnvelopeClearance
// measures); an embankment bounds the ground under points along them a
// quarter metre apart and where they cross cell borders.
// Only control points inside `limit` change when one is given. Writes the grid
// and the mesh vertices and refreshes the normals of the cells around every
// change. Takes no undo level (the caller goes through the document door).
// Returns how many control points changed.
int32_t FitTerrainToTrack(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit = nullptr);
// The same on the grid alone, for the document door, which brings the mesh
// in step with what changed (within `limit`, or everywhere); the same for
// CutPortals and FitTerrainWithPortals below.
int32_t FitTerrainToTrack(Terrain& terrain, const TrackTrace& trace, const FitSettings& settings,
                          const EffectWindow* limit = nullptr);

// Tunnel portals: where the ground stands more than the envelope's height
// plus Cover above the track, the track runs in a tunnel and the hill over it
// stays; each end's approach (the trace points next to the tunnel whose
// ground is above Clearance below them, up to the first one already clear) is
// cut: the ground within HalfWidth of it lowered to Clearance below the
// track, and beyond that held under banks rising at SlopeDegrees.
struct PortalSettings {
    float Cover = 3.0f;
    float HalfWidth = 4.0f;
    float SlopeDegrees = 60.0f;
    float Clearance = 2.0f;
    Envelope Train;
};

// Finite, Cover 0..kMaxFitClearance, HalfWidth 0..kMaxFitWidth, the slope
// above 0 and below 90 degrees, Clearance within +-kMaxFitClearance, a valid
// envelope.
bool PortalSettingsValid(const PortalSettings& settings);

// A run of trace points in track order (segment by segment, point by point:
// the index into that order) that lies in a tunnel, and the two approach
// cuts beside it (First > Last where an end has none).
struct TunnelStretch {
    int32_t First = 0, Last = -1;
    int32_t CutBeforeFirst = 0, CutBeforeLast = -1;  // the approach before the tunnel
    int32_t CutAfterFirst = 0, CutAfterLast = -1;    // and after it
};

// The tunnels of the track over the terrain as it is and where their
// approaches lie; nothing without ground.
std::vector<TunnelStretch> FindTunnels(const Terrain& terrain, const TrackTrace& trace, const PortalSettings& settings);

// Cuts every tunnel's two approaches (see PortalSettings); the ground over
// the tunnels stays as it is: the control points nearest a tunnel point and
// those under one. So the portal's face stands where the cover is reached,
// and the approach point next to it may clear less than Clearance.
// Only control points inside `limit` change when one is given. Writes the
// grid and the mesh and refreshes the normals around every change; takes no
// undo level. Returns how many control points changed.
int32_t CutPortals(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const PortalSettings& settings,
                   const EffectWindow* limit = nullptr);
int32_t CutPortals(Terrain& terrain, const TrackTrace& trace, const PortalSettings& settings,
                   const EffectWindow* limit = nullptr);

// Fit Terrain to Track with portals: the tunnels' approaches cut as portals,
// then the rest of the track (its tunnels and their approaches left out)
// fitted with `fit`, so a carve keeps the hills over the tunnels. The portals
// take the fit's clearance, half-width and envelope. Returns how many
// control points changed (counted once per step).
int32_t FitTerrainWithPortals(Terrain& terrain, TerrainMesh& mesh, const TrackTrace& trace, const FitSettings& fit,
                              PortalSettings portals, const EffectWindow* limit = nullptr);
int32_t FitTerrainWithPortals(Terrain& terrain, const TrackTrace& trace, const FitSettings& fit, PortalSettings portals,
                              const EffectWindow* limit = nullptr);

}  // namespace zq
