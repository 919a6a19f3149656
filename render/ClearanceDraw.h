#pragma once

// The track-clearance overlay, drawn over the track when the view option is
// on: a dot on every control point the train would come closer to than the
// threshold (within 4 m of the track), and the tunnel stretches of the track
// in a colour of their own, seen through the ground that hides them.

#include <vector>

#include "render/RenderTypes.h"
#include "render/TrackDraw.h"

namespace zq {

// Where the warning dots go: the flagged control points, a little above the ground.
void ClearanceDots(const RenderInputs& in, std::vector<Vector3D>& dots);

// The centre line between neighbouring trace points of a segment where one
// of the two lies underground.
void TunnelLines(const RenderInputs& in, PrimitiveList& lines);

// The track's centre line between neighbouring trace points of a segment
// where the envelope of one of the two comes closer than the threshold and
// its centre line does not (that one has its dots).
void EnvelopeLines(const RenderInputs& in, PrimitiveList& lines);

// The outline of the envelope's cross-section at each end of every tunnel
// (where the ground first stands the envelope's height plus the default
// cover over the track): the portals.
void PortalFrames(const RenderInputs& in, PrimitiveList& lines);

// The overlay pass; nothing unless ViewClearance, a track and a terrain.
void DrawClearance(const RenderInputs& in);

}  // namespace zq
