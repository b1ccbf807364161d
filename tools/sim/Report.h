#pragma once
// What selva-sim prints: the engine's eleven-line report, the payout summary and the designers'
// tables as text, CSV files or one JSON object; and the merge of shards' JSON objects.

#include <optional>
#include <string>
#include <vector>

#include "tools/sim/Simulation.h"

namespace selva::sim {

// A run's result as printed and as read back from JSON.
struct RunResult {
    Options options;  // the settings and the shard; threads as played
    Totals totals;
    double seconds = 0;
    std::string version;  // of the selva-sim that played it
    BuildIdentity build = buildIdentity();
    bool interrupted() const { return totals.stats.hands < shardSpins(options); }
};

struct Summary {
    double rtp = 0;     // percent
    double rtpLow = 0;  // 95 % confidence interval, percent
    double rtpHigh = 0;
    double hitFrequency = 0;
    double stdDevReturn = 0;  // of the return per spin, in bet prices
    double volatilityIndex = 0;
    double drawsPerSpin = 0;
    double jackpotPaid = 0;    // percent of the bets, as the jackpots were paid in this run
    double jackpotGrowth = 0;  // percent of the bets, as their pots grew unpaid
};
Summary summarize(const Options& options, const Totals& totals);

// One of the designers' tables: rows of cells under column names.
struct Table {
    std::string name;   // the CSV file's name, without ".csv"
    std::string title;  // the text report's heading
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};
std::vector<Table> designerTables(const Options& options, const Totals& totals);

// Everything but the last line (the speed) depends only on the settings and the spins played.
std::string formatText(const RunResult& result);
std::string formatJson(const RunResult& result);

// Writes each designer table as DIR/NAME.csv, making DIR when needed. An error line on failure.
std::optional<std::string> writeCsv(const std::string& dir, const RunResult& result);

inline constexpr const char* kResultsFormat = "selva-sim results";

// "K/N".
std::string shardName(const Shard& shard);

}  // namespace selva::sim
