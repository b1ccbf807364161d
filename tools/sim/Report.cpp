/*
 * Turns the totals of a simulation run into a text report, a JSON document and a folder of CSV
 * files. summarize derives the headline figures, which the text and the JSON share, while
 * designerTables builds the tables that the text prints and the CSV files hold; the JSON carries
 * the raw counts instead. Table cells are finished strings, so the code that prints them needs no
 * knowledge of their meaning. No state is kept between calls, and a share of a zero total comes
 * out as zero.
 */
#include "tools/sim/Report.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/SlotDefs.h"

namespace selva::sim {
namespace {

using Json = nlohmann::ordered_json;
constexpr double kVolatilityZ = 1.645;  // the one-sided 95 % point of the normal distribution

std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

// A percentage with four decimals: 1 of 8 gives "12.5000". A total of zero gives "0.0000", so a
// bonus that never came up does not divide by zero.
std::string share(uint64_t count, uint64_t total) {
    return fixed(total ? double(count) / double(total) * 100.0 : 0.0, 4);
}

// Spins between two events on average, or "never" when it did not happen.
std::string spinsBetween(uint64_t count, uint64_t spins) {
    return count ? fixed(double(spins) / double(count), 1) : "never";
}

// The standard library has no portable text conversion for 128-bit integers, so the digits are
// taken from the lowest up and each is put in front: 305 grows as 5, 05, 305. The do-while runs
// once even for zero, which gives "0" and not an empty string.
std::string toDecimal(unsigned __int128 value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

std::string toSignedDecimal(__int128 value) {
    // The most negative value has no positive counterpart in __int128. Adding 1 before the
    // negation and 1 again after the cast to unsigned avoids that overflow: for -5, -(-4) + 1 = 5.
    return value < 0 ? "-" + toDecimal((unsigned __int128)(-(value + 1)) + 1)
                     : toDecimal((unsigned __int128)value);
}

// ---------------------------------------------------------------- the designers' tables

std::string rangeName(std::size_t range) {
    if (range == 0) return "0";
    // Range r ends at kWinBounds[r - 1] and starts where the one before it ended. Range 1 has no
    // bound before it and starts at 0, which also keeps the index range - 2 from wrapping.
    const int from = range == 1 ? 0 : kWinBounds[range - 2];
    const int to = kWinBounds[range - 1];
    return to == 0 ? std::to_string(from) + " or more"
                   : std::to_string(from) + " to " + std::to_string(to);
}

// The first five entries of a row hold symbol + 1, and a value below 1 means that the place has no
// symbol. So 3 3 3 0 0 becomes "2 2 2 - -". Symbols must stay below 10, as each is written as one
// digit.
std::string patternName(const std::array<int32_t, 9>& row) {
    std::string text;
    for (int k = 0; k < 5; ++k) {
        if (k) text += ' ';
        text += row[k] >= 1 ? char('0' + row[k] - 1) : '-';
    }
    return text;
}

// One number tells three kinds of prize apart: above zero it is a multiple of the bet, zero is a
// jackpot, and below zero it is a bonus code. In the code the tens choose the bonus through
// kBonusOfTens and the units are the figure after the plus sign: -23 gives "bonus 2 +3" and -3
// gives "bonus 5 +3". Codes must stay under 40, the end of the array.
std::string prizeName(int32_t prize, int32_t jackpot) {
    if (prize > 0) return std::to_string(prize) + " x bet";
    if (prize == 0) return "jackpot " + std::to_string(jackpot);
    static constexpr int kBonusOfTens[] = {5, 1, 2, 4};
    const int code = -prize;
    return "bonus " + std::to_string(kBonusOfTens[code / 10]) + " +" + std::to_string(code % 10);
}

Table winTable(const Totals& t) {
    Table table{"wins",
                "Spin wins, in multiples of the total bet (each range includes its lower end)",
                {"win", "spins", "percent"},
                {}};
    for (std::size_t r = 0; r < kWinRanges; ++r) {
        table.rows.push_back(
            {rangeName(r), std::to_string(t.winRanges[r]), share(t.winRanges[r], t.stats.hands)});
    }
    return table;
}

Table eventTable(const Totals& t) {
    Table table{"events",
                "Events, and the spins between them on average",
                {"event", "count", "spins between"},
                {}};
    const uint64_t n = t.stats.hands;
    auto add = [&](const std::string& name, uint64_t count) {
        table.rows.push_back({name, std::to_string(count), spinsBetween(count, n)});
    };
    for (int b = 0; b < 6; ++b)
        add("bonus " + std::to_string(b + 1), uint64_t(t.stats.countBonus[b]));
    add("jackpot 1", t.jackpot1);
    add("jackpot 2", t.jackpot2);
    add("sena", uint64_t(t.stats.countSena));
    add("line or column prize", t.hits);
    return table;
}

Table paytableTable(const Totals& t) {
    Table table{"paytable",
                "Paytable rows: lines won by each row, and how often per spin",
                {"table", "row", "symbols", "pays", "lines won", "per 100 spins"},
                {}};
    const uint64_t n = t.stats.hands;
    // Counts winning lines, not spins: one spin may win the same row on several lines, so this is
    // a rate per 100 spins and not a share of them.
    auto per100 = [n](uint64_t count) {
        return fixed(n ? double(count) / double(n) * 100.0 : 0.0, 4);
    };
    for (std::size_t row = 0; row < SlotDefs::prizeLine.size(); ++row) {
        const auto& entry = SlotDefs::prizeLine[row];
        table.rows.push_back({"line", std::to_string(row), patternName(entry),
                              prizeName(entry[8], entry[7]), std::to_string(t.lineRowHits[row]),
                              per100(t.lineRowHits[row])});
    }
    for (std::size_t symbol = 0; symbol < SlotDefs::prizeCol.size(); ++symbol) {
        const std::string s = std::to_string(symbol);
        table.rows.push_back(
            {"column", s, s + " " + s + " " + s, prizeName(SlotDefs::prizeCol[symbol][3], 0),
             std::to_string(t.columnRowHits[symbol]), per100(t.columnRowHits[symbol])});
    }
    return table;
}

template <std::size_t N>
uint64_t sum(const std::array<uint64_t, N>& counts) {
    uint64_t total = 0;
    for (uint64_t c : counts)
        total += c;
    return total;
}

// Each table's name becomes its CSV file name in writeCsv, so names must be unique and fit for a
// file. Percentages are shares of that bonus's own games or picks, not of all the spins.
std::vector<Table> bonusTables(const Totals& t) {
    std::vector<Table> tables;
    Table suns{"bonus1_good_suns",
               "Bonus 1: good suns found per game",
               {"good suns", "games", "percent"},
               {}};
    for (std::size_t k = 0; k < t.bonus1GoodSuns.size(); ++k) {
        suns.rows.push_back({std::to_string(k), std::to_string(t.bonus1GoodSuns[k]),
                             share(t.bonus1GoodSuns[k], sum(t.bonus1GoodSuns))});
    }
    tables.push_back(suns);

    Table values{"bonus1_suns", "Bonus 1: suns picked, by value", {"value", "suns", "percent"}, {}};
    for (std::size_t k = 0; k < kSunValues.size(); ++k) {
        // A value that is not above zero is the bad sun. The percentage is of all suns picked, and
        // a game may pick several.
        values.rows.push_back({kSunValues[k] > 0 ? std::to_string(kSunValues[k]) : "bad sun",
                               std::to_string(t.bonus1Suns[k]),
                               share(t.bonus1Suns[k], sum(t.bonus1Suns))});
    }
    tables.push_back(values);

    auto frogTable = [](const std::string& name, const std::string& title, const auto& outcomes,
                        const std::array<std::string, 5>& prizes) {
        Table table{
            name, title, {"position", "outcome", "pays", "games", "percent of position"}, {}};
        for (std::size_t pos = 0; pos < outcomes.size(); ++pos) {
            // The total is taken per position, so the five outcomes of one position add up to 100
            // percent whatever the others hold.
            const uint64_t games = sum(outcomes[pos]);
            if (games == 0) continue;  // the simulation picks one position only
            for (std::size_t k = 0; k < 5; ++k) {
                table.rows.push_back({std::to_string(pos), std::to_string(k), prizes[k],
                                      std::to_string(outcomes[pos][k]),
                                      share(outcomes[pos][k], games)});
            }
        }
        return table;
    };
    tables.push_back(frogTable("bonus2", "Bonus 2: outcome by pick position", t.bonus2Outcomes,
                               {"50", "75", "100", "150", "bonus 3"}));
    tables.push_back(frogTable("bonus3", "Bonus 3: outcome by pick position", t.bonus3Outcomes,
                               {"150", "200", "250", "500", "1000"}));

    Table bases{"bonus4", "Bonus 4: base drawn", {"base", "games", "percent"}, {}};
    for (int b = 0; b < kBonus4Bases; ++b) {
        bases.rows.push_back({std::to_string(100 + b),
                              std::to_string(t.bonus4Bases[std::size_t(b)]),
                              share(t.bonus4Bases[std::size_t(b)], sum(t.bonus4Bases))});
    }
    tables.push_back(bases);

    Table wheel{"bonus5", "Bonus 5: wheel multiplier", {"multiplier", "games", "percent"}, {}};
    // The index is the multiplier itself, so slot 0 is passed over; the die faces below are stored
    // the same way.
    for (std::size_t m = 1; m < t.bonus5Multipliers.size(); ++m) {
        wheel.rows.push_back({std::to_string(m), std::to_string(t.bonus5Multipliers[m]),
                              share(t.bonus5Multipliers[m], sum(t.bonus5Multipliers))});
    }
    tables.push_back(wheel);

    Table dice{"bonus6", "Bonus 6: die face", {"face", "games", "percent"}, {}};
    for (std::size_t f = 1; f < t.bonus6Faces.size(); ++f) {
        dice.rows.push_back({std::to_string(f), std::to_string(t.bonus6Faces[f]),
                             share(t.bonus6Faces[f], sum(t.bonus6Faces))});
    }
    tables.push_back(dice);
    return tables;
}

// Bonus 4's 301 bases, in six ranges for the text report; the CSV file keeps every base.
Table bonus4Ranges(const Totals& t) {
    Table table{"", "Bonus 4: base drawn", {"base", "games", "percent"}, {}};
    const uint64_t games = sum(t.bonus4Bases);
    for (int from = 100; from <= 350; from += 50) {
        // The last range takes one base more, so that 400 is included: five ranges of 50 and one
        // of 51 make the 301 bases.
        const int to = from == 350 ? 400 : from + 49;
        uint64_t count = 0;
        for (int b = from; b <= to; ++b)
            count += t.bonus4Bases[std::size_t(b - 100)];
        table.rows.push_back({std::to_string(from) + " to " + std::to_string(to),
                              std::to_string(count), share(count, games)});
    }
    return table;
}

// Works in two passes: the first finds the widest cell of each column, heading included, and the
// second pads to that width. Every row needs at least as many cells as there are columns.
void printTable(std::ostream& out, const Table& table) {
    std::vector<std::size_t> widths(table.columns.size());
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = table.columns[c].size();
    for (const auto& row : table.rows) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    auto printRow = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string pad(widths[c] - cells[c].size(), ' ');
            // Words to the left, numbers to the right.
            line += (c ? "  " : "") + (c == 0 ? cells[c] + pad : pad + cells[c]);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    };
    out << "\n== " << table.title << " ==\n";
    printRow(table.columns);
    for (const auto& row : table.rows)
        printRow(row);
}

// ---------------------------------------------------------------- JSON

template <class Array>
Json toJson(const Array& values) {
    Json list = Json::array();
    for (const auto& v : values) {
        // Nested arrays, such as the outcomes by position, become lists of lists through the
        // recursion. The choice must be made at compile time, because toJson on a plain number
        // would not compile.
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>) {
            list.push_back(v);
        } else {
            list.push_back(toJson(v));
        }
    }
    return list;
}

// Exact counts, from which the figures can be worked out again. The two 128-bit sums go out as
// decimal text, as numbers in this JSON library hold 64 bits at most.
Json countsJson(const Totals& t) {
    const PlayStats& s = t.stats;
    return Json{{"hands", s.hands},
                {"credit_in", s.creditIn},
                {"credit_out", s.creditOut},
                {"credit_out_slot", s.creditOutSlot},
                {"count_jackpot", s.countJackpot},
                {"credit_out_jackpot", s.creditOutJackpot},
                {"count_sena", s.countSena},
                {"credit_out_sena", s.creditOutSena},
                {"count_bonus", toJson(s.countBonus)},
                {"credit_out_bonus", toJson(s.creditOutBonus)},
                {"hits", t.hits},
                {"jackpot1", t.jackpot1},
                {"jackpot2", t.jackpot2},
                {"grid_draws", t.gridDraws},
                {"blocks", t.blocks},
                {"jackpot_pot_growth", toSignedDecimal(t.jackpotPotGrowth)},
                {"sum_win_squared", toDecimal(t.sumWinSquared)},
                {"largest_win", t.largestWin},
                {"win_ranges", toJson(t.winRanges)},
                {"line_row_hits", toJson(t.lineRowHits)},
                {"column_row_hits", toJson(t.columnRowHits)},
                {"bonus1_good_suns", toJson(t.bonus1GoodSuns)},
                {"bonus1_suns", toJson(t.bonus1Suns)},
                {"bonus2_outcomes", toJson(t.bonus2Outcomes)},
                {"bonus3_outcomes", toJson(t.bonus3Outcomes)},
                {"bonus4_bases", toJson(t.bonus4Bases)},
                {"bonus5_multipliers", toJson(t.bonus5Multipliers)},
                {"bonus6_faces", toJson(t.bonus6Faces)},
                {"play_failed", t.playFailed}};
}

Json settingsJson(const Options& o) {
    return Json{{"seed", o.seed},
                {"spins", o.spins},
                {"block_spins", o.blockSpins},
                {"warmup_spins", o.warmupSpins},
                {"lines", playedLines(o)},
                {"bet", playedBet(o)}};
}

}  // namespace

