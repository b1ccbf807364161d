// The payout simulator: its arguments, its blocks, shards and merge, the designers' tables, its
// reports and its exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/SimulationPass.h"
#include "engine/SlotDefs.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ScratchDir.h"
#include "tools/sim/Report.h"
#include "tools/sim/Shards.h"
#include "tools/sim/Simulation.h"

namespace selva::sim {
namespace {
namespace fs = std::filesystem;

// Plays small seeded runs of the slot engine and checks their counts against one another, the
// engine's totals and exact report text. Options go into runSimulation, which plays the shard's
// blocks on several threads and returns Totals; both make a RunResult, which formatText,
// formatJson and writeCsv write and mergeShards puts together again from JSON. Each block has its
// own random stream, so equal settings must give equal Totals however the blocks are shared out.
// The SimTool tests run the built program and the deploy scripts through a shell in a scratch
// folder.
struct BadArgs {
    std::vector<std::string> args;
    std::string message;
};

TEST(SimArguments, RefusesBadArgumentsNamingThem) {
    // Far too long to quote whole: the message must give the first 40 characters and the length
    // instead.
    const std::string longValue(5000, '7');
    // A value out of range and a value that is no number get different messages. "-5" is a number
    // too small for --spins, while --seed takes no sign at all. Digits that do not fit 64 bits
    // must still be called too big, not wrap round to something acceptable.
    const BadArgs cases[] = {
        {{"--fast"}, "unknown argument '--fast'"},
        {{"--spins"}, "--spins: missing value"},
        {{"--spins", "ten"}, "--spins: not a number: 'ten'"},
        {{"--spins", "12x"}, "--spins: not a number: '12x'"},
        {{"--spins", "0"}, "--spins: too small: '0' (1 to 1000000000000000)"},
        {{"--spins", "-5"}, "--spins: too small: '-5' (1 to 1000000000000000)"},
        {{"--spins", "18446744073709551615"},
         "--spins: too big: '18446744073709551615' (1 to 1000000000000000)"},
        {{"--spins", "99999999999999999999999"},
         "--spins: too big: '99999999999999999999999' (1 to 1000000000000000)"},
        {{"--spins", longValue},
         "--spins: too big: '" + longValue.substr(0, 40) +
             "...' (5000 characters) (1 to 1000000000000000)"},
        {{"--threads", "0"}, "--threads: too small: '0' (1 to 1024)"},
        {{"--threads", "2000"}, "--threads: too big: '2000' (1 to 1024)"},
        {{"--lines", "26"}, "--lines: too big: '26' (1 to 25)"},
        {{"--bet", "11"}, "--bet: too big: '11' (1 to 10)"},
        {{"--bet", ""}, "--bet: not a number: ''"},
        {{"--block", "0"}, "--block: too small: '0' (1 to 2147483648)"},
        {{"--seed", "-1"}, "--seed: not a number: '-1'"},
        {{"--seed", "18446744073709551616"},
         "--seed: too big: '18446744073709551616' (at most 2^64 - 1)"},
        {{"--shard", "3"}, "--shard: expected K/N with 0 <= K < N, got '3'"},
        {{"--shard", "1/0"}, "--shard: expected K/N with 0 <= K < N, got '1/0'"},
        {{"--shard", "a/4"}, "--shard: expected K/N with 0 <= K < N, got 'a/4'"},
        {{"--shard", "4/4"}, "--shard: K must be below N, got '4/4'"},
        {{"--csv", ""}, "--csv: missing folder"},
    };
    for (const BadArgs& bad : cases) {
        // The second argument is the thread count used when --threads is absent; none of these
        // messages depends on it.
        const ParseResult result = parseArguments(bad.args, 4);
        EXPECT_FALSE(result.options.has_value()) << bad.message;
        EXPECT_EQ(result.error, bad.message);
    }
}

TEST(SimArguments, DefaultsAndValues) {
    const ParseResult defaults = parseArguments({}, 6);
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->spins, 1000000u);
    EXPECT_EQ(defaults.options->threads, 6u);
    EXPECT_EQ(defaults.options->blockSpins, kDefaultBlockSpins);
    EXPECT_EQ(defaults.options->shard, (Shard{0, 1}));
    EXPECT_EQ(playedLines(*defaults.options), 25);
    // 25 lines at bet 10 is what is played when neither is given. Naming the lines alone changes
    // the bet too, as the second half of this test shows.
    EXPECT_EQ(playedBet(*defaults.options), 10);

