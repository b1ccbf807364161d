/*
 * Reads shards' JSON results back, checks them and adds them into the result of the whole run; it
 * also writes, sums and draws the progress of running shards. A ShardSource hands over one file at
 * a time, either from texts in memory or from paths, folders and lists. Each file is parsed and
 * its counts checked against its own settings before it is compared with the first shard and
 * added. The parsing helpers throw, and parseShardJson turns that into an error text. A source
 * returns false both at its end and on failure, so the merge must look at the error string
 * afterwards.
 */
#include "tools/sim/Shards.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace selva::sim {
namespace {

using Json = nlohmann::ordered_json;
using u128 = unsigned __int128;

// Any one prize is credited to an unsigned 32-bit credit, so none can be larger.
constexpr u128 kMaxPrize = 0xffffffffu;
// In bytes, with 200 itself still allowed. The version and build texts are repeated in the merge's
// error messages, so this also keeps those short.
constexpr std::size_t kMaxTextField = 200;

// Thrown by the helpers below for a file that parses as JSON but does not fit. It derives from
// std::runtime_error so that parseShardJson's handler for std::exception catches it together with
// the JSON library's own type errors.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reference points into `object`, so it must not outlive it. The object test comes first so
// that a list or number in an object's place gives a message naming the key that was wanted.
const Json& field(const Json& object, const char* key) {
    if (!object.is_object()) throw Bad(std::string("an object expected around ") + key);
    const auto found = object.find(key);
    if (found == object.end()) throw Bad(std::string(key) + " is missing");
    return *found;
}

// Both bounds are inclusive; passing the same value for `low` and `high` demands exactly that
// value. The parser marks only whole numbers without a minus sign that fit 64 bits as unsigned, so
// -1, 1.0 and 2^64 are all refused, while 2^64 - 1 is read without rounding.
uint64_t unsignedField(const Json& object, const char* key, uint64_t low, uint64_t high) {
    const Json& value = field(object, key);
    if (!value.is_number_unsigned() || value.get<uint64_t>() < low ||
        value.get<uint64_t>() > high) {
        // The offending value may be a whole object or a long string, so only its first 40
        // characters go into the message.
        throw Bad(std::string(key) + " is " + value.dump().substr(0, 40) +
                  ", not a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high));
    }
    return value.get<uint64_t>();
}

std::string textField(const Json& object, const char* key) {
    const Json& value = field(object, key);
    if (!value.is_string() || value.get_ref<const std::string&>().size() > kMaxTextField)
        throw Bad(std::string(key) + " is not a short text");
    return value.get<std::string>();
}

// The 128-bit sums travel as quoted decimals because the JSON library's integers stop at 64 bits.
// Digits only: a sign is refused here and handled by the caller. "407" builds up as 4, 40, 407;
// leading zeros are accepted, and the length limit means the loop cannot overflow.
std::optional<u128> fromDecimal(const std::string& text) {
    if (text.empty() || text.size() > 38) return std::nullopt;  // below 10^38 < 2^127
    u128 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    return value;
}

// The list must have exactly N items, since a missing or extra one would shift what each position
// counts. `high` bounds each single number, at any depth of nesting. Items before a bad one are
// already stored when this throws, so `out` is usable only after a normal return.
template <class T, std::size_t N>
void listField(const Json& object, const char* key, std::array<T, N>& out, uint64_t high) {
    const Json& list = field(object, key);
    if (!list.is_array() || list.size() != N)
        throw Bad(std::string(key) + ": a list of " + std::to_string(N) + " expected");
    for (std::size_t i = 0; i < N; ++i) {
        if constexpr (std::is_arithmetic_v<T>) {
            if (!list[i].is_number_unsigned() || list[i].get<uint64_t>() > high)
                throw Bad(std::string(key) + ": item " + std::to_string(i) +
                          " is not a count up to " + std::to_string(high));
            out[i] = T(list[i].get<uint64_t>());
        } else {
            // For an array of arrays the inner list is wrapped in an object under the same key, so
            // the same function can read it and its errors still name the field from the file.
            Json inner = Json::object();
            inner[key] = list[i];
            listField(inner, key, out[i], high);
        }
    }
}

// Summed in 128 bits because the items are bounded one by one, not together: a 64-bit sum could
// wrap round to just the number the caller expects.
template <std::size_t N>
u128 total(const std::array<uint64_t, N>& counts) {
    u128 sum = 0;
    for (uint64_t c : counts)
        sum += c;
    return sum;
}

void require(bool holds, const std::string& what) {
    if (!holds) throw Bad(what);
}

// The counts, each within what `hands` spins in `blocks` blocks at `price` can produce.
Totals countsFromJson(const Json& c, uint64_t hands, uint64_t blocks, uint64_t price) {
    Totals t;
    PlayStats& s = t.stats;
    const uint64_t h = hands;
    // `hands` and `blocks` were already read and bounded by resultFromJson, so here they only have
    // to match themselves. The credit taken in leaves no freedom either: 1000 spins at a price of
    // 50 must show exactly 50000.
    s.hands = unsignedField(c, "hands", h, h);
    t.blocks = unsignedField(c, "blocks", blocks, blocks);
    s.creditIn = int64_t(unsignedField(c, "credit_in", h * price, h * price));
    // The credits are held as signed 64-bit numbers, so this limit keeps the casts below from
    // turning a large value negative.
    const uint64_t maxOut = uint64_t(INT64_MAX);
    s.creditOut = int64_t(unsignedField(c, "credit_out", 0, maxOut));
    s.creditOutSlot = int64_t(unsignedField(c, "credit_out_slot", 0, maxOut));
    s.countJackpot = int64_t(unsignedField(c, "count_jackpot", 0, h));
    s.creditOutJackpot = int64_t(unsignedField(c, "credit_out_jackpot", 0, maxOut));
    s.countSena = int64_t(unsignedField(c, "count_sena", 0, h));
    s.creditOutSena = int64_t(unsignedField(c, "credit_out_sena", 0, maxOut));
    listField(c, "count_bonus", s.countBonus, h);
    listField(c, "credit_out_bonus", s.creditOutBonus, maxOut);
    t.hits = unsignedField(c, "hits", 0, h);
    t.jackpot1 = unsignedField(c, "jackpot1", 0, h);
    t.jackpot2 = unsignedField(c, "jackpot2", 0, h);
    // A spin draws the grid at least once and at most kDrawLimit + 1 times. The upper bound is
    // first worked out in 128 bits and capped at the largest signed value, so the 64-bit product
    // is used only when it fits.
    t.gridDraws = unsignedField(
        c, "grid_draws", h,
        uint64_t(u128(h) * (Slot::kDrawLimit + 1) > maxOut ? maxOut : h * (Slot::kDrawLimit + 1)));
    t.largestWin = int64_t(unsignedField(c, "largest_win", 0, uint64_t(4 * kMaxPrize)));
    listField(c, "win_ranges", t.winRanges, h);
    listField(c, "line_row_hits", t.lineRowHits, h);
    listField(c, "column_row_hits", t.columnRowHits, h);
    listField(c, "bonus1_good_suns", t.bonus1GoodSuns, h);
    listField(c, "bonus1_suns", t.bonus1Suns, 12 * h);
    listField(c, "bonus2_outcomes", t.bonus2Outcomes, h);
    listField(c, "bonus3_outcomes", t.bonus3Outcomes, h);
    listField(c, "bonus4_bases", t.bonus4Bases, h);
    listField(c, "bonus5_multipliers", t.bonus5Multipliers, h);
    listField(c, "bonus6_faces", t.bonus6Faces, h);
    const Json& failed = field(c, "play_failed");
    require(failed.is_boolean(), "play_failed is not true or false");
    t.playFailed = failed.get<bool>();

    const Json& growth = field(c, "jackpot_pot_growth");
    require(growth.is_string(), "jackpot_pot_growth is not a decimal number in quotes");
    const std::string& g = growth.get_ref<const std::string&>();
    // The sign is taken off before the digits are read. A lone "-" leaves an empty text, which
    // fromDecimal refuses, and a magnitude of at most 38 digits fits a signed 128-bit number, so
    // neither the cast nor the negation can overflow.
    const bool negative = !g.empty() && g[0] == '-';
    const auto magnitude = fromDecimal(negative ? g.substr(1) : g);
    require(magnitude.has_value(), "jackpot_pot_growth is not a decimal number");
    t.jackpotPotGrowth = negative ? -(__int128)*magnitude : (__int128)*magnitude;
    const Json& squares = field(c, "sum_win_squared");
    require(squares.is_string() && fromDecimal(squares.get<std::string>()).has_value(),
            "sum_win_squared is not a decimal number in quotes");
    t.sumWinSquared = *fromDecimal(squares.get<std::string>());

    // What the counts of one shard must agree on.
    u128 paid = u128(s.creditOutSlot) + u128(s.creditOutJackpot) + u128(s.creditOutSena);
    for (std::size_t i = 0; i < 6; ++i) {
        // Besides capping the payout, this forces it to 0 when no game was played, as 0 games
        // times any prize is 0. Bonus games are stored from 0 and named from 1, so countBonus[0]
        // belongs to bonus 1.
        require(u128(s.creditOutBonus[i]) <= u128(s.countBonus[i]) * kMaxPrize,
                "credit_out_bonus " + std::to_string(i + 1) + " is more than its games can pay");
        paid += u128(s.creditOutBonus[i]);
    }
    // Every part is at most INT64_MAX and there are nine of them, so the 128-bit sum is exact and
    // a wrapped total cannot pass as equal.
    require(paid == u128(s.creditOut), "credit_out is not the sum of its parts");
    require(u128(s.creditOutSlot) <= u128(t.hits) * kMaxPrize,
            "credit_out_slot is more than its hits can pay");
    require(u128(s.creditOutJackpot) <= u128(s.countJackpot) * kMaxPrize,
            "credit_out_jackpot is more than its jackpots can pay");
    require(u128(s.creditOutSena) <= u128(s.countSena) * kMaxPrize,
            "credit_out_sena is more than its sena prizes can pay");
    require(t.jackpot1 + t.jackpot2 == uint64_t(s.countJackpot),
            "jackpot1 and jackpot2 do not add up to count_jackpot");
    // Each spin falls in exactly one range, spins without a win included, so the ranges must
    // account for all the hands.
    require(total(t.winRanges) == h, "win_ranges do not add up to hands");
    require(total(t.lineRowHits) <= u128(h) * SlotDefs::kPaylines,
            "line_row_hits are more than the lines played");
    require(total(t.columnRowHits) <= u128(h) * SlotDefs::kColumns,
            "column_row_hits are more than the columns played");
    require(total(t.bonus1GoodSuns) == u128(s.countBonus[0]),
            "bonus1_good_suns do not add up to the games of bonus 1");
    require(total(t.bonus1Suns) <= u128(s.countBonus[0]) * 12,
            "bonus1_suns are more than 12 a game");
    // The outcomes of bonus 2 and 3 are split over five positions, and each game is counted in one
    // cell only. The positions are therefore added up before they are compared with the number of
    // games.
    u128 frogs2 = 0, frogs3 = 0;
    for (std::size_t pos = 0; pos < 5; ++pos) {
        frogs2 += total(t.bonus2Outcomes[pos]);
        frogs3 += total(t.bonus3Outcomes[pos]);
    }
    require(frogs2 == u128(s.countBonus[1]),
            "bonus2_outcomes do not add up to the games of bonus 2");
    require(frogs3 == u128(s.countBonus[2]),
            "bonus3_outcomes do not add up to the games of bonus 3");
    require(total(t.bonus4Bases) == u128(s.countBonus[3]),
            "bonus4_bases do not add up to the games of bonus 4");
    require(total(t.bonus5Multipliers) == u128(s.countBonus[4]),
            "bonus5_multipliers do not add up to the games of bonus 5");
    require(total(t.bonus6Faces) == u128(s.countBonus[5]),
            "bonus6_faces do not add up to the games of bonus 6");
    require(t.bonus5Multipliers[0] == 0 && t.bonus6Faces[0] == 0, "a wheel or die reads 0");
    // There is a largest win exactly when something was paid, and one spin cannot have paid more
    // than the whole run.
    require((t.largestWin > 0) == (s.creditOut > 0) && u128(t.largestWin) <= u128(s.creditOut),
            "largest_win does not fit credit_out");
    // Each spin pays at most largest_win, so its square is at most largest_win^2.
    const u128 largest = u128(t.largestWin);
    // The largest win occurs at least once, which gives the lower bound. With 3 spins and a
    // largest win of 5 the sum must lie from 25 to 75; wins of 5, 2 and 0 give 29. For a shard
    // without spins both bounds are 0.
    require(t.sumWinSquared >= largest * largest && t.sumWinSquared <= largest * largest * h,
            "sum_win_squared does not fit largest_win and hands");
    // The pots grow by the price each spin (in hundredths, each of two), and a hit takes out
    // at most what a pot can hold.
    require(t.jackpotPotGrowth <= (__int128)(u128(h) * price * 2) &&
                t.jackpotPotGrowth >=
                    -(__int128)(u128(blocks + uint64_t(s.countJackpot)) * 2 * kMaxPrize),
            "jackpot_pot_growth is more than the pots can hold");
    return t;
}

// Returns the first setting that differs, with `b`'s value named first: seeds 7 in `a` and 9 in
// `b` give "seed 9 against 7". Lines and bet are compared as played, not as stored in the options.
// Threads are left out because they do not change the counts, and the caller compares the shard
// count itself.
std::optional<std::string> settingsDiffer(const Options& a, const Options& b) {
    const std::pair<const char*, std::pair<uint64_t, uint64_t>> settings[] = {
        {"seed", {a.seed, b.seed}},
        {"spins", {a.spins, b.spins}},
        {"block_spins", {a.blockSpins, b.blockSpins}},
        {"warmup_spins", {a.warmupSpins, b.warmupSpins}},
        {"lines", {uint64_t(playedLines(a)), uint64_t(playedLines(b))}},
        {"bet", {uint64_t(playedBet(a)), uint64_t(playedBet(b))}}};
    for (const auto& [name, values] : settings) {
        if (values.first != values.second) {
            return std::string(name) + " " + std::to_string(values.second) + " against " +
                   std::to_string(values.first);
        }
    }
    return std::nullopt;
}

// Adds `from` into `into`, or false when a sum would overflow.
template <class T>
bool addInto(T& into, const T& from) {
    // The wrapped sum is stored even on overflow, so after a false return `into` is spoiled and
    // has to be thrown away.
    return !__builtin_add_overflow(into, from, &into);
}

// Adds item by item and stops at the first overflow, leaving the earlier items already added.
template <class T, std::size_t N>
bool addInto(std::array<T, N>& into, const std::array<T, N>& from) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!addInto(into[i], from[i])) return false;
    }
    return true;
}

