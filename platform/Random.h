#pragma once
// Uniform random numbers: xoshiro256** seeded through SplitMix64, with Lemire's
// multiply-and-reject bounded draws, which are exactly uniform.

#include <cstdint>

#include "common/Xoshiro256.h"

namespace selva::platform {

class Random {
public:
    explicit Random(uint64_t seed = 0x5e1a5e1a5e1aULL) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    // Uniform in [0, bound); bound 0 gives 0.
    uint64_t below(uint64_t bound);
    // Integers in [a, b); a when the range is empty.
    int range(int a, int b);
    // Floats in [a, b], both ends included.
    float range(float a, float b);

private:
    xoshiro::State s_{};
};

}  // namespace selva::platform