    // The spins and the seed are the largest values accepted, so both limits are inclusive and the
    // seed must survive as a full unsigned 64-bit number.
    const ParseResult given = parseArguments(
        {"--spins", "1000000000000000", "--seed", "18446744073709551615", "--threads", "3",
         "--lines", "21", "--shard", "7/100", "--block", "5000", "--json", "--csv", "out"},
        6);
    ASSERT_TRUE(given.options) << given.error;
    EXPECT_EQ(given.options->spins, 1000000000000000u);
    EXPECT_EQ(given.options->seed, 18446744073709551615u);
    EXPECT_EQ(given.options->threads, 3u);
    EXPECT_EQ(given.options->shard, (Shard{7, 100}));
    EXPECT_EQ(given.options->blockSpins, 5000u);
    EXPECT_EQ(playedLines(*given.options), 21);
    EXPECT_EQ(playedBet(*given.options), 1);  // the bet stays where a fresh start has it
    EXPECT_TRUE(given.options->json);
    EXPECT_EQ(given.options->csvDir, "out");
}

// Settings shared by the tests below: blocks of 1000 spins, each after 300 uncounted ones. Lines
// and bet keep their defaults of 25 and 10, so a spin costs 250 credits, a figure that many
// expected values here rest on.
Options smallRun(uint64_t spins, unsigned threads, uint64_t seed = 5) {
    Options options;
    options.spins = spins;
    options.threads = threads;
    options.seed = seed;
    options.blockSpins = 1000;
    options.warmupSpins = 300;
    return options;
}

// Everything but the last line (the speed) must be the same from run to run.
std::string withoutSpeed(const std::string& text) {
    // Cuts at the last "speed", which begins the closing line; a text without that word comes back
    // whole.
    return text.substr(0, text.rfind("speed"));
}

std::string reportOf(const Options& options, const Totals& totals) {
    // The time of 1.0 second affects just the speed line, which is cut off, so the rest depends on
    // the options and totals alone.
    return withoutSpeed(formatText(RunResult{options, totals, 1.0, version()}));
}

TEST(SimBlocks, TheResultDependsOnlyOnTheSeedAndTheSpins) {
    const Options one = smallRun(23500, 1);  // 24 blocks, the last one half full
    const Totals alone = runSimulation(one);
    EXPECT_EQ(alone.stats.hands, 23500u);
    EXPECT_EQ(alone.blocks, 24u);
    // 30 threads are more than the 24 blocks, so some threads find nothing to play and must not
    // change the result.
    for (unsigned threads : {2u, 3u, 8u, 30u}) {
        Options many = one;
        many.threads = threads;
        const Totals shared = runSimulation(many);
        EXPECT_TRUE(shared == alone) << threads << " threads";
        // The printed text must match as well, so the report cannot mention the number of threads.
        EXPECT_EQ(reportOf(many, shared), reportOf(one, alone)) << threads << " threads";
    }
    const Options otherSeed = smallRun(23500, 3, 6);
    EXPECT_FALSE(runSimulation(otherSeed) == alone);
}

TEST(SimBlocks, EveryBlockHasItsOwnStream) {
    const Options options = smallRun(1000, 1);
    // The seed and the block's index choose the stream. Playing the same block again must give the
    // same totals, so nothing may carry over from one call to the next; without that, threads and
    // shards could not share out the blocks.
    const Totals first = playBlock(options, 0, 1000);
    EXPECT_TRUE(playBlock(options, 0, 1000) == first);
    EXPECT_FALSE(playBlock(options, 1, 1000) == first);
    EXPECT_NE(blockSeed(5, 1), blockSeed(5, 2));
    EXPECT_NE(blockSeed(5, 1), blockSeed(6, 1));
}

TEST(SimBlocks, ShardsShareOutTheBlocksAndAddUpToTheWholeRun) {
    const Options whole = smallRun(10500, 2);  // 11 blocks over 4 shards: 3, 3, 3, 2
    const Totals all = runSimulation(whole);
    Totals sum;
    uint64_t spins = 0;
    for (uint64_t k = 0; k < 4; ++k) {
        Options shard = whole;
        shard.shard = {k, 4};
        // shardSpins tells a shard's share without playing it. The last of the 11 blocks has 500
        // spins, so the shares are not plain multiples of 1000, yet they must add up to 10500.
        spins += shardSpins(shard);
        const Totals part = runSimulation(shard);
        EXPECT_EQ(part.stats.hands, shardSpins(shard));
        sum += part;
    }
    EXPECT_EQ(spins, 10500u);
    EXPECT_TRUE(sum == all);

    Options beyond = whole;
    beyond.shard = {20, 30};  // more shards than blocks: nothing to play
    EXPECT_EQ(shardSpins(beyond), 0u);
    // A shard without blocks is a valid run of no hands, not an error.
    EXPECT_EQ(runSimulation(beyond).stats.hands, 0u);
}

TEST(SimBlocks, StopEndsTheRunWithWhatWasPlayed) {
    // Set before the run begins, so the test needs no timing. How many spins are still played is
    // left open; they must just be fewer than asked for.
    std::atomic<bool> stop{true};
    const Totals stopped = runSimulation(smallRun(50000, 2), nullptr, &stop);
    EXPECT_LT(stopped.stats.hands, 50000u);
    // The result carries no mark of its own for the stop: a hand count below the spins asked for
    // is what makes it interrupted.
    RunResult result{smallRun(50000, 2), stopped, 1.0, version()};
    EXPECT_TRUE(result.interrupted());
    EXPECT_NE(formatText(result).find("interrupted: " + std::to_string(stopped.stats.hands) +
                                      " of 50000 spins played"),
              std::string::npos);
}

// The designers' counts must account for every credit and every game the engine counted.
TEST(SimTables, CountsAgreeWithTheEngineTotals) {
    // Four blocks of 50000 spins, long enough for the bonus games to come up often; with few of
    // them the comparisons below would hold on zeros.
    Options options = smallRun(200000, 4);
    options.blockSpins = 50000;
    const Totals t = runSimulation(options);
    const PlayStats& s = t.stats;

    int64_t linePrizes = 0;
    for (std::size_t row = 0; row < t.lineRowHits.size(); ++row) {
        // Each row's hits are multiplied by the prize in its cell [8], and each column symbol's
        // below by its cell [3]. A negative cell counts as no prize instead of lowering the sum.
        linePrizes += int64_t(t.lineRowHits[row]) * std::max(0, SlotDefs::prizeLine[row][8]);
    }
    for (std::size_t symbol = 0; symbol < t.columnRowHits.size(); ++symbol) {
        linePrizes += int64_t(t.columnRowHits[symbol]) * std::max(0, SlotDefs::prizeCol[symbol][3]);
    }
    // The tables give prizes for a bet of 1, so the sum is multiplied by the bet before it is
    // compared with the credits the engine paid.
    EXPECT_EQ(linePrizes * 10, s.creditOutSlot);  // bet 10

    auto total = [](const auto& counts) {
        uint64_t sum = 0;
        for (uint64_t c : counts)
            sum += c;
        return sum;
    };
    // Each spin falls into exactly one range, spins without a win included, so the ranges add up
    // to the hands.
    EXPECT_EQ(total(t.winRanges), s.hands);
    EXPECT_EQ(total(t.bonus1GoodSuns), uint64_t(s.countBonus[0]));
    EXPECT_EQ(total(t.bonus2Outcomes[kFrogPick]), uint64_t(s.countBonus[1]));
    EXPECT_EQ(t.bonus2Outcomes[kFrogPick][4],
              uint64_t(s.countBonus[2]));  // frog 4 leads to bonus 3
    EXPECT_EQ(total(t.bonus3Outcomes[kFrogPick]), uint64_t(s.countBonus[2]));
    EXPECT_EQ(total(t.bonus4Bases), uint64_t(s.countBonus[3]));
    EXPECT_EQ(total(t.bonus5Multipliers), uint64_t(s.countBonus[4]));
    EXPECT_EQ(total(t.bonus6Faces), uint64_t(s.countBonus[5]));
    // Multipliers and die faces start at 1, so index 0 of both arrays has to stay empty.
    EXPECT_EQ(t.bonus5Multipliers[0], 0u);
    EXPECT_EQ(t.bonus6Faces[0], 0u);
    // Keeps the bonus 1 comparisons from passing on a handful of games or none.
    EXPECT_GT(s.countBonus[0], 100);

    // Ten good suns end a game only with the eleventh pick; a game shows at most one bad sun.
    EXPECT_EQ(t.bonus1GoodSuns[10] > 0, true);
    // Index 4 counts the bad suns: one for each game, except those that reached eleven good suns.
    EXPECT_EQ(t.bonus1Suns[4], total(t.bonus1GoodSuns) - t.bonus1GoodSuns[11]);

    // The largest win lies in the highest range that holds a spin.
    std::size_t top = t.winRanges.size() - 1;
    // Stops in time because the ranges add up to the hands, which are more than zero.
    while (t.winRanges[top] == 0)
        --top;
    // Bounds are multiples of the total bet, 25 lines at 10, so they are scaled by 250. Ranges 0
    // and 1 both start at zero; from 2 on, range i runs from kWinBounds[i - 2] up to but not
    // including kWinBounds[i - 1], and the last one has no upper end.
    const int64_t from = top <= 1 ? 0 : int64_t(kWinBounds[top - 2]) * 250;
    EXPECT_GE(t.largestWin, from);
    EXPECT_TRUE(top == kWinRanges - 1 || t.largestWin < int64_t(kWinBounds[top - 1]) * 250);
}

TEST(SimTables, LinesAndBetAreHonoured) {
    Options options = smallRun(2000, 1);
    options.lines = 20;
    options.bet = 3;
    const Totals totals = runSimulation(options);
    // 20 lines at bet 3 cost 60 credits a spin. The 300 warm-up spins are played too, but their
    // credits must not appear here.
    EXPECT_EQ(totals.stats.creditIn, 2000 * 60);
    EXPECT_EQ(totals.stats.countSena, 0);  // the sena plays on 25 lines only
    EXPECT_EQ(totals.jackpot1 + totals.jackpot2, 0u);
    EXPECT_EQ(totals.columnRowHits, (std::array<uint64_t, 10>{}));  // no column lines on 20 lines
}

TEST(SimReport, TextStartsWithTheElevenLinesThenTheSummaryAndEndsWithTheSpeed) {
    const Options options = smallRun(5000, 2);
    // The 0.5 is the run's time in seconds, which makes the last line exact: 5000 spins in half a
    // second are 10000 a second.
    const std::string text = formatText(RunResult{options, runSimulation(options), 0.5, version()});
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Asserted, not just expected, because the lines are read by index right after it.
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "HANDS 5000");
    // 5000 spins at 250 credits each are 1250000; the amount paid out is left open.
    EXPECT_EQ(lines[1].rfind("IN 1250000 OUT ", 0), 0u);
    EXPECT_EQ(lines[10].rfind("BONUS6 ", 0), 0u);
    EXPECT_EQ(lines[12],
              "== Payout summary: 5000 spins, 25 lines, bet 10, seed 5, blocks of 1000 spins after "
              "300 uncounted ==");
    for (const char* heading :
         {"return to player", "95 % CI", "volatility index", "largest win",
          "== Spin wins, in multiples of the total bet", "== Paytable rows",
          "== Bonus 3: outcome by pick position ==", "== Bonus 6: die face =="}) {
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    }
    EXPECT_EQ(text.find("interrupted"), std::string::npos);
    EXPECT_EQ(lines.back(), "speed                 10000 spins per second");
}

