/*
 * Keeps the record of the current game in step with the engine's saves and turns records into JSON
 * text and back. beforeSave either starts a record, adds a bonus step to it or leaves it alone,
 * and stages the whole text again whenever it changed. It first copies its state, so that
 * saveFailed can go back by one save. The newest stored record is read at the first save, which
 * lets numbering and an unfinished bonus carry on after a restart.
 */
#include "core/GameHistory.h"

#include <nlohmann/json.hpp>

namespace selva::core {

using nlohmann::json;

// The game number is not in the text; it is stored beside it and handed back to parseRecord. The
// key names here must match the ones read there.
std::string recordText(const PlayedGame& g) {
    json steps = json::array();
    for (const PlayedGame::Step& s : g.steps)
        steps.push_back({{"state", s.state}, {"prize", s.prize}, {"board", s.board}});
    const json j = {{"grid", g.grid},         {"lines", g.lines},       {"bet", g.bet},
                    {"lineMask", g.lineMask}, {"cellMask", g.cellMask}, {"prize", g.prize},
                    {"jackpot1", g.jackpot1}, {"jackpot2", g.jackpot2}, {"sena", g.sena},
                    {"senaBall", g.senaBall}, {"credit", g.credit},     {"bonus", g.bonus},
                    {"steps", steps}};
    return j.dump();
}

std::optional<PlayedGame> parseRecord(int64_t game, const std::string& text) {
    const json j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    try {
        PlayedGame g;
        g.game = game;
        g.grid = j.at("grid").get<decltype(g.grid)>();
        for (const char* name : {"lines", "bet", "lineMask", "cellMask", "prize", "jackpot1",
                                 "jackpot2", "sena", "senaBall", "credit"})
            j.at(name).get<uint32_t>();  // each must be there
        // j is const, and operator[] on a const object requires the key to exist, so the loop
        // above must run first: its at() throws on a missing key.
        g.lines = j["lines"], g.bet = j["bet"], g.lineMask = j["lineMask"];
        g.cellMask = j["cellMask"], g.prize = j["prize"], g.jackpot1 = j["jackpot1"];
        g.jackpot2 = j["jackpot2"], g.sena = j["sena"], g.senaBall = j["senaBall"];
        g.credit = j["credit"], g.bonus = j.at("bonus").get<int32_t>();
        for (const json& s : j.at("steps"))
            g.steps.push_back({s.at("state").get<int32_t>(), s.at("prize").get<uint32_t>(),
                               s.at("board").get<std::array<int32_t, 12>>()});
        return g;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::vector<PlayedGame> playedGames(const platform::Settings& settings) {
    std::vector<PlayedGame> games;
    for (const platform::GameRecord& r : settings.records())
        if (std::optional<PlayedGame> g = parseRecord(r.game, r.text))
            games.push_back(std::move(*g));
    return games;
}

namespace {
PlayedGame spinRecord(const Slot& slot) {
    PlayedGame g;
    const SlotGrid& grid = slot.getSlotIcons();
    // With five columns, cell 7 is column 2, row 1, read as grid[2][1], because the slot's grid is
    // indexed by column first.
    for (int cell = 0; cell < SlotDefs::kCells; ++cell)
        g.grid[cell] = grid[cell % SlotDefs::kColumns][cell / SlotDefs::kColumns];
    g.lines = slot.getLines();
    g.bet = slot.getBet();
    // Bits of lines that were not played are masked off.
    g.lineMask = slot.getLinePrizeMask() & SlotDefs::playedLinesMask(slot.getLines());
    g.cellMask = slot.getIconPrizeMask();
    g.prize = slot.getSlotPrize();
    g.jackpot1 = slot.getJackpot1Prize();
    g.jackpot2 = slot.getJackpot2Prize();
    g.sena = slot.getSenaPrize();
    g.senaBall = slot.getLastSenaNumber();
    g.credit = slot.getCredit();
    g.bonus = int32_t(slot.getState());
    return g;
}
}  // namespace

void GameHistory::beforeSave(const Slot& slot, platform::Settings& settings) {
    if (slot.simulator) return;  // the payout measurement plays no games of the player's
    if (!loaded_) {
        loaded_ = true;
        const std::vector<platform::GameRecord> kept = settings.records();
        if (!kept.empty()) current_ = parseRecord(kept.front().game, kept.front().text);
        // A number that cannot be read still counts: the next game must not overwrite it.
        if (!current_ && !kept.empty()) {
            // The placeholder has no bonus and no steps, so its lastState is 0: a later bonus step
            // stages nothing over the unreadable text, and only a new spin moves on.
            current_.emplace();
            current_->game = kept.front().game;
        }
    }
    // Copied after loading and before any change, so a failed first save still leaves the loaded
    // record in place.
    handsBefore_ = hands_;
    before_ = current_;
    if (slot.hands != hands_) {
        hands_ = slot.hands;
        // After stored game 41 the new spin is game 42; with nothing stored it is game 1.
        const int64_t next = current_ ? current_->game + 1 : 1;
        current_ = spinRecord(slot);
        // Once a step ends in state 0 the game is finished, and later saves without a new spin
        // fall through to the return.
        current_->game = next;
    } else if (current_ && current_->lastState() != 0) {
        // A step of the bonus the game started, here or before a restart.
        current_->steps.push_back(
            {int32_t(slot.getState()), slot.getBonusPrize(), slot.getBonusValues()});
        current_->credit = slot.getCredit();
    } else {
        return;
    }
    settings.stageRecord({current_->game, recordText(*current_)});
}

void GameHistory::saveFailed() {
    hands_ = handsBefore_;
    current_ = before_;
}

}  // namespace selva::core
