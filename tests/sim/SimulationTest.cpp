// The payout simulator: its arguments, its sums over threads, its reports and its exit codes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tools/sim/Simulation.h"

namespace selva::sim {
namespace {

struct BadArgs {
    std::vector<std::string> args;
    std::string message;
};

TEST(SimArguments, RefusesBadArgumentsNamingThem) {
    const BadArgs cases[] = {
        {{"--fast"}, "unknown argument '--fast'"},
        {{"--spins"}, "--spins: missing value"},
        {{"--spins", "ten"}, "--spins: not a number: 'ten'"},
        {{"--spins", "12x"}, "--spins: not a number: '12x'"},
        {{"--spins", "0"}, "--spins: must be at least 1 (got 0)"},
        {{"--spins", "-5"}, "--spins: must be at least 1 (got -5)"},
        {{"--threads", "0"}, "--threads: must be between 1 and 1024 (got 0)"},
        {{"--threads", "-1"}, "--threads: must be between 1 and 1024 (got -1)"},
        {{"--lines", "0"}, "--lines: must be between 1 and 25 (got 0)"},
        {{"--lines", "26"}, "--lines: must be between 1 and 25 (got 26)"},
        {{"--bet", "11"}, "--bet: must be between 1 and 10 (got 11)"},
        {{"--bet", ""}, "--bet: not a number: ''"},
        {{"--seed", "-1"}, "--seed: not a number: '-1'"},
        {{"--spins", "99999999999", "--threads", "2"}, "--spins: at most 4294967295 per thread; use more --threads"},
    };
    for (const BadArgs& bad : cases) {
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
    EXPECT_FALSE(defaults.options->lines);
    EXPECT_FALSE(defaults.options->json);

    const ParseResult given =
        parseArguments({"--spins", "500", "--seed", "18446744073709551615", "--threads", "3", "--lines",
                        "21", "--bet", "4", "--json"}, 6);
    ASSERT_TRUE(given.options) << given.error;
    EXPECT_EQ(given.options->spins, 500u);
    EXPECT_EQ(given.options->seed, 18446744073709551615u);
    EXPECT_EQ(given.options->threads, 3u);
    EXPECT_EQ(given.options->lines, 21);
    EXPECT_EQ(given.options->bet, 4);
    EXPECT_TRUE(given.options->json);
}

Options optionsFor(uint64_t spins, unsigned threads, uint64_t seed = 5) {
    Options options;
    options.spins = spins;
    options.threads = threads;
    options.seed = seed;
    return options;
}

// Everything but the last line (the speed) must be the same from run to run.
std::string withoutSpeed(const std::string& text) {
    return text.substr(0, text.rfind("speed"));
}

TEST(Simulation, SameSeedAndThreadsGiveTheSameReport) {
    const Options options = optionsFor(30000, 3);
    const std::string first = withoutSpeed(formatText(options, runSimulation(options), 1.0));
    const std::string second = withoutSpeed(formatText(options, runSimulation(options), 2.0));
    EXPECT_EQ(first, second);
    const Options otherSeed = optionsFor(30000, 3, 6);
    EXPECT_NE(first, withoutSpeed(formatText(otherSeed, runSimulation(otherSeed), 1.0)));
}

TEST(Simulation, ThreadsSplitTheSpinsAndTheTotalsAddUp) {
    const Options options = optionsFor(10001, 4);
    const Totals totals = runSimulation(options);
    EXPECT_EQ(totals.stats.hands, 10001u);
    EXPECT_EQ(totals.stats.creditIn, 10001 * 250);  // 25 lines at bet 10
    EXPECT_EQ(totals.lines, 25);
    EXPECT_EQ(totals.bet, 10);
    int64_t parts = totals.stats.creditOutSlot + totals.stats.creditOutJackpot + totals.stats.creditOutSena;
    for (int64_t bonus : totals.stats.creditOutBonus) parts += bonus;
    EXPECT_EQ(parts, totals.stats.creditOut);
    // The per-spin returns cover every credit paid out.
    EXPECT_NEAR(double(totals.sumReturn) * 250.0, double(totals.stats.creditOut), 1e-3);

    // Thread t plays stream t: one thread alone reproduces the first stream's share.
    const Totals alone = playStream(options, 2501, 0);
    EXPECT_EQ(alone.stats.hands, 2501u);
    EXPECT_GT(alone.stats.creditOut, 0);
}

TEST(Simulation, LinesAndBetAreHonoured) {
    Options options = optionsFor(2000, 1);
    options.lines = 20;
    options.bet = 3;
    const Totals totals = runSimulation(options);
    EXPECT_EQ(totals.lines, 20);
    EXPECT_EQ(totals.bet, 3);
    EXPECT_EQ(totals.stats.creditIn, 2000 * 60);
    EXPECT_EQ(totals.stats.countSena, 0);  // the sena plays on 25 lines only
    EXPECT_EQ(totals.jackpot1 + totals.jackpot2, 0u);
}

TEST(Simulation, TextReportStartsWithTheElevenLinesThenTheSummary) {
    const Options options = optionsFor(5000, 2);
    const std::string text = formatText(options, runSimulation(options), 0.5);
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(lines[0], "HANDS 5000");
    EXPECT_EQ(lines[1].rfind("IN 1250000 OUT ", 0), 0u);
    EXPECT_EQ(lines[10].rfind("BONUS6 ", 0), 0u);
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12].rfind("== Payout summary: 5000 spins", 0), 0u);
    EXPECT_NE(text.find("return to player"), std::string::npos);
    EXPECT_NE(text.find("95 % CI"), std::string::npos);
    EXPECT_EQ(lines.back(), "speed                 10000 spins per second");
}

TEST(Simulation, JsonCarriesTheSameFigures) {
    const Options options = optionsFor(4000, 2);
    const Totals totals = runSimulation(options);
    const auto json = nlohmann::json::parse(formatJson(options, totals, 1.0));
    EXPECT_EQ(json["spins"], 4000);
    EXPECT_EQ(json["credit_in"], totals.stats.creditIn);
    EXPECT_EQ(json["credit_out"], totals.stats.creditOut);
    ASSERT_EQ(json["bonus"].size(), 6u);
    EXPECT_EQ(json["bonus"][0]["count"], totals.stats.countBonus[0]);
    const Summary summary = summarize(totals);
    EXPECT_DOUBLE_EQ(json["rtp_percent"].get<double>(), summary.rtp);
    EXPECT_LT(json["rtp_ci95_percent"][0].get<double>(), summary.rtp);
    EXPECT_GT(json["rtp_ci95_percent"][1].get<double>(), summary.rtp);
    EXPECT_DOUBLE_EQ(json["rtp_percent"].get<double>(),
                     double(totals.stats.creditOut) / double(totals.stats.creditIn) * 100.0);
}

test::CommandResult runTool(const std::string& args) { return test::runCommand(std::string(SELVA_SIM_PATH) + " " + args); }

TEST(SimTool, ExitCodesAndMessages) {
    const test::CommandResult bad = runTool("--lines 40");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "selva-sim: --lines: must be between 1 and 25 (got 40) (try --help)\n");

    const test::CommandResult help = runTool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: selva-sim", 0), 0u);

    const test::CommandResult run = runTool("--spins 3000 --threads 2 --seed 9");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("HANDS 3000\n", 0), 0u);  // no progress bar when not on a terminal
}

}  // namespace
}  // namespace selva::sim
