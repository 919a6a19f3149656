// Height data into the terrain: parsing the choices, the size rule, the
// resampling to the far edges, the three height rules, clamping and nodata,
// and the small readers (PNG, raw, grey Targa, Terragen's units).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "ExchangeTestUtil.h"
#include "Fixture.h"
#include "exchange/FileFormats.h"
#include "exchange/HeightData.h"
#include "exchange/Terragen.h"
#include "picture/PngWrite.h"

namespace zq {
namespace {

using testutil::LeBytes;

// A source in memory: value(x, y) at every sample, with its meaning.
std::unique_ptr<GridSource> Source(int32_t w, int32_t h, const std::function<double(int32_t, int32_t)>& value) {
    // Values are laid out row by row, so sample (x, y) sits at y * w + x. Range, units and the
    // valid flags are left at their defaults, and each test adds the ones its rule needs. Samples
    // are stored as float, which holds every whole number up to 65535 exactly.
    auto s = std::make_unique<GridSource>();
    s->Width = w;
    s->Height = h;
    s->Kind = "test grid";
    s->Values.resize(static_cast<std::size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s->Values[static_cast<std::size_t>(y) * w + x] = static_cast<float>(value(x, y));
    return s;
}

// Declares the full 16-bit range as the source's fixed limits. The range rule maps these limits
// and not the values actually present; a source without them is answered with NotApplicable when
// range is asked for.
void Levels16(HeightSource& s) {
    s.HasRange = true;
    s.RangeMin = 0;
    s.RangeMax = 65535;
}

struct Imported {
    StatusCode result = StatusCode::Ok;
    Terrain terrain;
    HeightImportReport report;
    std::string why;
};

Imported Import(HeightSource& s, const HeightImportOptions& o) {
    Imported i;
    const Status imported = ImportHeightData(s, o, i.terrain, i.report);
    i.result = imported.Code();
    i.why = imported.Message();
    return i;
}

// The whole source over the terrain's square (the rules below are about the
// resampling and the heights; the part of the source taken has tests of its own).
HeightImportOptions Options(const char* heights, int32_t px = 0, int32_t pz = 0) {
    HeightImportOptions o;
    o.Extent = ExtentMode::Stretch;
    if (heights) {
        EXPECT_TRUE(ParseHeightsChoice(heights, o.Heights)) << heights;
    }
    o.PointsX = px;
    o.PointsZ = pz;
    return o;
}

TEST(HeightChoices, ParseTheWrittenFormsAndRefuseTheRest) {
    struct Case {
        const char* text;
        bool ok;
        HeightsMode mode;
        double a, b;
    } cases[] = {
        {"range:-10,150", true, HeightsMode::Range, -10, 150},
        {"fit:0.5,99", true, HeightsMode::Fit, 0.5, 99},
        {"range:150,-10", true, HeightsMode::Range, 150, -10},  // upside down, as Invert Map
        {"metres", true, HeightsMode::Metres, 0, 0},
        {"metres:-4.25", true, HeightsMode::Metres, -4.25, 0},
        {"range:1", false, HeightsMode::Default, 0, 0},
        {"range:1,", false, HeightsMode::Default, 0, 0},
        {"fit:a,b", false, HeightsMode::Default, 0, 0},
        {"metres:", false, HeightsMode::Default, 0, 0},
        {"meters", false, HeightsMode::Default, 0, 0},
        {"range:1,inf", false, HeightsMode::Default, 0, 0},
        {"", false, HeightsMode::Default, 0, 0},
    };
    for (const Case& c : cases) {
        HeightsChoice h;
        ASSERT_EQ(ParseHeightsChoice(c.text, h), c.ok) << c.text;
        // What a refused text leaves in h is not checked, so callers should rely on the return
        // value alone.
        if (!c.ok) continue;
        EXPECT_EQ(h.Mode, c.mode) << c.text;
        // Metres carries one number, the base, which the table holds in a; range and fit carry
        // two, and their order is kept even when the first is the larger.
        if (c.mode == HeightsMode::Metres) {
            EXPECT_EQ(h.Base, c.a) << c.text;
        } else {
            EXPECT_EQ(h.Min, c.a) << c.text;
            EXPECT_EQ(h.Max, c.b) << c.text;
        }
    }

    // One number stands for both sides. The accepted sizes run from 2 to 512 a side, so 1 and 513
    // are the nearest refusals.
    int32_t x = 0, z = 0;
    EXPECT_TRUE(ParsePointsChoice("205", x, z));
    EXPECT_EQ(x, 205);
    EXPECT_EQ(z, 205);
    EXPECT_TRUE(ParsePointsChoice("512x2", x, z));
    EXPECT_EQ(x, 512);
    EXPECT_EQ(z, 2);
    for (const char* bad : {"1", "513", "0x10", "10x", "x10", "10x10x10", "-5"})
        EXPECT_FALSE(ParsePointsChoice(bad, x, z)) << bad;

    // A raw layout needs both sides, neither of them zero, and a sample type after the colon.
    // Big-endian 16-bit samples are refused by name, not read as little-endian.
    RawLayout raw;
    EXPECT_TRUE(ParseRawLayout("1025x513:f32le", raw));
    EXPECT_EQ(raw.Width, 1025);
    EXPECT_EQ(raw.Height, 513);
    EXPECT_EQ(raw.Sample, RawSample::F32LE);
    for (const char* bad : {"10x10", "10x10:u16be", "0x10:u16le", "10:u16le", "axb:f32le"})
        EXPECT_FALSE(ParseRawLayout(bad, raw)) << bad;
}

TEST(HeightSize, KeepsSmallSourcesAndFitsTheLongerSideOfLargeOnesTo512) {
    struct Case {
        int32_t w, h, x, z;
    } cases[] = {
        {300, 200, 300, 200}, {512, 512, 512, 512}, {1030, 880, 512, 437}, {880, 1030, 437, 512},
        {1025, 1025, 512, 512}, {5000, 3, 512, 2},   {1, 1, 2, 2},         {513, 100, 512, 100},
    };
    for (const Case& c : cases) {
        int32_t x = 0, z = 0;
        DefaultPoints(c.w, c.h, x, z);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(z, c.z) << c.w << "x" << c.h;
    }
}

// A plane a + bx + cy is the same plane after bilinear resampling, and the
// corners of the terrain are the corners of the source: nothing is cropped
// and no row or column is left at 0.
TEST(HeightResample, BilinearReachesTheFarEdgesAndKeepsAPlane) {
    const auto plane = [](double x, double y) { return 1000 + 20 * x + 30 * y; };
    auto s = Source(1030, 880, [&](int32_t x, int32_t y) { return plane(x, y); });
    Levels16(*s);
    HeightImportOptions bilinear = Options("fit:0,100");
    bilinear.Resample = Resampling::Bilinear;  // not twice as fine: averaged only when asked
    const Imported i = Import(*s, bilinear);
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    ASSERT_EQ(i.terrain.PointsX, 512);
    ASSERT_EQ(i.terrain.PointsZ, 437);
    EXPECT_FLOAT_EQ(i.terrain.SpacingX, 2.0f);
    EXPECT_FLOAT_EQ(i.terrain.SpacingZ, static_cast<float>(1024.0 / 437));
    EXPECT_TRUE(i.report.Resampled);
    const double lo = plane(0, 0), hi = plane(1029, 879);
    const auto expected = [&](int32_t c, int32_t r) {
        return (plane(c * 1029.0 / 511, r * 879.0 / 436) - lo) / (hi - lo) * 100;
    };
    for (int32_t r : {0, 1, 200, 435, 436})
        for (int32_t c : {0, 1, 300, 510, 511})
            EXPECT_NEAR(i.terrain.Heights(r, c), expected(c, r), 1e-4) << c << "," << r;
    EXPECT_FLOAT_EQ(i.terrain.Heights(436, 511), 100.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), 0.0f);
    EXPECT_EQ(i.report.Lines().front(), "1030 x 880 resampled to 512 x 437 points (bilinear)");
}

TEST(HeightResample, NearestTakesOnlySourceSamplesAndAChosenSize) {
    auto s = Source(7, 5, [](int32_t x, int32_t y) { return x + y * 10; });
    Levels16(*s);
    HeightImportOptions o = Options("range:0,65535", 4, 3);
    o.Resample = Resampling::Nearest;
    const Imported i = Import(*s, o);
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    ASSERT_EQ(i.terrain.PointsX, 4);
    ASSERT_EQ(i.terrain.PointsZ, 3);
    // Columns at 0, 2, 4, 6 and rows at 0, 2, 4 of the source.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(i.terrain.Heights(r, c), 2 * c + 2 * r * 10.0f);
}

TEST(HeightRules, RangeFitAndMetresMapAsWritten) {
    auto s = Source(3, 1, [](int32_t x, int32_t) { return x == 0 ? 0 : x == 1 ? 32768 : 65535; });
    Levels16(*s);
    Imported i = Import(*s, Options(nullptr));  // unit-less: range -10..150
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    ASSERT_EQ(i.terrain.PointsZ, 2);  // a single line becomes two rows
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), -10.0f);
    EXPECT_NEAR(i.terrain.Heights(0, 1), -10 + 32768 * 160.0 / 65535, 1e-5);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 2), 150.0f);
    EXPECT_TRUE(i.terrain.WaterEnabled);
    EXPECT_TRUE(i.report.Lines().size() == 1 && i.report.Lines()[0].find("resampled") != std::string::npos);

    auto g = Source(2, 2, [](int32_t x, int32_t y) { return 100 + 100 * x + 50 * y; });  // 100..250
    Levels16(*g);
    i = Import(*g, Options("fit:0,30"));
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 1), 30.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 1), 20.0f);
    EXPECT_FALSE(i.terrain.WaterEnabled);
    EXPECT_TRUE(i.report.Lines().empty());

    // Real units: 0.5 m a unit, offset 1000 m; the lowest point lands at BASE.
    g->HasUnits = true;
    g->MetresScale = 0.5;
    g->MetresOffset = 1000;
    i = Import(*g, Options("metres:-3"));
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), -3.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 1), -3 + 75.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 0), -3 + 25.0f);
    // With units, metres is the default.
    i = Import(*g, Options(nullptr));
    EXPECT_EQ(i.report.Mode, HeightsMode::Metres);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 1), 75.0f);
}

