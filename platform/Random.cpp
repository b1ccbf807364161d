#include "platform/Random.h"

namespace selva::platform {

namespace {
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Steps of the float grid: 2^24 keeps every step exact in a float's mantissa.
constexpr uint64_t kFloatSteps = uint64_t(1) << 24;
}  // namespace

void Random::reseed(uint64_t seed) {
    for (uint64_t& word : s_) word = splitMix64(seed);
}

uint64_t Random::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

uint64_t Random::below(uint64_t bound) {
    if (bound == 0) return 0;
    unsigned __int128 product = (unsigned __int128)next() * bound;
    uint64_t low = uint64_t(product);
    if (low < bound) {
        const uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = (unsigned __int128)next() * bound;
            low = uint64_t(product);
        }
    }
    return uint64_t(product >> 64);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    return int(int64_t(a) + int64_t(below(uint64_t(int64_t(b) - int64_t(a)))));
}

float Random::range(float a, float b) {
    // k in [0, 2^24] inclusive, so both ends can come out.
    const uint64_t k = below(kFloatSteps + 1);
    if (k == kFloatSteps) return b;
    return a + (b - a) * (float(k) / float(kFloatSteps));
}

}  // namespace selva::platform
