// selva-sim: the payout simulator for whoever tunes or audits the game's math.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "tools/sim/Report.h"
#include "tools/sim/Simulation.h"

namespace {

using namespace selva::sim;

constexpr int kBadArgument = 2;
std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onStopSignal(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "selva-sim: %s\n", message.c_str());
    return status;
}

// Standard output may be a full disk or a closed pipe: a report that was not written is an error.
int printOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("cannot write to standard output: ") + std::strerror(errno), 1);
    }
    return 0;
}

void drawProgress(uint64_t done, uint64_t total) {
    const int width = 40;
    const int filled = total ? int(double(done) / double(total) * width) : width;
    std::string bar(std::size_t(filled), '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), total ? int(done * 100 / total) : 100);
    std::fflush(stderr);
}

int printResult(const RunResult& result, bool json, const std::string& csvDir) {
    if (!csvDir.empty()) {
        if (const auto error = writeCsv(csvDir, result)) return fail(*error, 1);
    }
    return printOut(json ? formatJson(result) : formatText(result));
}

int runMerge(const std::vector<std::string>& args) {
    bool json = false;
    std::string csvDir;
    std::vector<NamedText> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            return printOut(usage());
        } else if (args[i] == "--csv") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return fail("merge: --csv: missing folder", kBadArgument);
            csvDir = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return fail("merge: unknown argument " + shown(args[i]) + " (try --help)",
                        kBadArgument);
        } else {
            std::ifstream in(args[i]);
            std::ostringstream text;
            text << in.rdbuf();
            if (!in) return fail("merge: cannot read " + shown(args[i]), 1);
            files.push_back({args[i], text.str()});
        }
    }
    if (files.empty()) return fail("merge: no shard files given (try --help)", kBadArgument);
    const MergeResult merged = mergeShards(files);
    if (!merged.merged) return fail("merge: " + merged.error, 1);
    return printResult(*merged.merged, json, csvDir);
}

int runPlay(const Options& options) {
    catchStopSignals();
    std::atomic<uint64_t> progress{0};
    const uint64_t total = shardSpins(options);
    const bool showProgress = isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async,
                          [&] { return runSimulation(options, &progress, &stopRequested); });
    while (run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (showProgress) drawProgress(progress.load(), total);
    }
    RunResult result{options, run.get(), 0, version()};
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (showProgress) {
        drawProgress(result.totals.stats.hands, total);
        std::fputc('\n', stderr);
    }

    const int printed = printResult(result, options.json, options.csvDir);
    if (stopSignal != 0) return 128 + stopSignal;
    if (printed != 0) return printed;
    return result.totals.playFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "merge") return runMerge({args.begin() + 1, args.end()});

    const ParseResult parsed = parseArguments(args, std::thread::hardware_concurrency());
    if (!parsed.options) return fail(parsed.error + " (try --help)", kBadArgument);
    const Options& options = *parsed.options;
    if (options.help) return printOut(usage());
    if (options.version) return printOut(version() + "\n");
    return runPlay(options);
}
