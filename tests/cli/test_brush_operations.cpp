// The brushes as `quarrex edit` operations, on the demo track's ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Fixture.h"
#include "QuarrexHeights.h"
#include "RunProcess.h"
#include "picture/PngWrite.h"

namespace zq {
namespace {

using fixture::RunQuarrex;
const auto Heights = fixture::QuarrexHeights;

// The demo's terrain: 205 x 205 points 1024 / 205 m apart; point (col, row)
// lies at world (col s - 512, row s - 512).
constexpr int kPoints = 205;
constexpr double kSpacing = 4.995122;
std::string World(int col, int row) {
    return std::to_string(col * kSpacing - 512) + "," + std::to_string(row * kSpacing - 512);
}

class BrushOperations : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fixture::TempDir("cli-brushes");
        demo = std::string(ZQ_SOURCE_DIR) + "/data/tracks/Demo.zytrack";
        out = dir + "/Out.zytrack";
        before = Heights(demo);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(kPoints));
    }
    std::vector<std::vector<double>> Edit(const std::vector<std::string>& ops, int expectedExit = 0) {
        std::vector<std::string> args = {"edit", demo, out};
        args.insert(args.end(), ops.begin(), ops.end());
        const auto r = RunQuarrex(args);
        EXPECT_EQ(r.exitCode, expectedExit) << ops.front() << ": " << r.err;
        lastErr = r.err;
        return expectedExit == 0 ? Heights(out) : std::vector<std::vector<double>>{};
    }
    std::string dir, demo, out, lastErr;
    std::vector<std::vector<double>> before;
};

// Mean |Laplacian| over points cols c0..c1, rows r0..r1.
double Roughness(const std::vector<std::vector<double>>& h, int c0, int c1, int r0, int r1) {
    double sum = 0.0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            sum += std::abs(h[r][c - 1] + h[r][c + 1] + h[r - 1][c] + h[r + 1][c] - 4 * h[r][c]);
    return sum / ((c1 - c0 + 1) * (r1 - r0 + 1));
}

int CountChanged(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    int n = 0;
    for (std::size_t r = 0; r < a.size(); ++r)
        for (std::size_t c = 0; c < a[r].size(); ++c) n += a[r][c] != b[r][c];
    return n;
}

TEST_F(BrushOperations, NoiseThenSmoothMakesTheGroundSmootherThanTheNoiseLeftIt) {
    // Ten times the default strength of noise: 20 m bumps, then smoothed.
    const auto noisy = Edit({"noise@" + World(120, 100) + ",20:20:15:5"});
    const auto smoothed = Edit({"noise@" + World(120, 100) + ",20:20:15:5", "smooth@" + World(120, 100) + ",20:3"});
    EXPECT_GT(CountChanged(before, noisy), 1500);
    EXPECT_LT(Roughness(smoothed, 105, 135, 85, 115), 0.5 * Roughness(noisy, 105, 135, 85, 115));
    // Outside the effect area nothing moved.
    EXPECT_EQ(smoothed[100][99], noisy[100][99]);
    EXPECT_EQ(smoothed[78][120], noisy[78][120]);
    // The same seed, the same ground.
    EXPECT_EQ(Edit({"noise@" + World(120, 100) + ",20:20:15:5"}), noisy);
}

TEST_F(BrushOperations, LevelSetsTheAreaAndAStrengthMovesItsShare) {
    const auto level = Edit({"level@" + World(100, 100) + ",5:25"});  // radius 5 points
    for (int r = 95; r <= 105; ++r)
        for (int c = 95; c <= 105; ++c) EXPECT_EQ(level[r][c], 25.0) << c << "," << r;
    EXPECT_EQ(level[100][106], before[100][106]);
    const auto half = Edit({"level@" + World(100, 100) + ",5:25:50%"});
    for (int c = 95; c <= 105; ++c) EXPECT_NEAR(half[100][c] - before[100][c], 0.5 * (25.0 - before[100][c]), 1e-4);
    const auto curve = Edit({"level@" + World(100, 100) + ",5:25:curve"});
    EXPECT_EQ(curve[100][100], 25.0);
    EXPECT_NE(curve[100][105], 25.0);
}

