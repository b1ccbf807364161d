/*
 * Turns the command line into checked options, cuts a run into blocks and plays one shard's blocks
 * on several threads into one set of totals. runSimulation deals out block numbers, playBlock
 * builds a fresh engine for the block it is given and plays its warm-up and counted spins through
 * playSpins, and playBonus settles the bonus games a spin brings. The threads share the next-block
 * counter, the stop flag and the progress count, while their sums stay apart until all have
 * joined. A block's random stream follows from the seed and the block's number alone, so it does
 * not matter which thread or shard plays it.
 */
#include "tools/sim/Simulation.h"

#include <charconv>
#include <cstdio>
#include <thread>

#include "engine/FastRandom.h"
#include "engine/GridEvaluator.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"
#include "tools/sim/BuildId.h"

namespace selva::sim {
namespace {

// A stop request waits for at most this many spins in a thread: 16384, or 1024 looks at the flag
// in a block of 16777216.
constexpr uint64_t kProgressStep = 1 << 14;
constexpr std::size_t kShownLength = 40;

enum class NumberError { None, NotANumber, TooBig };

// from_chars takes no plus sign, blank or, for an unsigned type, minus sign. It reads to the last
// digit even when the number overflows, so testing the end first makes an overlong number with a
// letter behind it NotANumber, not TooBig. The value may be written on failure: "12x" leaves 12 in
// it.
NumberError parseUnsigned(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ptr != end) return NumberError::NotANumber;
    if (ec == std::errc::result_out_of_range) return NumberError::TooBig;
    return ec == std::errc() ? NumberError::None : NumberError::NotANumber;
}

// "--spins 25" style values: an unsigned number from `low` to `high`.
std::optional<std::string> parseBounded(const std::string& name, const std::string& text,
                                        uint64_t low, uint64_t high, uint64_t& out) {
    // Parsed into a local so that out keeps its old value on every error.
    uint64_t value = 0;
    const NumberError error = parseUnsigned(text, value);
    const std::string range = " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    if (error == NumberError::NotANumber) {
        // A minus sign is a number all the same, just below the range.
        if (!text.empty() && text[0] == '-' &&
            parseUnsigned(text.substr(1), value) != NumberError::NotANumber) {
            // "-5" lands here because "5" parses, while "--5" and "-x" go on to the message below.
            return name + ": too small: " + shown(text) + range;
        }
        return name + ": not a number: " + shown(text);
    }
    // An overflowing number leaves value at 0, which would pass for too small, so TooBig has to be
    // tested before the lower bound.
    if (error == NumberError::TooBig || value > high)
        return name + ": too big: " + shown(text) + range;
    if (value < low) return name + ": too small: " + shown(text) + range;
    out = value;
    return std::nullopt;
}

// Splits at the first slash, so "1/2/3" fails on its second half. The shard is written only when 0
// <= K < N holds, which shardBlockCount needs to divide by N and subtract K.
std::optional<std::string> parseShard(const std::string& text, Shard& shard) {
    const std::size_t slash = text.find('/');
    uint64_t index = 0, count = 0;
    if (slash == std::string::npos ||
        parseUnsigned(text.substr(0, slash), index) != NumberError::None ||
        parseUnsigned(text.substr(slash + 1), count) != NumberError::None || count == 0) {
        return "--shard: expected K/N with 0 <= K < N, got " + shown(text);
    }
    if (index >= count) return "--shard: K must be below N, got " + shown(text);
    shard = {index, count};
    return std::nullopt;
}

// Both the xor with a right shift and the multiplication by an odd constant can be undone modulo
// 2^64, so two different inputs cannot give the same output.
uint64_t mix64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The lower ends of the win ranges above 0, in credits at one bet price.
using WinThresholds = std::array<int64_t, kWinRanges - 1>;

// Entry r is the lower end of range r + 1, as range 0 is no win. The bounds are multiples of the
// bet price: at a price of 250 a bound of 20 starts at 5000 credits.
WinThresholds winThresholds(int64_t price) {
    WinThresholds thresholds{};
    thresholds[0] = 1;  // any win at all
    for (std::size_t r = 1; r < thresholds.size(); ++r)
        thresholds[r] = int64_t(kWinBounds[r - 1]) * price;
    return thresholds;
}