// Plays one shard of the run and returns its file. Another versionText makes it look as if a
// different release had written it.
std::string shardJson(Options options, Shard shard, const std::string& versionText = version()) {
    options.shard = shard;
    return formatJson(RunResult{options, runSimulation(options), 1.0, versionText});
}

TEST(SimMerge, JsonKeepsEveryCount) {
    Options options = smallRun(8000, 2);
    const Totals totals = runSimulation(options);
    const std::string json = formatJson(RunResult{options, totals, 2.0, version()});
    // Options not split into shards count as shard 0 of 1, so this single file is a complete run
    // and can be merged alone.
    const MergeResult merged = mergeShards({{"a.json", json}});
    ASSERT_TRUE(merged.merged) << merged.error;
    EXPECT_TRUE(merged.merged->totals == totals);
    // The options have to survive the trip as well, since the report prints the spins, seed and
    // block size from them.
    EXPECT_EQ(reportOf(merged.merged->options, merged.merged->totals), reportOf(options, totals));

    const auto parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["counts"]["hands"], 8000);
    EXPECT_EQ(parsed["settings"]["seed"], 5);
    // The return counts what was paid plus what the jackpot pots gained. The pots are kept in
    // hundredths of a credit, hence the division by 100.
    EXPECT_DOUBLE_EQ(parsed["figures"]["rtp_percent"].get<double>(),
                     (double(totals.stats.creditOut) + double(totals.jackpotPotGrowth) / 100.0) /
                         double(totals.stats.creditIn) * 100.0);
}