// The && chains stop at the first sum that overflows, so on false some fields are added and others
// not; mergeShards then drops the whole result. A counter newly added to Totals must be added here
// too, or the merged run would silently keep only its starting value.
bool addChecked(Totals& into, const Totals& from) {
    PlayStats& s = into.stats;
    const PlayStats& f = from.stats;
    bool ok = addInto(s.hands, f.hands) && addInto(s.creditIn, f.creditIn) &&
              addInto(s.creditOut, f.creditOut) && addInto(s.creditOutSlot, f.creditOutSlot) &&
              addInto(s.countJackpot, f.countJackpot) &&
              addInto(s.creditOutJackpot, f.creditOutJackpot) &&
              addInto(s.countSena, f.countSena) && addInto(s.creditOutSena, f.creditOutSena) &&
              addInto(s.countBonus, f.countBonus) && addInto(s.creditOutBonus, f.creditOutBonus);
    ok = ok && addInto(into.hits, from.hits) && addInto(into.jackpot1, from.jackpot1) &&
         addInto(into.jackpot2, from.jackpot2) && addInto(into.gridDraws, from.gridDraws) &&
         addInto(into.blocks, from.blocks) &&
         addInto(into.jackpotPotGrowth, from.jackpotPotGrowth) &&
         addInto(into.sumWinSquared, from.sumWinSquared) &&
         addInto(into.winRanges, from.winRanges) && addInto(into.lineRowHits, from.lineRowHits) &&
         addInto(into.columnRowHits, from.columnRowHits) &&
         addInto(into.bonus1GoodSuns, from.bonus1GoodSuns) &&
         addInto(into.bonus1Suns, from.bonus1Suns) && addInto(into.bonus4Bases, from.bonus4Bases) &&
         addInto(into.bonus5Multipliers, from.bonus5Multipliers) &&
         addInto(into.bonus6Faces, from.bonus6Faces);
    for (std::size_t pos = 0; ok && pos < 5; ++pos)
        ok = addInto(into.bonus2Outcomes[pos], from.bonus2Outcomes[pos]) &&
             addInto(into.bonus3Outcomes[pos], from.bonus3Outcomes[pos]);
    // The largest win is a maximum over spins, so the shards' values are compared, not added: 40
    // and 25 merge to 40. In the same way one failed shard marks the whole run as failed.
    into.largestWin = std::max(into.largestWin, from.largestWin);
    into.playFailed = into.playFailed || from.playFailed;
    return ok;
}

