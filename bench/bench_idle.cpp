// What one turn of the window's frame loop costs on the main menu, drawing aside from the
// pacing waits: while the emblem pulses (a new picture now and then), and once the menu has
// come to rest (the frame is built, found unchanged, and not drawn). On SDL's dummy video
// driver with the software renderer, 1280 x 720.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"
#include "tests/support/ScratchDir.h"

namespace {

void menuLoopTurn(benchmark::State& state, bool leftAlone) {
    ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("DISPLAY", ":selva-bench", 1);
    const selva::test::ScratchDir dir("selva-bench-idle");  // outlives the session
    selva::app::AppOptions options;
    options.dataDir = (dir.path() / "data").string();
    options.noAds = true;
    options.seed = 1;
    selva::app::GameSession session;
    std::ostringstream err;
    if (session.start(options, err) != 0) {
        state.SkipWithError(err.str().c_str());
        return;
    }
    selva::platform::Runtime& rt = session.runtime();
    constexpr float kFrame = 1.0f / 60.0f;
    while (rt.screenName() != "MainMenu")
        rt.advance(kFrame);
    const double settle = leftAlone ? selva::platform::Animator::kRestAfterSeconds + 2.0 : 1.0;
    for (double t = 0; t < settle; t += kFrame) {
        rt.advance(kFrame);
        rt.present();
    }
    int drawn = 0;
    for (auto _ : state) {
        if (!leftAlone) rt.handleEvent({selva::platform::InputKind::PointerMove, 1, 1, {}});
        rt.advance(kFrame);
        rt.present();
        drawn += rt.frameChanged();
    }
    state.counters["changed"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
}

void BM_MenuLoopTurnWhilePulsing(benchmark::State& state) {
    menuLoopTurn(state, false);
}
void BM_MenuLoopTurnAtRest(benchmark::State& state) {
    menuLoopTurn(state, true);
}
BENCHMARK(BM_MenuLoopTurnWhilePulsing)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_MenuLoopTurnAtRest)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