TEST(HeightRules, ARuleTheSourceCannotServeIsNotApplicable) {
    auto levels = Source(2, 2, [](int32_t, int32_t) { return 1; });
    Levels16(*levels);
    Imported i = Import(*levels, Options("metres"));
    EXPECT_EQ(i.result, StatusCode::Usage);
    EXPECT_NE(i.why.find("no height units"), std::string::npos) << i.why;

    auto floats = Source(2, 2, [](int32_t, int32_t) { return 1.5; });
    floats->HasUnits = true;
    i = Import(*floats, Options("range:0,10"));
    EXPECT_EQ(i.result, StatusCode::Usage);
    EXPECT_NE(i.why.find("no fixed value range"), std::string::npos) << i.why;
}

TEST(HeightRules, HeightsBeyondTheWorldAreClampedAndCounted) {
    auto s = Source(4, 2, [](int32_t x, int32_t y) { return y == 0 ? x * 100.0 : -50.0 + x; });
    s->HasUnits = true;
    Imported i = Import(*s, Options("metres:-60"));  // -60 .. 290
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    // Heights are value - 10: 190 and 290 above the ceiling, -60..-57 below the floor.
    EXPECT_EQ(i.report.ClampedHigh, 2);
    EXPECT_EQ(i.report.ClampedLow, 4);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 3), 150.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 0), -10.0f);
    const std::vector<std::string> lines = i.report.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2 points clamped to 150 m");
    EXPECT_EQ(lines[1], "4 points clamped to -10 m");
}

