// The one seeded random source of the game. Same seed, same sequence, on
// every platform (no standard-library distributions involved).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t Seed();
    // Uniform integer with minInclusive <= i < maxExclusive; returns minInclusive
    // when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float with min <= f <= max.
    static float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    static float value();
    static uint64_t NextU64();
};

}  // namespace engine