TEST(SimMerge, RefusesShardsThatDoNotMakeOneRun) {
    const Options options = smallRun(4000, 1);
    const std::string s0 = shardJson(options, {0, 3}), s1 = shardJson(options, {1, 3}),
                      s2 = shardJson(options, {2, 3});
    Options otherSeed = options;
    otherSeed.seed = 9;
    Options otherBet = options;
    otherBet.bet = 2;
    RunResult cut{options, {}, 1.0, version()};
    cut.options.shard = {2, 3};
    cut.totals = runSimulation(cut.options);
    cut.totals.stats.hands -= 1;  // as a shard stopped one spin short would hold it
    // The other counts go down with the hand, 250 being the price of one spin. If they no longer
    // agreed, the file would be refused as inconsistent and the test would not reach the message
    // about the interruption.
    cut.totals.stats.creditIn -= 250;
    cut.totals.jackpotPotGrowth = 0;
    // Takes the missing spin from the first range that holds one; lowering an empty unsigned count
    // would wrap it to a huge number.
    for (uint64_t& range : cut.totals.winRanges) {
        if (range > 0) {
            --range;
            break;
        }
    }

    const struct {
        std::vector<NamedText> files;
        std::string error;
    } cases[] = {
        {{{"a", s0}, {"b", s1}}, "shards missing of 3: 2"},
        {{{"a", s0}, {"b", s1}, {"c", s1}}, "shard 1/3 is given twice: b and c"},
        {{{"a", s0}, {"b", s1}, {"c", shardJson(otherSeed, {2, 3})}},
         "c: a different run: seed 9 against 5 in a"},
        {{{"a", s0}, {"b", shardJson(otherBet, {1, 3})}},
         "b: a different run: bet 2 against 10 in a"},
        {{{"a", s0}, {"b", shardJson(options, {1, 4})}},
         "b: shard 1/4 does not belong with a's shard 0/3"},
        {{{"a", s0}, {"b", s1}, {"c", shardJson(options, {2, 3}, "selva-sim 0.0.9")}},
         "c: written by selva-sim 0.0.9, but a by " + version()},
        {{{"a", s0}, {"b", s1}, {"c", formatJson(cut)}},
         "c: shard 2/3 was interrupted; play it again"},
        {{{"a", s0}, {"b", "{\"format\": \"something else\"}"}}, "b: not a selva-sim results file"},
        {{{"a", "HANDS 4000"}}, "a: not a selva-sim results file"},
    };
    for (const auto& c : cases) {
        const MergeResult result = mergeShards(c.files);
        EXPECT_FALSE(result.merged) << c.error;
        // rfind with position 0 matches at the start only, so the error must begin with the given
        // text but may go on with details.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    }
    EXPECT_TRUE(mergeShards({{"c", s2}, {"a", s0}, {"b", s1}}).merged);  // any order
}

TEST(SimCsv, WritesEachTableAsAFile) {
    const test::ScratchDir scratch("selva-sim-csv");
    const fs::path dir = scratch.path() / "tables";
    const Options options = smallRun(3000, 1);
    const RunResult result{options, runSimulation(options), 1.0, version()};
    // writeCsv returns an error text or nothing, so an empty result is success. The folder does
    // not exist yet and has to be made.
    ASSERT_FALSE(writeCsv(dir.string(), result));
    for (const Table& table : designerTables(options, result.totals)) {
        std::ifstream in(dir / (table.name + ".csv"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // One line for the column names and then one for each row.
        ASSERT_EQ(lines.size(), table.rows.size() + 1) << table.name;
        // One comma fewer than there are columns, so a column name may not contain a comma.
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','),
                  std::ptrdiff_t(table.columns.size() - 1));
    }
    std::ifstream wins(dir / "wins.csv");
    std::string header, zero;
    std::getline(wins, header);
    std::getline(wins, zero);
    EXPECT_EQ(header, "win,spins,percent");
    // The first row holds the spins that won nothing, which is what winRanges[0] counts.
    EXPECT_EQ(zero.rfind("0," + std::to_string(result.totals.winRanges[0]) + ",", 0), 0u);

    // Folders cannot be made under /proc even by root, so this fails whoever runs the test.
    EXPECT_EQ(
        writeCsv("/proc/no-such-place/tables", result)->rfind("--csv: cannot make the folder", 0),
        0u);
}

// ---------------------------------------------------------------- where a block starts

// A block's warm-up is played on the block's own stream, then forgotten: what it counts is what
// the same block played from its start counts after the warm-up's spins.
TEST(SimBlocks, TheWarmUpIsPlayedButNotCounted) {
    // The spins stay at 0 because playBlock is told directly how many to play.
    Options plain = smallRun(0, 1);
    plain.warmupSpins = 0;
    Options warmed = plain;
    warmed.warmupSpins = 4000;
    const Totals warmup = playBlock(plain, 7, 4000);
    const Totals whole = playBlock(plain, 7, 10000);
    // With a warm-up of 4000 this block plays spins 1 to 10000 of stream 7 and counts the last
    // 6000. That must equal the whole block minus its first 4000, which the two runs without a
    // warm-up supply.
    const Totals counted = playBlock(warmed, 7, 6000);

    PlayStats expected = whole.stats;
    expected -= warmup.stats;
    EXPECT_TRUE(counted.stats == expected);
    EXPECT_EQ(counted.stats.hands, 6000u);
    // Grid draws and pot growth lie outside PlayStats, so the comparison above does not cover them
    // and they are checked on their own.
    EXPECT_EQ(counted.gridDraws, whole.gridDraws - warmup.gridDraws);
    EXPECT_EQ(counted.jackpotPotGrowth, whole.jackpotPotGrowth - warmup.jackpotPotGrowth);
}

// The jackpots' return does not depend on where a block ends: what was paid plus what the pots
// grew is their contributions plus the minimum of every hit, less under a credit a hit for the
// hundredths a payment drops.
TEST(SimBlocks, JackpotReturnIsWhatWasPaidPlusWhatThePotsGrew) {
    // The same 300000 spins are cut into 60 blocks without a warm-up and then played as a single
    // block after 20000 uncounted spins.
    for (const uint64_t block : {5000u, 300000u}) {
        Options options = smallRun(300000, 4);
        options.blockSpins = block;
        options.warmupSpins = block == 5000 ? 0 : 20000;
        const Totals t = runSimulation(options);
        // With hardly any jackpot hit, the bounds below would say little about payments.
        ASSERT_GT(t.jackpot1 + t.jackpot2, 5u) << block;
        // Both sums are in hundredths of a credit, so credits paid are multiplied by 100. The
        // 128-bit type keeps the products from overflowing however long the run is made.
        const __int128 accrued = (__int128)t.stats.creditOutJackpot * 100 + t.jackpotPotGrowth;
        // Each credit bet adds two hundredths to the pots: 300000 spins at 250 are 75000000
        // credits, which promise 150000000 hundredths. Each hit adds its pot's minimum, from which
        // the pot starts again.
        const __int128 promised = (__int128)t.stats.creditIn * 2 +
                                  (__int128)t.jackpot1 * SlotDefs::JACKPOT1_MIN +
                                  (__int128)t.jackpot2 * SlotDefs::JACKPOT2_MIN;
        EXPECT_LE(accrued, promised) << block;
        // A payment is in whole credits and drops up to 99 hundredths, so the gap stays below 100
        // for each hit.
        EXPECT_GT(accrued, promised - 100 * (__int128)(t.jackpot1 + t.jackpot2)) << block;

        const Summary s = summarize(options, t);
        EXPECT_DOUBLE_EQ(s.rtp, (double(t.stats.creditOut) + double(t.jackpotPotGrowth) / 100.0) /
                                    double(t.stats.creditIn) * 100.0);
        // jackpotPaid covers only what was really paid, while rtp also takes in what is still in
        // the pots.
        EXPECT_DOUBLE_EQ(s.jackpotPaid,
                         double(t.stats.creditOutJackpot) / double(t.stats.creditIn) * 100.0);
    }
}

TEST(SimReport, TheEngineReportStaysAsTheGamePrintsIt) {
    const Options options = smallRun(5000, 2);
    const Totals t = runSimulation(options);
    const std::string text = formatText(RunResult{options, t, 1.0, version()});
    std::string engine;
    for (const std::string& line : statsReport(t.stats))
        engine += line + "\n";
    // The text must open with the engine's own lines unchanged; the simulator's additions come
    // after them.
    EXPECT_EQ(text.substr(0, engine.size()), engine);
    EXPECT_NE(text.find("\njackpots paid         "), std::string::npos);
    EXPECT_NE(text.find(", blocks of 1000 spins after 300 uncounted =="), std::string::npos);
}

// ---------------------------------------------------------------- builds and shard files

TEST(SimBuild, TheRulesHashFollowsEveryTable) {
    // Called without tables, rulesHash uses the ones the program was built with, which is also
    // what a default RulesTables holds.
    EXPECT_EQ(rulesHash(), rulesHash(RulesTables{}));
    EXPECT_EQ(rulesHash().size(), 16u);
    // Each of the three copies differs from the built-in rules in a single entry of a different
    // table, and that must be enough to change the hash.
    RulesTables prize;
    prize.prizeLine[3][8] += 1;
    RulesTables weight;
    weight.symbolWeights[0] -= 1;
    RulesTables minimum;
    minimum.settings[0] += 100;
    for (const RulesTables* changed : {&prize, &weight, &minimum})
        EXPECT_NE(rulesHash(*changed), rulesHash());
    EXPECT_FALSE(buildIdentity().commit.empty());
    EXPECT_EQ(buildIdentity().sources.size(), 16u);
}

// A valid shard, changed at one place.
std::string changedShard(const std::string& json, const std::string& pointer,
                         const nlohmann::json& value) {
    // The ordered type keeps the keys in the order in which formatJson wrote them, so the result
    // differs from the input at one place only.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json);
    // A discarded value is the sign to remove the entry instead of replacing it.
    if (value.is_discarded()) {
        // An entry is erased through its parent: "/counts/hits" is split into the object "/counts"
        // and the key "hits". The parent's pointer is rebuilt from its text because the two JSON
        // types have pointer types of their own.
        const nlohmann::json::json_pointer at(pointer);
        parsed[nlohmann::ordered_json::json_pointer(at.parent_pointer().to_string())].erase(
            at.back());
    } else {
        parsed[nlohmann::ordered_json::json_pointer(pointer)] = value;
    }
    return parsed.dump();
}

TEST(SimShardFile, RefusesWhatNoShardOfItsRunCanHold) {
    Options options = smallRun(6000, 1);
    // Six blocks over three shards give this one 2 blocks, 2000 hands and 500000 credits in. The
    // limits named in the errors below follow from these figures.
    options.shard = {1, 3};
    const RunResult result{options, runSimulation(options), 1.0, version()};
    const std::string good = formatJson(result);
    // The unchanged file must be accepted first, so that a refusal below can come only from the
    // one change made.
    ASSERT_TRUE(parseShardJson(good).result) << parseShardJson(good).error;
    EXPECT_TRUE(parseShardJson(good).result->totals == result.totals);

    const nlohmann::json removed = nlohmann::json::value_t::discarded;
    // A wrong count can be caught through another that depends on it: with hands at 1999,
    // credit_in is the one reported, since 1999 times 250 is 499750 and the file still says
    // 500000.
    const struct {
        std::string pointer;
        nlohmann::json value;
        std::string error;
    } cases[] = {
        {"/settings/lines", 0, "lines is 0, not a whole number from 1 to 25"},
        {"/settings/bet", -3, "bet is -3, not a whole number from 1 to 10"},
        {"/settings/spins", 2.5, "spins is 2.5, not a whole number"},
        {"/settings/block_spins", 0, "block_spins is 0"},
        {"/shard/index", 3, "index is 3, not a whole number from 0 to 2"},
        {"/shard/count", 0, "count is 0"},
        {"/counts/hands", 1000000000000000000ull, "hands is 1000000000000000000"},
        {"/counts/hands", 1999, "credit_in is 500000, not a whole number from 499750 to 499750"},
        {"/counts/blocks", 1, "blocks is not the shard's 2"},
        {"/counts/credit_in", 1, "credit_in is 1, not a whole number from 500000 to 500000"},
        {"/counts/credit_out", 9223372036854775807ll, "credit_out is not the sum of its parts"},
        {"/counts/credit_out_sena", "12", "credit_out_sena is \"12\""},
        {"/counts/count_bonus/0", -1, "count_bonus: item 0 is not a count up to 2000"},
        {"/counts/count_bonus", nlohmann::json::array({1, 2}), "count_bonus: a list of 6 expected"},
        {"/counts/win_ranges/0", 0, "win_ranges do not add up to hands"},
        {"/counts/hits", removed, "hits is missing"},
        {"/counts/grid_draws", 5, "grid_draws is 5"},
        {"/counts/sum_win_squared", "12x", "sum_win_squared is not a decimal number"},
        {"/counts/sum_win_squared", "1", "sum_win_squared does not fit largest_win and hands"},
        {"/counts/jackpot_pot_growth", "-99999999999999999999999999",
         "jackpot_pot_growth is more than the pots can hold"},
        {"/counts/jackpot_pot_growth", "100000000000", "jackpot_pot_growth is more than"},
        {"/counts/largest_win", 1000000000000ull, "largest_win is 1000000000000"},
        {"/counts/play_failed", 1, "play_failed is not true or false"},
        {"/counts/bonus4_bases/0", 100000, "bonus4_bases: item 0 is not a count up to 2000"},
        {"/version", 7, "version is not a short text"},
        {"/build/rules", removed, "rules is missing"},
        {"/seconds", -1, "seconds is not a time"},
        {"/format", "other", "not a selva-sim results file"},
    };
    for (const auto& c : cases) {
        const ShardParse parsed = parseShardJson(changedShard(good, c.pointer, c.value));
        EXPECT_FALSE(parsed.result) << c.pointer;
        // The expected words may stand anywhere in the error, unlike in the merge tests, where the
        // error has to begin with them.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << c.pointer << ": " << parsed.error;
    }
    for (const std::string& text :
         {std::string(""), std::string("[1, 2"), std::string("\"a\""), std::string(100000, '[')}) {
        // Text that is empty, cut short, valid JSON but no object, or nested 100000 levels deep
        // gets the same answer; the deep one must not bring the parser down.
        EXPECT_EQ(parseShardJson(text).error.rfind("not a selva-sim results file", 0), 0u);
    }
}

// Two shards each as large as one shard of their run can be: their sums no longer fit.
TEST(SimMerge, SumsThatWouldOverflowAreRefused) {
    Options options = smallRun(4000, 1);
    // Starts from a shard that was really played and raises its counts together, so the file still
    // passes the checks made on a single shard and fails only when two are added.
    auto giant = [&](uint64_t index) {
        Options o = options;
        o.shard = {index, 2};
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(
            formatJson(RunResult{o, runSimulation(o), 1.0, version()}));
        Options big = o;
        big.spins = kMaxSpins;
        big.blockSpins = kMaxBlockSpins;
        // The largest spins and block size allowed decide how many hands and blocks this shard may
        // claim.
        const uint64_t hands = shardSpins(big);
        auto& c = j["counts"];
        j["settings"]["spins"] = big.spins;
        j["settings"]["block_spins"] = big.blockSpins;
        // The added hands go to the range without a win, so the ranges still add up to the new
        // hand count.
        c["win_ranges"][0] =
            c["win_ranges"][0].get<uint64_t>() + hands - c["hands"].get<uint64_t>();
        c["hands"] = hands;
        c["blocks"] = shardBlockCount(big);
        c["credit_in"] = hands * 250;
        c["grid_draws"] = hands;
        // 5 * 10^18 fits a signed 64-bit number, whose limit is about 9.2 * 10^18, but twice that
        // does not. The added credits are booked on the sixth bonus so that the parts still make
        // up credit_out.
        const uint64_t extra = 5'000'000'000'000'000'000ull - c["credit_out"].get<uint64_t>();
        c["credit_out"] = 5'000'000'000'000'000'000ull;
        c["credit_out_bonus"][5] = c["credit_out_bonus"][5].get<uint64_t>() + extra;
        // The games added to the sixth bonus must appear among its die faces too, since the two
        // counts have to agree.
        c["count_bonus"][5] = c["count_bonus"][5].get<uint64_t>() + 2'000'000'000u;
        c["bonus6_faces"][1] = c["bonus6_faces"][1].get<uint64_t>() + 2'000'000'000u;
        return j.dump();
    };
    const std::string s0 = giant(0), s1 = giant(1);
    // Each file has to be valid alone, or the merge would fail for another reason than the
    // overflow.
    ASSERT_TRUE(parseShardJson(s0).result) << parseShardJson(s0).error;
    ASSERT_TRUE(parseShardJson(s1).result) << parseShardJson(s1).error;
    const MergeResult merged = mergeShards({{"a", s0}, {"b", s1}});
    EXPECT_FALSE(merged.merged);
    // The error names the file whose addition went past the limit, not the first one.
    EXPECT_EQ(merged.error, "b: the sums of the shards overflow: not shards of one run");
}

TEST(SimMerge, RefusesShardsOfAnotherBuild) {
    const Options options = smallRun(3000, 1);
    const std::string s0 = shardJson(options, {0, 2}), s1 = shardJson(options, {1, 2});
    ASSERT_TRUE(mergeShards({{"a", s0}, {"b", s1}}).merged);
    // Each of the three build fields is enough to refuse the file, even with equal settings and
    // version.
    for (const char* part : {"rules", "sources", "commit"}) {
        const MergeResult merged = mergeShards(
            {{"a", s0}, {"b", changedShard(s1, std::string("/build/") + part, "0123")}});
        EXPECT_FALSE(merged.merged) << part;
        EXPECT_EQ(
            merged.error.rfind(std::string("b: played by another build (") + part + " '0123'", 0),
            0u)
            << merged.error;
    }
}

// ---------------------------------------------------------------- the program

test::CommandResult runTool(const std::string& args) {
    return test::runCommand(std::string(SELVA_SIM_PATH) + " " + args);
}

class SimTool : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (dir / name).string(); }
    test::ScratchDir scratch{"selva-sim"};
    // Initialised from scratch, so it must stay declared after it.
    const fs::path dir = scratch.path();
};

