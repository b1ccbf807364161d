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
#include "tools/sim/Shards.h"
#include "tools/sim/Simulation.h"

namespace {

using namespace selva::sim;

// Exit status for arguments that cannot be used; a run, merge or write that fails gives 1 instead.
constexpr int kBadArgument = 2;
// The handler sets this and runSimulation polls it through the `stop` pointer, so a stopped run
// still returns what it has played. The signal's number is kept apart, in stopSignal, for the exit
// status.
std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Runs in signal context, so it may do no more than these two stores: no printing, allocating or
// locking.
void onStopSignal(int signal) {
    stopSignal = signal;
    stopRequested.store(true);
}

// Called from runPlay only, so merge and progress keep the default action and end at once on
// Ctrl-C.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Hands the status back so that a caller can report and leave in one `return fail(...)`.
int fail(const std::string& message, int status) {
    std::fprintf(stderr, "selva-sim: %s\n", message.c_str());
    return status;
}

// Standard output may be a full disk or a closed pipe: a report that was not written is an error.
int printOut(const std::string& text) {
    // The count fwrite returns is not needed: a short write sets the stream's error flag, which
    // ferror reads below, and text still in the buffer is forced out by the flush.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return fail(std::string("cannot write to standard output: ") + std::strerror(errno), 1);
    }
    return 0;
}

// The carriage return redraws the same terminal line. With 25 of 100 spins done, filled is 10, so
// the bar shows 10 '#' and 30 '.', then 25%. A total of 0 shows as a full bar rather than dividing
// by zero.
void drawProgress(uint64_t done, uint64_t total) {
    const int width = 40;
    const int filled = total ? int(double(done) / double(total) * width) : width;
    std::string bar(std::size_t(filled), '#');
    bar.resize(width, '.');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), total ? int(done * 100 / total) : 100);
    std::fflush(stderr);
}

// --out FILE: the report goes to FILE.part, renamed to FILE only when the run played all its
// spins, so a shard file that exists is a whole shard (an image without a shell cannot rename).
int writeOut(const std::string& path, const std::string& text, bool whole) {
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        out << text;
        // Closed before the test, because an error in writing the last buffered text shows only
        // once it is flushed.
        out.close();
        if (!out) return fail("--out: cannot write " + shown(part), 1);
    }
    // A run that was stopped or failed leaves its figures in the .part file, and this still
    // returns 0: the run's own exit status tells of it.
    if (whole && std::rename(part.c_str(), path.c_str()) != 0)
        return fail("--out: cannot rename " + shown(part) + ": " + std::strerror(errno), 1);
    return 0;
}

int printResult(const RunResult& result, bool json, const std::string& csvDir,
                const std::string& outFile = "") {
    // The CSV files come first, and an error there ends the call before any report is written.
    if (!csvDir.empty()) {
        if (const auto error = writeCsv(csvDir, result)) return fail(*error, 1);
    }
    const std::string text = json ? formatJson(result) : formatText(result);
    if (!outFile.empty())
        return writeOut(outFile, text, !result.interrupted() && !result.totals.playFailed);
    return printOut(text);
}

int runMerge(const std::vector<std::string>& args) {
    bool json = false;
    std::string csvDir;
    std::vector<PathShards::Entry> entries;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            return printOut(usage());
        } else if (args[i] == "--csv" || args[i] == "--list") {
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with "--"; only a missing or empty one is refused.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return fail(
                    "merge: " + args[i] + ": missing " + (args[i] == "--csv" ? "folder" : "file"),
                    kBadArgument);
            if (args[i] == "--csv") {
                csvDir = args[++i];
            } else {
                // The flag tells a list file from a shard path given directly, and entries keep
                // the order of the command line.
                entries.push_back({args[++i], true});
            }
        } else if (args[i].rfind("--", 0) == 0) {
            return fail("merge: unknown argument " + shown(args[i]) + " (try --help)",
                        kBadArgument);
        } else {
            entries.push_back({args[i], false});
        }
    }
    if (entries.empty()) return fail("merge: no shard files given (try --help)", kBadArgument);
    PathShards source(std::move(entries));
    const MergeResult merged = mergeShards(source);
    if (!merged.merged) return fail("merge: " + merged.error, 1);
    return printResult(*merged.merged, json, csvDir);
}

// Sums the progress files of a run's shards into one bar: selva-sim progress --spins N DIR.
int runProgress(const std::vector<std::string>& args) {
    uint64_t spins = 0;
    std::string dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--spins" && i + 1 < args.size()) {
            Options parsed;
            // Goes through the play command's own parser, so N is held to the same rules as in the
            // run being watched.
            const ParseResult result = parseArguments({"--spins", args[++i]}, 1);
            if (!result.options) return fail("progress: " + result.error, kBadArgument);
            spins = result.options->spins;
        } else if (dir.empty() && args[i].rfind("--", 0) != 0) {
            dir = args[i];
        } else {
            return fail("progress: usage: selva-sim progress --spins N DIR", kBadArgument);
        }
    }
    if (spins == 0 || dir.empty())
        return fail("progress: usage: selva-sim progress --spins N DIR", kBadArgument);
    const ProgressSum sum = sumProgress(dir);
    // Capped at the run's spins, so files that sum to more than N cannot show more than the whole.
    return printOut(progressLine(std::min(sum.done, spins), spins, sum.files) + "\n");
}

// Plays on a background thread while this one wakes every 100 ms to draw the bar and, about once a
// second, write the progress file.
int runPlay(const Options& options) {
    catchStopSignals();
    std::atomic<uint64_t> progress{0};
    const uint64_t total = shardSpins(options);
    const bool showProgress = isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async,
                          [&] { return runSimulation(options, &progress, &stopRequested); });
    auto lastWrite = start;
    while (run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (showProgress) drawProgress(progress.load(), total);
        const auto now = std::chrono::steady_clock::now();
        if (!options.progressFile.empty() && now - lastWrite > std::chrono::seconds(1)) {
            writeProgress(options.progressFile, progress.load(), total);
            lastWrite = now;
        }
    }
    // get() also rethrows here whatever exception ended the background run.
    RunResult result{options, run.get(), 0, version()};
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (showProgress) {
        // The last bar and progress file take their count from the totals, as the shared counter
        // is raised only now and then and may lag behind.
        drawProgress(result.totals.stats.hands, total);
        std::fputc('\n', stderr);
    }

    if (!options.progressFile.empty())
        writeProgress(options.progressFile, result.totals.stats.hands, total);
    const int printed = printResult(result, options.json, options.csvDir, options.outFile);
    // The shell's convention for a signal: 130 for SIGINT (2), 143 for SIGTERM (15). It comes
    // after the report is written and outranks a failed write or a failed play.
    if (stopSignal != 0) return 128 + stopSignal;
    if (printed != 0) return printed;
    return result.totals.playFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Subcommands count only as the first argument; anything else goes to the parser for a normal
    // run.
    if (!args.empty() && args[0] == "merge") return runMerge({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "progress") return runProgress({args.begin() + 1, args.end()});

    const ParseResult parsed = parseArguments(args, std::thread::hardware_concurrency());
    if (!parsed.options) return fail(parsed.error + " (try --help)", kBadArgument);
    const Options& options = *parsed.options;
    if (options.help) return printOut(usage());
    if (options.version) {
        const BuildIdentity build = buildIdentity();
        return printOut(version() + " (commit " + build.commit + ", sources " + build.sources +
                        ", rules " + build.rules + ")\n");
    }
    return runPlay(options);
}
