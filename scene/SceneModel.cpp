/*
 * Copies terrain settings, checks that a grid covers its counts, and converts between world
 * coordinates and control points through one saturating rounding function.
 */
#include "scene/SceneModel.h"

#include <cmath>

#include "scene/World.h"

namespace zq {

void CopyTerrainFields(const Terrain& from, Terrain& to) {
    to.PointsX = from.PointsX;
    to.PointsZ = from.PointsZ;
    to.SpacingX = from.SpacingX;
    to.SpacingZ = from.SpacingZ;
    to.GroundTexture = from.GroundTexture;
    to.GroundRepeats = from.GroundRepeats;
    to.DetailTexture = from.DetailTexture;
    to.DetailRepeats = from.DetailRepeats;
    to.WaterEnabled = from.WaterEnabled;
    to.WaterTexture = from.WaterTexture;
    to.WaterRepeats = from.WaterRepeats;
    to.Reflection = from.Reflection;
}

bool GridCoversCounts(const Terrain& t) {
    return t.PointsX >= 0 && t.PointsZ >= 0 && t.Heights.StorageCols() >= static_cast<std::size_t>(t.PointsX) &&
           t.Heights.StorageRows() >= static_cast<std::size_t>(t.PointsZ);
}

// With PointsX 5 and SpacingX 2 the offset is -4, so columns 0 to 4 run from -4 to 4.
float ControlPointX(const Terrain& t, int32_t col) {
    const double s = t.SpacingX;
    return static_cast<float>(s * col + (1.0 - t.PointsX) * s / 2.0);
}

float ControlPointZ(const Terrain& t, int32_t row) {
    const double s = t.SpacingZ;
    return static_cast<float>(s * row + (1.0 - t.PointsZ) * s / 2.0);
}

int32_t RoundHalfEven(double value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(value));  // default mode: ties to even
}

int32_t WorldToControlPoint(float world, float spacing) {
    // With a half-size of 512, world 2.5 and spacing 4: 514.5 becomes 514, then 128.5 becomes 128.
    const double shifted = RoundHalfEven(static_cast<double>(world) + kTerrainHalfSize);
    return RoundHalfEven(shifted / spacing);
}

}  // namespace zq
