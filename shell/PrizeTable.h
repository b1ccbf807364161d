#pragma once
// What pays, read straight from the engine's tables (SlotDefs), so the prize list the player
// reads can never disagree with the engine that pays.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SlotData.h"

namespace selva::shell {

struct Outcome {
    enum class Kind { None, Credits, Jackpot, Bonus };
    Kind kind = Kind::None;
    int32_t amount = 0;  // Credits: per unit of bet; Jackpot: 1 or 2
    SlotState bonus = SlotState::BET;
    int32_t multiplier = 0;  // Bonus: what the trigger adds to the bonus multiplier
    bool operator==(const Outcome&) const = default;
};

// The outcome a paytable prize value stands for (0: the jackpot named by jackpotColumn).
Outcome outcomeOfPrize(int32_t prize, int32_t jackpotColumn);

// A payline showing `symbol` on the reels set in `reels` (bit k: reel column k) and symbols
// that match nothing elsewhere: the first matching row of the line paytable decides.
Outcome lineOutcome(int symbol, unsigned reels);
// A column of three `symbol`.
Outcome columnOutcome(int symbol);

// `count` of a symbol on a line: the outcome for each run of side-by-side reels, from the
// leftmost run to the rightmost, and whether the symbol also wins when not side by side.
struct RunPrizes {
    std::vector<Outcome> byRun;
    bool alsoApart = false;
};
RunPrizes runPrizes(int symbol, int count);

// The fewest symbols of each kind a jackpot needs in a row (by jackpot number 1, 2).
int jackpotSymbolCount(int jackpot);
// The symbol the jackpots are won with.
int jackpotSymbol();

// ---- texts, "English|Português", cut to a language with translatedText()
std::string outcomeText(const Outcome& outcome);
std::string bonusName(SlotState bonus);
// One line of a symbol's card: what lies on the reels and what it pays, both "English|Português".
struct CardLine {
    std::string caption, value;
    bool operator==(const CardLine&) const = default;
};
// A symbol's card: each count that pays "in a row" when every run of it pays the same, or run
// by run ("4 on reels 2-5") when the runs differ; counts that pay nothing are left out; then
// the column. "*" marks a count that also pays apart.
std::vector<CardLine> cardLines(int symbol);

// "SUNS: in a row 3 x1; column x1": every combination that starts the bonus game.
std::string bonusRuleText(SlotState bonus, bool portuguese);

}  // namespace selva::shell