// The number of lower ends at or below the win is the range's index, which holds as long as the
// bounds ascend. A win of 0 reaches none of them and gives range 0.
std::size_t winRange(int64_t win, const WinThresholds& thresholds) {
    std::size_t range = 0;
    for (int64_t threshold : thresholds)
        range += win >= threshold;
    return range;
}

// The win ranges, with those of the wins under 20 bets looked up: nearly every spin wins
// less, so most spins cost one load rather than a comparison per range.
class WinRanges {
public:
    // The table has one entry per credit, so its size grows with the price: 5000 entries for a
    // bound of 20 at a price of 250.
    explicit WinRanges(int64_t price) : thresholds(winThresholds(price)) {
        small.resize(std::size_t(kWinBounds[4] * price));
        for (std::size_t win = 0; win < small.size(); ++win)
            small[win] = uint8_t(winRange(int64_t(win), thresholds));
    }
    // As an unsigned number a negative win is huge, so one comparison keeps both ends out of the
    // table, and winRange then gives 0 for it.
    std::size_t of(int64_t win) const {
        return uint64_t(win) < small.size() ? small[std::size_t(win)] : winRange(win, thresholds);
    }

private:
    WinThresholds thresholds;
    // Indexed by the win in credits. A range is stored in one byte, so there can be at most 256
    // ranges.
    std::vector<uint8_t> small;
};

// A value that is not in the list is counted under the last entry, so the index stays within the
// table.
std::size_t sunIndex(int32_t value) {
    for (std::size_t i = 0; i < kSunValues.size(); ++i) {
        if (kSunValues[i] == value) return i;
    }
    return kSunValues.size() - 1;
}

// Counts the paytable rows behind the lines the spin won.
void countRows(const Slot& slot, Totals& totals) {
    const uint32_t won = slot.getLinePrizeMask();
    constexpr uint32_t kPaylineBits = (1u << SlotDefs::kPaylines) - 1;
    for (uint32_t lines = won & kPaylineBits; lines != 0; lines &= lines - 1)
        ++totals.lineRowHits[std::size_t(slot.getPaylineRow(__builtin_ctz(lines)))];
    // After the shift bit 0 is column 0, and the first icon of a won column names the row to
    // count.
    const SlotGrid& grid = slot.getSlotIcons();
    for (uint32_t columns = won >> SlotDefs::kPaylines; columns != 0; columns &= columns - 1)
        ++totals.columnRowHits[grid[__builtin_ctz(columns)][0]];
}

// Plays the pending bonus game with the simulation mode's fixed choices and counts its outcome.
// The two frog stages are picked here rather than in one simulation pass, so the first stage's
// board can be read before the second stage draws over it.
void playBonus(Slot& slot, Totals& totals) {
    // Taken before the pick but read after it, since the counts below are of what the pick left on
    // the board.
    const BonusBoard& board = slot.getBonusValues();
    switch (slot.getState()) {
        case SlotState::BET:
            return;
        case SlotState::BONUS1: {
            simulationPass(slot, 0);
            std::size_t good = 0;
            for (int32_t value : board) {
                // Cells of 0 are not counted at all, and a negative value counts as a sun but not
                // as a good one. A board of 5, 0 and -1 adds two suns and one to the tally for one
                // good sun.
                if (value == 0) continue;
                good += value > 0;
                ++totals.bonus1Suns[sunIndex(value)];
            }
            ++totals.bonus1GoodSuns[good];
            return;
        }
        // Plays this one stage and returns. If the engine then waits at another stage, the loop in
        // playSpins calls again.
        case SlotState::BONUS2:
            slot.bonus2Pick(kFrogPick);
            ++totals.bonus2Outcomes[kFrogPick][std::size_t(board[kFrogPick])];
            return;
        case SlotState::BONUS3:
            slot.bonus3Pick(kFrogPick);
            ++totals.bonus3Outcomes[kFrogPick][std::size_t(board[kFrogPick])];
            return;
        case SlotState::BONUS4:
            simulationPass(slot, 0);
            // The base is counted by its distance from 100, so 103 goes to entry 3. It must not be
            // below 100, as the cast would turn a negative distance into a huge index.
            ++totals.bonus4Bases[std::size_t(board[0] - 100)];
            return;
        case SlotState::BONUS5:
            simulationPass(slot, 0);
            ++totals.bonus5Multipliers[std::size_t(board[1])];
            return;
        case SlotState::BONUS6:
            simulationPass(slot, 0);
            ++totals.bonus6Faces[std::size_t(board[0])];
            return;
    }
}

