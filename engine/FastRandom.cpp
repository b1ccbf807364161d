/*
 * Seeds a generator from the system's random device, joining two draws into one 64-bit seed.
 */
#include "engine/FastRandom.h"

#include <random>

namespace selva {

FastRandom FastRandom::fromOperatingSystem() {
    std::random_device device;
    const uint64_t seed = (uint64_t(device()) << 32) ^ uint64_t(device());
    return FastRandom(seed);
}

}  // namespace selva
