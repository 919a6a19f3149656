#pragma once

// The world every track lives in, in metres, Y up. One name per quantity, so
// a limit that means the same thing in the editor, the generators and the
// exports is written once.

#include <cstdint>

namespace zq {

// The terrain square spans -512..+512 on X and Z, centred on the origin; a
// grid of N points per side has a spacing of 1024 / N.
constexpr double kTerrainHalfSize = 512.0;
constexpr double kTerrainSize = 2 * kTerrainHalfSize;

// The simulator's scene area: the central 440 x 440 of the terrain square
// (-220..+220 on X and Z). Tracks and trees stay inside it.
constexpr double kSceneAreaSize = 440.0;
constexpr double kSceneAreaHalf = kSceneAreaSize / 2;

// Height limits of the ground: nothing is built above the ceiling; the floor
// is the bottom of the water with water enabled and the water plane without.
constexpr float kHeightCeiling = 150.0f;
constexpr float kHeightFloorWater = -10.0f;
constexpr float kHeightFloorDry = 0.0f;

// The camera and the terrain cursor never rise above this.
constexpr float kViewCeiling = 512.0f;

// The most control points a terrain has along X or Z; its height grid keeps
// one spare column and row beyond them.
constexpr int32_t kMaxPointsPerSide = 512;

}  // namespace zq