// Plays spins, each with the bonus games it brings, until the engine has counted `until`, and
// counts them. False when the engine refused a spin.
bool playSpins(Slot& slot, uint32_t until, const WinRanges& ranges, Totals& totals) {
    // The limit is on the engine's own spin count, which includes the warm-up, not on spins played
    // by this call.
    while (slot.hands < until) {
        const int64_t outBefore = slot.getCreditOut();
        // A refused spin leaves before anything is counted for it, but the spins before it stay in
        // totals.
        if (simulationPass(slot, until) != PassResult::Continue) return false;
        // The prizes and the line mask are read straight after the spin, before the bonus games
        // move the engine on.
        totals.hits += slot.getSlotPrize() > 0;
        totals.jackpot1 += slot.getJackpot1Prize() > 0;
        totals.jackpot2 += slot.getJackpot2Prize() > 0;
        countRows(slot, totals);
        // One spin can lead through several bonus stages, and the loop ends when the engine is
        // back at BET.
        while (slot.getState() != SlotState::BET)
            playBonus(slot, totals);

        // A spin's win is everything paid from its start until the table can spin again.
        const int64_t win = slot.getCreditOut() - outBefore;
        // Widened before the multiplication: a win of 5 * 10^9 has a square of 2.5 * 10^19, more
        // than 64 bits hold.
        totals.sumWinSquared += (unsigned __int128)(uint64_t(win)) * uint64_t(win);
        totals.largestWin = std::max(totals.largestWin, win);
        ++totals.winRanges[ranges.of(win)];
    }
    return true;
}

}  // namespace

// Quotes a value for an error line. One of 40 characters is shown whole, one of 41 as its first 40
// followed by "...' (41 characters)".
std::string shown(const std::string& value) {
    std::string text = "'";
    if (value.size() <= kShownLength) return text.append(value).append("'");
    return text.append(value, 0, kShownLength)
        .append("...' (" + std::to_string(value.size()) + " characters)");
}

// A 64-bit FNV-1a hash over the raw bytes of the tables. The order of the add calls, the element
// types and the machine's byte order all go into it, so changing one of them changes the hash
// though the rules are the same.
std::string rulesHash(const RulesTables& tables) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto add = [&hash](const auto& value) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i)
            hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    };
    add(tables.line);
    add(tables.prizeLine);
    add(tables.prizeCol);
    add(tables.symbolWeights);
    add(tables.badLuckCount);
    add(tables.badLuckPrize);
    add(tables.settings);
    // 16 hex digits and the closing zero. Leading zeros are kept, so the text has the same length
    // for every hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)hash);
    return text;
}

BuildIdentity buildIdentity() {
    return {SELVA_BUILD_COMMIT, SELVA_BUILD_SOURCES, rulesHash()};
}

std::string version() {
    return std::string("selva-sim ") + SELVA_VERSION;
}

// The limits and defaults are plain text here, so a change to a bound in parseArguments or to a
// default has to be repeated in this text.
std::string usage() {
    return "usage: selva-sim [--spins N] [--seed S] [--threads T] [--lines L] [--bet B]\n"
           "                 [--shard K/N] [--block N] [--warmup W] [--json] [--csv DIR]\n"
           "                 [--out FILE] [--progress-file FILE]\n"
           "       selva-sim merge [--json] [--csv DIR] [--list FILE] [FILE | DIR]...\n"
           "       selva-sim progress --spins N DIR\n"
           "\n"
           "Plays N spins (default 1000000) as the table's simulation mode does and reports the\n"
           "game's payout. Without --lines/--bet it plays 25 lines at bet 10.\n"
           "  --spins N     spins to play, 1 to 10^15\n"
           "  --seed S      seed of the random draws (default 1)\n"
           "  --threads T   threads sharing out the blocks (default: all cores)\n"
           "  --lines L     lines played, 1..25\n"
           "  --bet B       bet per line, 1..10\n"
           "  --shard K/N   play only shard K (0 .. N-1) of N; merge the shards' --json files\n"
           "  --block N     spins per block (default 16777216); part of the run's settings\n"
           "  --warmup W    uncounted spins before each block (default 4194304); part of the\n"
           "                settings\n"
           "  --json        print every count and sum as one JSON object (what merge reads)\n"
           "  --csv DIR     also write the report's tables as CSV files into DIR\n"
           "  --out FILE    write the report to FILE (FILE.part until the run is whole)\n"
           "  --progress-file FILE  write the spins played so far to FILE every second\n"
           "  --help        print this text\n"
           "  --version     print the version and the build's identity\n"
           "The spins are played in blocks, each on a fresh engine with its own random stream, so\n"
           "the figures depend only on the seed, the spins and the settings: any number of "
           "threads\n"
           "or shards gives the same report, except its speed line. A block first plays its\n"
           "warm-up, and counts the jackpots' return as paid plus what their pots grew, so its\n"
           "figures do not depend on the block size.\n"
           "merge adds up the shards' --json files, given one by one, as folders (their *.json\n"
           "files) or in a --list file (one per line); progress sums the shards' progress files\n"
           "(*.progress) in DIR into one bar.\n";
}