// The settings and the shard are read before the counts, because the limits for the counts are
// computed from them. Throws on the first thing that does not fit.
RunResult resultFromJson(const Json& json) {
    require(json.is_object(), "not a selva-sim results file");
    const auto format = json.find("format");
    require(format != json.end() && *format == kResultsFormat, "not a selva-sim results file");
    RunResult r;
    r.version = textField(json, "version");
    const Json& build = field(json, "build");
    // The braces fill BuildIdentity by position, so this order must follow the order of its
    // members.
    r.build = {textField(build, "commit"), textField(build, "sources"), textField(build, "rules")};
    const Json& settings = field(json, "settings");
    Options& o = r.options;
    o.seed = unsignedField(settings, "seed", 0, UINT64_MAX);
    o.spins = unsignedField(settings, "spins", 1, kMaxSpins);
    o.blockSpins = unsignedField(settings, "block_spins", 1, kMaxBlockSpins);
    o.warmupSpins = unsignedField(settings, "warmup_spins", 0, kMaxWarmupSpins);
    o.lines = int(unsignedField(settings, "lines", 1, 25));
    o.bet = int(unsignedField(settings, "bet", 1, 10));
    const Json& shard = field(json, "shard");
    o.shard.count = unsignedField(shard, "count", 1, kMaxShards);
    // The count has to be read first, as it sets the limit here: of 4 shards the index runs from 0
    // to 3. The count is at least 1, so the subtraction cannot wrap. mergeShards relies on this
    // range when it indexes its list of shards seen.
    o.shard.index = unsignedField(shard, "index", 0, o.shard.count - 1);
    o.threads = unsigned(unsignedField(json, "threads", 1, 1024));
    const Json& seconds = field(json, "seconds");
    require(seconds.is_number() && std::isfinite(seconds.get<double>()) &&
                seconds.get<double>() >= 0 && seconds.get<double>() < 1e12,
            "seconds is not a time");
    r.seconds = seconds.get<double>();

    // An interrupted shard played fewer spins and blocks than its share, never more.
    const Json& counts = field(json, "counts");
    const uint64_t hands = unsignedField(counts, "hands", 0, shardSpins(o));
    const uint64_t blocks = unsignedField(counts, "blocks", 0, shardBlockCount(o));
    const uint64_t price = uint64_t(playedLines(o) * playedBet(o));
    // A shard that played all its spins must also report all its blocks; only an interrupted one
    // may show fewer.
    require(hands < shardSpins(o) || blocks == shardBlockCount(o),
            "blocks is not the shard's " + std::to_string(shardBlockCount(o)));
    r.totals = countsFromJson(counts, hands, blocks, price);
    return r;
}

