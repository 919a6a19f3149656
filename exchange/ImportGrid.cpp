/*
 * Maps raw import heights, taken against a water height w, to preview colours and to terrain
 * heights; the two functions are independent and keep no state.
 */
#include "exchange/ImportGrid.h"

#include <algorithm>

#include "scene/SceneModel.h"
#include "scene/World.h"

namespace zq {

void PreviewColour(double raw, bool water, double w, uint8_t rgb[3]) {
    rgb[0] = 0;
    if (water && raw < w) {
        rgb[1] = 0;
        rgb[2] = static_cast<uint8_t>(std::clamp(RoundHalfEven(255.0 - 3.0 * (w - raw)), 0, 255));
    } else {
        rgb[1] = static_cast<uint8_t>(std::clamp(RoundHalfEven(raw), 0, 255));
        rgb[2] = 0;
    }
}

float RawToTerrainHeight(double raw, double w) {
    double h = raw - w;
    if (h < kHeightFloorWater) h = kHeightFloorWater;
    // Raw 145 with w 128 is 17 above water and becomes 10.
    if (h > 0.0) h = h / 1.7;
    return static_cast<float>(h);
}

}  // namespace zq
