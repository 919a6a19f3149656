#pragma once

// The raw height grid an import fills before its dialog turns it into the
// editor's terrain: Terragen heights (0..256, 128 = sea level) or picture
// grey levels (0..255).

#include <cstdint>
#include <vector>

#include "scene/HeightGrid.h"

namespace zq {

struct ImportGrid {
    int32_t ImportPointsX = 0;
    int32_t ImportPointsZ = 0;
    HeightGrid ImportHeights;  // [row][col], with the grid's spare row and column
};

// A small RGB picture for the import dialogs' previews: pixel (col, row) with
// row 0 the top line, three bytes R, G, B each.
struct PreviewImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;

    void Reset(int32_t width, int32_t height) {
        Width = width;
        Height = height;
        Rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    }
    void Set(int32_t col, int32_t row, uint8_t r, uint8_t g, uint8_t b) {
        const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) + col) * 3;
        Rgb[i] = r;
        Rgb[i + 1] = g;
        Rgb[i + 2] = b;
    }
};

// The preview colour of one raw height against water height w: blue, darker
// the deeper, for points under water; otherwise green by height.
void PreviewColour(double raw, bool water, double w, uint8_t rgb[3]);

// Raw height to terrain height: raw - w, floored at -10, land flattened by 1.7.
float RawToTerrainHeight(double raw, double w);

}  // namespace zq