// Used for the entries of folders only; a path given directly or in a list may have any name. The
// comparison is exact, so "a.JSON" is passed over, and so is a file called just ".json", which
// counts as having no extension.
bool hasJsonName(const std::filesystem::path& path) {
    return path.extension() == ".json";
}

}  // namespace

// No failure to parse or check leaves here as an exception: the result is either complete or
// absent with an error text. The handler for parse_error must stand before the one for
// std::exception, its base class, which would otherwise take every case.
ShardParse parseShardJson(std::string_view text) {
    try {
        const Json json = Json::parse(text.begin(), text.end());
        return {resultFromJson(json), ""};
    } catch (const Json::parse_error&) {
        return {std::nullopt, "not a selva-sim results file (not JSON)"};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string("not a selva-sim results file (") + e.what() + ")"};
    }
}

// Sets either `text` or `error`. An empty file is a success with an empty text, and a file of
// exactly `limit` bytes is still read.
FileRead readLimitedFile(const std::string& path, std::size_t limit) {
    FileRead result;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno == EISDIR ? "not a regular file but a folder" : std::strerror(errno);
        return result;
    }
    struct stat info {};
    // The open descriptor is examined, not the path, so the file that is checked is the one that
    // is read even if the path is replaced meanwhile. `info` starts zeroed, so when fstat fails
    // the mode tests below still read a defined value.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error =
            S_ISDIR(info.st_mode) ? "not a regular file but a folder" : "not a regular file";
    } else if (uint64_t(info.st_size) > limit) {
        result.error = "larger than " + std::to_string(limit) + " bytes";
    } else {
        std::string text(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        int readError = 0;
        // A read may return fewer bytes than asked for, so this goes on until the size seen by
        // fstat is reached. A signal just repeats the read; a return of 0 before that size means
        // the file has become shorter. errno is saved at once because later calls may change it.
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readError = errno;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (done == text.size()) {
            result.text = std::move(text);
        } else {
            result.error =
                readError ? std::strerror(readError) : "the file changed while it was read";
        }
    }
    ::close(fd);
    return result;
}

