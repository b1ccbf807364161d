#pragma once
// The steps an award screen counts a prize in, as (step, how many times) runs.

#include <cstdint>
#include <utility>
#include <vector>

#include "bonus/AwardScreen.h"

namespace selva::bonus::test {

inline std::vector<std::pair<uint32_t, int>> countRuns(uint32_t prize, uint32_t largeStep) {
    std::vector<std::pair<uint32_t, int>> runs;
    while (prize > 0) {
        const uint32_t step = awardStep(prize, largeStep);
        prize -= step;
        if (runs.empty() || runs.back().first != step) runs.push_back({step, 0});
        ++runs.back().second;
    }
    return runs;
}

}  // namespace selva::bonus::test
