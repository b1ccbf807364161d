// Speed of a spin, the simulator's hot path, and of the grid evaluation alone.
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/FastRandom.h"
#include "engine/GridEvaluator.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"
#include "tests/engine/LiteralSlot.h"
#include "tools/sim/Simulation.h"

namespace {

using namespace selva;

struct Table {
    MemorySettingsStore settings;
    FastRandom random{12345};
    FixedWallClock clock;
    NullLog log;
    Slot slot{settings, random, clock, log};

    Table(int lines, int bet) {
        slot.simulator = true;
        slot.init();
        while (slot.getLines() != uint32_t(lines))
            slot.lineUp();
        while (slot.getBet() != uint32_t(bet))
            slot.betUp();
    }

    // Keeps the engine spinning: finishes any bonus and tops up the credit like the simulator.
    void settle() {
        while (slot.getState() != SlotState::BET)
            simulationPass(slot, ~0u);
        if (slot.getCredit() < slot.getBetPrice()) slot.addCredit(kSimulationTopUp);
    }
};

void BM_SlotPlay(benchmark::State& state) {
    Table table(25, 10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.slot.play());
        table.settle();
    }
    state.counters["draws/spin"] =
        benchmark::Counter(double(table.slot.gridDraws) / double(table.slot.hands));
}
BENCHMARK(BM_SlotPlay)->Repetitions(5)->ReportAggregatesOnly(true);

// The floor: only the primitives a spin cannot do without, written plainly. Per grid, 15 bounded
// draws mapped to symbols and, for a losing grid, the re-draw draw; 20 line look-ups in a table
// of the 10^5 five-symbol patterns and 5 column checks; then one sena ball against six numbers
// and 13 saved values compared with the last save. A spin can come near this, not below it.
struct SpinFloor {
    FastRandom random{12345};
    std::array<uint8_t, 113> symbolOfDraw{};
    std::vector<uint8_t> patternWins = std::vector<uint8_t>(100000);  // 1: some row pays it
    std::array<uint8_t, 6> sena = {5, 17, 30, 40, 55, 66};
    std::array<int32_t, 13> saved{};
    std::array<int32_t, 13> current{};
    uint64_t grids = 0;

    SpinFloor() {
        std::size_t draw = 0;
        for (std::size_t s = 0; s < SlotDefs::symbolWeights.size(); ++s) {
            for (int32_t w = 0; w < SlotDefs::symbolWeights[s]; ++w)
                symbolOfDraw[draw++] = uint8_t(s);
        }
        for (int pattern = 0; pattern < 100000; ++pattern)
            patternWins[pattern] = firstRowPays(pattern);
    }

    static uint8_t firstRowPays(int pattern) {
        int symbols[5];
        for (int k = 4, p = pattern; k >= 0; --k, p /= 10)
            symbols[k] = p % 10;
        for (const auto& row : SlotDefs::prizeLine) {
            bool match = true;
            for (int k = 0; k < 5; ++k)
                match = match && (row[k] <= 0 || row[k] - 1 == symbols[k]);
            if (match) return row[8] != 0;
        }
        return 0;
    }

    int spin(uint32_t redrawPercent) {
        uint8_t grid[5][3];
        int wins = 0;
        do {
            ++grids;
            for (auto& column : grid) {
                for (uint8_t& cell : column)
                    cell = symbolOfDraw[random.below(113)];
            }
            wins = 0;
            for (const auto& line : SlotDefs::line) {
                int pattern = 0;
                for (int k = 0; k < 5; ++k)
                    pattern = pattern * 10 + grid[k][line[k]];
                wins += patternWins[pattern];
            }
            for (const auto& column : grid)
                wins += column[0] == column[1] && column[1] == column[2];
        } while (wins == 0 && random.below(100) < redrawPercent);

        const uint32_t ball = random.below(90) + 1;
        for (uint8_t number : sena)
            wins += number == ball;

        current[1] += wins;
        int changed = 0;
        for (std::size_t k = 0; k < current.size(); ++k)
            changed += current[k] != saved[k];
        saved = current;
        return changed;
    }
};

// Bet 10 at the credits the simulation mode mostly plays at: about as many grids per spin as
// the engine draws there.
constexpr uint32_t kRedrawPercent = 33;

// The two yardsticks start on a 64-byte boundary: the same instructions ran 20 % slower or
// faster as changes elsewhere moved them by 16 bytes, which made every ratio to them move too.
[[gnu::aligned(64)]] void BM_SpinFloor(benchmark::State& state) {
    SpinFloor floor;
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.spin(kRedrawPercent));
    state.counters["draws/spin"] =
        benchmark::Counter(double(floor.grids) / double(state.iterations()));
}
BENCHMARK(BM_SpinFloor)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SimulationPass(benchmark::State& state) {
    Table table(25, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(simulationPass(table.slot, ~0u));
}
BENCHMARK(BM_SimulationPass)->Repetitions(5)->ReportAggregatesOnly(true);

// selva-sim on one thread: a block of spins with its bonus games and the designers' counts.
void BM_SimulatorOneThread(benchmark::State& state) {
    constexpr uint64_t kSpins = 1 << 16;
    sim::Options options;
    options.warmupSpins = 0;  // a warm-up spin is played as a counted one: only these are timed
    uint64_t block = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sim::playBlock(options, block++, kSpins));
    state.counters["spins/s"] = benchmark::Counter(double(kSpins) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EvaluateGrid(benchmark::State& state) {
    FastRandom random(99);
    std::array<SlotGrid, 1024> grids;
    for (auto& grid : grids) {
        for (auto& column : grid) {
            for (auto& cell : column)
                cell = symbolForDraw(random.range(0, 113));
        }
    }
    const GridRules rules{25, 10, true};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateGrid(grids[i++ & 1023], rules));
    }
}
BENCHMARK(BM_EvaluateGrid)->Repetitions(5)->ReportAggregatesOnly(true);

// For comparison: the plain reading of the rules that the tests use as their reference, with a
// save through a string-keyed map, as a first version of the engine would do it.
[[gnu::aligned(64)]] void BM_LiteralPlay(benchmark::State& state) {
    FastRandom random(12345);
    literal::LiteralSlot slot(random);
    slot.init();
    slot.bet = 10;
    std::map<std::string, int32_t> saved;
    static const char* const keys[] = {"PFLAGS", "PCREDIT",  "PLASTDAILY", "PJACKPOT1", "PJACKPOT2",
                                       "SENA1",  "SENA2",    "SENA3",      "SENA4",     "SENA5",
                                       "SENA6",  "SENAMASK", "BADLUCK"};
    for (auto _ : state) {
        if (slot.credit < 250) slot.credit += kSimulationTopUp;
        slot.state = SlotState::BET;  // the bonus games are not part of this comparison
        benchmark::DoNotOptimize(slot.play());
        for (const char* key : keys)
            saved[key] = int32_t(slot.credit);
    }
}
BENCHMARK(BM_LiteralPlay)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RandomRange(benchmark::State& state) {
    FastRandom random(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(random.range(0, 113));
}
BENCHMARK(BM_RandomRange);

}  // namespace

BENCHMARK_MAIN();
