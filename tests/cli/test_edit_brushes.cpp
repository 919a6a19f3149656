#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Fixture.h"
#include "QuarrexHeights.h"
#include "RunProcess.h"

namespace zq {
namespace {

using fixture::RunQuarrex;
const auto Heights = fixture::QuarrexHeights;

// The sample terrain 8 x 4 (spacing 128 x 256), flattened to 2 first; the
// cursor at column 2, row 1 with radius 1.
TEST(EditBrushes, PyramidAndCurveShareOutTheSquareChange) {
    const std::string dir = fixture::TempDir("cli-brushes");
    const std::string in = fixture::WriteFile(dir + "/G.zytera", fixture::TerraChunk(8, 4).Serialize());
    const std::string out = dir + "/Out.zytera";
    const struct {
        const char* op;
        double centre, side, corner;
    } cases[] = {
        {"sculpt@-256,-256,1:4:absolute", 6, 6, 6},
        {"sculpt@-256,-256,1:4:absolute:pyramid", 6, 4, 4},
        {"sculpt@-256,-256,1:4:absolute:curve", 6, 4, 2 + 4 * (1 + std::cos(3.14159265358979 * std::sqrt(2.0) / 2)) / 2},
        // Relational: the flat window's target 6, the centre rises to 4, the
        // rest by half of that; the second step levels toward the centre's 4.
        {"sculpt@-256,-256,1:4:pyramidx2", 4, 3 + 0.5 * 0.8, 3 + 0.5 * 0.8},
    };
    for (const auto& c : cases) {
        const auto r = RunQuarrex({"edit", in, out, "set=2", c.op});
        ASSERT_EQ(r.exitCode, 0) << c.op << ": " << r.err;
        const auto h = Heights(out);
        ASSERT_EQ(h.size(), 4u);
        EXPECT_NEAR(h[1][2], c.centre, 1e-5) << c.op;
        EXPECT_NEAR(h[1][1], c.side, 1e-5) << c.op;
        EXPECT_NEAR(h[0][3], c.corner, 1e-5) << c.op;
        EXPECT_EQ(h[3][2], 2.0) << "outside the effect area";
    }
    for (const char* bad : {"sculpt@0,0,1:1:cone", "sculpt@0,0,1:1:pyramid:absolute", "sculpt@0,0,1:1:curve:curve"})
        EXPECT_EQ(RunQuarrex({"edit", in, out, bad}).exitCode, 64) << bad;
}

}  // namespace
}  // namespace zq
