#pragma once
// The slot engine: the game record, one spin with its re-draw rule and prize evaluation, the
// saved game, the sena and bad-luck rules, the daily credit, the bonus games and the report.
// No presentation; it talks to its host only through the services it is given.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/FastRandom.h"
#include "engine/PlayStats.h"
#include "engine/Services.h"
#include "engine/SlotData.h"
#include "engine/SlotDefs.h"

namespace selva {

// The optional features. The game plays with the defaults; tests may switch the refund on.
struct SlotSwitches {
    bool useDice = true;
    bool useSena = true;
    bool useBadLuck = false;
};

class Slot {
public:
    Slot(SettingsStore& settings, RandomSource& random, WallClock& clock, Log& log,
         SlotSwitches switches = {});
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    int32_t init();

    // ---- Accessors ----
    uint32_t getCredit() const { return data.credit; }
    uint32_t getBet() const { return data.bet; }
    uint32_t getLines() const { return data.lines; }
    SlotState getState() const { return data.state; }
    const SlotGrid& getSlotIcons() const { return data.slot; }
    uint32_t getSlotPrize() const { return data.slotPrize; }
    uint32_t getBonusPrize() const { return data.bonusPrize; }
    uint32_t getBonusMultiplier() const { return data.bonusMultiplier; }
    const BonusBoard& getBonusValues() const { return data.bonusValues; }
    uint32_t getLinePrizeMask() const { return linePrizeMask; }
    uint32_t getIconPrizeMask() const { return iconPrizeMask; }
    // The line paytable row by which payline `line` (0..19) won on the last spin; meaningful
    // only where getLinePrizeMask() has the line's bit.
    int getPaylineRow(int line) const { return paylineRows[line]; }
    uint32_t getJackpot1() const { return data.jackpot1 / 100; }
    uint32_t getJackpot2() const { return data.jackpot2 / 100; }
    // The pots as held, in hundredths of a credit.
    uint32_t getJackpot1Pot() const { return data.jackpot1; }
    uint32_t getJackpot2Pot() const { return data.jackpot2; }
    uint32_t getJackpot1Prize() const { return payJackpot == 1 ? jackpotWon : 0; }
    uint32_t getJackpot2Prize() const { return payJackpot == 2 ? jackpotWon : 0; }
    bool isJackpotOn() const {
        return data.lines >= SlotDefs::kJackpotLines && data.bet >= SlotDefs::kJackpotMinBet;
    }
    // Out-of-range lines or bet are first put back to their defaults.
    uint32_t getBetPrice() {
        if (data.lines < 1 || data.lines > 25) data.lines = 25;
        if (data.bet < 1 || data.bet > 10) data.bet = 1;
        return uint32_t(data.lines) * data.bet;
    }
    uint32_t getSenaValue() const { return kSenaValue; }
    const SenaNumbers& getSenaNumbers() const { return data.sena; }
    uint32_t getSenaMask() const { return data.senaMask; }
    uint32_t getSenaPrize() const { return senaPrize; }
    uint32_t getLastSenaNumber() const { return data.lastSena; }
    // The card the last sena prize completed: a new card is drawn on the same spin.
    const SenaNumbers& getCompletedSena() const { return completedSena; }
    uint32_t getBadLuckPrize() const { return badLuckPrize; }
    int32_t getBadLuckCount() const { return data.badLuckCount; }
    int64_t getCreditIn() const { return data.creditIn; }
    int64_t getCreditOut() const { return data.creditOut; }
    // Credit is added saturating at 4294967295, so a rich balance never wraps to a poor one.
    void addCredit(uint32_t value);
    void debugCredit(uint32_t value) { data.credit = value; }
    // Saves the game now, deferred or not: 0 when the store kept it, -1 when it did not. The
    // retry after failed saves, and the last save at quit.
    int32_t saveGame();
    // What every game step (a spin, a bonus pick, the daily credit, a grant) returns when the
    // store could not keep its save: the step did not happen. The engine is back where it was
    // before the step (credit, jackpots, sena, bonus, statistics), so a player who can make
    // saves fail cannot keep the good outcomes and kill the game on the bad ones; the same
    // press, retried once saves work, draws anew.
    static constexpr int32_t kNotSaved = -4;
    // Credit given outside a spin (a store grant, a rewarded video), saved at once: a player who
    // quits right after must not lose it. 0, or kNotSaved with the credit as it was.
    int32_t grantCredit(uint32_t value);
    // Whether the last save failed to reach the store: the game on disk is behind the player.
    bool saveFailed() const { return lastSaveFailed; }
    // While deferred, the game steps leave the saved game in memory and only saveGame() writes
    // it. For selva-sim, whose in-memory store nobody reads before the end of a block; the game
    // itself always saves at once.
    void deferSaves(bool on) { savesDeferred = on; }

    // ---- A spin and the controls ----
    int32_t play();
    void betUp();
    void lineUp();
    void setDebugState(SlotState state, bool jack);
    void setDebugSena(bool senaDb) { debugSena = senaDb; }

    // ---- Daily credit ----
    uint32_t nextDailyCredit();
    int32_t addDailyCredit(uint32_t value);

    // ---- Bonus games ----
    int32_t bonus1Pick(uint32_t pos);
    int32_t bonus2Pick(uint32_t pos);
    int32_t bonus3Pick(uint32_t pos);
    int32_t bonus4Pick();
    int32_t bonus5Pick();
    int32_t bonus6Pick();

    // ---- Statistics ----
    void printStats();
    PlayStats stats() const;

