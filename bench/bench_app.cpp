// Start-up of the whole game, headless: from nothing to the first frame of the main menu
// (saved game opened, backends up, splash shown, its 0.1 s wait over, menu built and drawn).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "platform/Runtime.h"

namespace {

void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    ::setenv("SELVA_ASSETS", SELVA_ASSETS_DIR, 1);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("selva-bench-startup-" + std::to_string(::getpid()));
    selva::app::AppOptions options;
    options.headless = true;
    options.dataDir = dir.string();
    options.seed = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto session = std::make_unique<selva::app::GameSession>();
        std::ostringstream err;
        if (session->start(options, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        while (session->runtime().screenName() != "MainMenu") session->frame();
        session->frame();  // the menu's first frame, drawn
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        session.reset();  // waits for the sound threads, outside the measured time
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
