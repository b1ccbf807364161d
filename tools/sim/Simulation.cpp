#include "tools/sim/Simulation.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

#include "engine/FastRandom.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"

namespace selva::sim {
namespace {

constexpr uint64_t kProgressStep = 1 << 14;
constexpr uint64_t kMaxSpinsPerThread = std::numeric_limits<uint32_t>::max();

std::optional<int64_t> parseInteger(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

std::string number(double value, int decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

// "1 in 123.4 spins", or "never" when it did not happen.
std::string oneIn(uint64_t count, uint64_t spins) {
    if (count == 0) return "never";
    return "1 in " + number(double(spins) / double(count), 1) + " spins";
}

}  // namespace

std::string usage() {
    return "usage: selva-sim [--spins N] [--seed S] [--threads T] [--lines L] [--bet B] [--json]\n"
           "\n"
           "Plays N spins (default 1000000) as the table's simulation mode does and reports the\n"
           "game's payout. Without --lines/--bet it plays 25 lines at bet 10.\n"
           "  --spins N     spins to play, at least 1\n"
           "  --seed S      seed of the random draws (default 1)\n"
           "  --threads T   threads, each playing its own engine (default: all cores)\n"
           "  --lines L     lines played, 1..25\n"
           "  --bet B       bet per line, 1..10\n"
           "  --json        print the figures as one JSON object\n"
           "  --help        print this text\n"
           "The same seed and thread count give the same figures; only the speed varies.\n";
}

ParseResult parseArguments(const std::vector<std::string>& args, unsigned defaultThreads) {
    Options options;
    options.threads = defaultThreads == 0 ? 1 : defaultThreads;
    auto fail = [](const std::string& message) { return ParseResult{std::nullopt, message}; };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options.json = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        const bool takesValue = arg == "--spins" || arg == "--seed" || arg == "--threads" ||
                                arg == "--lines" || arg == "--bet";
        if (!takesValue) return fail("unknown argument '" + arg + "'");
        if (i + 1 >= args.size()) return fail(arg + ": missing value");
        const std::string& text = args[++i];
        const std::optional<int64_t> value = parseInteger(text);
        if (arg == "--seed") {
            uint64_t seed = 0;
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
            if (ec != std::errc() || ptr != end || text.empty()) {
                return fail("--seed: not a number: '" + text + "'");
            }
            options.seed = seed;
            continue;
        }
        if (!value) return fail(arg + ": not a number: '" + text + "'");
        if (arg == "--spins") {
            if (*value < 1) return fail("--spins: must be at least 1 (got " + text + ")");
            options.spins = uint64_t(*value);
        } else if (arg == "--threads") {
            if (*value < 1 || *value > 1024) {
                return fail("--threads: must be between 1 and 1024 (got " + text + ")");
            }
            options.threads = unsigned(*value);
        } else if (arg == "--lines") {
            if (*value < 1 || *value > 25) return fail("--lines: must be between 1 and 25 (got " + text + ")");
            options.lines = int(*value);
        } else {
            if (*value < 1 || *value > 10) return fail("--bet: must be between 1 and 10 (got " + text + ")");
            options.bet = int(*value);
        }
    }
    if ((options.spins + options.threads - 1) / options.threads > kMaxSpinsPerThread) {
        return fail("--spins: at most 4294967295 per thread; use more --threads");
    }
    return {options, ""};
}

Totals& Totals::operator+=(const Totals& other) {
    stats += other.stats;
    hits += other.hits;
    jackpot1 += other.jackpot1;
    jackpot2 += other.jackpot2;
    gridDraws += other.gridDraws;
    sumReturn += other.sumReturn;
    sumReturnSq += other.sumReturnSq;
    lines = other.lines;
    bet = other.bet;
    playFailed = playFailed || other.playFailed;
    return *this;
}

Totals playStream(const Options& options, uint64_t spins, unsigned stream,
                  std::atomic<uint64_t>* progress) {
    MemorySettingsStore settings;
    FastRandom random(options.seed);
    for (unsigned i = 0; i < stream; ++i) random.jump();
    FixedWallClock clock;
    NullLog log;
    Slot slot(settings, random, clock, log);
    slot.simulator = true;
    slot.init();
    if (!options.lines && !options.bet) {
        prepareSimulationBet(slot);
    } else {
        while (options.lines && slot.getLines() != uint32_t(*options.lines)) slot.lineUp();
        while (options.bet && slot.getBet() != uint32_t(*options.bet)) slot.betUp();
    }

    Totals totals;
    totals.lines = int(slot.getLines());
    totals.bet = int(slot.getBet());
    const double price = double(slot.getBetPrice());
    int64_t outBeforeSpin = slot.getCreditOut();
    bool spinOpen = false;
    uint64_t reported = 0;

    // A spin's return is everything paid from its start until the table can spin again.
    auto closeSpin = [&] {
        const double ratio = double(slot.getCreditOut() - outBeforeSpin) / price;
        totals.sumReturn += ratio;
        totals.sumReturnSq += (long double)ratio * ratio;
        spinOpen = false;
    };

    while (true) {
        const bool betting = slot.getState() == SlotState::BET;
        if (betting && spinOpen) closeSpin();
        if (betting) outBeforeSpin = slot.getCreditOut();
        const PassResult result = simulationPass(slot, uint32_t(spins));
        if (result == PassResult::Finished) break;
        if (result == PassResult::PlayFailed) {
            totals.playFailed = true;
            break;
        }
        if (!betting) continue;
        spinOpen = true;
        totals.hits += slot.getSlotPrize() > 0;
        totals.jackpot1 += slot.getJackpot1Prize() > 0;
        totals.jackpot2 += slot.getJackpot2Prize() > 0;
        if (progress && slot.hands - reported >= kProgressStep) {
            progress->fetch_add(slot.hands - reported, std::memory_order_relaxed);
            reported = slot.hands;
        }
    }
    if (spinOpen) closeSpin();
    if (progress) progress->fetch_add(slot.hands - reported, std::memory_order_relaxed);
    totals.stats = slot.stats();
    totals.gridDraws = slot.gridDraws;
    return totals;
}

Totals runSimulation(const Options& options, std::atomic<uint64_t>* progress) {
    const unsigned threads = options.threads == 0 ? 1 : options.threads;
    std::vector<Totals> results(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        const uint64_t share = options.spins / threads + (t < options.spins % threads ? 1 : 0);
        workers.emplace_back([&results, &options, share, t, progress] {
            results[t] = playStream(options, share, t, progress);
        });
    }
    for (std::thread& worker : workers) worker.join();
    Totals sum = results.front();
    for (unsigned t = 1; t < threads; ++t) sum += results[t];
    return sum;
}

Summary summarize(const Totals& totals) {
    Summary s;
    const double n = double(totals.stats.hands);
    if (n == 0) return s;
    const long double mean = totals.sumReturn / n;
    const long double variance = totals.sumReturnSq / n - mean * mean;
    s.stdDevReturn = double(std::sqrt(variance > 0 ? variance : 0));
    s.rtp = double(mean) * 100.0;
    const double halfWidth = 1.96 * s.stdDevReturn / std::sqrt(n) * 100.0;
    s.rtpLow = s.rtp - halfWidth;
    s.rtpHigh = s.rtp + halfWidth;
    s.hitFrequency = double(totals.hits) / n * 100.0;
    s.drawsPerSpin = double(totals.gridDraws) / n;
    return s;
}

std::string formatText(const Options& options, const Totals& totals, double seconds) {
    const Summary s = summarize(totals);
    const uint64_t n = totals.stats.hands;
    std::ostringstream out;
    for (const std::string& line : statsReport(totals.stats)) out << line << '\n';
    out << "\n== Payout summary: " << n << " spins, " << totals.lines << " lines, bet "
        << totals.bet << ", seed " << options.seed << ", threads " << options.threads << " ==\n";
    out << "return to player      " << number(s.rtp, 3) << " %  (95 % CI " << number(s.rtpLow, 3)
        << " .. " << number(s.rtpHigh, 3) << " %)\n";
    out << "hit frequency         " << number(s.hitFrequency, 3) << " % of spins\n";
    for (int b = 0; b < 6; ++b) {
        out << "bonus " << b + 1 << "               " << oneIn(uint64_t(totals.stats.countBonus[b]), n)
            << '\n';
    }
    out << "jackpot 1             " << oneIn(totals.jackpot1, n) << '\n';
    out << "jackpot 2             " << oneIn(totals.jackpot2, n) << '\n';
    out << "sena                  " << oneIn(uint64_t(totals.stats.countSena), n) << '\n';
    out << "std dev of return     " << number(s.stdDevReturn, 3) << " bet prices per spin\n";
    out << "grid draws per spin   " << number(s.drawsPerSpin, 4) << '\n';
    if (totals.playFailed) out << "warning: the engine refused a spin; the run stopped early\n";
    out << "speed                 " << number(seconds > 0 ? double(n) / seconds : 0, 0)
        << " spins per second\n";
    return out.str();
}

std::string formatJson(const Options& options, const Totals& totals, double seconds) {
    const Summary s = summarize(totals);
    const PlayStats& st = totals.stats;
    const uint64_t n = st.hands;
    auto frequency = [n](uint64_t count) { return formatPercent(n ? double(count) / double(n) : 0.0); };
    std::ostringstream out;
    out << "{\"spins\":" << n << ",\"lines\":" << totals.lines << ",\"bet\":" << totals.bet
        << ",\"seed\":" << options.seed << ",\"threads\":" << options.threads
        << ",\"credit_in\":" << st.creditIn << ",\"credit_out\":" << st.creditOut
        << ",\"credit_out_slot\":" << st.creditOutSlot << ",\"credit_out_jackpot\":" << st.creditOutJackpot
        << ",\"credit_out_sena\":" << st.creditOutSena << ",\"count_jackpot\":" << st.countJackpot
        << ",\"count_sena\":" << st.countSena << ",\"bonus\":[";
    for (int b = 0; b < 6; ++b) {
        out << (b ? "," : "") << "{\"count\":" << st.countBonus[b] << ",\"credit_out\":" << st.creditOutBonus[b]
            << ",\"frequency\":" << frequency(uint64_t(st.countBonus[b])) << "}";
    }
    out << "],\"rtp_percent\":" << formatPercent(s.rtp) << ",\"rtp_ci95_percent\":["
        << formatPercent(s.rtpLow) << "," << formatPercent(s.rtpHigh) << "]"
        << ",\"hit_frequency\":" << frequency(totals.hits)
        << ",\"jackpot1_frequency\":" << frequency(totals.jackpot1)
        << ",\"jackpot2_frequency\":" << frequency(totals.jackpot2)
        << ",\"sena_frequency\":" << frequency(uint64_t(st.countSena))
        << ",\"return_std_dev\":" << formatPercent(s.stdDevReturn)
        << ",\"grid_draws_per_spin\":" << formatPercent(s.drawsPerSpin)
        << ",\"play_failed\":" << (totals.playFailed ? "true" : "false")
        << ",\"spins_per_second\":" << formatPercent(seconds > 0 ? double(n) / seconds : 0) << "}\n";
    return out.str();
}

}  // namespace selva::sim