    static constexpr uint32_t kSenaValue = 20000;
    static constexpr uint32_t kDailyPeriod = 43200;
    static constexpr int32_t kDrawLimit = 10000;

    // Statistics of this run (never saved).
    uint32_t hands = 0;
    uint32_t senaPrize = 0;
    SenaNumbers completedSena{};
    uint32_t badLuckPrize = 0;
    int64_t creditOutSlot = 0;
    int64_t creditOutJackpot = 0;
    int64_t creditOutSena = 0;
    int64_t creditOutBonus1 = 0, creditOutBonus2 = 0, creditOutBonus3 = 0;
    int64_t creditOutBonus4 = 0, creditOutBonus5 = 0, creditOutBonus6 = 0;
    int32_t countJackpot = 0;
    int32_t countSena = 0;
    int32_t countBonus1 = 0, countBonus2 = 0, countBonus3 = 0;
    int32_t countBonus4 = 0, countBonus5 = 0, countBonus6 = 0;
    uint64_t gridDraws = 0;  // grids drawn by all spins, re-draws included
    bool simulator = false;

private:
    friend struct SlotTestAccess;

    // The default source is called directly, so its draws inline; any other goes through the
    // interface. The draws are the same either way.
    int32_t draw(int32_t a, int32_t b) {
        return fastRandom ? fastRandom->range(a, b) : random.range(a, b);
    }
    void playStep(uint32_t price);
    void newSpin();
    void shuffleIcons();
    bool checkPrizes();
    // While saves are deferred a game step only marks the game as saved, without a call.
    // -1 when the store could not keep the save.
    int32_t save() {
        data.flags |= FLAG_HAS_SAVE;
        return savesDeferred ? 0 : writeSave();
    }
    int32_t writeSave();
    // Everything a game step changes. A failed save puts all of it back, so whatever a step
    // changes belongs here, and whatever the save writes with it (in the same unit) follows
    // from these fields. The save's own bookkeeping (savedValues, hasSaved) is not here: after
    // a failed save the next one writes the game whole.
    auto stepFields() {
        return std::tie(data, hands, senaPrize, completedSena, badLuckPrize, creditOutSlot,
                        creditOutJackpot, creditOutSena, creditOutBonus1, creditOutBonus2,
                        creditOutBonus3, creditOutBonus4, creditOutBonus5, creditOutBonus6,
                        countJackpot, countSena, countBonus1, countBonus2, countBonus3, countBonus4,
                        countBonus5, countBonus6, gridDraws, jackpotWon, payJackpot, linePrizeMask,
                        iconPrizeMask, paylineRows, debugState, debugJackpot, debugSena,
                        showDifficult);
    }
    // Runs `step` and saves it; when the save fails, undoes the step and returns kNotSaved.
    // Deferred saves cannot fail, so the simulator's steps copy nothing.
    template <class Step>
    int32_t savedStep(Step&& step);
    void loadPendingBonus();
    bool repairLoadedGame();
    uint32_t toEpochTime(const DateTime& dateTime) const;
    uint32_t now() const { return toEpochTime(clock.now()); }
    void randSena();
    void playSena();
    bool isSenaNumber(uint16_t ball) const;
    void playBadLuck();
    bool isSenaOn() const { return data.lines >= SlotDefs::kSenaLines; }
    void initBonus();
    void creditBonus(uint32_t amount, int64_t& bonusTotal);
    uint32_t redrawPercent(int32_t base) const;

    static constexpr uint16_t FLAG_HAS_SAVE = 1;

    SettingsStore& settings;
    RandomSource& random;
    WallClock& clock;
    Log& log;

    bool initialized = false;
    // The daily credit's last logged state (collection time, due): the store asks twice a
    // second while it is open, and the log gets a line only when the answer changes.
    std::optional<std::pair<uint32_t, bool>> loggedDaily;
    uint32_t jackpotWon = 0;
    uint16_t payJackpot = 0;
    SlotData data;
    uint32_t linePrizeMask = 0;
    uint32_t iconPrizeMask = 0;
    std::array<uint8_t, 20> paylineRows{};
    SlotState debugState = SlotState::BET;
    bool debugJackpot = false;
    bool debugSena = false;
    bool USE_DICE;
    bool USE_SENA;
    bool USE_BADLUCK;
    std::array<int32_t, 10> iconFrequence;
    int32_t iconFrequenceSum = 0;
    bool showDifficult = true;
    FastRandom* fastRandom;  // the random source, when it is the default one

    // The saved game's keys, prepared once. From BSTATE on: the bonus won and not yet played,
    // all 0 while none is pending.
    enum SaveKey {
        PFLAGS,
        PCREDIT,
        PLASTDAILY,
        PJACKPOT1,
        PJACKPOT2,
        SENA1,
        SENA2,
        SENA3,
        SENA4,
        SENA5,
        SENA6,
        SENAMASK,
        BADLUCK,
        BSTATE,
        BVALUE1,
        BMULT = BVALUE1 + 12,
        BBET,
        BLINES,
        BSLOTPRIZE,
        BPRIZE,
        kSaveKeys
    };
    std::array<SettingsStore::Key, kSaveKeys> saveKeys{};
    std::array<int32_t, kSaveKeys> savedValues{};  // what the last save wrote
    bool hasSaved = false;
    bool savesDeferred = false;
    bool lastSaveFailed = false;
};

// Why stored settings holding a saved game's keys cannot be trusted as one: some of its keys
// but no "PFLAGS", or "PFLAGS" without its save flag. Empty when they can. `read` looks a key
// up by name.
std::string savedGameFlagProblem(
    const std::function<std::optional<int32_t>(std::string_view)>& read);

}  // namespace selva
