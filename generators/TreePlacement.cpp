/*
 * Scatters trees by drawing random positions and dropping the unsuitable ones. PlaceTrees seeds
 * the random source, empties the list and runs PlaceTreeLoop, once for random kinds or once each
 * for kinds 1, 2 and 3. Every attempt is one TryPlaceTree call, which tests its position against
 * the track and the ground height before adding a tree. All attempts share one random stream, so
 * the order of draws shapes the result.
 */
#include "generators/TreePlacement.h"

#include <algorithm>
#include <cmath>

#include "scene/World.h"

namespace zq {
namespace {

float DrawCoordinate(RandomSource& random) {
    const double v = static_cast<double>(random.NextSingle()) * kSceneAreaSize - kSceneAreaHalf;
    return static_cast<float>(RoundHalfEven(v * 100.0) / 100.0);
}

bool CollidesWithTrack(const TrackTrace& trace, float x, float z) {
    // Every second point is enough at half-metre spacing; the last point of
    // a segment is the next one's first.
    for (const TracedSegment& segment : trace.Segments) {
        const int32_t count = std::min<int32_t>(segment.PointCount, static_cast<int32_t>(segment.Points.size()));
        // The last point is left to the next segment: with 5 points, indices 0 and 2 are tested
        // and 4 is not.
        for (int32_t i = 0; i <= count - 2; i += 2) {
            const Vector3D& p = segment.Points[static_cast<std::size_t>(i)].Position;
            if (std::fabs(p.x - x) < kTreeTrackKeepOut && std::fabs(p.z - z) < kTreeTrackKeepOut) return true;
        }
    }
    return false;
}

// The ground height under (x, z). A terrain whose spacing does not span the
// 1024 m square could put the point outside the grid; it is clamped onto it.
float GroundHeightAt(const Terrain& terrain, float x, float z) {
    // Centred coordinates become grid indices: with a half size of 512 and a spacing of 4, x =
    // 100.4 gives 612 and then column 153.
    const double cx = RoundHalfEven(static_cast<double>(x) + kTerrainHalfSize) / static_cast<double>(terrain.SpacingX);
    const double cz = RoundHalfEven(static_cast<double>(z) + kTerrainHalfSize) / static_cast<double>(terrain.SpacingZ);
    // The inner max keeps the upper bound at 0 for an empty terrain, as std::clamp needs lo <= hi.
    const int32_t col = std::clamp(RoundHalfEven(static_cast<float>(cx)), 0, std::max(terrain.PointsX - 1, 0));
    const int32_t row = std::clamp(RoundHalfEven(static_cast<float>(cz)), 0, std::max(terrain.PointsZ - 1, 0));
    if (static_cast<std::size_t>(row) >= terrain.Heights.StorageRows() ||
        static_cast<std::size_t>(col) >= terrain.Heights.StorageCols())
        return 0.0f;
    return terrain.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col));
}

}  // namespace

bool TryPlaceTree(std::vector<Tree>& trees, int16_t kind, const TreePlacementOptions& options,
                  const TreePlacementScene& scene, RandomSource& random) {
    const float x = DrawCoordinate(random);
    const float z = DrawCoordinate(random);
    if (options.AvoidTrack && CollidesWithTrack(scene.trace, x, z)) return false;
    if (scene.terrainPresent && GroundHeightAt(scene.terrain, x, z) < static_cast<float>(options.MinHeight))
        return false;
    Tree tree;
    tree.Position = {x, 0.0f, z};
    tree.RandomValue = random.NextSingle() * 10.0f;
    tree.Kind = kind >= 0 ? kind : static_cast<int32_t>(static_cast<double>(random.NextSingle()) * 3.0) + 1;
    trees.push_back(tree);
    return true;
}

int32_t PlaceTreeLoop(std::vector<Tree>& trees, int32_t n, int16_t kind, const TreePlacementOptions& options,
                      const TreePlacementScene& scene, RandomSource& random) {
    // With n = 1 the budget is 4 and the fifth failed attempt ends the loop, so a crowded or low
    // scene still terminates.
    int32_t budget = 4 * n;
    int32_t placed = 0;
    while (placed < n) {
        if (TryPlaceTree(trees, kind, options, scene, random)) ++placed;
        --budget;
        if (budget < 0) break;
    }
    return placed;
}

void PlaceTrees(std::vector<Tree>& trees, const TreePlacementOptions& options, const TreePlacementScene& scene,
                RandomSource& random, uint32_t seed) {
    random.Seed(seed);
    trees.clear();
    if (options.RandomKinds) {
        PlaceTreeLoop(trees, options.Count, -1, options, scene, random);
        return;
    }
    // Later kinds continue the same stream, so changing one count can move the trees of the kinds
    // after it.
    for (int16_t kind = 1; kind <= 3; ++kind)
        PlaceTreeLoop(trees, options.PerKind[static_cast<std::size_t>(kind - 1)], kind, options, scene, random);
}

}  // namespace zq
