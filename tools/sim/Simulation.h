#pragma once
// The payout simulator: plays spins the way the table's simulation mode does and sums what a
// math designer needs to know about the game's return.
//
// A run is cut into fixed blocks of spins. Each block is played by a fresh engine on its own
// random stream, derived from the seed and the block's number, so a run's figures depend only
// on the seed, the spins and the settings: threads only share out the blocks, and shards of a
// run played on other machines add up to the same figures.
//
// A block stands for a stretch of one endless game, so nothing about where it starts may show
// in the figures. Two things would: the jackpot pots, which start at their minimum and end with
// contributions not yet paid, and the player's credit, which starts at 10000 while the redraw
// rule depends on it. The first is counted, not lost: a block's jackpot return is what it paid
// plus what its pots grew. The second is played away: each block first plays a warm-up of
// uncounted spins on its own stream, long enough for the credit, the pots and the sena card to
// reach their long-run spread, and only then counts.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/PlayStats.h"
#include "engine/SimulationPass.h"
#include "engine/Slot.h"
#include "engine/SlotDefs.h"

namespace selva::sim {

// Blocks of 2^24 spins: a run of 10^9 spins still gives 8 threads 7 or 8 blocks each, and the
// warm-up costs a quarter of what is counted.
inline constexpr uint64_t kDefaultBlockSpins = 1u << 24;
// Uncounted spins before each block counts. The pot of jackpot 1 (hit about once in 10^6 spins
// at bet 10) grows for millions of spins, and the credit after it is paid stays high for
// hundreds of thousands, so the credit's spread settles only after some 4 million spins from a
// fresh start: measured, the mean redraw adjustment was -1.08 over spins 2^15..2^16, -1.26 over
// 2^19..2^20, -1.43 over 2^21..2^22 and -1.46 over 2^22..2^23.
inline constexpr uint64_t kDefaultWarmupSpins = 1u << 22;
inline constexpr uint64_t kMaxWarmupSpins = 1u << 30;
inline constexpr uint64_t kMaxSpins = 1'000'000'000'000'000;  // 10^15: the sums stay exact
inline constexpr uint64_t kMaxBlockSpins = 1u << 31;

struct Shard {
    uint64_t index = 0;  // K, 0 .. count - 1
    uint64_t count = 1;  // N
    bool operator==(const Shard&) const = default;
};

struct Options {
    uint64_t spins = 1000000;
    uint64_t seed = 1;
    unsigned threads = 1;
    uint64_t blockSpins = kDefaultBlockSpins;
    uint64_t warmupSpins = kDefaultWarmupSpins;
    Shard shard;
    std::optional<int> lines;  // unset: what the simulation mode plays after a fresh start
    std::optional<int> bet;
    bool json = false;
    std::string csvDir;
    std::string outFile;       // the report's file instead of standard output
    std::string progressFile;  // where the spins played so far are written now and then
    bool help = false;
    bool version = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line naming the argument, when options is empty
};

// The tables and rule settings the figures depend on, as this build has them.
struct RulesTables {
    std::remove_const_t<decltype(SlotDefs::line)> line = SlotDefs::line;
    std::remove_const_t<decltype(SlotDefs::prizeLine)> prizeLine = SlotDefs::prizeLine;
    std::remove_const_t<decltype(SlotDefs::prizeCol)> prizeCol = SlotDefs::prizeCol;
    std::remove_const_t<decltype(SlotDefs::symbolWeights)> symbolWeights = SlotDefs::symbolWeights;
    std::remove_const_t<decltype(SlotDefs::BADLUCKCOUNT)> badLuckCount = SlotDefs::BADLUCKCOUNT;
    std::remove_const_t<decltype(SlotDefs::BADLUCKPRIZE)> badLuckPrize = SlotDefs::BADLUCKPRIZE;
    std::array<int64_t, 14> settings = {SlotDefs::JACKPOT1_MIN,
                                        SlotDefs::JACKPOT2_MIN,
                                        SlotDefs::kJackpotLines,
                                        SlotDefs::kJackpotMinBet,
                                        SlotDefs::kSenaLines,
                                        SlotDefs::kSenaBalls,
                                        SlotDefs::kDiceSymbol,
                                        SlotDefs::kDiceMinSymbols,
                                        SlotDefs::kDicePrizeTimesBet,
                                        kSimulationTopUp,
                                        kFrogPick,
                                        Slot::kDrawLimit,
                                        int64_t(SlotSwitches{}.useDice) |
                                            int64_t(SlotSwitches{}.useSena) << 1 |
                                            int64_t(SlotSwitches{}.useBadLuck) << 2,
                                        0};
};
// FNV-1a over the tables, as 16 hex digits.
std::string rulesHash(const RulesTables& tables = {});

// Who played a shard: the commit, a hash of the engine's and the simulator's sources, and the
// rules hash. Shards of builds that differ in any of them are not merged.
struct BuildIdentity {
    std::string commit;
    std::string sources;
    std::string rules;
    bool operator==(const BuildIdentity&) const = default;
};
BuildIdentity buildIdentity();

ParseResult parseArguments(const std::vector<std::string>& args, unsigned defaultThreads);
std::string usage();
std::string version();

// A value echoed in an error line, cut short when it is long.
std::string shown(const std::string& value);

// Spin wins as multiples of the total bet: 0, then ranges that include their lower end.
inline constexpr std::array<int, 9> kWinBounds = {1, 2, 5, 10, 20, 50, 100, 500, 0};  // 0: no end
inline constexpr std::size_t kWinRanges = 10;
inline constexpr std::array<int32_t, 5> kSunValues = {10, 20, 50, 100, -1};
inline constexpr int kBonus4Bases = 301;  // 100 .. 400

// Everything a run counts, as integers, so shards add up exactly in any order.
struct Totals {
    PlayStats stats;
    uint64_t hits = 0;  // spins with a line or column prize
    uint64_t jackpot1 = 0;
    uint64_t jackpot2 = 0;
    uint64_t gridDraws = 0;
    uint64_t blocks = 0;  // blocks played, or begun when the run was stopped
    // What the jackpot pots grew over the counted spins, in hundredths of a credit: their
    // contributions less what the hits took out above the minimum. Below 0 when a block's hits
    // took more than it put in.
    __int128 jackpotPotGrowth = 0;
    unsigned __int128 sumWinSquared = 0;  // per spin: (credits it paid, bonus included)^2
    int64_t largestWin = 0;
    std::array<uint64_t, kWinRanges> winRanges{};
    std::array<uint64_t, 67> lineRowHits{};                   // lines won by each line paytable row
    std::array<uint64_t, 10> columnRowHits{};                 // column lines won, by symbol
    std::array<uint64_t, 12> bonus1GoodSuns{};                // games by good suns found, 0..11
    std::array<uint64_t, 5> bonus1Suns{};                     // suns picked, by value (kSunValues)
    std::array<std::array<uint64_t, 5>, 5> bonus2Outcomes{};  // [pick position][outcome]
    std::array<std::array<uint64_t, 5>, 5> bonus3Outcomes{};
    std::array<uint64_t, kBonus4Bases> bonus4Bases{};  // [base - 100]
    std::array<uint64_t, 25> bonus5Multipliers{};      // [multiplier], 1..24
    std::array<uint64_t, 7> bonus6Faces{};             // [face], 1..6
    bool playFailed = false;

    Totals& operator+=(const Totals& other);
    bool operator==(const Totals&) const = default;
};

// The lines and bet the engine plays: 25 lines at bet 10 when neither is given, as the
// simulation mode does after a fresh start; otherwise what is given, on the default of the
// other (25 lines, bet 1).
int playedLines(const Options& options);
int playedBet(const Options& options);

// The seed of block `block`'s random stream.
uint64_t blockSeed(uint64_t seed, uint64_t block);

// Plays one block: `spins` spins on a fresh engine. Stops early when `stop` becomes true.
Totals playBlock(const Options& options, uint64_t block, uint64_t spins,
                 const std::atomic<bool>* stop = nullptr,
                 std::atomic<uint64_t>* progress = nullptr);

// The blocks of the run, or of its shard, and the spins they hold.
uint64_t blockCount(const Options& options);
uint64_t shardSpins(const Options& options);
uint64_t shardBlockCount(const Options& options);

// Plays the shard's blocks on the threads and sums them. `progress`, when given, is raised now
// and then by the spins played; `stop` ends the run early, with what was played so far.
Totals runSimulation(const Options& options, std::atomic<uint64_t>* progress = nullptr,
                     const std::atomic<bool>* stop = nullptr);

}  // namespace selva::sim
