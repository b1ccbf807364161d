#include "platform/Random.h"

namespace selva::platform {

namespace {
// Steps of the float grid: 2^24 keeps every step exact in a float's mantissa.
constexpr uint64_t kFloatSteps = uint64_t(1) << 24;
}  // namespace

void Random::reseed(uint64_t seed) {
    xoshiro::seed(s_, seed);
}

uint64_t Random::next() {
    return xoshiro::nextStarStar(s_);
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
