#pragma once

// Custom texture settings with every value away from its default, shared by
// the painter's tests and the dialog's.

#include "generators/CustomTexture.h"

namespace zq {

inline CustomTextureSettings UnusualTextureSettings() {
    CustomTextureSettings s;
    s.Grass = "2.75";
    s.UseSand = false;
    s.Sand = "-1.5";
    s.UseSnow = true;
    s.Snow = "88";
    s.Colors = {PackColour(1, 2, 3), PackColour(255, 255, 255), 0, PackColour(10, 0, 200)};
    s.Variation = "4";
    return s;
}

}  // namespace zq