TEST(HeightRules, NodataTakesTheLowestValidHeightAndIsReported) {
    auto s = Source(3, 3, [](int32_t x, int32_t y) { return 10.0 * (x + y); });
    s->HasUnits = true;
    s->Values[4] = std::nanf("");  // not a number: no data
    s->Valid.assign(9, 1);
    s->Valid[8] = 0;               // the nodata value
    s->Values[0] = 5;              // the lowest valid, before the shift
    // --nodata lowest: the holes take the lowest height instead of being filled.
    const auto lowest = [](HeightImportOptions o) {
        o.FillNoData = false;
        return o;
    };
    Imported i = Import(*s, lowest(Options("metres:2")));
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    EXPECT_EQ(i.report.NoData, 2);
    EXPECT_FLOAT_EQ(i.terrain.Heights(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(2, 2), 2.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 1), 2 + 5.0f);
    EXPECT_EQ(i.report.Lines().back(), "2 nodata points set to the lowest height, 2 m");

    // Resampled, a point between samples leaves the one without data out.
    i = Import(*s, lowest(Options("metres", 5, 5)));
    ASSERT_EQ(i.result, StatusCode::Ok);
    EXPECT_EQ(i.report.NoData, 2);  // on the two missing samples exactly
    EXPECT_FLOAT_EQ(i.terrain.Heights(2, 1), 5.0f);  // between (0,1)=10 and (1,1)=nodata: 10 - 5

    s->Valid.assign(9, 0);
    i = Import(*s, Options("metres"));
    EXPECT_EQ(i.result, StatusCode::File);
    EXPECT_NE(i.why.find("no valid heights"), std::string::npos);
}

