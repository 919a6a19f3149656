#include "generators/RandomSource.h"

#include <ctime>

namespace zq {

void SeededRandom::Seed(uint32_t seed) {
    state_ = 0x5A594E5452410000ull ^ seed;
}

float SeededRandom::NextSingle() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // 24 random bits fill a single's mantissa exactly, so the result is
    // never rounded up to 1.0.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

uint32_t SecondsSinceMidnight() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

}  // namespace zq