// The local form of deploy/: four processes, one shard each, and their merge.
TEST_F(SimTool, FourLocalShardsMergeIntoTheSingleRun) {
    // Both ways of playing get the same options. 30000 spins in blocks of 2000 are 15 blocks,
    // which four shards cannot share evenly.
    const std::string run = "--spins 30000 --block 2000 --warmup 200 --seed 11";
    const test::CommandResult single = runTool(run + " --threads 3");
    ASSERT_EQ(single.status, 0) << single.out;

    // The script is started inside the scratch folder because it puts its shards folder into the
    // current one.
    const test::CommandResult merged =
        test::runCommand("cd " + dir.string() + " && SELVA_SIM=" + SELVA_SIM_PATH + " bash " +
                         SELVA_DEPLOY_DIR + "/local.sh 4 " + run);
    ASSERT_EQ(merged.status, 0) << merged.out;
    EXPECT_EQ(withoutSpeed(merged.out), withoutSpeed(single.out));
    EXPECT_EQ(merged.out.rfind("HANDS 30000\n", 0), 0u);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(fs::exists(dir / "shards" / ("shard-" + std::to_string(k) + ".json"))) << k;

    const test::CommandResult missing =
        runTool("merge " + file("shards/shard-0.json") + " " + file("shards/shard-2.json"));
    // Status 1 stands for work that failed, such as an incomplete or unreadable set of shards, and
    // 2 for a command line that cannot be used, such as merge without a file.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "selva-sim: merge: shards missing of 4: 1, 3 (2 in all)\n");
    EXPECT_EQ(runTool("merge " + file("nothing.json")).status, 1);
    EXPECT_EQ(runTool("merge").status, 2);
}

