// The import dialog's picture of the place: the overview read with the
// survey, its shaded relief, the range under a true-scale square and the
// preview of the import.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "exchange/HeightPlace.h"

namespace zq {
namespace {

// Metres in a 10 m grid: a bumpy surface with one hole.
GridSource Bumps(int32_t w, int32_t h) {
    GridSource s;
    s.Width = w;
    s.Height = h;
    s.Kind = "GeoTIFF (Float32)";
    s.HasUnits = true;
    s.PixelSizeX = s.PixelSizeY = 10.0;
    s.HasGeo = true;
    s.GeoX0 = 500000.0;
    s.GeoY0 = 5000000.0;
    s.GeoDX = 10.0;
    s.GeoDY = -10.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s.Values.push_back(static_cast<float>(300.0 + 40.0 * std::sin(x * 0.13) * std::cos(y * 0.07) + 0.2 * x));
    s.Valid.assign(s.Values.size(), 1);
    s.Valid[static_cast<std::size_t>(h / 2) * w + w / 2] = 0;
    return s;
}

// The source samples whose ground meets the square of the window, by brute force.
SourceSurvey BruteRange(const GridSource& s, const HeightWindow& w) {
    const double cx = w.X0 + w.SpanX / 2.0 + 0.5, cy = w.Y0 + w.SpanY / 2.0 + 0.5;
    SourceSurvey r;
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x) {
            const bool meets = x + 1 > cx - w.SamplesX / 2 + 1e-6 && x < cx + w.SamplesX / 2 - 1e-6 &&
                               y + 1 > cy - w.SamplesY / 2 + 1e-6 && y < cy + w.SamplesY / 2 - 1e-6;
            const std::size_t k = static_cast<std::size_t>(y) * s.Width + x;
            if (!meets || !s.Valid[k]) continue;
            r.Lowest = r.Any ? std::min<double>(r.Lowest, s.Values[k]) : s.Values[k];
            r.Highest = r.Any ? std::max<double>(r.Highest, s.Values[k]) : s.Values[k];
            r.Any = true;
        }
    return r;
}

TEST(HeightPlace, TheOverviewComesWithTheSurveyAndKeepsEachCellsRange) {
    GridSource s = Bumps(700, 300);
    SourceOverview o;
    const Result<SourceSurvey> survey = SurveyWithOverview(s, 256, o);
    ASSERT_TRUE(survey);
    const Result<SourceSurvey> plain = SurveyHeightSource(s);
    EXPECT_EQ(survey->Lowest, plain->Lowest);
    EXPECT_EQ(survey->Highest, plain->Highest);
    ASSERT_EQ(o.Columns, 256);
    EXPECT_EQ(o.Rows, 110);
    // Cell (i, j)'s range is that of its valid samples (the middle one holds the hole).
    for (int32_t j : {0, 55, 109})
        for (int32_t i : {0, 128, 255}) {
            const int32_t c0 = i * 700 / 256, c1 = (i + 1) * 700 / 256, r0 = j * 300 / 110, r1 = (j + 1) * 300 / 110;
            float lo = 1e9f, hi = -1e9f;
            for (int32_t r = r0; r < r1; ++r)
                for (int32_t c = c0; c < c1; ++c) {
                    if (!s.Valid[static_cast<std::size_t>(r) * 700 + c]) continue;  // the hole is no height
                    lo = std::min(lo, s.Values[static_cast<std::size_t>(r) * 700 + c]);
                    hi = std::max(hi, s.Values[static_cast<std::size_t>(r) * 700 + c]);
                }
            EXPECT_EQ(o.Low[static_cast<std::size_t>(j) * 256 + i], lo);
            EXPECT_EQ(o.High[static_cast<std::size_t>(j) * 256 + i], hi);
        }
}

TEST(HeightPlace, TheSquaresRangeIsThatOfTheSamplesUnderIt) {
    GridSource s = Bumps(240, 200);
    SourceOverview o;
    ASSERT_TRUE(SurveyWithOverview(s, 256, o));  // one sample a cell: exact
    struct Case {
        double x, y;
    } cases[] = {{501200, 4999000}, {500003, 4998007.5}, {500000, 5000000}, {502350, 4998050}, {499000, 4999000}};
    for (const Case& c : cases) {
        HeightImportOptions options;
        options.Extent = ExtentMode::True;
        options.HasCentre = true;
        options.CentreX = c.x;
        options.CentreY = c.y;
        const HeightWindow w = PlanHeightWindow(s, options);
        const SourceSurvey want = BruteRange(s, w), got = WindowRange(o, w);
        ASSERT_EQ(got.Any, want.Any) << c.x << "," << c.y;
        if (!want.Any) continue;
        EXPECT_EQ(got.Lowest, want.Lowest) << c.x << "," << c.y;
        EXPECT_EQ(got.Highest, want.Highest) << c.x << "," << c.y;
        // The centre goes back as --centre takes it.
        double x = 0, y = 0;
        WindowCentre(s, w, x, y);
        EXPECT_NEAR(x, c.x, 1e-6);
        EXPECT_NEAR(y, c.y, 1e-6);
    }
    // Cells of several samples: the range of the whole cells, never narrower.
    SourceOverview coarse;
    ASSERT_TRUE(SurveyWithOverview(s, 50, coarse));
    HeightImportOptions options;
    options.Extent = ExtentMode::True;
    const HeightWindow w = PlanHeightWindow(s, options);
    const SourceSurvey want = BruteRange(s, w), got = WindowRange(coarse, w);
    EXPECT_LE(got.Lowest, want.Lowest);
    EXPECT_GE(got.Highest, want.Highest);
    EXPECT_NEAR(got.Lowest, want.Lowest, 15.0);
}

TEST(HeightPlace, ReliefIsLitFromTheNorthWest) {
    // Three strips: rising to the east, flat, rising to the west (1 m a metre).
    SourceOverview o;
    o.Columns = 9;
    o.Rows = 3;
    o.SourceWidth = 9;
    o.SourceHeight = 3;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x) o.Mean.push_back(x < 3 ? 10.0f * x : x < 6 ? 20.0f : 20.0f - 10.0f * (x - 5));
    o.Low = o.High = o.Mean;
    o.Valid.assign(27, 1);
    o.Valid[26] = 0;
    const std::vector<uint8_t> shade = Hillshade(o, 10.0, 10.0, 1.0);
    EXPECT_GT(shade[10], shade[13]);  // facing west, towards the light
    EXPECT_EQ(shade[13], 180);        // flat: sin 45°
    EXPECT_LT(shade[16], shade[13]);  // facing east
    EXPECT_EQ(shade[26], 0);          // no data
}

