#pragma once

// Weathering of the height grid: thermal erosion (material steeper than the
// talus slope slides to the lower neighbours) and hydraulic erosion (seeded
// water droplets run downhill, pick up sediment where they speed up and drop
// it where they slow down or dry up, never above themselves). Either runs
// over the whole terrain or only the effect area: points outside it never
// change, nor does the spare row and column. Heights stay within -10..150;
// heights that are not finite take no part (they stay as they are and
// nothing flows to or from them).
//
// The same inputs and seed give the same bytes on every run, whatever the
// number of threads doing the work.

#include <cstdint>
#include <functional>

#include "mesh/TerrainMesh.h"
#include "scene/SceneModel.h"
#include "scene/Vector3D.h"

namespace zq {

enum class ErosionProcess : int32_t { Thermal = 0, Hydraulic = 1 };

struct ThermalSettings {
    int32_t Iterations = 50;
    // The steepest slope that stays, in degrees: the height difference to a
    // neighbour over the distance between them. Kept within 0..89.
    float TalusDegrees = 35.0f;
};

struct HydraulicSettings {
    int32_t Droplets = 50000;
    uint32_t Seed = 1;
    float Inertia = 0.1f;         // 0..1: how much of its direction a droplet keeps each step
    float Capacity = 4.0f;        // sediment carried per unit of slope, speed and water
    float ErosionRate = 0.1f;     // 0..1: share of the free capacity taken each step
    float DepositionRate = 0.1f;  // 0..1: share of the surplus dropped each step
    float Evaporation = 0.02f;    // 0..1: share of the water lost each step
    int32_t Radius = 3;           // erosion radius in control points, 1..8
    int32_t Lifetime = 30;        // steps a droplet runs at most, 1..500
};

constexpr int32_t kMaxErosionIterations = 100000;
constexpr int32_t kMaxErosionDroplets = 10000000;
constexpr int32_t kMaxErosionRadius = 8;
constexpr int32_t kMaxDropletLifetime = 500;

// Told the share done (0..1) between steps of the work; returning false stops
// it. Always called on the thread that started the work, while other cores
// may still be changing the heights: it must not read them.
using ErosionProgress = std::function<bool(double done)>;

// The editable points, as an effect window.
EffectWindow WholeTerrainWindow(const Terrain& terrain);

// Both change terrain.Heights in place within `area` (cut to the editable
// points) and nothing else; false when `progress` stopped them part way
// (the heights are then half done: work on a copy to be able to drop them).
// threads 0 picks a count for the machine; the result does not depend on it.
bool ErodeThermal(Terrain& terrain, const EffectWindow& area, const ThermalSettings& settings,
                  const ErosionProgress& progress = {});
bool ErodeHydraulic(Terrain& terrain, const EffectWindow& area, const HydraulicSettings& settings, int32_t threads = 0,
                    const ErosionProgress& progress = {});

// The droplets' brush moves eight points at a time where the processor has
// AVX, four at a time otherwise; both give the same bytes. False keeps to
// four at a time (tests compare the two).
void AllowWideErosionBrush(bool allow);

struct ErosionRequest {
    ErosionProcess Process = ErosionProcess::Hydraulic;
    ThermalSettings Thermal;
    HydraulicSettings Hydraulic;
    bool EffectAreaOnly = false;  // the effect area of radius sculptSize around the cursor
    int32_t Threads = 0;
};

// The area a request works on: the whole terrain, or the effect area as the
// cursor draws it.
EffectWindow ErosionArea(const Terrain& terrain, const ErosionRequest& request, const Vector3D& cursor,
                         int32_t sculptSize);

// Runs the request on the heights; false when stopped part way. Commands
// run it through the document door's EditHeightsUnlessStopped, so a stopped
// run leaves the document as it was.
bool RunErosion(Terrain& terrain, const ErosionRequest& request, const Vector3D& cursor, int32_t sculptSize,
                const ErosionProgress& progress = {});

}  // namespace zq
