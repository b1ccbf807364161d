// Frame time of each bonus screen over the table, in the headless software renderer at
// 1280 x 720: the table is forced into the bonus, the screen opens, and each iteration
// advances the game by one 60 Hz frame and draws it while the game is played (suns picked,
// a frog revealed, the jaguar running, the wheel turning, the die falling). The frame in which
// the screen opens and the worst frame while it is played are reported as counters, with the
// table's load frame and its worst frame while it prepared the screens' pictures ahead.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "HeadlessTable.h"
#include "core/Lookup.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "table/Manager.h"
#include "table/gManager.h"

namespace {

using namespace selva;
using namespace selva::platform;

const SlotState kBonuses[] = {SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4,
                              SlotState::BONUS5, SlotState::BONUS6};

struct BonusOverTable : bench::HeadlessTable {
    Object* screen() { return rt.find("Manager")->get<table::Manager>()->currentBonus.get(); }
    // The player's moves while the game is on: a few suns, one frog, one throw.
    void play(SlotState bonus, int frameNumber) {
        Object* s = screen();
        if (!s || frameNumber % 40 != 20) return;
        Object* target = nullptr;
        if (bonus == SlotState::BONUS1 && frameNumber < 200)
            target = s->findPath("Panel/" + std::to_string(1 + frameNumber / 40));
        if (bonus == SlotState::BONUS2 && frameNumber == 20) target = s->findPath("Panel/3");
        if (bonus == SlotState::BONUS6 && frameNumber == 20) target = s->findPath("Die");
        if (!target) return;
        clickAt(*target);
    }
};

void BM_BonusScreenFrame(benchmark::State& state) {
    const SlotState bonus = kBonuses[state.range(0)];
    state.SetLabel("bonus " + std::to_string(int(bonus)));
    BonusOverTable t;
    if (!t.open()) {
        state.SkipWithError("cannot open the table screen");
        return;
    }
    t.waitForPreparedPictures();
    Slot& slot = core::findGameManager(t.rt)->slot();
    slot.setDebugState(bonus, false);
    t.rt.find("Manager")->get<table::gManager>()->OnBetClick();
    double opening = 0;  // the frame that builds the screen and draws it first
    for (int i = 0; i < 200 && !t.screen(); ++i) {
        t.tableWorst = std::max(t.tableWorst, opening);  // the frame before was the table's
        opening = t.frame();
    }
    if (!t.screen()) {
        state.SkipWithError("the bonus screen did not open");
        return;
    }
    double worst = 0;
    int n = 0;
    for (auto _ : state) {
        t.play(bonus, n++);
        const double ms = t.frame();
        if (ms > worst) worst = ms;
    }
    t.reportOverlayFrames(state, opening, worst);
    state.counters["rasters"] = double(t.renderer->stats().pictureRasters);
}
BENCHMARK(BM_BonusScreenFrame)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(240)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
