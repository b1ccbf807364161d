#pragma once
// The recall of the games played, as a regulated machine keeps one: for each of the last games
// the grid, the lines and bet, the winning lines and cells, the prizes, the jackpot and the
// sena, and a bonus's steps with what each paid. A game's record is staged with the store just
// before the engine saves the step it records, so it is written in that save's transaction and
// is on disk exactly when the step is. The engine and its saved keys know nothing of it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Slot.h"
#include "platform/Settings.h"

namespace selva::core {

// One game as the recall shows it.
struct PlayedGame {
    int64_t game = 0;
    std::array<int32_t, SlotDefs::kCells> grid{};  // by cell: row * 5 + column
    uint32_t lines = 0, bet = 0;
    uint32_t lineMask = 0;  // the lines that won
    uint32_t cellMask = 0;  // the cells that won
    uint32_t prize = 0;     // the line and column prizes
    uint32_t jackpot1 = 0, jackpot2 = 0, sena = 0;
    uint32_t senaBall = 0;
    uint32_t credit = 0;  // after the spin's prizes
    int32_t bonus = 0;    // the bonus the spin started (its state), 0 for none
    struct Step {
        int32_t state = 0;   // the engine's state after the step
        uint32_t prize = 0;  // the bonus prize so far
        std::array<int32_t, 12> board{};
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;  // the bonus, one step per pick
    bool operator==(const PlayedGame&) const = default;
    // The state after its last step: not 0 while its bonus is still to be played.
    int32_t lastState() const { return steps.empty() ? bonus : steps.back().state; }
};

std::string recordText(const PlayedGame& game);
// Nothing for a text the game did not write.
std::optional<PlayedGame> parseRecord(int64_t game, const std::string& text);
// The kept games that can be read, newest first.
std::vector<PlayedGame> playedGames(const platform::Settings& settings);

class GameHistory {
public:
    // Called by the engine's store just before each save. A new spin starts a record; a later
    // step of a game whose bonus is under way adds to it; other saves (a grant, a retry) none.
    void beforeSave(const Slot& slot, platform::Settings& settings);
    // Called when that save failed: the engine undoes the step, so the record goes back to
    // what it was before it (the store has dropped what was staged).
    void saveFailed();

private:
    bool loaded_ = false;
    uint32_t hands_ = 0;  // the engine's spin count at the last record
    std::optional<PlayedGame> current_;
    // Before the last beforeSave, for saveFailed.
    uint32_t handsBefore_ = 0;
    std::optional<PlayedGame> before_;
};

}  // namespace selva::core
