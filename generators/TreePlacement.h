#pragma once

// Tree placement: scatters trees at random over the simulator's 440 x 440
// scene area, away from the track and above a minimum ground height, and
// makes them the track's whole tree list.

#include <array>
#include <cstdint>
#include <vector>

#include "generators/RandomSource.h"
#include "geometry/TrackTrace.h"
#include "scene/SceneModel.h"
#include "scene/World.h"

namespace zq {

constexpr float kTreeAreaHalf = static_cast<float>(kSceneAreaHalf);  // trees stay within the scene area
constexpr float kTreeTrackKeepOut = 8.0f;   // half side of the square kept clear around a trace point

// The controls of frmPlaceTrees.
struct TreePlacementOptions {
    bool RandomKinds = true;                  // optTrees(0) selected
    int32_t Count = 300;                      // hsTrees(0), 0..500
    std::array<int32_t, 3> PerKind{100, 100, 100};  // hsTrees(1..3)
    bool AvoidTrack = true;                   // chkNearTrack
    int32_t MinHeight = 1;                    // hsGround, metres, 0..100
};

// What a placement reads.
struct TreePlacementScene {
    const Terrain& terrain;
    bool terrainPresent;
    const TrackTrace& trace;
};

// One candidate: two draws for x and z; appended to `trees` (and true) when
// it keeps clear of the tested trace points and stands high enough. `kind`
// is 1..3, or -1 for a random kind.
bool TryPlaceTree(std::vector<Tree>& trees, int16_t kind, const TreePlacementOptions& options,
                  const TreePlacementScene& scene, RandomSource& random);

// Up to n trees in at most 4 n + 1 attempts; returns how many were placed.
int32_t PlaceTreeLoop(std::vector<Tree>& trees, int32_t n, int16_t kind, const TreePlacementOptions& options,
                      const TreePlacementScene& scene, RandomSource& random);

// OK of the dialog: seeds `random`, empties the list and places the trees.
void PlaceTrees(std::vector<Tree>& trees, const TreePlacementOptions& options, const TreePlacementScene& scene,
                RandomSource& random, uint32_t seed);

}  // namespace zq
