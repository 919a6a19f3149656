#pragma once

// The 3DS export driver: the terrain grid (and, optionally, a square box along
// the track's centre line) as triangles into the model buffer, then the file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/mSave3DSObject.h"
#include "geometry/TrackTrace.h"
#include "platform/platform.h"
#include "scene/SceneModel.h"

namespace zq {

// The export dialog's colour swatches and check boxes.
struct Export3DSOptions {
    Rgb3 TerrainAmbient{0, 64, 0};
    Rgb3 TerrainDiffuse{0, 128, 0};
    Rgb3 TerrainSpecular{0, 192, 0};
    Rgb3 TrackAmbient{64, 64, 64};
    Rgb3 TrackDiffuse{192, 192, 192};
    Rgb3 TrackSpecular{255, 255, 255};
    bool ExportUVs = true;
    bool ExportTrack = true;
    bool WaterPlane = false;  // with the terrain's water on, a WATR object: one quad at 0 m over the terrain
};

// A 24-bit colour word (red in the lowest byte) as R, G, B.
Rgb3 SplitColour(int32_t colour);

// Called with the percentage done after every grid row and track segment.
using ProgressFn = std::function<void(float percent)>;

// Everything the export reads, captured before the first progress call lets
// window events run: the vertex grid and the track's box rings. Edits made in
// the main window while the export runs therefore never reach it.
struct Export3DSSnapshot {
    int32_t PointsX = 0;
    int32_t PointsZ = 0;
    std::vector<Vector3D> Grid;                               // V(col, row) at row * PointsX + col
    std::vector<UV3DS> UVs;                                   // same layout; all (0, 0) without UVs
    std::vector<std::vector<std::array<Vector3D, 4>>> Rings;  // per traced segment, per trace point
    bool WithTrack = false;
    bool WithWater = false;  // a water plane at 0 m over the grid's corners
};

// `trace` is read only when `trackLoaded` and options.ExportTrack are true.
Export3DSSnapshot Take3DSSnapshot(const Terrain& terrain, bool trackLoaded, const TrackTrace& trace,
                                  const Export3DSOptions& options);

// Fills `model` from the snapshot (materials, TERA objects, TRCK objects).
void Build3DSModel(const Export3DSSnapshot& snap, const Export3DSOptions& options, Model3DS& model,
                   const ProgressFn& progress = {});

// Snapshot, model and file: a failure when the file could not be written
// (nothing is written then).
Status Export3DSToFile(const Terrain& terrain, bool trackLoaded, const TrackTrace& trace,
                       const Export3DSOptions& options, const std::string& path, Model3DS& model,
                       const ProgressFn& progress = {});

// The dialog's Export: nothing without a terrain; asks for the file name,
// exports, and reports a write failure in a message box. False when nothing
// was written.
bool Export3DS(const Terrain& terrain, const DocumentState& doc, const TrackTrace& trace,
               const Export3DSOptions& options, Model3DS& model, Platform& platform, const ProgressFn& progress = {});

}  // namespace zq