// Running out is the only way this returns false, so the error text is left untouched.
bool TextShards::next(NamedText& shard, std::string&) {
    if (at >= files.size()) return false;
    shard = files[at++];
    return true;
}

// Drops a half-read list or folder as well as the position, so the next call starts again at the
// first entry.
void PathShards::rewind() {
    at = 0;
    list.reset();
    folder.reset();
}

// On success either `list` or `folder` is set, or neither, which tells nextPath that the path is a
// plain file. A path that cannot be examined also counts as a plain file: the later attempt to
// read it gives the error.
bool PathShards::open(const std::string& path, bool isList, std::string& error) {
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (isList) {
        // The list is read line by line, so it may be as long as it likes, but it must be a
        // file: a FIFO would hang the merge.
        if (code || !std::filesystem::is_regular_file(status)) {
            error = "--list: " + shown(path) + ": not a regular file";
            return false;
        }
        list = std::make_unique<std::ifstream>(path);
        listName = path;
        if (!*list) {
            error = "--list: cannot read " + shown(path);
            return false;
        }
        return true;
    }
    if (!code && std::filesystem::is_directory(status)) {
        folder.emplace(path, code);
        folderName = path;
        if (code) {
            error = shown(path) + ": cannot read the folder: " + code.message();
            return false;
        }
    }
    return true;
}