// By default a hole is filled from the points around it: in a plane, with
// the plane's own heights, and the report counts them.
TEST(HeightRules, NodataIsFilledFromAroundByDefault) {
    auto s = Source(9, 7, [](int32_t x, int32_t y) { return 3.0 * x + 2.0 * y; });
    s->HasUnits = true;
    s->Valid.assign(63, 1);
    for (const int at : {4 * 9 + 4, 4 * 9 + 5, 3 * 9 + 4}) s->Valid[static_cast<std::size_t>(at)] = 0;
    const Imported i = Import(*s, Options("metres:absolute"));
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    EXPECT_EQ(i.report.Filled, 3);
    EXPECT_EQ(i.report.NoData, 0);
    EXPECT_FLOAT_EQ(i.terrain.Heights(4, 4), 20.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(4, 5), 23.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(3, 4), 18.0f);
    EXPECT_EQ(i.report.Lines().back(), "3 nodata points filled from the points around them");
}

// Every height overflowing as it is turned into metres is no terrain at all,
// not one flat at the ceiling; the terrain given is left as it was.
TEST(HeightRules, HeightsThatAllOverflowAreNoValidHeights) {
    struct Case {
        const char* name;
        double scale, offset;
        HeightsMode mode;
        double min = -10, max = 150;  // as the dialog's fields may hold them
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"infinite offset", 1.0, inf, HeightsMode::Metres},
        {"scale beyond doubles", 1e308, 0.0, HeightsMode::Metres},
        {"range beyond doubles", 1.0, 0.0, HeightsMode::Range, -1e308, 1e308},
        {"fit beyond doubles", 1.0, 0.0, HeightsMode::Fit, -1e308, 1e308},
    };
    for (const Case& c : cases) {
        auto s = Source(3, 3, [](int32_t x, int32_t y) { return 100.0 + x + 10 * y; });
        Levels16(*s);
        s->HasUnits = true;
        s->MetresScale = c.scale;
        s->MetresOffset = c.offset;
        Imported i;
        i.terrain.PointsX = i.terrain.PointsZ = 7;
        i.terrain.Heights.Allocate(7, 7);
        HeightImportOptions o;
        o.Heights.Mode = c.mode;
        o.Heights.Min = c.min;
        o.Heights.Max = c.max;
        const Status imported = ImportHeightData(*s, o, i.terrain, i.report);
        EXPECT_EQ(imported.Code(), StatusCode::File) << c.name;
        EXPECT_NE(imported.Message().find("no valid heights"), std::string::npos)
            << c.name << ": " << imported.Message();
        EXPECT_EQ(i.terrain.PointsX, 7) << c.name;
        EXPECT_EQ(i.terrain.Heights(3, 3), 0.0f) << c.name;
    }
}

// A band scaled by a negative number stands its data on its head: the
// highest value is the lowest point, and that point is at BASE.
TEST(HeightRules, MetresOfANegativeScaleShiftByTheRealLowestPoint) {
    auto s = Source(3, 1, [](int32_t x, int32_t) { return 10.0 * x; });  // 0, 10, 20
    s->HasUnits = true;
    s->MetresScale = -2.0;  // 0, -20, -40 m
    s->MetresOffset = 500.0;
    Imported i = Import(*s, Options("metres:5", 3, 2));
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 2), 5.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 1), 25.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), 45.0f);
    EXPECT_EQ(i.report.ClampedHigh + i.report.ClampedLow, 0);
}

// ------------------------------------------------------------ shape

// A cone of radius `radius` samples around the source's middle, `peak`
// high over `base`: what the extent must keep round.
std::unique_ptr<GridSource> Cone(int32_t w, int32_t h, double radius, double base, double peak) {
    auto s = Source(w, h, [=](int32_t x, int32_t y) {
        const double d = std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0);
        return base + peak * std::max(0.0, 1.0 - d / radius);
    });
    s->HasUnits = true;
    return s;
}

// The metres at least `above` over the terrain's lowest along its middle
// row and column: the cone's width east-west and north-south.
std::pair<double, double> Widths(const Terrain& t, float above) {
    float lowest = t.Heights(0, 0);
    for (int32_t r = 0; r < t.PointsZ; ++r)
        for (int32_t c = 0; c < t.PointsX; ++c) lowest = std::min(lowest, t.Heights(r, c));
    int ew = 0, ns = 0;
    for (int32_t c = 0; c < t.PointsX; ++c) ew += t.Heights(t.PointsZ / 2, c) > lowest + above;
    for (int32_t r = 0; r < t.PointsZ; ++r) ns += t.Heights(r, t.PointsX / 2) > lowest + above;
    return {ew * t.SpacingX, ns * t.SpacingZ};
}