// Reads from left to right and gives up at the first bad argument. The last of a repeated option
// wins, and --help does not end the reading, so a bad argument after it is still an error. The
// words merge and progress are unknown arguments here.
ParseResult parseArguments(const std::vector<std::string>& args, unsigned defaultThreads) {
    Options options;
    // A default of 0, as std::thread::hardware_concurrency gives when it cannot tell, becomes one
    // thread.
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
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        const bool takesValue = arg == "--spins" || arg == "--seed" || arg == "--threads" ||
                                arg == "--lines" || arg == "--bet" || arg == "--shard" ||
                                arg == "--block" || arg == "--csv" || arg == "--warmup" ||
                                arg == "--progress-file" || arg == "--out";
        if (!takesValue) return fail("unknown argument " + shown(arg));
        if (i + 1 >= args.size()) return fail(arg + ": missing value");
        // The next argument is the value whatever it looks like: "--out --json" names a file
        // "--json". Stepping i here keeps the loop from reading the value as an option.
        const std::string& text = args[++i];
        std::optional<std::string> error;
        uint64_t value = 0;
        if (arg == "--seed") {
            // The seed may be any 64-bit number, so it has no range to check, and "-1" is reported
            // as not a number.
            const NumberError seedError = parseUnsigned(text, options.seed);
            if (seedError == NumberError::TooBig)
                error = "--seed: too big: " + shown(text) + " (at most 2^64 - 1)";
            if (seedError == NumberError::NotANumber)
                error = "--seed: not a number: " + shown(text);
        } else if (arg == "--spins") {
            error = parseBounded(arg, text, 1, kMaxSpins, options.spins);
        } else if (arg == "--block") {
            error = parseBounded(arg, text, 1, kMaxBlockSpins, options.blockSpins);
        } else if (arg == "--warmup") {
            error = parseBounded(arg, text, 0, kMaxWarmupSpins, options.warmupSpins);
        } else if (arg == "--out") {
            if (text.empty()) error = "--out: missing file";
            options.outFile = text;
        } else if (arg == "--progress-file") {
            if (text.empty()) error = "--progress-file: missing file";
            options.progressFile = text;
        } else if (arg == "--threads") {
            // The value goes through a 64-bit local and is narrowed only after its range is
            // checked. For lines and bet this also leaves the option unset on an error, and unset
            // has a meaning of its own in playBlock.
            if (!(error = parseBounded(arg, text, 1, 1024, value)))
                options.threads = unsigned(value);
        } else if (arg == "--lines") {
            if (!(error = parseBounded(arg, text, 1, 25, value))) options.lines = int(value);
        } else if (arg == "--bet") {
            if (!(error = parseBounded(arg, text, 1, 10, value))) options.bet = int(value);
        } else if (arg == "--shard") {
            error = parseShard(text, options.shard);
        } else {
            // The last branch is --csv by elimination, so a new option added to takesValue needs
            // its own branch above or its value would end up as the folder.
            if (text.empty()) error = "--csv: missing folder";
            options.csvDir = text;
        }
        if (error) return fail(*error);
    }
    return {options, ""};
}

