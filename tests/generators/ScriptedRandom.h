#pragma once

// Random sources for the generator tests: one that plays back a script of
// draws (then repeats its last value), and one that counts draws.

#include <cstddef>
#include <vector>

#include "generators/RandomSource.h"

namespace zq::testing_support {

class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<float> draws) : draws_(std::move(draws)) {}
    void Seed(uint32_t) override {}
    float NextSingle() override {
        ++count;
        if (draws_.empty()) return 0.0f;
        const float v = draws_[next_ < draws_.size() ? next_ : draws_.size() - 1];
        ++next_;
        return v;
    }
    std::size_t count = 0;

private:
    std::vector<float> draws_;
    std::size_t next_ = 0;
};

class CountingRandom final : public RandomSource {
public:
    void Seed(uint32_t seed) override { inner_.Seed(seed); }
    float NextSingle() override {
        ++count;
        return inner_.NextSingle();
    }
    std::size_t count = 0;

private:
    SeededRandom inner_;
};

}  // namespace zq::testing_support