// Works from the inside out: first the open folder, then the open list, then the next entry. A
// list stays open while a folder named on one of its lines is gone through, and is continued
// afterwards. False with an empty `error` is the normal end.
bool PathShards::nextPath(std::string& path, std::string& error) {
    for (;;) {
        if (folder) {
            std::error_code code;
            while (*folder != std::filesystem::directory_iterator()) {
                const std::filesystem::path entry = (*folder)->path();
                // The path is copied before the step, because moving the iterator on invalidates
                // the entry it points to. Folders inside this one are not entered.
                folder->increment(code);
                if (code) {
                    error = shown(folderName) + ": cannot read the folder: " + code.message();
                    return false;
                }
                if (hasJsonName(entry)) {
                    path = entry.string();
                    return true;
                }
            }
            folder.reset();
        }
        if (list) {
            std::string line;
            while (std::getline(*list, line)) {
                if (line.empty()) continue;
                if (line.size() > 4096) {
                    error = "--list: " + shown(listName) + ": a line longer than 4096 characters";
                    return false;
                }
                std::error_code code;
                if (std::filesystem::is_directory(line, code)) {
                    folder.emplace(line, code);
                    folderName = line;
                    if (code) {
                        error = shown(line) + ": cannot read the folder: " + code.message();
                        return false;
                    }
                    // Leaves the line loop with the list still open; the `continue` below goes
                    // back to the top to go through this folder before the next line is read.
                    break;
                }
                path = line;
                return true;
            }
            if (folder) continue;
            // getline stops in the same way at the end of the file and on a read error, and only
            // bad() tells them apart. Without this a list that broke off would pass as a complete
            // one.
            if (list->bad()) {
                error = "--list: cannot read " + shown(listName);
                return false;
            }
            list.reset();
        }
        if (at >= entries.size()) return false;
        const Entry& entry = entries[at++];
        if (!open(entry.path, entry.isList, error)) return false;
        if (!entry.isList && !folder) {
            path = entry.path;
            return true;
        }
    }
}

