#pragma once

// The wireframe scenery over the terrain: trees, the support structure
// (tubes, rail-connector frames, catwalks), guide lines down to the water
// plane and the rails with their cross ties. Each pass first builds its
// primitives as plain lists (testable without GL), then hands them to GL.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/TrackTrace.h"
#include "picture/EditorColors.h"
#include "render/RenderTypes.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"

namespace zq {

struct TrackDrawInputs {
    const TrackData& track;
    const TrackTrace& trace;
    const Terrain& terrain;
    const TerrainMesh& mesh;
    const DocumentState& doc;
    const EditorColorTable& colors;
    const CameraState& camera;
};

// Vertices of lines (pairs) or quads (fours), with the colour changes that
// fall between them.
struct ColourMark {
    std::size_t At = 0;  // applies from this vertex on
    EditorColor Colour;
};

struct PrimitiveList {
    std::vector<Vector3D> Vertices;
    std::vector<ColourMark> Colours;

    void SetColour(const EditorColor& c) { Colours.push_back({Vertices.size(), c}); }
    void Line(const Vector3D& a, const Vector3D& b) {
        Vertices.push_back(a);
        Vertices.push_back(b);
    }
};

// Rail colour of a segment type (white outside 0..4) and its half-intensity
// colour for cross ties and guide lines (mid grey outside 0..4).
EditorColor SegmentColour(const EditorColorTable& colors, int32_t segmentType);
EditorColor HalfSegmentColour(const EditorColorTable& colors, int32_t segmentType);

// The trace point a rail connector sits at, with the track's connector depth.
// False when the connector, its segment or its trace does not exist.
struct ConnectorFrame {
    Matrix3D Transform;
    float Bank = 0.0f;
    float Depth = 0.0f;
};
bool FindConnectorFrame(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                        ConnectorFrame& frame);

// Where rail connector `connector` of segment `segment` meets the track.
bool RailAttachPoint(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                     Vector3D& out);

// Appends the support frame of one rail connector (by its type) to `lines`.
void DrawRailConnector(const TrackData& track, const TrackTrace& trace, int32_t segment, int32_t connector,
                       PrimitiveList& lines);

// The ground height a tree stands on: the mesh vertex under it when a terrain
// is present (in the editor or in the file), 0 off the mesh or without one.
float TreeBaseHeight(const TrackDrawInputs& in, const Tree& tree);

void TreeLines(const TrackDrawInputs& in, PrimitiveList& lines);
// Tubes whose two ends both resolve; a tube with an end that does not is
// left out whole so the tubes after it keep their pairing.
void TubeLines(const TrackDrawInputs& in, PrimitiveList& lines);
void RailConnectorLines(const TrackDrawInputs& in, PrimitiveList& lines);
// Catwalks whose four free nodes all exist.
void CatwalkQuads(const TrackDrawInputs& in, PrimitiveList& quads);
void GuidelineLines(const TrackDrawInputs& in, PrimitiveList& lines);
void TrackLines(const TrackDrawInputs& in, PrimitiveList& lines);

// The passes.
void DrawTrees(const TrackDrawInputs& in);
void DrawSupports(const TrackDrawInputs& in);
void DrawGuidelines(const TrackDrawInputs& in);
// Expects the camera transform loaded (RenderScene reloads it first).
void DrawTrack(const TrackDrawInputs& in);

}  // namespace zq