TEST_F(SimTool, ExitCodesAndMessages) {
    const test::CommandResult bad = runTool("--lines 40");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "selva-sim: --lines: too big: '40' (1 to 25) (try --help)\n");

    const test::CommandResult big = runTool("--spins 18446744073709551615");
    EXPECT_EQ(big.status, 2);
    EXPECT_NE(big.out.find("too big"), std::string::npos) << big.out;

    const test::CommandResult help = runTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: selva-sim", 0), 0u);
    const BuildIdentity build = buildIdentity();
    // The program and this test must come from the same build, or the expected commit, sources and
    // rules would differ.
    EXPECT_EQ(runTool("--version").out, version() + " (commit " + build.commit + ", sources " +
                                            build.sources + ", rules " + build.rules + ")\n");

    const test::CommandResult run =
        runTool("--spins 3000 --warmup 100 --threads 2 --seed 9 --csv " + file("csv"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("HANDS 3000\n", 0), 0u);  // no progress bar when not on a terminal
    EXPECT_TRUE(fs::exists(dir / "csv" / "paytable.csv"));
}

TEST_F(SimTool, AnOutputThatCannotBeWrittenIsAnError) {
    // /dev/full is a Linux device on which each write fails as if the disk were full.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    for (const char* args :
         {"--spins 2000 --warmup 10", "--spins 2000 --warmup 10 --json", "--help", "--version"}) {
        // The redirection inside the braces takes away standard output alone, so the message on
        // standard error still reaches result.out.
        const test::CommandResult result =
            test::runCommand("{ " + std::string(SELVA_SIM_PATH) + " " + args + " >/dev/full; }");
        EXPECT_EQ(result.status, 1) << args;
        EXPECT_EQ(result.out,
                  "selva-sim: cannot write to standard output: No space left on device\n")
            << args;
    }
}