bool PathShards::next(NamedText& shard, std::string& error) {
    std::string path;
    if (!nextPath(path, error)) return false;
    FileRead read = readLimitedFile(path, kMaxShardFileBytes);
    if (!read.text) {
        error = "cannot read " + shown(path) + ": " + read.error;
        return false;
    }
    shard = {path, std::move(*read.text)};
    return true;
}

// The shards may come in any order, and only one file's text is kept at a time. The first shard
// sets the version, build, settings and shard count that the others must match. Any failure ends
// the merge without a result, so there is never a partial sum.
MergeResult mergeShards(ShardSource& source) {
    auto fail = [](const std::string& message) { return MergeResult{std::nullopt, message}; };
    std::optional<RunResult> merged;
    std::string firstName;
    std::vector<bool> seen;
    NamedText file;
    std::string error;
    while (source.next(file, error)) {
        ShardParse parsed = parseShardJson(file.text);
        if (!parsed.result) return fail(file.name + ": " + parsed.error);
        const RunResult& shard = *parsed.result;
        const std::string& name = file.name;
        if (!merged) {
            merged = shard;
            // Only the first shard's identity is kept. Its totals and time are cleared because it
            // goes on through the same checks and additions as the others below, and would
            // otherwise be counted twice.
            merged->totals = {};
            merged->seconds = 0;
            firstName = name;
            seen.assign(shard.options.shard.count, false);
        }
        const RunResult& first = *merged;
        if (shard.version != first.version) {
            return fail(name + ": written by " + shard.version + ", but " + firstName + " by " +
                        first.version);
        }
        const std::pair<const char*, const std::string BuildIdentity::*> parts[] = {
            {"rules", &BuildIdentity::rules},
            {"sources", &BuildIdentity::sources},
            {"commit", &BuildIdentity::commit}};
        for (const auto& [what, part] : parts) {
            if (shard.build.*part != first.build.*part) {
                return fail(name + ": played by another build (" + what + " " +
                            shown(shard.build.*part) + " against " + shown(first.build.*part) +
                            " in " + firstName + ")");
            }
        }
        if (const auto differ = settingsDiffer(first.options, shard.options)) {
            return fail(name + ": a different run: " + *differ + " in " + firstName);
        }
        // This must come before `seen` is indexed. `seen` has the first shard's count as its size,
        // so after a first file of 4 shards, index 7 of an 8-shard run would lie outside it.
        if (shard.options.shard.count != first.options.shard.count) {
            return fail(name + ": shard " + shardName(shard.options.shard) +
                        " does not belong with " + firstName + "'s shard " +
                        shardName(first.options.shard));
        }
        // An interrupted shard is a valid file by itself, but its missing spins would leave the
        // merged run short, so it is refused here and not while parsing.
        if (shard.interrupted()) {
            return fail(name + ": shard " + shardName(shard.options.shard) +
                        " was interrupted; play it again");
        }
        const uint64_t index = shard.options.shard.index;
        if (seen[index]) {
            // Found again from the start: only the duplicate's first file is looked for.
            std::string firstFile = "an earlier file";
            // Rewinding gives up the current place in the source, which is fine since the merge
            // ends here in any case. The files come in the same order again, so the first one with
            // this index is the earlier one; if it can no longer be read, the general wording
            // stays.
            source.rewind();
            NamedText earlier;
            std::string ignored;
            while (source.next(earlier, ignored)) {
                const ShardParse again = parseShardJson(earlier.text);
                if (again.result && again.result->options.shard.index == index) {
                    firstFile = earlier.name;
                    break;
                }
            }
            return fail("shard " + shardName(shard.options.shard) +
                        " is given twice: " + firstFile + " and " + name);
        }
        seen[index] = true;
        if (!addChecked(merged->totals, shard.totals))
            return fail(name + ": the sums of the shards overflow: not shards of one run");
        merged->seconds += shard.seconds;
    }
    // The loop also ends when the source fails, so this is tested before anything else; a read
    // error would otherwise be reported as missing shards.
    if (!error.empty()) return fail(error);
    if (!merged) return fail("no shard files given");

    std::string missing;
    uint64_t missingCount = 0;
    for (uint64_t k = 0; k < seen.size(); ++k) {
        if (seen[k]) continue;
        ++missingCount;
        // The text stops growing at about 200 characters while the count goes on, so a run with
        // thousands of missing shards still gives a short message. Indexes start at 0: with 1 and
        // 3 missing of 4 it reads "shards missing of 4: 1, 3 (2 in all)".
        if (missing.size() < 200) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    }
    if (missingCount != 0) {
        if (missing.size() >= 200) missing += ", ...";
        return fail("shards missing of " + std::to_string(seen.size()) + ": " + missing + " (" +
                    std::to_string(missingCount) + " in all)");
    }
    // The result now stands for the whole run, so the first shard's number, carried along until
    // here, is reset.
    merged->options.shard = {};
    return {merged, ""};
}

