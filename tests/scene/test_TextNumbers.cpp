#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/TextNumbers.h"

namespace zq {
namespace {

TEST(TextNumbers, OnlyAWholeTextAFloatCanHoldIsANumber) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"1.5", 1.5},     {"+2", 2.0},          {"-0.25", -0.25},       {"150", 150.0},
                   {"1e3", 1000.0},  {"3.4e38", 3.4e38},   {"-3.4e38", -3.4e38},   {".5", 0.5},
                   {"1e-50", 1e-50}, {"0", 0.0}};
    for (const auto& n : numbers) {
        const auto v = FiniteNumber(n.text);
        ASSERT_TRUE(v.has_value()) << n.text;
        EXPECT_EQ(*v, n.value) << n.text;
    }
    for (const char* text : {"", "+", "-", "+-1", "++1", " 1", "1 ", "1,5", "1.5m", "0x10", "1e39", "-1e39",
                             "3.5e38", "1e400", "nan", "-nan", "inf", "-inf", "infinity", "+inf"}) {
        EXPECT_FALSE(FiniteNumber(text).has_value()) << text;
        float kept = 7.0f;
        EXPECT_FALSE(ReadFiniteSingle(text, kept)) << text;
        EXPECT_EQ(kept, 7.0f) << text;
    }
    float f = 0.0f;
    ASSERT_TRUE(ReadFiniteSingle("3.4028234e38", f));
    EXPECT_TRUE(std::isfinite(f));
}

}  // namespace
}  // namespace zq
