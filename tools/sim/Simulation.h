#pragma once
// The payout simulator: plays spins the way the table's simulation mode does, on one engine per
// thread, and sums what a math designer needs to know about the game's return.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/PlayStats.h"

namespace selva::sim {

struct Options {
    uint64_t spins = 1000000;
    uint64_t seed = 1;
    unsigned threads = 1;
    std::optional<int> lines;  // unset: what the simulation mode plays after a fresh start
    std::optional<int> bet;
    bool json = false;
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line naming the argument, when options is empty
};

ParseResult parseArguments(const std::vector<std::string>& args, unsigned defaultThreads);
std::string usage();

struct Totals {
    PlayStats stats;
    uint64_t hits = 0;  // spins with a line or column prize
    uint64_t jackpot1 = 0;
    uint64_t jackpot2 = 0;
    uint64_t gridDraws = 0;
    long double sumReturn = 0;    // per spin: everything it paid, bonus included, / bet price
    long double sumReturnSq = 0;
    int lines = 0;
    int bet = 0;
    bool playFailed = false;

    Totals& operator+=(const Totals& other);
};

// Plays `spins` spins on a fresh engine whose draws come from stream `stream` of `seed`.
// `progress`, when given, is raised now and then by the spins played.
Totals playStream(const Options& options, uint64_t spins, unsigned stream,
                  std::atomic<uint64_t>* progress = nullptr);

// Splits the spins over the threads, plays them in parallel and sums the totals.
Totals runSimulation(const Options& options, std::atomic<uint64_t>* progress = nullptr);

struct Summary {
    double rtp = 0;      // percent
    double rtpLow = 0;   // 95 % confidence interval, percent
    double rtpHigh = 0;
    double hitFrequency = 0;
    double stdDevReturn = 0;  // of the return per spin, in bet prices
    double drawsPerSpin = 0;
};
Summary summarize(const Totals& totals);

// Everything but the speed depends only on the options, so the same seed and threads give the
// same text. The speed line comes last.
std::string formatText(const Options& options, const Totals& totals, double seconds);
std::string formatJson(const Options& options, const Totals& totals, double seconds);

}  // namespace selva::sim
