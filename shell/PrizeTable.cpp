/*
 * Answers what a symbol pays by searching the engine's paytables, then words the answer for the
 * prize list. Raw prize numbers become an Outcome in outcomeOfPrize(), which lineOutcome() and
 * columnOutcome() feed from their tables. runPrizes() asks for each placing of a count of symbols,
 * and cardLines() and bonusRuleText() turn the results into text. Nothing is kept between calls,
 * so each one reads the tables afresh.
 */
#include "shell/PrizeTable.h"

#include <algorithm>
#include <bit>

#include "engine/SlotDefs.h"
#include "shell/Translate.h"

namespace selva::shell {

namespace {

constexpr unsigned kAllReels = (1u << SlotDefs::kColumns) - 1;

// The paytables' bonus codes: tens digit the game, units digit the multiplier.
SlotState bonusOfTens(int32_t tens) {
    // The codes do not follow the bonus numbers: 0 is BONUS5 and 3 is BONUS4. Any other value
    // yields BET, for which bonusName() has only an empty name.
    switch (tens) {
        case 0:
            return SlotState::BONUS5;
        case 1:
            return SlotState::BONUS1;
        case 2:
            return SlotState::BONUS2;
        case 3:
            return SlotState::BONUS4;
        default:
            return SlotState::BET;
    }
}

unsigned runMask(int first, int count) {
    return ((1u << count) - 1) << first;
}

bool isRun(unsigned reels) {
    // Drops the empty reels below the lowest set one; a run is then all ones and shares no bit
    // with itself plus 1. 0b1110 becomes 0b111, and 0b111 & 0b1000 is 0, while 0b1011 & 0b1100
    // leaves 0b1000, a gap. `reels` must not be 0, as the shift would be as wide as the type.
    const unsigned low = reels >> std::countr_zero(reels);
    return (low & (low + 1)) == 0;
}

std::string both(const std::string& text, bool portuguese) {
    return translatedText(text, portuguese);
}

}  // namespace

Outcome outcomeOfPrize(int32_t prize, int32_t jackpotColumn) {
    Outcome o;
    if (prize > 0) {
        o.kind = Outcome::Kind::Credits;
        o.amount = prize;
    } else if (prize == 0) {
        o.kind = Outcome::Kind::Jackpot;
        o.amount = jackpotColumn;
    } else {
        o.kind = Outcome::Kind::Bonus;
        // The minus applies before the division, so the digits are taken from a positive number:
        // -23 gives tens 2, BONUS2, and multiplier 3.
        o.bonus = bonusOfTens(-prize / 10);
        o.multiplier = -prize % 10;
    }
    return o;
}

namespace {

// The first row of the line paytable that the line matches, or -1.
int matchingRow(int symbol, unsigned reels) {
    // Row order is part of the rules: the first match decides, so a broader row placed earlier
    // hides the ones after it.
    for (int j = 0; j < SlotDefs::prizeLineRows(); ++j) {
        const auto& row = SlotDefs::prizeLine[std::size_t(j)];
        bool matches = true;
        for (int k = 0; k < SlotDefs::kColumns && matches; ++k) {
            const int32_t v = row[std::size_t(k)];
            // Cells hold the symbol plus one; zero or less accepts whatever lies on that reel.
            // Symbol 4 therefore matches only a cell of 5, and only on a reel whose bit is set.
            matches = v <= 0 || ((reels >> k & 1u) && v - 1 == symbol);
        }
        if (matches) return j;
    }
    return -1;
}

int symbolCells(int row) {
    int n = 0;
    for (int k = 0; k < SlotDefs::kColumns; ++k)
        n += SlotDefs::prizeLine[std::size_t(row)][std::size_t(k)] > 0;
    return n;
}

}  // namespace

Outcome lineOutcome(int symbol, unsigned reels) {
    const int j = matchingRow(symbol, reels);
    if (j < 0) return {};
    const auto& row = SlotDefs::prizeLine[std::size_t(j)];
    return outcomeOfPrize(row[8], row[7]);
}

Outcome columnOutcome(int symbol) {
    const auto& row = SlotDefs::prizeCol.at(std::size_t(symbol));
    return outcomeOfPrize(row[3], 0);
}

RunPrizes runPrizes(int symbol, int count) {
    RunPrizes prizes;
    for (int first = 0; first + count <= SlotDefs::kColumns; ++first)
        prizes.byRun.push_back(lineOutcome(symbol, runMask(first, count)));
    for (unsigned reels = 1; reels <= kAllReels; ++reels) {
        if (std::popcount(reels) != count || isRun(reels)) continue;
        // Apart only counts when all `count` symbols make the prize, not a run among them.
        const int j = matchingRow(symbol, reels);
        // A match on fewer cells is a smaller prize inside the pattern: 0b10111 may match a
        // three-cell row on reels 1 to 3, which says nothing about four apart.
        if (j >= 0 && symbolCells(j) == count) prizes.alsoApart = true;
    }
    return prizes;
}

// Takes the first positive cell found in a row whose prize is 0 and undoes the plus one; -1 means
// that the table has no such cell.
int jackpotSymbol() {
    for (const auto& row : SlotDefs::prizeLine)
        if (row[8] == 0)
            for (int k = 0; k < SlotDefs::kColumns; ++k)
                if (row[k] > 0) return row[k] - 1;
    return -1;
}

int jackpotSymbolCount(int jackpot) {
    // 0 stands for no row found yet, so it is also the answer for a jackpot number the table
    // lacks.
    int fewest = 0;
    for (const auto& row : SlotDefs::prizeLine) {
        if (row[8] != 0 || row[7] != jackpot) continue;
        int n = 0;
        for (int k = 0; k < SlotDefs::kColumns; ++k)
            n += row[k] > 0;
        if (fewest == 0 || n < fewest) fewest = n;
    }
    return fewest;
}

std::string bonusName(SlotState bonus) {
    switch (bonus) {
        case SlotState::BONUS1:
            return "SUNS|SÓIS";
        case SlotState::BONUS2:
            return "FROGS|SAPOS";
        case SlotState::BONUS3:
            return "BIG FROGS|SAPOS GRANDES";
        case SlotState::BONUS4:
            return "JAGUAR|ONÇA";
        case SlotState::BONUS5:
            return "WHEEL|ROLETA";
        case SlotState::BONUS6:
            return "DICE|DADOS";
        default:
            return "";
    }
}

std::string outcomeText(const Outcome& o) {
    switch (o.kind) {
        case Outcome::Kind::None:
            return "-";
        case Outcome::Kind::Credits:
            return std::to_string(o.amount);
        case Outcome::Kind::Jackpot:
            return "JACKPOT " + std::to_string(o.amount);
        case Outcome::Kind::Bonus: {
            // Both halves carry the multiplier, so the bar splits the name only.
            const std::string name = bonusName(o.bonus);
            const std::size_t bar = name.find('|');
            const std::string x = " x" + std::to_string(o.multiplier);
            // "SUNS|SÓIS" with multiplier 2 becomes "SUNS x2|SÓIS x2"; the other kinds carry no
            // bar, so translatedText() returns them whole.
            return name.substr(0, bar) + x + "|" + name.substr(bar + 1) + x;
        }
    }
    return "-";
}

std::vector<CardLine> cardLines(int symbol) {
    std::vector<CardLine> lines;
    for (int count = SlotDefs::kColumns; count >= 3; --count) {
        const RunPrizes prizes = runPrizes(symbol, count);
        const std::string apart = prizes.alsoApart ? "*" : "";
        const auto& runs = prizes.byRun;
        // count never exceeds kColumns here, so there is at least one run and front() is valid.
        // Outcomes are compared in full, so a different multiplier alone splits the count into one
        // line per run.
        const bool allSame = std::all_of(runs.begin(), runs.end(),
                                         [&](const Outcome& o) { return o == runs.front(); });
        if (allSame) {
            if (runs.front().kind == Outcome::Kind::None) continue;
            const std::string n = std::to_string(count);
            lines.push_back(
                {n + " in a row|" + n + " seguidos", outcomeText(runs.front()) + apart});
            continue;
        }
        for (std::size_t first = 0; first < runs.size(); ++first) {
            if (runs[first].kind == Outcome::Kind::None) continue;
            const std::string n = std::to_string(count),
                              reels = std::to_string(first + 1) + "-" +
                                      std::to_string(first + std::size_t(count));
            lines.push_back({n + " on reels " + reels + "|" + n + " nos rolos " + reels,
                             outcomeText(runs[first]) + apart});
        }
    }
    lines.push_back({"Column|Coluna", outcomeText(columnOutcome(symbol))});
    return lines;
}

std::string bonusRuleText(SlotState bonus, bool portuguese) {
    std::string line;
    for (int symbol = 0; symbol < SlotDefs::kSymbols; ++symbol) {
        for (int count = 3; count <= SlotDefs::kColumns; ++count) {
            for (const Outcome& o : runPrizes(symbol, count).byRun) {
                if (o.kind != Outcome::Kind::Bonus || o.bonus != bonus) continue;
                line += (line.empty() ? "" : ", ") + std::to_string(count) + " x" +
                        std::to_string(o.multiplier);
                // Leaves the runs after the first match, so a symbol whose three runs of 3 all
                // give x1 is listed as "3 x1" once instead of three times.
                break;
            }
        }
    }
    std::string column;
    for (int symbol = 0; symbol < SlotDefs::kSymbols; ++symbol) {
        const Outcome o = columnOutcome(symbol);
        if (o.kind == Outcome::Kind::Bonus && o.bonus == bonus)
            column = " x" + std::to_string(o.multiplier);
    }
    std::string text = both(bonusName(bonus), portuguese) + ": ";
    if (!line.empty()) text += both("in a row |seguidos ", portuguese) + line;
    if (!column.empty())
        text += (line.empty() ? "" : "; ") + both("column|coluna", portuguese) + column;
    return text;
}

}  // namespace selva::shell
