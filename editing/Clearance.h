#pragma once

// How far the track runs above the ground: the ground height under a world
// point (bilinear between the four control points around it), the clearance
// of every trace point, the stretches that come closer than a threshold, and
// the control points a train would hit. No Qt, no GL.

#include <cstdint>
#include <vector>

#include "geometry/TrackTrace.h"
#include "scene/SceneModel.h"

namespace zq {

constexpr float kDefaultClearance = 2.0f;
// Control points this far (horizontally) from a trace point count as under the track.
constexpr float kClearanceReach = 4.0f;

// The ground height at world (x, z), or false when the point lies outside the
// grid (or there is no grid). Control point (col, row) sits at
// SpacingX * col + (1 - PointsX) * SpacingX / 2 (likewise z), as the mesh puts it.
bool GroundHeightAt(const Terrain& terrain, double x, double z, double& height);

// One trace point measured against the ground.
struct PointClearance {
    int32_t Segment = 0;
    int32_t Point = 0;
    float Distance = 0.0f;  // along its segment
    Vector3D Position;
    bool HasGround = false;
    float Ground = 0.0f;     // ground height under the point (when HasGround)
    float Clearance = 0.0f;  // Position.y - Ground; below 0 the track is underground
};

// A maximal run of consecutive trace points of one segment below the threshold.
struct ClearanceRange {
    int32_t Segment = 0;
    int32_t FirstPoint = 0;
    int32_t LastPoint = 0;
    float From = 0.0f;  // distances of the first and last point along the segment
    float To = 0.0f;
    float MinClearance = 0.0f;
    bool Tunnel = false;  // some point of the run is below 0
};

struct ClearanceReport {
    float Threshold = kDefaultClearance;
    int32_t Points = 0;       // trace points that have ground under them
    int32_t PointsBelow = 0;  // of those, the ones with clearance < Threshold
    bool HasMin = false;      // false when no trace point has ground
    float MinClearance = 0.0f;
    std::vector<ClearanceRange> Ranges;
    std::vector<PointClearance> Samples;  // every trace point, segment by segment
};

// Every trace point's clearance over the terrain and the runs below `threshold`.
ClearanceReport MeasureClearance(const Terrain& terrain, const TrackTrace& trace, float threshold);

// The train's cross-section, swept along the track with its banking: Width
// across the rails' centre line, Height above the rails.
struct Envelope {
    float Width = 1.6f;
    float Height = 2.2f;
};
constexpr float kMaxEnvelopeSize = 20.0f;

// Both sizes finite, above 0 and at most kMaxEnvelopeSize.
bool EnvelopeValid(const Envelope& envelope);

// The cross-section's lowest corner in the world at a trace point, and the
// corners on either side of it: the two edges Low-A and Low-B are the part of
// the train nearest the ground (for an upright train its bottom edge and the
// side that banks down). Corners are at (+-Width/2, 0) and (+-Width/2,
// Height) in the point's frame (x right, y up).
struct EnvelopeEdges {
    Vector3D Low, A, B;
};
EnvelopeEdges LowEdges(const TracePoint& point, const Envelope& envelope);

// A straight piece of a line over one cell of the grid: the cell (its
// corners col..col+1, row..row+1, as GroundHeightAt reads them) and the
// piece's ends.
struct GroundPiece {
    int32_t Col = 0, Row = 0;
    Vector3D From, To;
};

// The line p-q cut where it crosses the grid's cell borders, the parts off
// the grid left out. `pieces` is cleared first.
void SplitAtCells(const Terrain& terrain, const Vector3D& p, const Vector3D& q, std::vector<GroundPiece>& pieces);

// The least height of the line p-q over the bilinear ground under it (exact:
// along a line through one cell the ground is a quadratic), and the ground
// there. False when no part of the line has ground under it.
bool LineClearance(const Terrain& terrain, const Vector3D& p, const Vector3D& q, double& clearance, double& ground,
                   std::vector<GroundPiece>& scratch);

// As MeasureClearance, but each trace point's clearance is that of the
// envelope's lowest edges (LowEdges) over the ground under them, and its
// Ground the ground where they come closest: a banked train on a slope is
// measured where it really is.
ClearanceReport MeasureEnvelopeClearance(const Terrain& terrain, const TrackTrace& trace, const Envelope& envelope,
                                         float threshold);

// One trace point of the track's profile: how far along the whole track it
// lies (the segments' lengths run on), its height and the ground's.
struct ProfilePoint {
    double Along = 0.0;
    PointClearance Point;
    // The envelope's clearance there, when it was measured (MarkEnvelope).
    bool HasEnvelope = false;
    float EnvelopeClearance = 0.0f;
    bool EnvelopeClose = false;  // below the envelope report's threshold
};

// The report's trace points in track order, distances run on from segment to
// segment (each segment starts where the last one's last point ended).
std::vector<ProfilePoint> TrackProfile(const ClearanceReport& report);

// Adds the envelope's clearance to the profile's points from a report of the
// same trace (MeasureEnvelopeClearance); nothing when the two do not match.
void MarkEnvelope(std::vector<ProfilePoint>& profile, const ClearanceReport& envelope);

// The control points closer than `threshold` below the track: within `reach`
// metres horizontally of some trace point whose height above the point is
// less than the threshold. One flag per control point, row-major with
// PointsX per row; empty without a grid.
std::vector<uint8_t> ClearanceWarningPoints(const Terrain& terrain, const TrackTrace& trace, float threshold,
                                            float reach = kClearanceReach);

}  // namespace zq
