/*
 * Keeps one process-wide generator behind static methods. InitState rebuilds its whole state from
 * a seed and NextU64 advances it. The integer and float draws both go through NextU64, so they
 * share one sequence and the order of calls decides what each caller gets.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64.
struct State {
    uint64_t s[4];
    uint64_t seed;
};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Splitmix outputs for successive counter values differ from each other, so even seed 0 cannot
// give the all-zero state in which xoshiro would stay stuck.
State Make(uint64_t seed) {
    State st{};
    st.seed = seed;
    uint64_t x = seed;
    for (auto& v : st.s) v = SplitMix(x);
    return st;
}

State& TheState() {
    static State st = Make(1);
    return st;
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::InitState(uint64_t seed) { TheState() = Make(seed); }
uint64_t Random::Seed() { return TheState().seed; }

uint64_t Random::NextU64() {
    auto& s = TheState().s;
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the difference of two ints can overflow an int. Range(-2, 3) has
    // span 5, and a remainder of 4 gives 2.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the result unbiased.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do {
        r = NextU64();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over [0, 2^24], so both ends can occur.
    uint64_t r = NextU64() >> 39;  // 25 bits: 0 .. 2^25-1
    // A remainder of 2^24 yields exactly 1.0, and r = 2^24 + 1 wraps to 0.
    uint64_t v = r % ((1u << 24) + 1);
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
