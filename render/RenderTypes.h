#pragma once

// What one frame reads: the view options, the camera, and references to the
// scene pieces each pass draws. The editor owns all of it; a frame only
// borrows it (and writes the cursor's height back).

#include <cstdint>

#include "geometry/TrackTrace.h"
#include "picture/EditorColors.h"
#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

// The view options that gate or shape the passes (persisted by the settings
// under these names). ViewSkybox has no pass: no sky is ever drawn.
struct ViewOptions {
    bool ViewTerrain = true;
    bool ViewWater = true;
    bool ViewTrees = true;
    bool ViewSupports = true;
    bool ViewGuidelines = true;
    bool ViewTrack = true;
    bool ViewTextures = true;
    bool ViewSkybox = true;
    // The terrain cursor (its crosshair and the effect area's markers): the
    // editor always shows it; a picture may leave it out.
    bool ViewCursor = true;
    bool ClipTerrain = false;
    bool NoLights = false;
    bool UseWaterTrans = true;
    float WaterTrans = 0.75f;  // opacity of the water
    // The track-clearance overlay: control points closer than the threshold
    // below the track in the warning colour, tunnel stretches in the other.
    bool ViewClearance = false;
    float ClearanceThreshold = 2.0f;
    EditorColor ClearanceColour{1.0f, 0.0f, 0.0f};
    EditorColor TunnelColour{0.0f, 1.0f, 1.0f};
    // The train's envelope (W x H above the rails, banked with the track):
    // the overlay also marks the stretches where it comes closer than the
    // threshold, and the tunnels' portals.
    float EnvelopeWidth = 1.6f;
    float EnvelopeHeight = 2.2f;
    EditorColor EnvelopeColour{1.0f, 0.55f, 0.0f};
    EditorColor PortalColour{1.0f, 1.0f, 0.0f};
    // Every cell drawn, near or far; off draws distant ground from fewer
    // control points where the difference stays under a pixel.
    bool ExactTerrain = false;
};

// Camera in degrees and world units; pitch > 0 looks up, yaw turns about +Y.
struct CameraState {
    float CameraPitch = 0.0f;
    float CameraYaw = 0.0f;
    Vector3D CameraPos{0.0f, 10.0f, 0.0f};
    // About the view axis, degrees; the free camera keeps 0, the ride camera
    // leans with the track's banking.
    float CameraRoll = 0.0f;
};

// The pieces of the editor a frame reads.
struct RenderInputs {
    const DocumentState& doc;
    const Terrain& terrain;
    const TerrainMesh& mesh;
    const TrackData& track;
    const TrackTrace& trace;
    const ViewOptions& view;
    const EditorColorTable& colors;
    const CameraState& camera;
    Vector3D& cursorPos;  // x, z read; y set to the ground under the cursor
    int32_t sculptSize;
    // Pyramid and Curve shade the effect area by their weight; Square fills it.
    int16_t sculptTool = 0;
};

}  // namespace zq
