#pragma once
// Shared helpers of the engine tests: a random source that answers from a script, grids written
// as text and turned into the draws that make them, a window on the engine's private fields,
// and a fixture with in-memory services.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Services.h"
#include "engine/Slot.h"
#include "engine/SlotData.h"

namespace selva {

// Reads and writes the engine's private fields, so a test can set up a state directly or check
// a result that has no public accessor.
struct SlotTestAccess {
    static SlotData& data(Slot& slot) { return slot.data; }
    static bool& initialized(Slot& slot) { return slot.initialized; }
    static uint16_t& payJackpot(Slot& slot) { return slot.payJackpot; }
    static uint32_t& jackpotWon(Slot& slot) { return slot.jackpotWon; }
    static uint32_t& linePrizeMask(Slot& slot) { return slot.linePrizeMask; }
    static uint32_t& iconPrizeMask(Slot& slot) { return slot.iconPrizeMask; }
    static SlotState& debugState(Slot& slot) { return slot.debugState; }
    static bool& debugJackpot(Slot& slot) { return slot.debugJackpot; }
    static bool& debugSena(Slot& slot) { return slot.debugSena; }
    static bool& showDifficult(Slot& slot) { return slot.showDifficult; }
    static bool useDice(Slot& slot) { return slot.USE_DICE; }
    static bool useSena(Slot& slot) { return slot.USE_SENA; }
    static bool useBadLuck(Slot& slot) { return slot.USE_BADLUCK; }
    static int32_t iconFrequence(Slot& slot, int symbol) { return slot.iconFrequence[symbol]; }
};

namespace test {

// Answers range(a, b) from a queue of scripted values and records every call, so a test decides
// each draw and can check how many were made and in which order.
class ScriptedRandom final : public RandomSource {
public:
    struct Call {
        int32_t a, b;
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& call, std::ostream* os) {
            *os << "range(" << call.a << ", " << call.b << ")";
        }
    };

    int32_t range(int32_t a, int32_t b) override {
        calls.push_back({a, b});
        if (queue_.empty()) {
            // One report is enough: an engine in a re-draw loop would repeat it thousands of times.
            if (!exhausted_) {
                ADD_FAILURE() << "no scripted draw left for range(" << a << ", " << b << "), call "
                              << calls.size();
            }
            exhausted_ = true;
            return a;
        }
        const int32_t value = queue_.front();
        queue_.pop_front();
        if (value < a || value >= b) {
            ADD_FAILURE() << "scripted draw " << value << " lies outside range(" << a << ", " << b
                          << "), call " << calls.size();
            return a;  // an in-range answer keeps the engine's own indexing safe
        }
        return value;
    }

    void push(int32_t value) { queue_.push_back(value); }
    void push(std::initializer_list<int32_t> values) { queue_.insert(queue_.end(), values); }
    std::size_t remaining() const { return queue_.size(); }
    void clear() {
        queue_.clear();
        calls.clear();
        exhausted_ = false;
    }

