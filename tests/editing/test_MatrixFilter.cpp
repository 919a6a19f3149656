/*
 * Runs the 3 by 3 matrix filter over small height grids and compares the results with worked sums,
 * then checks the presets and the rules that turn dialog text into numbers. The filter works in
 * place: each new height is a weighted sum of the point and its neighbours divided by the factor,
 * and later points already read the new heights of earlier ones. Neighbours beyond the grid add
 * nothing, and results stay between -10 and 150.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EditFixture.h"
#include "editing/MatrixFilter.h"

namespace zq {
namespace {

using test::CursorAt;

void Filter(Terrain& t, int32_t preset, bool effectOnly = false, Vector3D cursor = {}, int32_t radius = 0) {
    TerrainMesh mesh;
    const FilterPreset p = FilterPresetAt(preset);
    ApplyMatrixFilter(t, mesh, test::WithTerrain(), p.Matrix, static_cast<float>(p.Factor), effectOnly, cursor, radius);
}

// The divisor stays 5 at the border, where fewer heights are summed: the corner gets 12 / 5 = 2.4,
// its right neighbour reads that for 14.4 / 5 = 2.88, and (1, 1) gets 17.76 / 5 = 3.552.
TEST(ApplyMatrixFilter, SmoothFeaturesCarriesTheBorderDropInward) {
    Terrain t = test::MakeTerrain(5, 5, 4.0f);
    Filter(t, 1);
    // The same sums, in matrix order, in single precision.
    const float corner = (4.0f + 4.0f + 4.0f) / 5.0f;
    const float east = (corner + 4.0f + 4.0f + 4.0f) / 5.0f;
    const float south = (corner + 4.0f + 4.0f + 4.0f) / 5.0f;
    EXPECT_EQ(t.Heights(0, 0), corner);
    EXPECT_EQ(t.Heights(0, 1), east);
    EXPECT_EQ(t.Heights(1, 1), (east + south + 4.0f + 4.0f + 4.0f) / 5.0f);
    EXPECT_FLOAT_EQ(t.Heights(0, 0), 2.4f);
    EXPECT_FLOAT_EQ(t.Heights(0, 1), 2.88f);
    EXPECT_FLOAT_EQ(t.Heights(1, 1), 3.552f);
    // Filtering from a copy would leave the inner nine points at 4; in place, the drop reaches all
    // of them.
    for (int32_t z = 0; z < 5; ++z)
        for (int32_t x = 0; x < 5; ++x) EXPECT_NE(t.Heights(z, x), 4.0f) << x << "," << z;
}

TEST(ApplyMatrixFilter, SpikeUnderSoftenSharpEdges) {
    Terrain t = test::MakeTerrain(7, 7);
    t.Heights(3, 3) = 10.0f;
    Filter(t, 0);
    // (2, 3) and (3, 2) come before the spike and get 10 / 9. The spike gets (5 * 10 + 2 * 1.1111)
    // / 9 = 5.8025. The points after it see that lowered spike and 0.1235 from a point diagonal to
    // it: 5.9259 / 9 = 0.6584.
    EXPECT_NEAR(t.Heights(2, 3), 1.1111f, 1e-4);
    EXPECT_NEAR(t.Heights(3, 2), 1.1111f, 1e-4);
    EXPECT_NEAR(t.Heights(3, 3), 5.8025f, 1e-4);
    EXPECT_NEAR(t.Heights(3, 4), 0.6584f, 1e-4);
    EXPECT_NEAR(t.Heights(4, 3), 0.6584f, 1e-4);
}

TEST(ApplyMatrixFilter, SumsInMatrixOrderInSinglePrecision) {
    // In that order 1 + 1e8 loses the 1 before -1e8 cancels: 0, where double
    // or any other order gives 1.
    Terrain t = test::TerrainFromRows({{1.0f, 1e8f, -1e8f}});
    TerrainMesh mesh;
    // Radius 0 writes the middle point alone, so its left neighbour is still 1; a pass over the
    // whole row would have rewritten that first.
    ApplyMatrixFilter(t, mesh, test::WithTerrain(), {0, 0, 0, 1, 1, 1, 0, 0, 0}, 1.0f, true, CursorAt(1, 0), 0);
    EXPECT_EQ(t.Heights(0, 1), 0.0f);
}

struct PointCase {
    const char* name;
    int32_t preset;
    float start;
    std::vector<float> afterEachPass;
};

class FilterOnOnePoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(FilterOnOnePoint, ScalesWithinTheLimits) {
    Terrain t = test::MakeTerrain(1, 1, GetParam().start);
    for (float expected : GetParam().afterEachPass) {
        Filter(t, GetParam().preset);
        EXPECT_FLOAT_EQ(t.Heights(0, 0), expected);
    }
}

// A lone point has no neighbours, so just the middle weight over the factor counts: 3 / 2 turns 40
// into 60 and then 90, and 120 into 180, cut to 150. 10 / 6 turns 6 into 10.
INSTANTIATE_TEST_SUITE_P(Worked, FilterOnOnePoint,
                         ::testing::Values(PointCase{"RaiseTwice", 3, 40.0f, {60.0f, 90.0f}},
                                           PointCase{"RaiseToCeiling", 3, 120.0f, {150.0f}},
                                           PointCase{"Lower", 4, -9.0f, {-6.0f}},
                                           PointCase{"RoughnessKeepsALonePoint", 5, 6.0f, {10.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ApplyMatrixFilter, FactorZeroGivesTheLimits) {
    // Division by zero is not refused: 5 / 0 is infinity and ends at the ceiling, while -5 / 0 and
    // the not-a-number 0 / 0 both end at the floor.
    const struct {
        float height;
        float expected;
    } cases[] = {{5.0f, 150.0f}, {0.0f, -10.0f}, {-5.0f, -10.0f}};
    for (const auto& c : cases) {
        Terrain t = test::MakeTerrain(1, 1, c.height);
        TerrainMesh mesh;
        ApplyMatrixFilter(t, mesh, test::WithTerrain(), {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0.0f, false, {}, 0);
        EXPECT_EQ(t.Heights(0, 0), c.expected) << c.height;
    }
    Terrain t = test::MakeTerrain(1, 1, 5.0f);
    TerrainMesh mesh;
    ApplyMatrixFilter(t, mesh, test::WithTerrain(), {0, 0, 0, 0, 1, 0, 0, 0, 0}, std::nanf(""), false, {}, 0);
    EXPECT_EQ(t.Heights(0, 0), -10.0f);
}

TEST(ApplyMatrixFilter, EffectAreaOfRadiusZeroChangesOnePoint) {
    Terrain t = test::NumberedTerrain(6, 4);
    const Terrain before = t;
    Filter(t, 1, true, CursorAt(2, 1), 0);
    EXPECT_EQ(test::CountChanged(before, t), 1);
    EXPECT_NE(t.Heights(1, 2), before.Heights(1, 2));
}

TEST(ApplyMatrixFilter, EffectAreaReadsNeighboursOutsideTheWindow) {
    Terrain t = test::NumberedTerrain(6, 4);
    const Terrain before = t;
    Filter(t, 1, true, CursorAt(4, 2), 1);
    EXPECT_EQ(test::CountChanged(before, t), 9);
    // (3, 1), the window's first point, sees its original neighbours.
    const auto H = [&](int32_t x, int32_t z) { return before.Heights(z, x); };
    // (3, 0) and (2, 1) lie outside the window, so the pass does not rewrite them but still adds
    // them in.
    EXPECT_EQ(t.Heights(1, 3), (H(3, 0) + H(2, 1) + H(3, 1) + H(4, 1) + H(3, 2)) / 5.0f);
}

TEST(ApplyMatrixFilter, CoversEveryColumnAndRowOfANonSquareGrid) {
    // One grid is wider than tall and the other taller than wide, so swapped row and column bounds
    // would show.
    for (const auto& [cols, rows] : {std::pair{5, 4}, std::pair{3, 8}}) {
        Terrain t = test::MakeTerrain(cols, rows, 10.0f);
        test::MarkSpare(t);
        Filter(t, 3);
        for (int32_t z = 0; z < rows; ++z)
            for (int32_t x = 0; x < cols; ++x) EXPECT_EQ(t.Heights(z, x), 15.0f) << x << "," << z;
        EXPECT_TRUE(test::SpareIntact(t));
    }
}

TEST(ApplyMatrixFilter, NothingWithoutATerrain) {
    Terrain t = test::NumberedTerrain(5, 4);
    const Terrain before = t;
    TerrainMesh mesh;
    ApplyMatrixFilter(t, mesh, DocumentState{}, FilterPresetAt(3).Matrix, 2.0f, false, {}, 0);
    EXPECT_EQ(t.Heights, before.Heights);
}

TEST(FilterPresets, NamesMatricesAndFactors) {
    const auto& p = FilterPresets();
    const char* names[] = {"Soften Sharp Edges", "Smooth Features", "Soft Flowing Features",
                           "Raise Features",     "Lower Features",  "Enhance Roughness!"};
    const int32_t factors[] = {9, 5, 14, 2, 3, 6};
    for (int i = 0; i < kFilterPresetCount; ++i) {
        EXPECT_STREQ(p[static_cast<std::size_t>(i)].Name, names[i]);
        EXPECT_EQ(p[static_cast<std::size_t>(i)].Factor, factors[i]);
    }
    EXPECT_EQ(p[5].Matrix, (FilterMatrix{0, -1, 0, -1, 10, -1, 0, -1, 0}));
    EXPECT_EQ(p[2].Matrix, (FilterMatrix{1, 2, 1, 2, 2, 2, 1, 2, 1}));
    // -1 and 6 fall outside the table and give zeros instead of a read past its ends.
    EXPECT_EQ(FilterPresetAt(-1).Factor, 0);
    EXPECT_EQ(FilterPresetAt(6).Matrix, FilterMatrix{});
}

// ------------------------------------------------------------ dialog text rules

TEST(LeadingNumber, ReadsOnlyALeadingDecimalNumber) {
    // Reading stops at the first character that cannot continue the number: "1e" gives 1 because
    // the exponent has no digits, and "0x10" gives 0. Text with no number at its start gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12},  {"-", 0},      {"abc", 0},     {"", 0},      {"  3.5", 3.5}, {"-7", -7},
                 {"+4", 4},      {".5", 0.5},   {"5.", 5},      {"1e2", 100}, {"1e", 1},      {"2e-1x", 0.2},
                 {"nan", 0},     {"inf", 0},    {"0x10", 0},    {"1,5", 1},   {"-.25", -0.25}, {"- 3", 0}};
    for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isinf(LeadingNumber("1e999")));
    EXPECT_EQ(LeadingNumber("1e-999"), 0.0);
}

TEST(FilterEntryValue, RoundsTiesToEven) {
    EXPECT_EQ(FilterEntryValue("2.5"), 2);
    EXPECT_EQ(FilterEntryValue("3.5"), 4);
    EXPECT_EQ(FilterEntryValue("-2.5"), -2);
    EXPECT_EQ(FilterEntryValue("-"), 0);
    EXPECT_EQ(FilterEntryValue("99"), 99);
}

TEST(AutoFactor, SumsTheBoxes) {
    // "Smooth Features" with 2 typed into box 0.
    EXPECT_EQ(AutoFactor({"2", "1", "0", "1", "1", "1", "0", "1", "0"}), 7);
    EXPECT_EQ(AutoFactor({"-", "-1", "0", "-1", "10", "-1", "0", "-1", "x"}), 6);
    // Rounded after every addition: 0.5 -> 0, then 0 + 0.5 -> 0, 0 + 1.5 -> 2.
    EXPECT_EQ(AutoFactor({"0.5", "0.5", "1.5", "", "", "", "", "", ""}), 2);
    // The sum stops at 32767, the largest signed 16-bit value, instead of wrapping.
    EXPECT_EQ(AutoFactor({"99999", "99999", "", "", "", "", "", "", ""}), 32767);
}

// Code 8 is backspace. With the point and the letter e refused, typing can enter whole numbers
// only.
TEST(AcceptMatrixKey, DigitsMinusAndBackspaceOnly) {
    for (char32_t c : {U'0', U'5', U'9', U'-', char32_t{8}}) EXPECT_TRUE(AcceptMatrixKey(c));
    for (char32_t c : {U'a', U'.', U'+', U' ', U'e'}) EXPECT_FALSE(AcceptMatrixKey(c));
}

}  // namespace
}  // namespace zq