// A source wider than it is high keeps its proportions: the centred square
// by default, the whole padded on request, and stretched only when asked.
TEST(HeightExtent, ASourceKeepsItsProportionsUnlessStretchIsAsked) {
    const auto cone = Cone(1024, 820, 300, 0, 100);  // heights fit: metres
    struct Case {
        ExtentMode extent;
        int32_t points;        // of each side
        double samples;        // of the window's side (both sides for the square and the pad)
        bool round;
    } cases[] = {{ExtentMode::Default, 512, 820, true},
                 {ExtentMode::Square, 512, 820, true},
                 {ExtentMode::Pad, 512, 1024, true},
                 {ExtentMode::Stretch, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.extent));
        HeightImportOptions o;
        o.Extent = c.extent;
        const Imported i = Import(*cone, o);
        ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
        EXPECT_EQ(i.report.ClampedHigh + i.report.ClampedLow, 0);
        const auto [ew, ns] = Widths(i.terrain, 1.0f);
        if (c.round) {
            EXPECT_EQ(i.terrain.PointsX, c.points);
            EXPECT_EQ(i.terrain.PointsZ, c.points);
            EXPECT_EQ(i.report.Window.SamplesX, c.samples);
            EXPECT_EQ(i.report.Window.SamplesY, c.samples);
            EXPECT_NEAR(ew, ns, 0.02 * ns) << ew << " : " << ns;
        } else {
            EXPECT_EQ(i.terrain.PointsX, 512);
            EXPECT_EQ(i.terrain.PointsZ, 410);
            EXPECT_GT(ns / ew, 1.2);  // the ellipse of old
        }
        // The peak is kept whatever part is taken.
        EXPECT_NEAR(i.terrain.Heights(i.terrain.PointsZ / 2, i.terrain.PointsX / 2), 100.0f, 1.0f);
    }
    // The pad fills the rows beyond the source with the lowest height, and says so.
    HeightImportOptions pad;
    pad.Extent = ExtentMode::Pad;
    const Imported i = Import(*cone, pad);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 256), 0.0f);
    EXPECT_GT(i.report.Padded, 0);
    EXPECT_EQ(i.report.NoData, 0);
    const auto lines = i.report.Lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.starts_with("the short side padded"); }),
              lines.end());
}

// Samples that are not square on the ground (10 m by 20 m) make a square
// window of twice as many columns as rows.
TEST(HeightExtent, TheSquareIsSquareOnTheGround) {
    auto s = Cone(300, 300, 50, 0, 10);
    s->PixelSizeX = 10;
    s->PixelSizeY = 20;
    const HeightWindow w = PlanHeightWindow(*s, {});
    EXPECT_EQ(w.Extent, ExtentMode::Square);
    EXPECT_EQ(w.SamplesX, 300);
    EXPECT_EQ(w.SamplesY, 150);
    EXPECT_EQ(w.Y0, 75);
    EXPECT_EQ(w.PointsX, 300);
    EXPECT_EQ(w.PointsZ, 150);
    // The editor's own export is a whole terrain: taken whole.
    s->WorldHeights = true;
    EXPECT_EQ(PlanHeightWindow(*s, {}).Extent, ExtentMode::Stretch);

    // A window far larger than the terrain keeps its proportions in points.
    GridSource huge;
    huge.Width = 200000;
    huge.Height = 100000;
    HeightImportOptions stretch;
    stretch.Extent = ExtentMode::Stretch;
    const HeightWindow h = PlanHeightWindow(huge, stretch);
    EXPECT_EQ(h.PointsX, 512);
    EXPECT_EQ(h.PointsZ, 256);
}