std::string shardName(const Shard& shard) {
    return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

Summary summarize(const Options& options, const Totals& t) {
    Summary s;
    const double n = double(t.stats.hands);
    // With no spins every figure keeps its default, and none of the divisions below is reached.
    if (n == 0) return s;
    const long double price = (long double)(playedLines(options) * playedBet(options));
    // The pots' growth is return the player has been promised but not yet paid: counted with
    // it, the return does not depend on where the blocks end.
    const long double returned =
        (long double)t.stats.creditOut + (long double)t.jackpotPotGrowth / 100.0L;
    // The average return of a spin as a multiple of its price. At price 25, 1000 spins that return
    // 23750 credits give 0.95, an rtp of 95. The pot growth was divided by 100 first because it is
    // counted in hundredths of a credit.
    const long double mean = returned / n / price;
    // The spread is that of the spins' wins as paid, jackpots whole: a little wider than that
    // of the return as accrued, so the interval errs on the safe side.
    const long double paidMean = (long double)t.stats.creditOut / n / price;
    const long double meanSquare = (long double)t.sumWinSquared / n / (price * price);
    const long double variance = meanSquare - paidMean * paidMean;
    // Rounding can leave the variance a hair below zero when the spins' returns barely differ;
    // without the clamp the root would be NaN and spread into the interval.
    s.stdDevReturn = double(std::sqrt(variance > 0 ? variance : 0));
    s.volatilityIndex = s.stdDevReturn * kVolatilityZ;
    s.rtp = double(mean) * 100.0;
    // The 95 % interval of a mean: 1.96 standard errors to each side, in percentage points. A
    // deviation of 10 over 1,000,000 spins gives 1.96 * 10 / 1000 * 100 = 1.96 points, and four
    // times the spins halve it.
    const double halfWidth = 1.96 * s.stdDevReturn / std::sqrt(n) * 100.0;
    s.rtpLow = s.rtp - halfWidth;
    s.rtpHigh = s.rtp + halfWidth;
    s.hitFrequency = double(t.hits) / n * 100.0;
    s.drawsPerSpin = double(t.gridDraws) / n;
    const long double in = (long double)t.stats.creditIn;
    s.jackpotPaid = double((long double)t.stats.creditOutJackpot / in * 100.0L);
    // The first 100 turns hundredths of a credit into credits, the second makes a percentage of
    // the bets.
    s.jackpotGrowth = double((long double)t.jackpotPotGrowth / 100.0L / in * 100.0L);
    return s;
}

std::vector<Table> designerTables(const Options&, const Totals& totals) {
    std::vector<Table> tables = {winTable(totals), eventTable(totals), paytableTable(totals)};
    for (Table& table : bonusTables(totals))
        tables.push_back(std::move(table));
    return tables;
}

std::string formatText(const RunResult& r) {
    const Options& o = r.options;
    const Totals& t = r.totals;
    const Summary s = summarize(o, t);
    const uint64_t n = t.stats.hands;
    const int price = playedLines(o) * playedBet(o);
    std::ostringstream out;
    for (const std::string& line : statsReport(t.stats))
        out << line << '\n';
    out << "\n== Payout summary: " << n << " spins, " << playedLines(o) << " lines, bet "
        << playedBet(o) << ", seed " << o.seed << ", blocks of " << o.blockSpins << " spins";
    if (o.warmupSpins != 0) out << " after " << o.warmupSpins << " uncounted";
    if (o.shard.count > 1) out << ", shard " << shardName(o.shard);
    out << " ==\n";
    out << "return to player      " << fixed(s.rtp, 3) << " %  (95 % CI " << fixed(s.rtpLow, 3)
        << " .. " << fixed(s.rtpHigh, 3) << " %)\n";
    out << "jackpots paid         " << fixed(s.jackpotPaid, 3)
        << " % of the bets, and their pots grew " << fixed(s.jackpotGrowth, 3)
        << " % (counted in the return)\n";
    out << "hit frequency         " << fixed(s.hitFrequency, 3) << " % of spins\n";
    out << "std dev of return     " << fixed(s.stdDevReturn, 3) << " bet prices per spin\n";
    out << "volatility index      " << fixed(s.volatilityIndex, 3) << "\n";
    out << "largest win           " << t.largestWin << " credits ("
        << fixed(double(t.largestWin) / price, 1) << " x the bet)\n";
    out << "grid draws per spin   " << fixed(s.drawsPerSpin, 4) << '\n';
    // Bonus 4 is swapped by its name for the six-range version, so renaming that table in
    // bonusTables would print all 301 bases here.
    for (const Table& table : designerTables(o, t))
        printTable(out, table.name == "bonus4" ? bonus4Ranges(t) : table);
    out << '\n';
    if (r.interrupted())
        out << "interrupted: " << n << " of " << shardSpins(o) << " spins played\n";
    if (t.playFailed) out << "warning: the engine refused a spin; the run stopped early\n";
    out << "speed                 " << fixed(r.seconds > 0 ? double(n) / r.seconds : 0, 0)
        << " spins per second\n";
    return out.str();
}

std::string formatJson(const RunResult& r) {
    const Summary s = summarize(r.options, r.totals);
    const uint64_t n = r.totals.stats.hands;
    const int price = playedLines(r.options) * playedBet(r.options);
    Json json{
        {"format", kResultsFormat},
        {"version", r.version.empty() ? version() : r.version},
        {"build",
         {{"commit", r.build.commit}, {"sources", r.build.sources}, {"rules", r.build.rules}}},
        {"settings", settingsJson(r.options)},
        {"shard", {{"index", r.options.shard.index}, {"count", r.options.shard.count}}},
        {"interrupted", r.interrupted()},
        {"counts", countsJson(r.totals)},
        {"figures",
         {{"rtp_percent", s.rtp},
          {"rtp_ci95_percent", {s.rtpLow, s.rtpHigh}},
          {"jackpot_paid_percent", s.jackpotPaid},
          {"jackpot_pot_growth_percent", s.jackpotGrowth},
          {"hit_frequency_percent", s.hitFrequency},
          {"return_std_dev", s.stdDevReturn},
          {"volatility_index", s.volatilityIndex},
          {"largest_win_times_bet", double(r.totals.largestWin) / price},
          {"grid_draws_per_spin", s.drawsPerSpin}}},
        {"threads", r.options.threads},
        {"seconds", r.seconds},
        {"spins_per_second", r.seconds > 0 ? double(n) / r.seconds : 0.0}};
    return json.dump(1) + "\n";
}

std::optional<std::string> writeCsv(const std::string& dir, const RunResult& r) {
    std::error_code error;
    // A folder that already exists is no error, so the error code is tested and not the returned
    // flag, which is false in that case too.
    std::filesystem::create_directories(dir, error);
    if (error) return "--csv: cannot make the folder " + shown(dir) + ": " + error.message();
    for (const Table& table : designerTables(r.options, r.totals)) {
        const std::filesystem::path file = std::filesystem::path(dir) / (table.name + ".csv");
        std::ofstream out(file);
        // Cells are written as they are, without quotes, so no heading or cell may hold a comma, a
        // quote or a line break; the names built above have none.
        auto writeRow = [&out](const std::vector<std::string>& cells) {
            for (std::size_t c = 0; c < cells.size(); ++c)
                out << (c ? "," : "") << cells[c];
            out << '\n';
        };
        writeRow(table.columns);
        for (const auto& row : table.rows)
            writeRow(row);
        // Closing flushes what is still buffered, so the test after it catches a disk that filled
        // up at the end as well as a file that never opened. The first failure stops the export
        // and leaves the files already written.
        out.close();
        if (!out) return "--csv: cannot write " + shown(file.string());
    }
    return std::nullopt;
}

}  // namespace selva::sim
