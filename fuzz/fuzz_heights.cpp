// PNG and grey Targa bytes as height data, then into a terrain.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Invariants.h"
#include "exchange/HeightData.h"
#include "scene/World.h"

namespace {

void Import(zq::GridSource& source) {
    zq::fuzz::Require(source.Width >= 1 && source.Height >= 1, "a read source has samples");
    zq::fuzz::Require(source.Values.size() == static_cast<std::size_t>(source.Width) * source.Height,
                      "one value a sample");
    zq::Terrain terrain;
    zq::HeightImportReport report;
    zq::HeightImportOptions options;
    options.PointsX = options.PointsZ = 17;  // small: the readers are what is fuzzed
    if (!zq::ImportHeightData(source, options, terrain, report)) return;
    for (int32_t r = 0; r < terrain.PointsZ; ++r)
        for (int32_t c = 0; c < terrain.PointsX; ++c) {
            const float h = terrain.Heights(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
            zq::fuzz::Require(std::isfinite(h) && h >= zq::kHeightFloorWater && h <= zq::kHeightCeiling,
                              "every height within the world's limits");
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    zq::GridSource png;
    if (zq::ReadPngHeights(bytes, png)) Import(png);
    zq::GridSource targa;
    if (zq::ReadGreyTarga(bytes, targa)) Import(targa);
    return 0;
}