// By default heights in metres stay metres when they fit the world, and
// are scaled down to fit otherwise, which keeps the shape; either way the
// report says which. A fit reaches its top without a clamped point.
TEST(HeightRules, TheDefaultKeepsTheShapeAndSaysHow) {
    auto high = Cone(101, 101, 40, 200, 1200);  // 200..1400 m
    Imported i = Import(*high, {});
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    EXPECT_EQ(i.report.Mode, HeightsMode::Fit);
    EXPECT_EQ(i.report.ClampedHigh + i.report.ClampedLow, 0);
    EXPECT_FLOAT_EQ(i.terrain.Heights(50, 50), 150.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), 0.0f);
    EXPECT_EQ(i.report.Mapping, "heights scaled by 0.125 to fit 0–150 m");

    auto low = Cone(101, 101, 40, 200, 120);  // 200..320 m: fits
    i = Import(*low, {});
    EXPECT_EQ(i.report.Mode, HeightsMode::Metres);
    EXPECT_FLOAT_EQ(i.terrain.Heights(50, 50), 120.0f);
    EXPECT_EQ(i.report.Mapping, "heights in metres, the lowest at 0 m");

    // The editor's own heights come back as they were, water included.
    auto own = Cone(101, 101, 40, -10, 160);
    own->WorldHeights = true;
    i = Import(*own, {});
    EXPECT_EQ(i.report.Mode, HeightsMode::Metres);
    EXPECT_FLOAT_EQ(i.terrain.Heights(0, 0), -10.0f);
    EXPECT_FLOAT_EQ(i.terrain.Heights(50, 50), 150.0f);
    EXPECT_EQ(i.report.ClampedHigh + i.report.ClampedLow, 0);
    EXPECT_EQ(i.report.Mapping, "heights in metres as they were written");
}

// Fitting lowest to highest onto the world's own limits never clamps a
// point, whatever rounding does at the top.
TEST(HeightRules, AFitNeverClamps) {
    for (double top : {1.0, 0.3, 1e-3, 12345.678, 7.77e7}) {
        auto s = Source(64, 64, [&](int32_t x, int32_t y) { return top * std::sin(x * 0.37 + y * 0.11) + 0.1 * x; });
        Levels16(*s);
        const Imported i = Import(*s, Options("fit:-10,150"));
        ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
        EXPECT_TRUE(i.report.Lines().empty()) << top << ": " << i.report.Lines().front();
        float hi = -1e9f, lo = 1e9f;
        for (int32_t r = 0; r < 64; ++r)
            for (int32_t c = 0; c < 64; ++c) {
                hi = std::max(hi, i.terrain.Heights(r, c));
                lo = std::min(lo, i.terrain.Heights(r, c));
            }
        EXPECT_EQ(hi, 150.0f) << top;
        EXPECT_EQ(lo, -10.0f) << top;
    }
}

// A 16-bit map holding metres as they are (200..1400 of 0..65535) uses 1.8 %
// of its range: the report says so and suggests a fit.
TEST(HeightRules, DataUsingLittleOfItsRangeIsPointedOut) {
    auto s = Source(16, 16, [](int32_t x, int32_t) { return 200 + 80 * x; });
    Levels16(*s);
    Imported i = Import(*s, {});
    ASSERT_EQ(i.result, StatusCode::Ok) << i.why;
    EXPECT_EQ(i.report.Mode, HeightsMode::Range);
    ASSERT_FALSE(i.report.Narrow.empty());
    EXPECT_NE(i.report.Narrow.find("1.8 %"), std::string::npos) << i.report.Narrow;
    EXPECT_NE(i.report.Narrow.find("fit"), std::string::npos) << i.report.Narrow;
    // Data spread over its range is not.
    auto wide = Source(16, 16, [](int32_t x, int32_t y) { return 4000.0 * x + y; });
    Levels16(*wide);
    EXPECT_TRUE(Import(*wide, {}).report.Narrow.empty());
}

// ------------------------------------------------------------ readers

TEST(HeightReaders, PngOf16And8BitsKeepsItsSamplesTopLineFirst) {
    const std::vector<uint16_t> wide = {0, 1, 65535, 40000, 2, 3};
    GridSource s;
    Status read = ReadPngHeights(*EncodePng(PngPicture::Grey16(3, 2, wide)), s);
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ(s.Width, 3);
    EXPECT_EQ(s.Height, 2);
    EXPECT_EQ(s.RangeMax, 65535);
    EXPECT_EQ(s.Kind, "16-bit grey PNG");
    EXPECT_EQ(s.Values, (std::vector<float>{0, 1, 65535, 40000, 2, 3}));

    const std::vector<uint8_t> rgb = {30, 60, 90, 255, 255, 255};
    read = ReadPngHeights(*EncodePng(PngPicture::Rgb8(2, 1, rgb)), s);
    ASSERT_TRUE(read) << read.Message();
    EXPECT_EQ(s.RangeMax, 255);
    EXPECT_EQ(s.Values, (std::vector<float>{60, 255}));

    std::vector<uint8_t> cut = *EncodePng(PngPicture::Grey16(3, 2, wide));
    cut.resize(cut.size() - 20);
    EXPECT_FALSE(ReadPngHeights(cut, s));
    read = ReadPngHeights({1, 2, 3}, s);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Message(), "it is not a PNG picture");
}

