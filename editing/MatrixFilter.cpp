#include "editing/MatrixFilter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "editing/Sculpt.h"

namespace zq {
namespace {

// Where the factor equals the sum of the weights, flat ground away from the border keeps its
// height. The two centre-only presets scale instead: 3 / 2 turns 10 into 15 (and -4 into -6), 2 /
// 3 turns 9 into 6.
constexpr std::array<FilterPreset, kFilterPresetCount> kPresets = {{
    {"Soften Sharp Edges", {0, 1, 0, 1, 5, 1, 0, 1, 0}, 9},
    {"Smooth Features", {0, 1, 0, 1, 1, 1, 0, 1, 0}, 5},
    {"Soft Flowing Features", {1, 2, 1, 2, 2, 2, 1, 2, 1}, 14},
    {"Raise Features", {0, 0, 0, 0, 3, 0, 0, 0, 0}, 2},
    {"Lower Features", {0, 0, 0, 0, 2, 0, 0, 0, 0}, 3},
    {"Enhance Roughness!", {0, -1, 0, -1, 10, -1, 0, -1, 0}, 6},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view s, std::size_t i) {
    while (i < s.size() && IsDigit(s[i])) ++i;
    // Returns i unchanged when no digit stands there, which is how LeadingNumber detects a missing
    // part.
    return i;
}

// One filtered point: the weighted neighbours summed in matrix order in
// single precision, divided, and limited (NaN included) to -10..150.
float FilteredValue(const Terrain& t, const FilterMatrix& m, float factor, int32_t x, int32_t z) {
    float w[9];
    for (int k = 0; k < 9; ++k) {
        const int32_t nx = x + (k % 3) - 1;
        const int32_t nz = z + (k / 3) - 1;
        const bool inside = nx >= 0 && nz >= 0 && nx < t.PointsX && nz < t.PointsZ;
        // A neighbour off the grid counts as 0 but the factor stays the same, so borders sink
        // toward 0: on flat ground at 10, "Smooth Features" gives the first corner 30 / 5 = 6.
        const double n = inside ? t.Heights(static_cast<std::size_t>(nz), static_cast<std::size_t>(nx)) : 0.0;
        w[k] = static_cast<float>(n * m[static_cast<std::size_t>(k)]);
    }
    float s = w[0];
    for (int k = 1; k < 9; ++k) s = s + w[k];
    float v = s / factor;
    // The negated test also catches NaN, for example from 0 / 0 with a factor of 0; v < floor
    // would let it through.
    if (!(v >= kHeightFloorWater)) v = kHeightFloorWater;
    if (v > kHeightCeiling) v = kHeightCeiling;
    return v;
}

}  // namespace

const std::array<FilterPreset, kFilterPresetCount>& FilterPresets() { return kPresets; }

FilterPreset FilterPresetAt(int32_t index) {
    if (index < 0 || index >= kFilterPresetCount) return FilterPreset{"", {}, 0};
    return kPresets[static_cast<std::size_t>(index)];
}

EffectWindow MatrixFilterWindow(const Terrain& terrain, bool effectAreaOnly, const Vector3D& cursor,
                                int32_t sculptSize) {
    if (effectAreaOnly) return EffectAreaWindow(terrain, cursor.x, cursor.z, sculptSize, CentreClamp::PointCount);
    return EffectWindow{0, 0, 0, terrain.PointsX - 1, 0, terrain.PointsZ - 1};
}

void ApplyMatrixFilter(Terrain& terrain, const DocumentState& doc, const FilterMatrix& m, float factor,
                       bool effectAreaOnly, const Vector3D& cursor, int32_t sculptSize) {
    if (!doc.TerrainPresent) return;
    const EffectWindow w = MatrixFilterWindow(terrain, effectAreaOnly, cursor, sculptSize);
    // In place on purpose: points already filtered feed the ones after them.
    for (int32_t z = w.Top; z <= w.Bottom; ++z)
        for (int32_t x = w.Left; x <= w.Right; ++x)
            terrain.Heights(static_cast<std::size_t>(z), static_cast<std::size_t>(x)) =
                FilteredValue(terrain, m, factor, x, z);
}

void ApplyMatrixFilter(Terrain& terrain, TerrainMesh& mesh, const DocumentState& doc, const FilterMatrix& m,
                       float factor, bool effectAreaOnly, const Vector3D& cursor, int32_t sculptSize) {
    if (!doc.TerrainPresent) return;
    ApplyMatrixFilter(terrain, doc, m, factor, effectAreaOnly, cursor, sculptSize);
    BuildTerrainMesh(terrain, mesh);
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t end = SkipDigits(text, i);
    bool digits = end > start;
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = SkipDigits(text, end + 1);
        digits = digits || fraction > end + 1;
        end = fraction;
    }
    if (!digits) return 0.0;
    bool negativeExponent = false;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) negativeExponent = text[e++] == '-';
        const std::size_t exponentEnd = SkipDigits(text, e);
        if (exponentEnd > e)
            end = exponentEnd;
        else
            negativeExponent = false;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    else if (ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

int32_t FilterEntryValue(std::string_view text) { return RoundHalfEven(LeadingNumber(text)); }

int16_t AutoFactor(const std::array<std::string, 9>& boxes) {
    int32_t sum = 0;
    for (const std::string& box : boxes) {
        const double next = RoundHalfEven(static_cast<double>(sum) + LeadingNumber(box));
        sum = static_cast<int32_t>(
            std::clamp<double>(next, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    }
    return static_cast<int16_t>(sum);
}

}  // namespace zq