// Joins the totals of blocks and threads, so a new field has to be added here or its counts are
// lost on the way to the report.
Totals& Totals::operator+=(const Totals& other) {
    auto addEach = [](auto& into, const auto& from) {
        for (std::size_t i = 0; i < into.size(); ++i)
            into[i] += from[i];
    };
    stats += other.stats;
    hits += other.hits;
    jackpot1 += other.jackpot1;
    jackpot2 += other.jackpot2;
    gridDraws += other.gridDraws;
    blocks += other.blocks;
    jackpotPotGrowth += other.jackpotPotGrowth;
    sumWinSquared += other.sumWinSquared;
    // The largest win is a maximum, not a sum; likewise playFailed stays set once one part has
    // failed.
    largestWin = std::max(largestWin, other.largestWin);
    addEach(winRanges, other.winRanges);
    addEach(lineRowHits, other.lineRowHits);
    addEach(columnRowHits, other.columnRowHits);
    addEach(bonus1GoodSuns, other.bonus1GoodSuns);
    addEach(bonus1Suns, other.bonus1Suns);
    // One loop serves both frog stages, so the two tables must have the same number of positions.
    for (std::size_t pos = 0; pos < bonus2Outcomes.size(); ++pos) {
        addEach(bonus2Outcomes[pos], other.bonus2Outcomes[pos]);
        addEach(bonus3Outcomes[pos], other.bonus3Outcomes[pos]);
    }
    addEach(bonus4Bases, other.bonus4Bases);
    addEach(bonus5Multipliers, other.bonus5Multipliers);
    addEach(bonus6Faces, other.bonus6Faces);
    playFailed = playFailed || other.playFailed;
    return *this;
}

int playedLines(const Options& options) {
    return options.lines.value_or(25);
}
// The bet depends on whether lines were given: with neither option it is 10, with --lines alone it
// is 1. playBlock does not ask this function but leaves the engine's own bet in place, so the two
// have to agree.
int playedBet(const Options& options) {
    return options.bet.value_or(options.lines ? 1 : 10);
}

// The seed and the block's number, mixed through two rounds of SplitMix64's finaliser (a
// bijection), seed the block's generator: a different stream for every block of every seed.
// Jumping the generator once per block would do the same but costs a run of 10^5 blocks
// billions of steps.
uint64_t blockSeed(uint64_t seed, uint64_t block) {
    // Mixing the block before the xor keeps seed and block from trading places: a plain xor would
    // give seed 1, block 2 and seed 2, block 1 the same 3. The added constant keeps block 0 from
    // mixing to 0.
    return mix64(seed ^ mix64(block + 0x9e3779b97f4a7c15ULL));
}

Totals playBlock(const Options& options, uint64_t block, uint64_t spins,
                 const std::atomic<bool>* stop, std::atomic<uint64_t>* progress) {
    // These four are declared before the slot built on them, so they are destroyed after it.
    MemorySettingsStore settings;
    FastRandom random(blockSeed(options.seed, block));
    FixedWallClock clock;
    NullLog log;
    Slot slot(settings, random, clock, log);
    slot.simulator = true;
    slot.deferSaves(true);
    slot.init();
    if (!options.lines && !options.bet) {
        prepareSimulationBet(slot);
    } else {
        // Steps until the engine shows the wanted number, so a number it cannot reach would loop
        // for good; parseArguments lets through 1 to 25 lines and bets of 1 to 10.
        while (options.lines && slot.getLines() != uint32_t(*options.lines))
            slot.lineUp();
        while (options.bet && slot.getBet() != uint32_t(*options.bet))
            slot.betUp();
    }

    Totals totals;
    totals.blocks = 1;
    // Built once lines and bet are set, since the ranges are multiples of the bet price.
    const WinRanges ranges(int64_t(slot.getBetPrice()));

    // The warm-up: played as every other spin, counted nowhere.
    Totals uncounted;
    const uint32_t warmup = uint32_t(options.warmupSpins);
    while (slot.hands < warmup) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        // Added in 64 bits so that the sum cannot wrap before the minimum is taken.
        const uint32_t until =
            uint32_t(std::min<uint64_t>(warmup, uint64_t(slot.hands) + kProgressStep));
        if (!playSpins(slot, until, ranges, uncounted)) {
            totals.playFailed = true;
            break;
        }
    }
    // The engine's counters and pots run on from the warm-up, so they are noted here and
    // subtracted at the end.
    const PlayStats before = slot.stats();
    const uint64_t drawsBefore = slot.gridDraws;
    const int64_t potsBefore = int64_t(slot.getJackpot1Pot()) + slot.getJackpot2Pot();
    // The warm-up and the block together must fit in 32 bits, or the target wraps and the loop
    // below ends early. The defaults come to 4194304 + 16777216 = 20971520.
    const uint32_t target = uint32_t(uint64_t(slot.hands) + spins);

    // Stop and progress are looked at between runs of kProgressStep spins, not every spin.
    while (!totals.playFailed && slot.hands < target) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const uint32_t from = slot.hands;
        const uint32_t until = uint32_t(std::min<uint64_t>(target, uint64_t(from) + kProgressStep));
        const bool played = playSpins(slot, until, ranges, totals);
        // Adds the spins really played, also when the engine has just refused one. Relaxed order
        // is enough for a plain count that guards no other data.
        if (progress) progress->fetch_add(slot.hands - from, std::memory_order_relaxed);
        if (!played) {
            totals.playFailed = true;
            break;
        }
    }
    slot.saveGame();  // the block's one save
    totals.stats = slot.stats();
    totals.stats -= before;
    totals.gridDraws = slot.gridDraws - drawsBefore;
    // Negative when the pots end lower than they stood after the warm-up: from 5000 to 1200 is
    // -3800.
    totals.jackpotPotGrowth = int64_t(slot.getJackpot1Pot()) + slot.getJackpot2Pot() - potsBefore;
    return totals;
}