struct Written {
    std::string path;
    std::unique_ptr<HeightSource> source;
    StatusCode result = StatusCode::Ok;
    std::string why;
};

Written Open(const std::string& name, const std::vector<uint8_t>& bytes, const RawLayout* raw = nullptr) {
    Written w;
    w.path = fixture::WriteFile(fixture::TempDir("height-readers") + "/" + name, bytes);
    SourceRequest request;
    request.Raw = raw;
    Result<std::unique_ptr<HeightSource>> opened = OpenHeightSource(w.path, request);
    w.result = opened.Error().Code();
    w.why = opened.Error().Message();
    if (opened) w.source = std::move(opened).Value();
    return w;
}

std::vector<double> Row(HeightSource& s, int32_t row) {
    std::vector<double> v(static_cast<std::size_t>(s.Width));
    std::vector<uint8_t> ok(v.size(), 1);
    const Status read = s.ReadRow(row, v.data(), ok.data());
    EXPECT_TRUE(read) << read.Message();
    return v;
}

TEST(HeightReaders, RawGridsAreSquare16BitUnlessTheirLayoutIsGiven) {
    LeBytes b;
    for (uint16_t v : {1, 2, 3, 65535}) b.u16(v);
    Written w = Open("a.r16", b.b);
    ASSERT_EQ(w.result, StatusCode::Ok) << w.why;
    EXPECT_EQ(w.source->Width, 2);
    EXPECT_EQ(Row(*w.source, 1), (std::vector<double>{3, 65535}));
    EXPECT_TRUE(w.source->HasRange);

    LeBytes f;
    for (float v : {1.5f, -2.25f, 1000.125f}) f.f32(v);
    RawLayout layout{3, 1, RawSample::F32LE};
    w = Open("f.raw", f.b, &layout);
    ASSERT_EQ(w.result, StatusCode::Ok) << w.why;
    EXPECT_EQ(Row(*w.source, 0), (std::vector<double>{1.5, -2.25, 1000.125}));
    EXPECT_TRUE(w.source->HasUnits);
    EXPECT_FALSE(w.source->HasRange);

    w = Open("odd.raw", f.b);  // 12 bytes: not a square 16-bit grid
    EXPECT_EQ(w.result, StatusCode::File);
    EXPECT_NE(w.why.find("not a square grid of 16-bit samples"), std::string::npos) << w.why;
    RawLayout wrong{2, 2, RawSample::F32LE};
    w = Open("short.raw", f.b, &wrong);
    EXPECT_EQ(w.result, StatusCode::File);
    EXPECT_NE(w.why.find("not the 16"), std::string::npos) << w.why;
    w = Open("p.png", *EncodePng(PngPicture::Grey8(1, 1, std::vector<uint8_t>{1})), &wrong);
    EXPECT_EQ(w.result, StatusCode::Usage);
}

