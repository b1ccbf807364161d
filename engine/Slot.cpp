#include "engine/Slot.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "engine/FastRandom.h"
#include "engine/GridEvaluator.h"

namespace selva {
namespace {

uint32_t addSaturated(uint32_t a, uint32_t b) {
    const uint32_t sum = a + b;
    return sum < a ? std::numeric_limits<uint32_t>::max() : sum;
}

constexpr const char* kSaveKeyNames[] = {
    "PFLAGS",  "PCREDIT",    "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA1",   "SENA2",
    "SENA3",   "SENA4",      "SENA5",      "SENA6",     "SENAMASK",  "BADLUCK", "BSTATE",
    "BVALUE1", "BVALUE2",    "BVALUE3",    "BVALUE4",   "BVALUE5",   "BVALUE6", "BVALUE7",
    "BVALUE8", "BVALUE9",    "BVALUE10",   "BVALUE11",  "BVALUE12",  "BMULT",   "BBET",
    "BLINES",  "BSLOTPRIZE", "BPRIZE"};

// The most a spin's bonus combinations can add up to: a units digit of 9 on each of 25 lines.
constexpr int32_t kMaxBonusMultiplier = 25 * 9;

// The most one played line adds to the multiplier of the bonus `state` opens: the largest
// units digit of that bonus's codes in the line and column tables (the second frog stage
// keeps the first's multiplier; the dice come with none).
constexpr int32_t maxMultiplierPerLine(int32_t state) {
    const int32_t opened = state == 3 ? 2 : state;
    constexpr int32_t kStateByTens[] = {5, 1, 2, 4};
    int32_t most = 0;
    const auto consider = [&](int32_t prize) {
        if (prize >= 0) return;
        const int32_t code = -prize;
        if (code / 10 <= 3 && kStateByTens[code / 10] == opened) most = std::max(most, code % 10);
    };
    for (const auto& row : SlotDefs::prizeLine)
        consider(row[8]);
    for (const auto& column : SlotDefs::prizeCol)
        consider(column[3]);
    return most;
}

// The most a grid's lines and columns pay per unit of bet on `lines` lines: every payline at
// the best row prize, every column line at the best column prize.
constexpr int64_t maxTablePrizePerBet(int32_t lines) {
    int64_t bestRow = 0, bestColumn = 0;
    for (const auto& row : SlotDefs::prizeLine)
        bestRow = std::max<int64_t>(bestRow, row[8]);
    for (const auto& column : SlotDefs::prizeCol)
        bestColumn = std::max<int64_t>(bestColumn, column[3]);
    return bestRow * std::min(lines, 20) + bestColumn * std::max(lines - 20, 0);
}
static_assert(maxMultiplierPerLine(4) == 3 && maxMultiplierPerLine(1) == 1 &&
              maxMultiplierPerLine(6) == 0);

bool isSunValue(int32_t value) {
    return value == 0 || value == 10 || value == 20 || value == 50 || value == 100;
}

// Why a pending bonus read back from a save is not one the game can have written; empty when
// it is. `v` holds the stored values in key order.
std::string pendingBonusProblem(std::span<const int32_t> v, int first, uint32_t slotPrize) {
    const auto at = [&](int k) { return v[std::size_t(first + k)]; };
    const auto board = [&](int k) { return at(1 + k); };
    const auto named = [&](int k) {
        return std::string(kSaveKeyNames[first + k]) + " = " + std::to_string(at(k));
    };
    enum { State = 0, Mult = 13, Bet, Lines, SlotPrize, Prize };
    const int32_t state = at(State);
    if (state < 1 || state > 6) return named(State);
    if (at(Bet) < 1 || at(Bet) > 10) return named(Bet);
    if (at(Lines) < 1 || at(Lines) > 25) return named(Lines);
    if (at(Mult) < 0 || at(Mult) > kMaxBonusMultiplier) return named(Mult);
    // The bonus as a whole must be one its own spin can open: the multiplier at most what the
    // played lines can add (at least 1 where a combination opened it), and the table prize
    // at most what those lines pay (the dice open only on a prize of 20 times the bet).
    const int32_t perLine = maxMultiplierPerLine(state);
    if (at(Mult) > perLine * at(Lines) || (perLine > 0 && at(Mult) < 1))
        return named(Mult) + " on " + std::to_string(at(Lines)) + " lines";
    const int64_t slotPrizeValue = int64_t(uint32_t(at(SlotPrize)));
    if (slotPrizeValue > maxTablePrizePerBet(at(Lines)) * at(Bet) ||
        (state == 6 && slotPrizeValue < int64_t(SlotDefs::kDicePrizeTimesBet) * at(Bet)))
        return named(SlotPrize) + " on " + std::to_string(at(Lines)) + " lines at bet " +
               std::to_string(at(Bet));
    int firstUsed = 12;  // board elements from here on must be 0
    int64_t sunsPaid = 0;
    int goodSuns = 0;
    if (state == 1) {
        for (int k = 0; k < 12; ++k) {
            if (!isSunValue(board(k))) return named(1 + k);
            goodSuns += board(k) > 0;
            sunsPaid += int64_t(board(k)) * at(Bet) * at(Mult);
        }
        if (goodSuns > 10)
            return named(1 + 11) + " with " + std::to_string(goodSuns) + " good suns";
    } else if (state == 3) {
        unsigned seen = 0;
        for (int k = 0; k < 5; ++k) {
            if (board(k) < 0 || board(k) > 4 || (seen >> board(k) & 1u)) return named(1 + k);
            seen |= 1u << board(k);
        }
        firstUsed = 5;
    } else if (state == 5) {
        if (board(0) != at(Mult) * at(Bet) * 50) return named(1);
        firstUsed = 1;
    } else if (state == 6) {
        if (uint32_t(board(0)) != slotPrize) return named(1);
        firstUsed = 1;
    } else {
        firstUsed = 0;
    }
    if (state != 1) {
        for (int k = firstUsed; k < 12; ++k)
            if (board(k) != 0) return named(1 + k);
    }
    if (uint32_t(at(Prize)) != uint32_t(sunsPaid)) return named(Prize);
    return {};
}

// The values behind a tie of references: what a step is undone to.
template <class... T>
std::tuple<T...> copyOf(const std::tuple<T&...>& fields) {
    return fields;
}

}  // namespace

template <class Step>
[[gnu::always_inline]] inline int32_t Slot::savedStep(Step&& step) {
    if (savesDeferred) {
        step();
        data.flags |= FLAG_HAS_SAVE;
        return 0;
    }
    const auto before = copyOf(stepFields());
    step();
    if (save() == 0) return 0;
    stepFields() = before;
    return kNotSaved;
}

Slot::Slot(SettingsStore& settingsStore, RandomSource& randomSource, WallClock& wallClock,
           Log& logSink, SlotSwitches switches)
    : settings(settingsStore),
      random(randomSource),
      clock(wallClock),
      log(logSink),
      USE_DICE(switches.useDice),
      USE_SENA(switches.useSena),
      USE_BADLUCK(switches.useBadLuck),
      iconFrequence(SlotDefs::symbolWeights),
      fastRandom(dynamic_cast<FastRandom*>(&randomSource)) {
    static_assert(std::size(kSaveKeyNames) == kSaveKeys, "one name for every saved key");
    for (int k = 0; k < kSaveKeys; ++k)
        saveKeys[k] = settingsStore.prepareKey(kSaveKeyNames[k]);
}

// ---------------------------------------------------------------- start-up and saved game

int32_t Slot::init() {
    initialized = true;
    data.credit = 10000;
    data.state = SlotState::BET;
    data.slotPrize = 0;
    data.bonusPrize = 0;
    data.lastDailyCredit = now();
    data.lines = 25;
    data.bet = 1;
    data.jackpot1 = SlotDefs::JACKPOT1_MIN;
    data.jackpot2 = SlotDefs::JACKPOT2_MIN;
    data.bonusMultiplier = 0;
    data.badLuckCount = 0;
    randSena();
    shuffleIcons();

    data.flags = uint16_t(settings.readInt(saveKeys[PFLAGS], 0));
    if ((data.flags & FLAG_HAS_SAVE) == 0) return 0;
    // Stored values are the same 32 bits as the unsigned fields; narrower fields keep the low
    // bits once the values have been checked.
    data.credit = simulator ? 10000 : uint32_t(settings.readInt(saveKeys[PCREDIT], 10000));
    data.jackpot1 =
        uint32_t(settings.readInt(saveKeys[PJACKPOT1], int32_t(SlotDefs::JACKPOT1_MIN)));
    data.jackpot2 =
        uint32_t(settings.readInt(saveKeys[PJACKPOT2], int32_t(SlotDefs::JACKPOT2_MIN)));
    const auto lastDaily = settings.read(saveKeys[PLASTDAILY]);
    data.lastDailyCredit = lastDaily ? uint32_t(*lastDaily) : now();
    data.badLuckCount = uint8_t(settings.readInt(saveKeys[BADLUCK], 0));
    // A damaged or edited save is repaired and written back at once, so it is read once only.
    if (repairLoadedGame()) save();
    return 0;
}

// Values the game never writes are repaired to legal ones, each with a warning naming the key
// and both values. The credit is any 32-bit value and stays as read. True when anything was
// repaired.
bool Slot::repairLoadedGame() {
    std::array<int32_t, kSaveKeys> stored{};
    for (int k = 0; k < kSaveKeys; ++k)
        stored[k] = settings.readInt(saveKeys[k], 0);
    bool repaired = false;
    const auto warn = [&](int key, int64_t was, int64_t now) {
        log.error(std::string("saved game: ") + kSaveKeyNames[key] + " was " + std::to_string(was) +
                  ", repaired to " + std::to_string(now));
        repaired = true;
    };

    // The sena card: six different numbers of 1..90, else a new card.
    bool cardLegal = true;
    for (int k = 0; k < 6; ++k) {
        stored[SENA1 + k] = settings.readInt(saveKeys[SENA1 + k], k + 1);
        const int32_t n = stored[SENA1 + k];
        cardLegal = cardLegal && n >= 1 && n <= SlotDefs::kSenaBalls;
        for (int j = 0; j < k; ++j)
            cardLegal = cardLegal && stored[SENA1 + j] != n;
    }
    if (cardLegal) {
        for (int k = 0; k < 6; ++k)
            data.sena[k] = uint8_t(stored[SENA1 + k]);
        // Covering all six pays the sena and starts a new card, so 63 is never saved either.
        if (stored[SENAMASK] < 0 || stored[SENAMASK] >= 0x3f) {
            warn(SENAMASK, stored[SENAMASK], 0);
            stored[SENAMASK] = 0;
        }
        data.senaMask = uint16_t(stored[SENAMASK]);
    } else {
        randSena();
        for (int k = 0; k < 6; ++k)
            warn(SENA1 + k, stored[SENA1 + k], data.sena[k]);
        if (stored[SENAMASK] != 0) warn(SENAMASK, stored[SENAMASK], 0);
    }

    // The jackpots never fall below their minimums. Every value from there up to the full pot
    // is one the game saves (above 2^31 hundredths they read as negative; a full pot is -1), so
    // only a value below the minimum is repaired.
    const std::pair<SaveKey, uint32_t*> jackpots[] = {{PJACKPOT1, &data.jackpot1},
                                                      {PJACKPOT2, &data.jackpot2}};
    for (const auto& [key, jackpot] : jackpots) {
        const uint32_t minimum = key == PJACKPOT1 ? SlotDefs::JACKPOT1_MIN : SlotDefs::JACKPOT2_MIN;
        if (*jackpot < minimum) {
            warn(key, int64_t(*jackpot), minimum);
            *jackpot = minimum;
        }
    }

    // A bonus won and not yet played, when the save holds one.
    if (stored[BSTATE] != 0) {
        const std::string problem =
            pendingBonusProblem(stored, BSTATE, uint32_t(stored[BSLOTPRIZE]));
        if (problem.empty()) {
            loadPendingBonus();
        } else {
            log.error("saved game: the pending bonus holds " + problem +
                      ", which the game never saves");
            warn(BSTATE, stored[BSTATE], 0);
        }
    }
    return repaired;
}

void Slot::loadPendingBonus() {
    data.state = SlotState(settings.readInt(saveKeys[BSTATE], 0));
    for (int k = 0; k < 12; ++k)
        data.bonusValues[k] = settings.readInt(saveKeys[BVALUE1 + k], 0);
    data.bonusMultiplier = uint16_t(settings.readInt(saveKeys[BMULT], 0));
    data.bet = uint16_t(settings.readInt(saveKeys[BBET], 1));
    data.lines = uint16_t(settings.readInt(saveKeys[BLINES], 25));
    data.slotPrize = uint32_t(settings.readInt(saveKeys[BSLOTPRIZE], 0));
    data.bonusPrize = uint32_t(settings.readInt(saveKeys[BPRIZE], 0));
}

// Writes the saved game as one unit. Only the values that changed since the last save are
// written (usually the credit and the jackpots): the same stored result, less work per spin.
// A pending bonus goes into the same unit as the spin or pick that left it pending.
int32_t Slot::writeSave() {
    std::array<int32_t, kSaveKeys> values = {
        int32_t(data.flags),        int32_t(data.credit),   int32_t(data.lastDailyCredit),
        int32_t(data.jackpot1),     int32_t(data.jackpot2), int32_t(data.sena[0]),
        int32_t(data.sena[1]),      int32_t(data.sena[2]),  int32_t(data.sena[3]),
        int32_t(data.sena[4]),      int32_t(data.sena[5]),  int32_t(data.senaMask),
        int32_t(data.badLuckCount),
    };
    // Outside a bonus only BSTATE matters, as 0: the other pending keys keep what they last
    // held, so the save that ends a bonus writes one key more, and once BSTATE is stored as 0 a
    // spin in BET neither compares nor writes any of them.
    const bool inBonus = data.state != SlotState::BET;
    const int used = inBonus || !hasSaved || savedValues[BSTATE] != 0 ? kSaveKeys : BSTATE;
    std::copy(savedValues.begin() + BSTATE, savedValues.end(), values.begin() + BSTATE);
    values[BSTATE] = 0;
    if (inBonus) {
        values[BSTATE] = int32_t(data.state);
        for (int k = 0; k < 12; ++k)
            values[BVALUE1 + k] = data.bonusValues[k];
        values[BMULT] = data.bonusMultiplier;
        values[BBET] = data.bet;
        values[BLINES] = data.lines;
        values[BSLOTPRIZE] = int32_t(data.slotPrize);
        values[BPRIZE] = int32_t(data.bonusPrize);
    }
    std::array<SettingsStore::Entry, kSaveKeys> changed;
    std::size_t count = 0;
    for (int k = 0; k < used; ++k) {
        if (hasSaved && values[k] == savedValues[k]) continue;
        changed[count++] = {saveKeys[k], values[k]};
    }
    // A save the store could not keep is written whole next time, so nothing stays behind.
    hasSaved = count == 0 || settings.write(std::span(changed.data(), count));
    lastSaveFailed = !hasSaved;
    // What the store holds is what it last kept: a failed save's values were never written.
    if (lastSaveFailed) return -1;
    std::copy_n(values.begin(), used, savedValues.begin());
    return 0;
}

int32_t Slot::saveGame() {
    const bool deferred = std::exchange(savesDeferred, false);
    save();
    savesDeferred = deferred;
    return saveFailed() ? -1 : 0;
}

uint32_t Slot::toEpochTime(const DateTime& dateTime) const {
    return uint32_t(dateTime.utcTicks() / DateTime::kTicksPerSecond);
}

void Slot::addCredit(uint32_t value) {
    data.credit = addSaturated(data.credit, value);
}

int32_t Slot::grantCredit(uint32_t value) {
    if (!initialized) return -1;
    return savedStep([&] { addCredit(value); });
}

// ---------------------------------------------------------------- bet and lines

void Slot::betUp() {
    if (data.state != SlotState::BET) return;
    ++data.bet;
    if (data.bet < 1 || data.bet > 10) data.bet = 1;
}

void Slot::lineUp() {
    if (data.state != SlotState::BET) return;
    ++data.lines;
    if (data.lines < 1 || data.lines > 25) data.lines = 1;
}

void Slot::setDebugState(SlotState state, bool jack) {
    if (state != SlotState::BONUS3) debugState = state;
    debugJackpot = jack;
}

// ---------------------------------------------------------------- a spin

// The steps of a spin (the draws, the evaluation, the sena) are forced inline into play():
// their calls cost about one twentieth of a spin, which the simulator plays billions of.

int32_t Slot::play() {
    const uint32_t price = getBetPrice();
    if (!initialized) return -1;
    if (data.state != SlotState::BET) return -2;
    if (data.credit < price) return -3;
    return savedStep([&] { playStep(price); });
}

[[gnu::always_inline]] inline void Slot::playStep(uint32_t price) {
    data.credit -= price;
    data.jackpot1 = addSaturated(data.jackpot1, price);
    data.jackpot2 = addSaturated(data.jackpot2, price);
    data.creditIn += price;
    ++hands;

    newSpin();

    if (payJackpot == 2) {
        ++countJackpot;
        jackpotWon = data.jackpot2 / 100;
        data.jackpot2 = SlotDefs::JACKPOT2_MIN;
    } else if (payJackpot == 1) {
        ++countJackpot;
        jackpotWon = data.jackpot1 / 100;
        data.jackpot1 = SlotDefs::JACKPOT1_MIN;
    } else {
        jackpotWon = 0;
    }

    if (USE_SENA) playSena();
    if (USE_BADLUCK) playBadLuck();
    if (data.state != SlotState::BET) initBonus();

    // The four prizes added at once, saturating once: the same as one by one, as each only adds.
    const uint64_t credit =
        uint64_t(data.credit) + data.slotPrize + jackpotWon + senaPrize + badLuckPrize;
    data.credit = uint32_t(std::min<uint64_t>(credit, std::numeric_limits<uint32_t>::max()));

    data.creditOut += int64_t(data.slotPrize) + jackpotWon + senaPrize;
    creditOutSlot += data.slotPrize;
    creditOutJackpot += jackpotWon;
    creditOutSena += senaPrize;
}

uint32_t Slot::redrawPercent(int32_t base) const {
    int32_t adjustment = 0;
    if (data.credit < 1000) {
        adjustment = 8;
    } else if (data.credit < 3000) {
        adjustment = 3;
    } else if (data.credit < 20000) {
        adjustment = 0;
    } else if (data.credit < 30000) {
        adjustment = -3;
    } else {
        adjustment = -5;
    }
    return uint32_t(base + adjustment);
}

[[gnu::always_inline]] inline void Slot::newSpin() {
    const bool jackpotOn = isJackpotOn();
    const int32_t base = jackpotOn ? 2 * data.bet + 14 : 36;
    if (showDifficult) {
        log.info("Difficult: " + std::to_string(base));
        showDifficult = false;
    }
    const int32_t percent = int32_t(redrawPercent(base));

    for (int32_t i = 0;; ++i) {
        shuffleIcons();
        ++gridDraws;
        bool drawAgain;
        if (!checkPrizes()) {
            drawAgain = true;
        } else if (debugState != SlotState::BET && data.state != debugState) {
            drawAgain = true;
        } else if (debugJackpot && payJackpot == 0 && jackpotOn) {
            drawAgain = true;
        } else if (data.slotPrize > 0 || data.state != SlotState::BET) {
            drawAgain = false;
        } else {
            // A losing grid (a jackpot alone counts as losing here) survives with 100 - percent %.
            drawAgain = draw(0, 100) < percent;
        }
        if (!drawAgain || i >= kDrawLimit) break;
    }

    data.slotPrize *= data.bet;
    debugState = SlotState::BET;
    debugJackpot = false;
}

// Fills the grid column by column, top to bottom: 15 symbol draws in that order, taken as one
// batch from the random source (the same draws as one at a time).
[[gnu::always_inline]] inline void Slot::shuffleIcons() {
    if (iconFrequenceSum == 0) {
        for (int32_t weight : iconFrequence)
            iconFrequenceSum += weight;
    }
    static_assert(sizeof(SlotGrid) == 15, "the grid's cells lie in fill order");
    uint8_t* cells = &data.slot[0][0];
    if (fastRandom && iconFrequenceSum > 0) {
        // The default source, called directly: the same draws without the virtual call and the
        // buffer between the draws and the cells.
        fastRandom->drawBelowEach<15>(
            uint32_t(iconFrequenceSum),
            [cells](std::size_t i, uint32_t draw) { cells[i] = symbolForDrawInRange(draw); });
        return;
    }
    std::array<int32_t, 15> draws;
    random.fillRange(0, iconFrequenceSum, draws);
    for (std::size_t i = 0; i < draws.size(); ++i)
        cells[i] = symbolForDraw(draws[i]);
}

[[gnu::always_inline]] inline bool Slot::checkPrizes() {
    GridOutcome outcome;
    const bool ok =
        evaluateGridInto(data.slot, {data.lines, data.bet, USE_DICE}, outcome, paylineRows);
    payJackpot = outcome.payJackpot;
    linePrizeMask = outcome.linePrizeMask;
    iconPrizeMask = outcome.iconPrizeMask;
    data.slotPrize = outcome.tablePrize;
    data.bonusPrize = 0;
    data.bonusMultiplier = outcome.bonusMultiplier;
    data.state = outcome.state;
    return ok;
}

// ---------------------------------------------------------------- sena and bad luck

void Slot::randSena() {
    for (int k = 0; k < 6; ++k)
        data.sena[k] = uint8_t(draw(12 * k + 1, 12 * k + 11));
    data.senaMask = 0;
}

bool Slot::isSenaNumber(uint16_t ball) const {
    bool found = false;
    for (uint8_t number : data.sena)
        found |= number == ball;
    return found;
}

[[gnu::always_inline]] inline void Slot::playSena() {
    senaPrize = 0;
    if (!isSenaOn()) return;
    data.lastSena = uint16_t(draw(1, SlotDefs::kSenaBalls + 1));
    // A ball that is none of the six numbers meets no filter and covers nothing: the rest of
    // the step would change nothing (unless the developer forcing moves the ball).
    if (!debugSena && !isSenaNumber(data.lastSena)) return;

    for (int i = 0; i < 6; ++i) {
        if (data.sena[i] == data.lastSena && draw(0, 100) < 80 - int32_t(data.bet)) {
            data.lastSena = uint16_t(draw(1, SlotDefs::kSenaBalls + 1));
        }
    }
    for (int j = 0; j < 6; ++j) {
        if (data.sena[j] != data.lastSena || (data.senaMask & (1u << j)) != 0) continue;
        const int32_t threshold = data.senaMask == 0 ? 30 : 94;
        if (draw(0, 100) < threshold) data.lastSena = uint16_t(draw(1, SlotDefs::kSenaBalls + 1));
    }
    if (debugSena) {
        for (int k = 0; k < 6; ++k) {
            if ((data.senaMask & (1u << k)) == 0) {
                data.lastSena = data.sena[k];
                break;
            }
        }
        debugSena = false;
    }
    for (int k = 0; k < 6; ++k) {
        if (data.sena[k] != data.lastSena) continue;
        data.senaMask |= uint16_t(1u << k);
        if ((data.senaMask & 0x3f) == 0x3f) {
            senaPrize = kSenaValue;
            ++countSena;
            completedSena = data.sena;
            randSena();
        }
    }
}

void Slot::playBadLuck() {
    badLuckPrize = 0;
    if (data.lines != 25) return;
    if (data.slotPrize != 0 || data.state != SlotState::BET) {
        data.badLuckCount = 0;
    } else {
        ++data.badLuckCount;
    }
    for (std::size_t i = 0; i < SlotDefs::BADLUCKCOUNT.size(); ++i) {
        if (data.badLuckCount == SlotDefs::BADLUCKCOUNT[i])
            badLuckPrize = uint32_t(SlotDefs::BADLUCKPRIZE[i]);
    }
    if (data.badLuckCount >= SlotDefs::BADLUCKCOUNT.back()) data.badLuckCount = 0;
}

// ---------------------------------------------------------------- daily credit

uint32_t Slot::nextDailyCredit() {
    const uint32_t current = now();
    if (current < data.lastDailyCredit) data.lastDailyCredit = current;
    const uint32_t elapsed = current - data.lastDailyCredit;
    const std::pair<uint32_t, bool> state{data.lastDailyCredit, elapsed >= kDailyPeriod};
    if (loggedDaily != state) {
        loggedDaily = state;
        log.info(std::to_string(elapsed) + " " + std::to_string(data.lastDailyCredit));
    }
    return state.second ? 0 : kDailyPeriod - elapsed;
}

int32_t Slot::addDailyCredit(uint32_t value) {
    if (nextDailyCredit() != 0) return -1;
    return savedStep([&] {
        data.credit = addSaturated(data.credit, value);
        data.lastDailyCredit = now();
    });
}

// ---------------------------------------------------------------- bonus games

void Slot::initBonus() {
    data.bonusValues.fill(0);
    if (data.state == SlotState::BONUS5) {
        data.bonusValues[0] = int32_t(uint32_t(data.bonusMultiplier) * data.bet * 50);
    } else if (data.state == SlotState::BONUS6) {
        data.bonusValues[0] = int32_t(data.slotPrize);
    }
}

void Slot::creditBonus(uint32_t amount, int64_t& bonusTotal) {
    data.credit = addSaturated(data.credit, amount);
    data.creditOut += amount;
    bonusTotal += amount;
}

int32_t Slot::bonus1Pick(uint32_t pos) {
    if (data.state != SlotState::BONUS1) return -1;
    if (pos > 11) return -2;
    if (data.bonusValues[pos] != 0) return -3;
    return savedStep([&] {
        int found = 0;
        for (int32_t value : data.bonusValues)
            found += value > 0;
        if (found == 0) ++countBonus1;

        static constexpr int32_t kSunValues[8] = {10, 20, 50, 100, 20, 50, 100, -1};
        const int32_t value = kSunValues[draw(0, 8)];
        data.bonusValues[pos] = value;
        if (value < 1) {
            data.state = SlotState::BET;
        } else {
            const uint32_t won = uint32_t(value) * data.bet * data.bonusMultiplier;
            data.bonusPrize += won;
            creditBonus(won, creditOutBonus1);
        }
        if (found + 1 > 10) data.state = SlotState::BET;
    });
}

namespace {

// Five swaps with uniform partners: not a uniform permutation, and its odds are the game's.
void shuffleFrogs(BonusBoard& board, RandomSource& random) {
    for (int k = 0; k < 5; ++k)
        board[k] = k;
    for (int j = 0; j < 5; ++j)
        std::swap(board[j], board[random.range(0, 5)]);
}

bool isSmallFrog(int32_t value) {
    return value == 0 || value == 1;
}

}  // namespace

int32_t Slot::bonus2Pick(uint32_t pos) {
    if (data.state != SlotState::BONUS2) return -1;
    if (pos > 4) return -2;
    return savedStep([&] {
        BonusBoard& board = data.bonusValues;
        shuffleFrogs(board, random);
        if (isSmallFrog(board[pos]) && draw(0, 100) < 60) {
            uint32_t q = (pos + 1) % 5;
            if (isSmallFrog(board[q])) q = (q + 1) % 5;
            std::swap(board[pos], board[q]);
        }
        static constexpr uint32_t kFrogPrizes[4] = {50, 75, 100, 150};
        const int32_t outcome = board[pos];
        if (outcome == 4) {
            data.state = SlotState::BONUS3;
        } else {
            data.bonusPrize = kFrogPrizes[outcome];
        }
        ++countBonus2;
        if (data.state != SlotState::BONUS3) {
            data.state = SlotState::BET;
            data.bonusPrize = data.bonusPrize * data.bonusMultiplier * data.bet;
            creditBonus(data.bonusPrize, creditOutBonus2);
        }
    });
}

int32_t Slot::bonus3Pick(uint32_t pos) {
    if (data.state != SlotState::BONUS3) return -1;
    if (pos > 4) return -2;
    return savedStep([&] {
        shuffleFrogs(data.bonusValues, random);
        static constexpr uint32_t kBases[4] = {150, 200, 250, 500};
        const int32_t outcome = data.bonusValues[pos];
        const uint32_t base = outcome >= 0 && outcome <= 3 ? kBases[outcome] : 1000;
        data.state = SlotState::BET;
        data.bonusPrize = base * data.bonusMultiplier * data.bet;
        creditBonus(data.bonusPrize, creditOutBonus3);
        ++countBonus3;
    });
}

int32_t Slot::bonus4Pick() {
    if (data.state != SlotState::BONUS4) return -1;
    return savedStep([&] {
        data.bonusValues[0] = 100 + draw(0, 301);
        data.state = SlotState::BET;
        data.bonusPrize = uint32_t(data.bonusValues[0]) * data.bonusMultiplier * data.bet;
        creditBonus(data.bonusPrize, creditOutBonus4);
        ++countBonus4;
    });
}

int32_t Slot::bonus5Pick() {
    if (data.state != SlotState::BONUS5) return -1;
    return savedStep([&] {
        data.bonusValues[0] = int32_t(uint32_t(data.bonusMultiplier) * data.bet * 50);
        const int32_t spinKind = draw(0, 100);
        data.bonusValues[1] = spinKind >= 70 ? draw(1, 25) : draw(3, 15);
        data.state = SlotState::BET;
        data.bonusPrize = uint32_t(data.bonusValues[0]) * uint32_t(data.bonusValues[1]);
        creditBonus(data.bonusPrize, creditOutBonus5);
        ++countBonus5;
    });
}

int32_t Slot::bonus6Pick() {
    if (data.state != SlotState::BONUS6) return -1;
    return savedStep([&] {
        const int32_t throwKind = draw(0, 100);
        const int32_t face = throwKind >= 40 ? draw(1, 7) : draw(2, 6);
        data.bonusValues[0] = face;
        data.state = SlotState::BET;
        data.bonusPrize = data.slotPrize * uint32_t(face - 1);
        creditBonus(data.bonusPrize, creditOutBonus6);
        ++countBonus6;
    });
}

// ---------------------------------------------------------------- statistics

PlayStats Slot::stats() const {
    PlayStats s;
    s.hands = hands;
    s.creditIn = data.creditIn;
    s.creditOut = data.creditOut;
    s.creditOutSlot = creditOutSlot;
    s.countJackpot = countJackpot;
    s.creditOutJackpot = creditOutJackpot;
    s.countSena = countSena;
    s.creditOutSena = creditOutSena;
    s.countBonus = {countBonus1, countBonus2, countBonus3, countBonus4, countBonus5, countBonus6};
    s.creditOutBonus = {creditOutBonus1, creditOutBonus2, creditOutBonus3,
                        creditOutBonus4, creditOutBonus5, creditOutBonus6};
    return s;
}

void Slot::printStats() {
    for (const std::string& line : statsReport(stats()))
        log.info(line);
}

std::string savedGameFlagProblem(
    const std::function<std::optional<int32_t>(std::string_view)>& read) {
    const std::optional<int32_t> flags = read("PFLAGS");
    if (flags && (*flags & 1) != 0) return {};
    for (const char* key : kSaveKeyNames) {
        if (!read(key)) continue;
        if (!flags) return std::string("it holds \"") + key + "\" but no \"PFLAGS\"";
        return "its \"PFLAGS\" (" + std::to_string(*flags) + ") has no save flag";
    }
    return {};
}

}  // namespace selva