// A long run stopped by a signal prints what it played, marked, and exits 128 + the signal.
TEST_F(SimTool, StopsOnInterruptAndTerminate) {
    // INT is signal 2 and TERM is 15, hence 130 and 143.
    for (const auto& [name, status] : {std::pair{"INT", 130}, std::pair{"TERM", 143}}) {
        const std::string out = file(std::string("report-") + name);
        // A shell without job control starts background commands with INT ignored, so the program
        // must set its own handler even then. The half second gives it time to do so, and the
        // spins are far more than it could finish meanwhile.
        const test::CommandResult result = test::runCommand(
            std::string(SELVA_SIM_PATH) + " --spins 1000000000000 --threads 2 > " + out +
            " & pid=$!; sleep 0.5; kill -" + name + " $pid; wait $pid; echo status $?");
        EXPECT_EQ(result.out, "status " + std::to_string(status) + "\n") << name;
        std::ifstream in(out);
        std::stringstream report;
        report << in.rdbuf();
        EXPECT_EQ(report.str().rfind("HANDS ", 0), 0u) << name;
        // The report must name the spins asked for and still end with its speed line, so it was
        // finished and not cut off by the signal.
        EXPECT_NE(report.str().find(" of 1000000000000 spins played\n"), std::string::npos) << name;
        EXPECT_NE(report.str().find("\nspeed "), std::string::npos) << name;
    }
}

TEST_F(SimTool, MergeTakesFoldersAndListsAndReadsOnlyRegularFiles) {
    const std::string run = "--spins 20000 --block 2000 --warmup 100 --seed 4";
    fs::create_directories(dir / "shards");
    std::ofstream list(dir / "list.txt");
    for (int k = 0; k < 3; ++k) {
        const std::string name = file("shards/shard-" + std::to_string(k) + ".json");
        ASSERT_EQ(runTool(run + " --json --shard " + std::to_string(k) + "/3 > " + name).status, 0);
        list << name << "\n";
    }
    // Closed so that its lines are on disk before merge reads them.
    list.close();
    const std::string single = withoutSpeed(runTool(run + " --threads 2").out);
    EXPECT_EQ(withoutSpeed(runTool("merge " + file("shards")).out), single);
    EXPECT_EQ(withoutSpeed(runTool("merge --list " + file("list.txt")).out), single);

    // Opening a pipe that nobody writes to would wait without end, so the program has to look at
    // the kind of file before it reads.
    ASSERT_EQ(mkfifo(file("pipe.json").c_str(), 0600), 0);
    // 2 << 20 is 2097152 bytes, twice the limit named in the message.
    std::ofstream(file("big.json")) << std::string(2 << 20, ' ');
    const struct {
        std::string args;
        std::string out;
    } cases[] = {
        {"merge " + file("pipe.json"),
         "selva-sim: merge: cannot read '" + file("pipe.json") + "': not a regular file\n"},
        {"merge /dev/zero", "selva-sim: merge: cannot read '/dev/zero': not a regular file\n"},
        {"merge " + file("big.json"),
         "selva-sim: merge: cannot read '" + file("big.json") + "': larger than 1048576 bytes\n"},
        {"merge --list " + file("pipe.json"),
         "selva-sim: merge: --list: '" + file("pipe.json") + "': not a regular file\n"},
    };
    for (const auto& c : cases) {
        // The timeout turns a hang into a failed test: it ends with a status of its own, not with
        // 1.
        const test::CommandResult result =
            test::runCommand("timeout 20 " + std::string(SELVA_SIM_PATH) + " " + c.args);
        EXPECT_EQ(result.status, 1) << c.args;
        EXPECT_EQ(result.out, c.out) << c.args;
    }
}