TEST(HeightReaders, GreyTargaPlainAndRunLengthBothWays) {
    const auto targa = [](uint8_t type, uint8_t descriptor, const std::vector<uint8_t>& data) {
        LeBytes b;
        b.u8(0).u8(0).u8(type);
        for (int i = 0; i < 9; ++i) b.u8(0);
        b.u16(3).u16(2).u8(8).u8(descriptor);
        for (uint8_t v : data) b.u8(v);
        return b.b;
    };
    // Bottom line first (descriptor 0): rows come out top line first.
    Written w = Open("g.tga", targa(3, 0, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(w.result, StatusCode::Ok) << w.why;
    EXPECT_EQ(Row(*w.source, 0), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(Row(*w.source, 1), (std::vector<double>{1, 2, 3}));
    // Run-length, top line first: a run of three 9s, then three raw bytes.
    w = Open("r.tga", targa(11, 0x20, {0x82, 9, 0x02, 7, 8, 250}));
    ASSERT_EQ(w.result, StatusCode::Ok) << w.why;
    EXPECT_EQ(Row(*w.source, 0), (std::vector<double>{9, 9, 9}));
    EXPECT_EQ(Row(*w.source, 1), (std::vector<double>{7, 8, 250}));
    w = Open("cut.tga", targa(3, 0, {1, 2, 3}));
    EXPECT_EQ(w.result, StatusCode::File);
}

// A pipe or a device named like a raster is never handed to GDAL, whose
// open would wait on it for ever.
TEST(HeightReaders, AGisSourceThatIsNoRegularFileIsRefused) {
    const std::string pipe = fixture::TempDir("height-pipe") + "/dem.tif";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A name that is no file is not one of GDAL's virtual paths either.
    for (const std::string& path : {pipe, std::string("/dev/null.tif"), std::string("/vsimem/dem.tif"),
                                    std::string("/vsicurl/http://localhost:9/dem.tif")}) {
        const Result<std::unique_ptr<HeightSource>> opened = OpenHeightSource(path, {});
        EXPECT_EQ(opened.Error().Code(), StatusCode::File) << path;
        if (path == pipe) {
            EXPECT_NE(opened.Error().Message().find("not a regular file"), std::string::npos)
                << opened.Error().Message();
        }
    }
}

// Four megabytes of runs describe 16384 x 16384 pixels: refused for their
// number before a gigabyte of samples is allocated, as PNG and raw grids are.
TEST(HeightReaders, AGreyTargaOfMorePixelsThanTheCapIsRefusedBeforeDecoding) {
    LeBytes b;
    b.u8(0).u8(0).u8(11);
    for (int i = 0; i < 9; ++i) b.u8(0);
    b.u16(16384).u16(16384).u8(8).u8(0x20);
    std::vector<uint8_t> bytes = b.b;
    for (std::size_t i = 0; i < std::size_t{16384} * 16384 / 128; ++i) bytes.insert(bytes.end(), {0xFF, 77});
    GridSource grid;
    const Status read = ReadGreyTarga(bytes, grid);
    EXPECT_EQ(read.Code(), StatusCode::File);
    EXPECT_NE(read.Message().find("more than this import holds in memory"), std::string::npos) << read.Message();
    EXPECT_TRUE(grid.Values.empty());
}

TEST(HeightReaders, TerragenMetresFollowItsScaleHeightScaleAndBaseHeight) {
    LeBytes b;
    b.chars("TERRAGENTERRAIN ").chars("SIZE").i16(1).u16(0).chars("SCAL").f32(10).f32(10).f32(20);
    b.chars("ALTW").i16(16).i16(-3);
    for (int16_t e : {-32768, -32000, -31000, 32767}) b.i16(e);
    b.chars("EOF ");
    Written w = Open("t.ter", b.b);
    ASSERT_EQ(w.result, StatusCode::Ok) << w.why;
    ASSERT_EQ(w.source->Width, 2);
    // Samples of the first row are the grid's last row.
    EXPECT_EQ(Row(*w.source, 1), (std::vector<double>{-32768, -32000}));
    Terrain t;
    HeightImportReport report;
    const Status imported = ImportHeightData(*w.source, Options("metres:0"), t, report);
    ASSERT_TRUE(imported) << imported.Message();
    // metres = 20 x (-3 + sample x 16 / 65536): -220, -216.25, -211.37, 99.995.
    EXPECT_FLOAT_EQ(t.Heights(1, 0), 0.0f);
    EXPECT_FLOAT_EQ(t.Heights(1, 1), 3.75f);
    EXPECT_FLOAT_EQ(t.Heights(0, 0), 8.6328125f);
    EXPECT_FLOAT_EQ(t.Heights(0, 1), 150.0f);  // 319.995 m: clamped
    EXPECT_EQ(report.ClampedHigh, 1);
}

// The designed Terragen import keeps its result, but a file larger than
// 512 points comes in resampled to 512 rather than past what the history holds.
TEST(HeightReaders, ATerragenFileLargerThan512IsResampledForTheDesignedImport) {
    LeBytes b;
    b.chars("TERRAGENTERRAIN ").chars("SIZE").i16(1024).u16(0).chars("XPTS").u32(1025).chars("YPTS").u32(600);
    b.chars("ALTW").i16(80).i16(0);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 1025; ++x) b.i16(static_cast<int16_t>(x * 16));
    const std::string path = fixture::WriteFile(fixture::TempDir("height-readers") + "/big.ter", b.b);
    ImportGrid g;
    const Status read = ReadTerragenFile(path, g);
    ASSERT_TRUE(read) << read.Text();
    EXPECT_EQ(g.ImportPointsX, 512);
    EXPECT_EQ(g.ImportPointsZ, 300);
    // Raw height x / 16 + 128 along the source; column c of 512 sits at
    // source column c x 1024 / 511, the last on the far edge.
    EXPECT_FLOAT_EQ(g.ImportHeights(0, 0), 128.0f);
    EXPECT_FLOAT_EQ(g.ImportHeights(299, 511), 1024 / 16.0f + 128);
    EXPECT_NEAR(g.ImportHeights(10, 100), 100 * 1024.0 / 511 / 16 + 128, 1e-4);
}

}  // namespace
}  // namespace zq
