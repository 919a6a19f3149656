#include "exchange/HeightExport.h"
#include "exchange/Terragen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "TerrainBuilder.h"

namespace zq {
namespace {

// A sample is (height + 10) * 65535 / 160, rounded. Height 0 gives 4095.94 and so 4096, which is
// also what NaN and infinity get: minus infinity is treated as height 0 and not clamped to the
// bottom.
TEST(HeightExport, SixteenBitMappingCoversTheEditorsRangeAndClampsBeyond) {
    const struct {
        float height;
        uint16_t sample;
    } cases[] = {
        {-10.0f, 0},     {150.0f, 65535}, {70.0f, 32768},  // 32767.5 rounds to even
        {0.0f, 4096},    {-11.0f, 0},     {1e30f, 65535},
        {std::numeric_limits<float>::quiet_NaN(), 4096},  {-std::numeric_limits<float>::infinity(), 4096},
    };
    for (const auto& c : cases) EXPECT_EQ(HeightToSample16(c.height), c.sample) << c.height;
    // One step is 160 / 65535, about 2.4 mm, so a round trip may be off by half of that.
    for (float h = -10.0f; h <= 150.0f; h += 0.377f)
        EXPECT_NEAR(Sample16ToHeight(HeightToSample16(h)), h, 160.0 / 65535.0 / 2 + 1e-6) << h;
}

// The Terragen samples as a reader following the published layout sees them.
struct TerragenRead {
    int16_t x = 0, y = 0;
    float scal[3] = {};
    int16_t heightScale = 0, base = 0;
    std::vector<int16_t> samples;
    bool eof = false;
};

TerragenRead ParseTerragen(const std::vector<uint8_t>& b) {
    TerragenRead r;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 16), "TERRAGENTERRAIN ");
    std::size_t at = 16;
    const auto i16 = [&](std::size_t p) { return static_cast<int16_t>(b[p] | b[p + 1] << 8); };
    while (at + 4 <= b.size()) {
        const std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        at += 4;
        if (tag == "SIZE") at += 4;
        else if (tag == "XPTS") r.x = i16(at), at += 4;
        else if (tag == "YPTS") r.y = i16(at), at += 4;
        else if (tag == "SCAL") std::memcpy(r.scal, &b[at], 12), at += 12;
        else if (tag == "ALTW") {
            r.heightScale = i16(at);
            r.base = i16(at + 2);
            at += 4;
            for (int i = 0; i < r.x * r.y; ++i, at += 2) r.samples.push_back(i16(at));
            if ((r.x * r.y) % 2) at += 2;
        } else if (tag == "EOF ") {
            // Nothing after it but the editor's mark, which every reader skips.
            r.eof = std::string(b.begin() + static_cast<long>(at), b.end()) == kTerragenWorldMark;
            break;
        } else {
            ADD_FAILURE() << "unknown tag " << tag;
            break;
        }
    }
    return r;
}

// The step is the larger of the height range and one elevation unit (the
// grid spacing, as GDAL reads it) over 65536.
TEST(HeightExport, TerragenHoldsTheHeightsInMetresSouthRowFirst) {
    const struct {
        float low, high;
    } ranges[] = {{-10.0f, 150.0f}, {42.0f, 42.0f}, {-3.5f, -1.25f}, {0.0f, 1000.0f}};
    for (const auto& range : ranges) {
        Terrain t = test::SpanningTerrain(3, 2);  // odd sample count: padded
        // The fraction runs from 0 at the first point to 5 / 5 at the last, so both ends of the
        // range occur.
        test::SetHeights(t, [&](int c, int r) { return range.low + (range.high - range.low) * (c + 3 * r) / 5.0; });
        const TerragenRead r = ParseTerragen(TerragenBytes(t));
        ASSERT_EQ(r.x, 3);
        ASSERT_EQ(r.y, 2);
        ASSERT_EQ(r.samples.size(), 6u);
        EXPECT_TRUE(r.eof);
        EXPECT_FLOAT_EQ(r.scal[1], t.SpacingX);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col) {
                // Terrain row 0 is stored last, so row 0, column 2 is sample 5.
                const int16_t s = r.samples[static_cast<std::size_t>((1 - row) * 3 + col)];
                const double metres = r.scal[1] * (r.base + s * r.heightScale / 65536.0);
                EXPECT_NEAR(metres, t.Heights(static_cast<std::size_t>(row), static_cast<std::size_t>(col)),
                            (range.high - range.low + 2 * r.scal[1]) / 65536.0 + 1e-4)
                    << range.low << ".." << range.high << " row " << row << " col " << col;
            }
    }
}

TEST(HeightExport, NonFiniteHeightsAreZeroedAndCounted) {
    Terrain t = test::SpanningTerrain(3, 3, 5.0f);
    t.Heights(0, 1) = std::numeric_limits<float>::quiet_NaN();
    t.Heights(2, 2) = std::numeric_limits<float>::infinity();
    t.Heights(3, 3) = std::numeric_limits<float>::quiet_NaN();  // the spare corner is not a point
    // Counting leaves the terrain as it is; zeroing returns the number of points it changed.
    EXPECT_EQ(CountNonFiniteHeights(t), 2);
    EXPECT_EQ(ZeroNonFiniteHeights(t), 2);
    EXPECT_EQ(t.Heights(0, 1), 0.0f);
    EXPECT_EQ(t.Heights(2, 2), 0.0f);
    EXPECT_EQ(t.Heights(1, 1), 5.0f);
    EXPECT_EQ(CountNonFiniteHeights(t), 0);
    EXPECT_EQ(NonFiniteWarning(1), "1 height that was not a number written as 0");
    EXPECT_EQ(NonFiniteWarning(0), "");
}

}  // namespace
}  // namespace zq
