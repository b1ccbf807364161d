// selva-sim: the payout simulator for whoever tunes or audits the game's math.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "tools/sim/Simulation.h"

namespace {

void drawProgress(uint64_t done, uint64_t total) {
    const int width = 40;
    const int filled = total ? int(double(done) / double(total) * width) : width;
    std::string bar(std::size_t(filled), '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), total ? int(done * 100 / total) : 100);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace selva::sim;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseArguments(args, std::thread::hardware_concurrency());
    if (!parsed.options) {
        std::cerr << "selva-sim: " << parsed.error << " (try --help)\n";
        return 2;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::cout << usage();
        return 0;
    }

    std::atomic<uint64_t> progress{0};
    const bool showProgress = isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async, [&] { return runSimulation(options, &progress); });
    while (run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (showProgress) drawProgress(progress.load(), options.spins);
    }
    const Totals totals = run.get();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (showProgress) {
        drawProgress(options.spins, options.spins);
        std::fputc('\n', stderr);
    }

    std::cout << (options.json ? formatJson(options, totals, seconds) : formatText(options, totals, seconds));
    return totals.playFailed ? 1 : 0;
}