TEST_F(BrushOperations, SlopeGradesARampUpToTheStationLevelAcross) {
    // From the lakeside up the hill, 12 m wide: its centre line climbs evenly.
    const int c0 = 40, c1 = 160, row = 70;
    const auto h = Edit({"slope=" + World(c0, row) + "," + World(c1, row) + ":24"});
    const double a = before[row][c0], b = before[row][c1];
    for (int c = c0; c <= c1; ++c) {
        EXPECT_NEAR(h[row][c], a + (b - a) * (c - c0) / (c1 - c0), 1e-3) << c;
        EXPECT_NEAR(h[row + 2][c], h[row][c], 1e-3);
        EXPECT_NEAR(h[row - 2][c], h[row][c], 1e-3);
    }
    const auto path = Edit({"path=" + World(c0, row) + "," + World(c1, row + 60) + ":12:curve"});
    for (int k = 0; k <= 20; ++k) {
        const int c = c0 + (c1 - c0) * k / 20, r = row + 60 * k / 20;
        EXPECT_NEAR(path[r][c], a, 1e-3) << c << "," << r;
    }
}

TEST_F(BrushOperations, TerraceCloneAndStamp) {
    const auto terraced = Edit({"terrace=5"});
    for (int r = 0; r < kPoints; r += 7)
        for (int c = 0; c < kPoints; c += 7) EXPECT_NEAR(terraced[r][c], 5.0 * std::round(terraced[r][c] / 5.0), 1e-3);
    const auto local = Edit({"terrace=5:1@" + World(100, 100) + ",4"});
    EXPECT_EQ(local[100][105], before[100][105]);
    EXPECT_NEAR(local[100][100], 5.0 * std::round(before[100][100] / 5.0), 1e-3);

    const auto cloned = Edit({"clone=40,-20@" + World(100, 100) + ",6"});
    for (int r = 94; r <= 106; ++r)
        for (int c = 94; c <= 106; ++c) EXPECT_EQ(cloned[r][c], before[r - 4][c + 8]) << c << "," << r;

    // A cone picture: white in the middle, black at its rim.
    std::vector<uint8_t> cone(65 * 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x)
            cone[y * 65 + x] =
                static_cast<uint8_t>(std::lround(255.0 * std::max(0.0, 1.0 - std::hypot(x - 32, y - 32) / 32.0)));
    const std::string picture = dir + "/Cone.png";
    ASSERT_TRUE(WritePng(picture, PngPicture::Grey8(65, 65, cone)));
    const auto stamped =
        Edit({"level@" + World(160, 50) + ",12:20", "stamp=" + picture + "@" + World(160, 50) + ",10:8"});
    EXPECT_NEAR(stamped[50][160], 28.0, 0.3);
    for (int d = 0; d <= 10; ++d) {
        EXPECT_NEAR(stamped[50][160 + d], 20.0 + 8.0 * (1.0 - d / 10.0), 0.4) << d;
        EXPECT_NEAR(stamped[50 - d][160], 20.0 + 8.0 * (1.0 - d / 10.0), 0.4) << d;
    }
    // A stamp that cannot be read ends the command with its reason, and nothing is written.
    Edit({"stamp=" + dir + "/Missing.png@0,0,4:5"}, 2);
    EXPECT_NE(lastErr.find("Missing.png"), std::string::npos) << lastErr;
}

TEST_F(BrushOperations, AMistakenFormIsAUsageMistake) {
    for (const char* op : {"smooth@0,0,5:4",        "smooth@0,0",        "level@0,0,5",
                           "level@0,0,5:nan",       "level@0,0,5:25:0%", "level@0,0,5:25:101%",
                           "level@0,0,5:25:square", "noise@0,0,5",       "noise@0,0,5:1:0",
                           "noise@0,0,5:1:4:-1",    "terrace=0",         "terrace=2:1.5",
                           "terrace=2@0,0",         "slope=0,0,10:4",    "slope=0,0,10,10:0",
                           "path=0,0,10,10",        "clone=1@0,0,5",     "clone=1,2",
                           "stamp=@0,0,3:5",        "stamp=x.png@0,0,3", "stamp=x.png"}) {
        const auto r = RunQuarrex({"edit", demo, out, op});
        EXPECT_EQ(r.exitCode, 64) << op << ": " << r.err;
    }
}

}  // namespace
}  // namespace zq