    std::vector<Call> calls;

private:
    std::deque<int32_t> queue_;
    bool exhausted_ = false;
};

inline constexpr int32_t kSymbolDraws = 113;

// The lowest and highest draw in [0, 113) that yields each symbol under the weights
// 24, 22, 19, 15, 13, 4, 4, 4, 4, 4.
inline constexpr int32_t kFirstDraw[10] = {0, 24, 46, 65, 80, 93, 97, 101, 105, 109};
inline constexpr int32_t kLastDraw[10] = {23, 45, 64, 79, 92, 96, 100, 104, 108, 112};

// A grid written as three rows of five symbol digits, top row first: "01010 23232 10101".
inline SlotGrid grid(std::string_view rows) {
    SlotGrid result{};
    int row = 0, column = 0;
    for (char c : rows) {
        if (c == ' ' || c == '/') continue;
        EXPECT_TRUE(c >= '0' && c <= '9') << "bad symbol '" << c << "' in grid \"" << rows << "\"";
        if (row < 3) result[column][row] = uint8_t(c - '0');
        if (++column == 5) {
            column = 0;
            ++row;
        }
    }
    EXPECT_EQ(row, 3) << "grid \"" << rows << "\" needs exactly 15 symbols";
    return result;
}

inline std::string describe(const SlotGrid& g) {
    std::string text;
    for (int row = 0; row < 3; ++row) {
        if (row) text += ' ';
        for (int column = 0; column < 5; ++column)
            text += char('0' + g[column][row]);
    }
    return text;
}

// The 15 symbol draws that fill this grid: column 0 rows 0..2, then column 1, and so on.
inline void queueGrid(ScriptedRandom& random, const SlotGrid& g, bool highDraws = false) {
    for (const auto& column : g) {
        for (uint8_t symbol : column)
            random.push(highDraws ? kLastDraw[symbol] : kFirstDraw[symbol]);
    }
}

inline bool isSymbolDraw(const ScriptedRandom::Call& call) {
    return call == ScriptedRandom::Call{0, 113};
}

// Grids used across the tests. Each has been checked on every payline and column line.
// No line or column wins anything, at any number of lines.
inline const SlotGrid kLosing = grid("01010 23232 10101");
// Columns of 0, 1, 2, 3 and 4: the column lines pay 10 + 20 + 30 + 40 + 50, no payline pays.
inline const SlotGrid kColumns = grid("01234 01234 01234");
// Five 3 on the middle row: payline 0 pays at any number of lines.
inline const SlotGrid kMiddleThrees = grid("01010 33333 10101");

inline constexpr SenaNumbers kSena = {1, 13, 25, 37, 49, 61};
inline constexpr int32_t kNoSenaBall = 75;  // outside every band: covers nothing, no filter draw
inline constexpr int64_t kStartTime = 1'700'000'000;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { slot = std::make_unique<Slot>(settings, random, clock, log); }

    void TearDown() override { EXPECT_EQ(random.remaining(), 0u) << "scripted draws left unused"; }

    // A fresh engine with other switches (the refund, the dice) on the same services.
    void rebuild(SlotSwitches switches) {
        slot = std::make_unique<Slot>(settings, random, clock, log, switches);
    }

    // A new engine on empty stored settings, for tables of cases that each start afresh.
    void freshEngine(SlotSwitches switches = {}) {
        slot.reset();
        settings = MemorySettingsStore{};
        log.lines.clear();
        rebuild(switches);
    }

    // init with scripted sena numbers and first grid.
    void initEngine(const SenaNumbers& sena = kSena, const SlotGrid& first = kLosing) {
        for (uint8_t n : sena)
            random.push(n);
        queueGrid(random, first);
        ASSERT_EQ(slot->init(), 0);
        random.calls.clear();
    }

    // Brings lines and bet to the wanted values through the engine's own controls.
    void setLinesAndBet(uint32_t lines, uint32_t bet) {
        for (int i = 0; i < 30 && slot->getLines() != lines; ++i)
            slot->lineUp();
        for (int i = 0; i < 30 && slot->getBet() != bet; ++i)
            slot->betUp();
        ASSERT_EQ(slot->getLines(), lines);
        ASSERT_EQ(slot->getBet(), bet);
    }

    // The draws of one spin whose first grid is accepted: the grid, the losing-grid draw when the
    // grid is a losing one, and the sena ball on 25 lines.
    void queueSpin(const SlotGrid& g, bool losing = false, int32_t ball = kNoSenaBall) {
        queueGrid(random, g);
        if (losing) random.push(99);  // 99 is never below a re-draw percentage: accept
        if (slot->getLines() >= 25) random.push(ball);
    }

    SlotData& data() { return SlotTestAccess::data(*slot); }

    int64_t storedOr(std::string_view key, int64_t missing = INT64_MIN) const {
        const auto value = settings.get(key);
        return value ? *value : missing;
    }

    MemorySettingsStore settings;
    FixedWallClock clock{kStartTime};
    MemoryLog log;
    ScriptedRandom random;
    std::unique_ptr<Slot> slot;
};

}  // namespace test
}  // namespace selva
