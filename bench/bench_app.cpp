// Start-up of the whole game, headless: from nothing to the first frame of the main menu
// (saved game opened, backends up, splash shown, its 0.1 s wait over, menu built and drawn).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Game.h"
#include "core/GameManager.h"
#include "core/Lookup.h"
#include "platform/Runtime.h"
#include "tests/support/ScratchDir.h"

namespace {

using selva::test::ScratchDir;

// A headless session started with `options`; null, with the benchmark skipped, when it fails.
std::unique_ptr<selva::app::GameSession> startSession(const selva::app::AppOptions& options,
                                                      benchmark::State& state) {
    auto session = std::make_unique<selva::app::GameSession>();
    std::ostringstream err;
    if (session->start(options, err) != 0) {
        state.SkipWithError(err.str().c_str());
        return nullptr;
    }
    return session;
}

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
    const ScratchDir dir("selva-bench-startup");
    selva::app::AppOptions options;
    options.headless = true;
    options.dataDir = (dir.path() / "data").string();
    options.seed = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto session = startSession(options, state);
        if (!session) return;
        while (session->runtime().screenName() != "MainMenu")
            session->frame();
        session->frame();  // the menu's first frame, drawn
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        session.reset();  // waits for the sound threads, outside the measured time
    }
}
BENCHMARK(BM_StartupToFirstMenuFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

// A scripted headless session of 40 spins, as an automation run plays it: into the table, a
// press of the spin button every 4 s, then quit. Reported as game seconds per wall second.
void BM_HeadlessScriptedSession(benchmark::State& state) {
    ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
    const ScratchDir scratch("selva-bench-session");
    const std::filesystem::path& dir = scratch.path();
    constexpr int kSpins = 40;
    constexpr double kSpinEvery = 4.0;
    {
        std::ofstream script(dir / "session.txt");
        script << "0.5 click PlayButton\n";
        for (int i = 0; i < kSpins; ++i)
            script << 1.0 + i * kSpinEvery << " click SpinButton\n";
        script << 1.0 + kSpins * kSpinEvery << " quit\n";
    }
    selva::app::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.script = (dir / "session.txt").string();
    double gameSeconds = 0, wallSeconds = 0;
    uint32_t spins = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir / "data");
        options.dataDir = (dir / "data").string();
        const auto start = std::chrono::steady_clock::now();
        auto session = startSession(options, state);
        if (!session) return;
        while (session->frame()) {
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(wall);
        gameSeconds += session->runtime().time();
        wallSeconds += wall;
        if (auto* app = selva::core::findGameManager(session->runtime())) spins = app->slot().hands;
        session.reset();
    }
    state.counters["spins"] = spins;
    state.counters["x real time"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_HeadlessScriptedSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
