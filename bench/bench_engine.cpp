// Speed of a spin, the simulator's hot path, and of the grid evaluation alone.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/FastRandom.h"
#include "engine/GridEvaluator.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"
#include "tests/engine/LiteralSlot.h"

#include <map>
#include <string>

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
        while (slot.getLines() != uint32_t(lines)) slot.lineUp();
        while (slot.getBet() != uint32_t(bet)) slot.betUp();
    }

    // Keeps the engine spinning: finishes any bonus and tops up the credit like the simulator.
    void settle() {
        while (slot.getState() != SlotState::BET) simulationPass(slot, ~0u);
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

void BM_SimulationPass(benchmark::State& state) {
    Table table(25, 10);
    for (auto _ : state) benchmark::DoNotOptimize(simulationPass(table.slot, ~0u));
}
BENCHMARK(BM_SimulationPass)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EvaluateGrid(benchmark::State& state) {
    FastRandom random(99);
    std::array<SlotGrid, 1024> grids;
    for (auto& grid : grids) {
        for (auto& column : grid) {
            for (auto& cell : column) cell = symbolForDraw(random.range(0, 113));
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
void BM_LiteralPlay(benchmark::State& state) {
    FastRandom random(12345);
    literal::LiteralSlot slot(random);
    slot.init();
    slot.bet = 10;
    std::map<std::string, int32_t> saved;
    static const char* const keys[] = {"PFLAGS", "PCREDIT", "PLASTDAILY", "PJACKPOT1", "PJACKPOT2", "SENA1", "SENA2",
                                       "SENA3", "SENA4", "SENA5", "SENA6", "SENAMASK", "BADLUCK"};
    for (auto _ : state) {
        if (slot.credit < 250) slot.credit += kSimulationTopUp;
        slot.state = SlotState::BET;  // the bonus games are not part of this comparison
        benchmark::DoNotOptimize(slot.play());
        for (const char* key : keys) saved[key] = int32_t(slot.credit);
    }
}
BENCHMARK(BM_LiteralPlay)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_RandomRange(benchmark::State& state) {
    FastRandom random(7);
    for (auto _ : state) benchmark::DoNotOptimize(random.range(0, 113));
}
BENCHMARK(BM_RandomRange);

}  // namespace

BENCHMARK_MAIN();
