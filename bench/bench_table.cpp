// Frame time of the real table scene while spins are presented, in the headless software
// renderer at 1280 x 720: each iteration advances the game by one 60 Hz frame and draws it.
// A new spin starts whenever the last presentation has ended, so the reels, the lines, the
// flashing cells and the count-up all take their turn.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "HeadlessTable.h"
#include "core/Lookup.h"
#include "platform/Ads.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "table/ReelStrip.h"
#include "table/gManager.h"

namespace {

using namespace selva;
using namespace selva::platform;

struct Table : bench::HeadlessTable {
    table::gManager& screen() { return *rt.find("Manager")->get<table::gManager>(); }
    bool reelsSpinning() {
        for (int c = 0; c < 5; ++c) {
            Object* reel = rt.find("BackReelSet/BackReel" + std::to_string(c));
            if (auto* strip = reel ? reel->get<table::ReelStrip>() : nullptr;
                strip && strip->scrolling())
                return true;
        }
        return false;
    }
};

void BM_TableFrameDuringSpins(benchmark::State& state) {
    Table t;
    if (!t.open(0)) {
        state.SkipWithError("cannot open the table screen");
        return;
    }
    for (int i = 0; i < 120; ++i)
        t.frame();  // every picture rasterised once
    int spins = 0;
    for (auto _ : state) {
        if (t.screen().fastForward == 0) {
            t.screen().OnBetClick();
            ++spins;
        }
        t.frame();
    }
    state.counters["spins"] = spins;
    state.counters["rasters"] = double(t.renderer->stats().pictureRasters);
}
// Only the frames in which at least one reel scrolls: the strips of blurred symbols.
void BM_TableFrameWhileReelsSpin(benchmark::State& state) {
    Table t;
    if (!t.open(0)) {
        state.SkipWithError("cannot open the table screen");
        return;
    }
    for (int i = 0; i < 120; ++i)
        t.frame();
    for (auto _ : state) {
        if (!t.reelsSpinning()) {
            state.PauseTiming();
            while (t.screen().fastForward != 0)
                t.frame();
            t.screen().OnBetClick();
            t.frame();
            state.ResumeTiming();
        }
        t.frame();
    }
}
BENCHMARK(BM_TableFrameWhileReelsSpin)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_TableFrameDuringSpins)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
