#pragma once

// The track the end-to-end tests open: the sample track with a square
// terrain of gentle hills well inside the sculpt limits, in the writer's
// canonical form (so a save that changes only heights differs only there).

#include <gtest/gtest.h>

#include <cstdint>

#include "Fixture.h"
#include "scene/TrackFile.h"

namespace zq::test {

inline TrackData HillyTrack(int32_t points) {
    fixture::TrackOptions options;
    options.pointsX = points;
    options.pointsZ = points;
    TrackData decoded;
    EXPECT_TRUE(DecodeTrack(fixture::SampleTrack(options), decoded));
    for (int32_t z = 0; z < points; ++z)
        for (int32_t x = 0; x < points; ++x)
            decoded.Terra.Heights(z, x) = 10.0f + 0.5f * static_cast<float>((z * 3 + x) % 7);
    return decoded;
}

}  // namespace zq::test