// Rounds up, so a remainder gets a short block of its own: 40000000 spins in blocks of 16777216
// make 3 blocks. The block size must not be 0.
uint64_t blockCount(const Options& options) {
    return (options.spins + options.blockSpins - 1) / options.blockSpins;
}

// The run's blocks are dealt to the shards in turn: shard K plays blocks K, K + N, K + 2N ...
uint64_t shardBlockCount(const Options& options) {
    const uint64_t blocks = blockCount(options);
    const Shard& shard = options.shard;
    // With 10 blocks and 3 shards, shard 0 gets 9 / 3 + 1 = 4 blocks (0, 3, 6, 9) and shard 2 gets
    // 7 / 3 + 1 = 3 (2, 5, 8). A shard past the last block gets 0, and the test also keeps the
    // subtraction from wrapping.
    return blocks > shard.index ? (blocks - shard.index - 1) / shard.count + 1 : 0;
}

namespace {

// The block must be below blockCount, or the subtraction wraps. Of 40000000 spins, block 2 starts
// at 33554432 and gets the 6445568 left.
uint64_t spinsOfBlock(const Options& options, uint64_t block) {
    const uint64_t first = block * options.blockSpins;
    return std::min(options.blockSpins, options.spins - first);
}

}  // namespace

uint64_t shardSpins(const Options& options) {
    uint64_t spins = 0;
    const uint64_t blocks = shardBlockCount(options);
    if (blocks == 0) return 0;
    // Only the run's last block can be short, and a shard that has it plays it last, so all the
    // shard's earlier blocks are full. Of those 3 blocks, shard 0 of 2 plays 16777216 + 6445568 =
    // 23222784 spins.
    spins = (blocks - 1) * options.blockSpins;
    return spins + spinsOfBlock(options, options.shard.index + (blocks - 1) * options.shard.count);
}

Totals runSimulation(const Options& options, std::atomic<uint64_t>* progress,
                     const std::atomic<bool>* stop) {
    const uint64_t blocks = shardBlockCount(options);
    // No more threads than blocks, but at least one, so a shard without blocks still returns empty
    // totals.
    const unsigned threads =
        unsigned(std::max<uint64_t>(1, std::min<uint64_t>(options.threads, blocks)));
    std::atomic<uint64_t> nextBlock{0};
    // Sized before the threads start, as they hold references to its elements and growing it would
    // move them.
    std::vector<Totals> results(threads);
    auto work = [&](Totals& sum) {
        // The atomic step gives a number to one thread only. It counts within the shard: for shard
        // 1 of 3, i = 2 is block 1 + 2 * 3 = 7.
        for (uint64_t i = nextBlock.fetch_add(1); i < blocks; i = nextBlock.fetch_add(1)) {
            if (stop && stop->load()) break;
            const uint64_t block = options.shard.index + i * options.shard.count;
            sum += playBlock(options, block, spinsOfBlock(options, block), stop, progress);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread does a share of the work itself, into results[0].
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work, std::ref(results[t]));
    work(results[0]);
    // The sums may be read only after every join, which makes the workers' writes visible here.
    for (std::thread& worker : workers)
        worker.join();
    Totals sum;
    for (const Totals& part : results)
        sum += part;
    return sum;
}

}  // namespace selva::sim