void writeProgress(const std::string& path, uint64_t done, uint64_t total) {
    // Written aside and renamed over, so a reader never sees half a line. A progress file that
    // cannot be written costs the bar, not the run.
    const std::string part = path + ".part";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename
        // puts the file in place.
        std::ofstream out(part, std::ios::trunc);
        out << done << ' ' << total << '\n';
        if (!out) return;
    }
    std::error_code ignored;
    std::filesystem::rename(part, path, ignored);
}

// Adds up the spins done over the .progress files in `dir`. A file that is unreadable, longer than
// 64 bytes, malformed or has more done than its total is skipped, not reported. The ".part" files
// of writeProgress have another extension and are not counted.
ProgressSum sumProgress(const std::string& dir) {
    ProgressSum sum;
    std::error_code code;
    for (std::filesystem::directory_iterator it(dir, code), end; !code && it != end;
         it.increment(code)) {
        if (it->path().extension() != ".progress") continue;
        const FileRead read = readLimitedFile(it->path().string(), 64);
        if (!read.text) continue;
        uint64_t done = 0, total = 0;
        std::istringstream in(*read.text);
        if (in >> done >> total && done <= total) {
            sum.done += done;
            ++sum.files;
        }
    }
    return sum;
}

// The bar and percentage are capped at full, while the text shows `done` as given. Both round
// down, so neither is full before the end: 999 of 1000 gives 39 marks and 99 %. A total of 0
// counts as finished, which also avoids dividing by zero.
std::string progressLine(uint64_t done, uint64_t total, uint64_t shards) {
    constexpr int kWidth = 40;
    const double part = total ? double(std::min(done, total)) / double(total) : 1.0;
    std::string bar(std::size_t(part * kWidth), '#');
    bar.resize(kWidth, '.');
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d", int(part * 100));
    return "[" + bar + "] " + percent + " %  " + std::to_string(done) + " of " +
           std::to_string(total) + " spins, " + std::to_string(shards) +
           (shards == 1 ? " shard" : " shards") + " reporting";
}

// For files already in memory; `files` passes through the same checks as files read from paths.
MergeResult mergeShards(const std::vector<NamedText>& files) {
    TextShards source(files);
    return mergeShards(source);
}

}  // namespace selva::sim
