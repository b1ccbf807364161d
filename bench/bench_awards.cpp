// Frame time of the jackpot and sena award screens over the table, in the headless software
// renderer at 1280 x 720: the award is opened over the table as a spin would open it, and each
// iteration advances the game by one 60 Hz frame and draws it while the coins fall, the rays
// turn and the prize is counted. The frame in which the screen opens and the worst frame after
// it are reported as counters, with the table's load frame and its worst frame while it prepared
// the screens' pictures ahead.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "HeadlessTable.h"
#include "core/Lookup.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "table/Manager.h"

namespace {

using namespace selva;
using namespace selva::platform;

struct AwardOverTable : bench::HeadlessTable {
    table::Manager& manager() { return *rt.find("Manager")->get<table::Manager>(); }
};

void BM_AwardScreenFrame(benchmark::State& state) {
    const bool sena = state.range(0) == 0;
    state.SetLabel(sena ? "sena" : "jackpot");
    AwardOverTable t;
    if (!t.open()) {
        state.SkipWithError("cannot open the table screen");
        return;
    }
    // The sena's count needs a prize to count; the jackpot's screen draws the same with none.
    core::findGameManager(t.rt)->slot().senaPrize = 20000;
    table::Manager& m = t.manager();
    // As the table does once a spin has won the award, some two seconds before it opens.
    t.rt.preparePicturesLater(sena ? m.senaBonus : m.JackpotBonus);
    t.waitForPreparedPictures();
    if (!m.openOverlay(sena ? m.senaBonus : m.JackpotBonus)) {
        state.SkipWithError("the award screen did not open");
        return;
    }
    const double opening = t.frame();
    double worst = 0;
    for (auto _ : state) {
        const double ms = t.frame();
        if (ms > worst) worst = ms;
    }
    t.reportOverlayFrames(state, opening, worst);
}
// 80 frames: the jackpot's screen, with no prize, closes after 90.
BENCHMARK(BM_AwardScreenFrame)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(80)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