TEST_F(SimTool, EachShardWritesItsProgressAndTheRunSumsIt) {
    fs::create_directories(dir / "p");
    for (int k = 0; k < 2; ++k) {
        const std::string progress = file("p/shard-" + std::to_string(k) + ".progress");
        ASSERT_EQ(runTool("--spins 9000 --block 1000 --warmup 10 --json --shard " +
                          std::to_string(k) + "/2 --progress-file " + progress + " > /dev/null")
                      .status,
                  0);
    }
    // The nine blocks also played 10 warm-up spins each; a sum of exactly 9000 shows that progress
    // leaves those out.
    EXPECT_EQ(sumProgress(file("p")).done, 9000u);
    EXPECT_EQ(sumProgress(file("p")).files, 2u);
    // Told to expect 18000 spins although 9000 were played, so the bar stands at half: 20 of its
    // 40 places are filled.
    const test::CommandResult bar = runTool("progress --spins 18000 " + file("p"));
    EXPECT_EQ(bar.out, "[" + std::string(20, '#') + std::string(20, '.') +
                           "]  50 %  9000 of 18000 spins, 2 shards reporting\n");
}

// A task id is its shard's number, however the array was submitted: --array=3 plays shard 3.
TEST_F(SimTool, ASlurmTaskPlaysTheShardOfItsId) {
    // An array with a single task, whose lowest id is also 3. A shard number counted from the
    // lowest id would be 0, which is why shard-0.json must not exist afterwards.
    const std::string env =
        "SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_MIN=3 SLURM_ARRAY_TASK_MAX=3 SELVA_SHARDS=5 "
        "SELVA_OUT=" +
        dir.string() + " SELVA_ARGS='--spins 10000 --block 1000 --warmup 10' ";
    const test::CommandResult task = test::runCommand(env + "SELVA_SIM=" + SELVA_SIM_PATH + " sh " +
                                                      SELVA_DEPLOY_DIR + "/slurm-array.sh");
    ASSERT_EQ(task.status, 0) << task.out;
    std::ifstream in(dir / "shards" / "shard-3.json");
    std::stringstream text;
    text << in.rdbuf();
    const ShardParse shard = parseShardJson(text.str());
    ASSERT_TRUE(shard.result) << shard.error;
    EXPECT_EQ(shard.result->options.shard, (Shard{3, 5}));
    EXPECT_FALSE(fs::exists(dir / "shards" / "shard-0.json"));

    const test::CommandResult noProgram = test::runCommand(
        env + "SELVA_SIM=" + file("nowhere") + " sh " + SELVA_DEPLOY_DIR + "/slurm-array.sh");
    // 127 is also the code with which a shell reports a command it cannot find.
    EXPECT_EQ(noProgram.status, 127);
    EXPECT_NE(noProgram.out.find("cannot be run on"), std::string::npos) << noProgram.out;
}

// local.sh's --csv and --json are the merged run's; options may hold spaces.
TEST_F(SimTool, LocalRunWritesTheWholeRunsTables) {
    // The folder's name holds a space, so the script must pass its options on without splitting
    // them again.
    const test::CommandResult merged = test::runCommand(
        "cd " + dir.string() + " && SELVA_SIM=" + SELVA_SIM_PATH + " bash " + SELVA_DEPLOY_DIR +
        "/local.sh 3 --spins 12000 --block 1000 --warmup 10 --json --csv 'the tables'");
    ASSERT_EQ(merged.status, 0) << merged.out;
    EXPECT_EQ(nlohmann::json::parse(merged.out)["counts"]["hands"], 12000);
    std::ifstream wins(dir / "the tables" / "wins.csv");
    uint64_t spins = 0;
    std::string line;
    // Skips the column names, which hold no number to add.
    std::getline(wins, line);
    // The spins are the second column: the text after the first comma goes to stoull, which stops
    // at the next one. Over all the rows they must make up the whole run, not one shard.
    while (std::getline(wins, line))
        spins += std::stoull(line.substr(line.find(',') + 1));
    EXPECT_EQ(spins, 12000u);
    // A run split into zero shards is a usage error.
    EXPECT_EQ(test::runCommand("bash " + std::string(SELVA_DEPLOY_DIR) + "/local.sh 0").status, 2);
}

// --out names a shard file only once the shard is whole: a stopped one leaves only FILE.part.
TEST_F(SimTool, OutNamesOnlyAWholeReport) {
    ASSERT_EQ(runTool("--spins 3000 --warmup 10 --json --out " + file("whole.json")).status, 0);
    EXPECT_TRUE(parseShardJson(std::string(std::istreambuf_iterator<char>(
                                               std::ifstream(file("whole.json")).rdbuf()),
                                           {}))
                    .result);
    // The finished report has taken its final name, so the temporary one must be gone.
    EXPECT_FALSE(fs::exists(file("whole.json.part")));

    const test::CommandResult stopped = test::runCommand(
        std::string(SELVA_SIM_PATH) + " --spins 1000000000000 --threads 2 --json --out " +
        file("cut.json") + " & pid=$!; sleep 0.5; kill -TERM $pid; wait $pid; echo status $?");
    EXPECT_EQ(stopped.out, "status 143\n");
    // The stopped run still wrote its report, but under the .part name, so a merge of the finished
    // files does not pick it up as whole.
    EXPECT_FALSE(fs::exists(file("cut.json")));
    EXPECT_TRUE(fs::exists(file("cut.json.part")));
}

}  // namespace
}  // namespace selva::sim