TEST(HeightPlace, ThePreviewIsTheImportAtASmallerSize) {
    GridSource s = Bumps(240, 200);
    SourceOverview o;
    ASSERT_TRUE(SurveyWithOverview(s, 256, o));
    HeightImportOptions options;
    options.Extent = ExtentMode::True;
    options.HasCentre = true;
    options.CentreX = 501200;
    options.CentreY = 4999000;
    options.Heights.Mode = HeightsMode::Metres;
    options.Heights.Absolute = true;
    options.Heights.VScale = 0.3;
    Terrain full, preview;
    HeightImportReport report;
    ASSERT_TRUE(ImportHeightData(s, options, full, report));
    ASSERT_TRUE(PreviewHeightImport(s, o, options, 128, preview));
    ASSERT_EQ(preview.PointsX, 128);
    ASSERT_EQ(preview.PointsZ, 128);
    // The same ground: point (i, j) of the preview sits on point (4i + 1.5, 4j + 1.5) of the import.
    double worst = 0.0;
    for (int32_t j = 0; j < 128; j += 9)
        for (int32_t i = 0; i < 128; i += 9) {
            const double a = full.Heights(4 * j + 1, 4 * i + 1), b = full.Heights(4 * j + 2, 4 * i + 2);
            worst = std::max(worst, std::abs(preview.Heights(j, i) - (a + b) / 2.0));
        }
    EXPECT_LT(worst, 0.2);
    const std::vector<uint8_t> grey = GreyHeights(preview);
    ASSERT_EQ(grey.size(), 128u * 128u);
    EXPECT_EQ(*std::min_element(grey.begin(), grey.end()), 0);
    EXPECT_EQ(*std::max_element(grey.begin(), grey.end()), 255);
}

TEST(HeightPlace, ASquareSmallerThanTheOverviewsCellsIsPreviewedFromTheSource) {
    // 30 km of 30 m samples: a cell of the overview is about 117 m, the
    // 1024 m square nine of them; its own rows are read instead.
    GridSource s = Bumps(1000, 1000);
    s.PixelSizeX = s.PixelSizeY = 30.0;
    s.GeoDX = 30.0;
    s.GeoDY = -30.0;
    SourceOverview o;
    ASSERT_TRUE(SurveyWithOverview(s, 256, o));
    HeightImportOptions options;
    options.Extent = ExtentMode::True;
    options.HasCentre = true;
    options.CentreX = 512345;
    options.CentreY = 4987654;
    Terrain preview, want;
    ASSERT_TRUE(PreviewHeightImport(s, o, options, 128, preview));
    HeightImportOptions small = options;
    small.PointsX = small.PointsZ = 128;
    HeightImportReport report;
    ASSERT_TRUE(ImportHeightData(s, small, want, report));
    ASSERT_EQ(preview.PointsX, 128);
    for (int32_t j = 0; j < 128; ++j)
        for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(preview.Heights(j, i), want.Heights(j, i));
}

TEST(HeightPlace, TheGroundIsDescribedInMetres) {
    GridSource s = Bumps(240, 200);
    EXPECT_EQ(DescribeGround(s), "2.4 km × 2.0 km, 10 m samples");
    s.PixelSizeX = 0.5;
    s.PixelSizeY = 0.25;
    EXPECT_EQ(DescribeGround(s), "120 m × 50 m, 0.5 m × 0.25 m samples");
    s.PixelSizeX = 0.0;
    EXPECT_EQ(DescribeGround(s), "");
}

}  // namespace
}  // namespace zq
