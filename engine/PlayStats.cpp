/*
 * Adds and subtracts play counters field by field and turns them into report lines. The report
 * sends its amounts through perDif for the ratio and formatPercent for the text. Both operators
 * name the fields by hand, so a field added to PlayStats has to be added to each, or sums and
 * differences silently leave it out.
 */
#include "engine/PlayStats.h"

#include <charconv>

#include "common/Numbers.h"

namespace selva {

PlayStats& PlayStats::operator+=(const PlayStats& other) {
    hands += other.hands;
    creditIn += other.creditIn;
    creditOut += other.creditOut;
    creditOutSlot += other.creditOutSlot;
    countJackpot += other.countJackpot;
    creditOutJackpot += other.creditOutJackpot;
    countSena += other.countSena;
    creditOutSena += other.creditOutSena;
    for (std::size_t i = 0; i < countBonus.size(); ++i) {
        countBonus[i] += other.countBonus[i];
        creditOutBonus[i] += other.creditOutBonus[i];
    }
    return *this;
}

// Since hands is unsigned, `other` must be an earlier state of the same counters: 3 - 5 hands
// would wrap to a huge number, while the signed fields would just go negative.
PlayStats& PlayStats::operator-=(const PlayStats& other) {
    hands -= other.hands;
    creditIn -= other.creditIn;
    creditOut -= other.creditOut;
    creditOutSlot -= other.creditOutSlot;
    countJackpot -= other.countJackpot;
    creditOutJackpot -= other.creditOutJackpot;
    countSena -= other.countSena;
    creditOutSena -= other.creditOutSena;
    for (std::size_t i = 0; i < countBonus.size(); ++i) {
        countBonus[i] -= other.countBonus[i];
        creditOutBonus[i] -= other.creditOutBonus[i];
    }
    return *this;
}

double perDif(int64_t dif, int64_t total) {
    // Before the first bet or payout the total is 0, and dividing would put NaN or infinity into
    // the report.
    if (total == 0) return 0.0;
    return double(dif) / double(total) * 100.0;
}

std::string formatPercent(double value) {
    return formatShortest(value);
}

std::vector<std::string> statsReport(const PlayStats& s) {
    using std::to_string;
    // Shares are of the credit paid out, not of the credit taken in: 50 of 200 out gives 25.
    auto share = [&](int64_t part) { return formatPercent(perDif(part, s.creditOut)); };
    auto sourceLine = [&](const std::string& name, int64_t count, int64_t out) {
        return name + " " + to_string(count) + " OUT " + to_string(out) + " per " + share(out);
    };

    std::vector<std::string> lines;
    lines.push_back("HANDS " + to_string(s.hands));
    // Negative when more was paid out than taken in: IN 100 OUT 125 gives DIF -25 PER -25.
    const int64_t dif = s.creditIn - s.creditOut;
    lines.push_back("IN " + to_string(s.creditIn) + " OUT " + to_string(s.creditOut) + " DIF " +
                    to_string(dif) + " PER " + formatPercent(perDif(dif, s.creditIn)));
    lines.push_back("SLOT OUT " + to_string(s.creditOutSlot) + " per " + share(s.creditOutSlot));
    lines.push_back(sourceLine("JACKPOT", s.countJackpot, s.creditOutJackpot));
    lines.push_back(sourceLine("SENA", s.countSena, s.creditOutSena));
    for (std::size_t i = 0; i < s.countBonus.size(); ++i) {
        lines.push_back(
            sourceLine("BONUS" + to_string(i + 1), s.countBonus[i], s.creditOutBonus[i]));
    }
    return lines;
}

}  // namespace selva
