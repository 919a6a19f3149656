#pragma once

// The random source of the generators: one uniform generator of singles in
// [0, 1). The dialogs seed it from the time of day; the command-line tool and
// the tests seed it with a number so that a result can be made again.

#include <cstdint>

namespace zq {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(uint32_t seed) = 0;
    // A uniform single, 0 <= v < 1.
    virtual float NextSingle() = 0;
};

// SplitMix64 keyed by the seed: small, fast, and the same bytes on every
// platform for the same seed.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed = 0) { Seed(seed); }
    void Seed(uint32_t seed) override;
    float NextSingle() override;

private:
    uint64_t state_ = 0;
};

// Seconds since local midnight, the seed the dialogs use.
uint32_t SecondsSinceMidnight();

}  // namespace zq
