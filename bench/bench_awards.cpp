// Frame time of the jackpot and sena award screens over the table, in the headless software
// renderer at 1280 x 720: the award is opened over the table as a spin would open it, and each
// iteration advances the game by one 60 Hz frame and draws it while the coins fall, the rays
// turn and the prize is counted. The frame in which the screen opens, when its pictures are first
// rasterised, and the worst frame after it are reported as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bonus/Bonus.h"
#include "core/Lookup.h"
#include "platform/Runtime.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/synth/Synth.h"
#include "shell/Shell.h"
#include "table/Manager.h"
#include "table/Table.h"

namespace {

using namespace selva;
using namespace selva::platform;

constexpr float kFrame = 1.0f / 60.0f;

struct AwardOverTable {
    Runtime rt{SELVA_ASSETS_DIR};
    NullAudioBackend audio{rt.clock()};
    std::unique_ptr<SdlRenderBackend> renderer;
    double loadFrame = 0;   // the frame the table starts in
    double tableWorst = 0;  // the table's worst frame after it, before the screen opens
    int prepareFrames = 0;  // the table's frames until the overlays' pictures were drawn ready

    bool open() {
        rt.log().setEcho(false);
        SdlRenderOptions video;
        video.headless = true;
        std::string error;
        renderer = SdlRenderBackend::create(video, error);
        if (!renderer) return std::fprintf(stderr, "no renderer: %s\n", error.c_str()), false;
        rt.setRenderBackend(renderer.get());
        rt.audio().setBackend(&audio);
        for (const std::string& name : soundClipNames()) rt.audio().addClip(name, PcmClip{});
        core::registerCoreComponents(rt, core::GameConfig{});
        shell::registerShellComponents(rt);
        table::registerTableComponents(rt);
        bonus::registerBonusComponents(rt);
        if (rt.openScreen("Splash")) return false;
        for (int i = 0; i < 30 && rt.screenName() != "MainMenu"; ++i) frame();
        rt.loadScreen("Gameplay");
        loadFrame = frame();
        // The table's own pictures rasterised, and the overlays' a little each frame.
        while (prepareFrames < 60 || (rt.picturesPending() && prepareFrames < 1200)) {
            tableWorst = std::max(tableWorst, frame());
            ++prepareFrames;
        }
        return rt.screenName() == "Gameplay";
    }
    // Frame time in milliseconds.
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        rt.advance(kFrame);
        rt.present();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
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
    core::findGameManager(t.rt)->slot.senaPrize = 20000;
    table::Manager& m = t.manager();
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
    state.counters["tableLoadMs"] = t.loadFrame;
    state.counters["tableWorstFrameMs"] = t.tableWorst;
    state.counters["prepareFrames"] = t.prepareFrames;
    state.counters["cachedMB"] = double(t.renderer->stats().cachedBytes) / double(1 << 20);
    state.counters["openingFrameMs"] = opening;
    state.counters["worstFrameMs"] = worst;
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
