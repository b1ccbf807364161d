#pragma once
// The play statistics of a run and their eleven-line report.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace selva {

struct PlayStats {
    uint64_t hands = 0;
    int64_t creditIn = 0;
    int64_t creditOut = 0;
    int64_t creditOutSlot = 0;
    int64_t countJackpot = 0;
    int64_t creditOutJackpot = 0;
    int64_t countSena = 0;
    int64_t creditOutSena = 0;
    std::array<int64_t, 6> countBonus{};
    std::array<int64_t, 6> creditOutBonus{};

    PlayStats& operator+=(const PlayStats& other);
    PlayStats& operator-=(const PlayStats& other);  // what was counted since `other` was taken
    bool operator==(const PlayStats&) const = default;
};

// dif / total * 100 in floating point, or 0 when total is 0.
double perDif(int64_t dif, int64_t total);

// The shortest decimal form that reads back as the same double: 25, 12.5, -3.3333333333333335.
std::string formatPercent(double value);

// "HANDS ...", "IN ... OUT ... DIF ... PER ...", "SLOT OUT ...", "JACKPOT ...", "SENA ...",
// "BONUS1 ..." to "BONUS6 ...".
std::vector<std::string> statsReport(const PlayStats& stats);

}  // namespace selva
