#pragma once
// The xoshiro256 generators (Blackman and Vigna) seeded through SplitMix64, shared by the
// slot engine's random source (the ++ output) and the runtime's Random service (the **
// output). Standard library only, so both include it and still know nothing of each other.

#include <array>
#include <cstdint>

namespace selva::xoshiro {

using State = std::array<uint64_t, 4>;

inline uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

inline uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

inline void seed(State& s, uint64_t seed) {
    for (uint64_t& word : s)
        word = splitMix64(seed);
}

// The state transition both outputs share.
inline void advance(State& s) {
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
}

// xoshiro256++
inline uint64_t nextPlusPlus(State& s) {
    const uint64_t result = rotl(s[0] + s[3], 23) + s[0];
    advance(s);
    return result;
}

// xoshiro256**
inline uint64_t nextStarStar(State& s) {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    advance(s);
    return result;
}

}  // namespace selva::xoshiro
