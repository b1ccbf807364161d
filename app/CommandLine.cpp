/*
 * Turns the argument list into either a filled AppOptions or one line of error, and holds the
 * texts for --help and --version. parseCommandLine walks the arguments once from left to right,
 * takes a flag by itself and other options with the argument after them, and hands numbers and
 * sizes to the small parsers, which answer nullopt for text they refuse. The first mistake ends
 * the parse. Nothing is printed or acted on here: that is left to the caller.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "common/Numbers.h"
#include "platform/Files.h"

namespace selva::app {
namespace {

// The whole text must be used up, so "5" gives 5 while "5s" gives nullopt. The finite check is
// needed beside value < 0 because a NaN would pass that one: comparisons with it are false.
std::optional<double> parseSeconds(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = parseDouble(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// "1280x720": both sides from 100 to 8192 pixels.
std::optional<std::pair<int, int>> parseSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int w = 0, h = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars needs at least one digit, skips no spaces and stops at the first character it
    // cannot use. Asking each number to end exactly at its border therefore refuses "x720",
    // "1280x", "1280 x720" and "1280x720x2".
    const auto first = std::from_chars(begin, begin + x, w);
    const auto second = std::from_chars(begin + x + 1, end, h);
    if (first.ec != std::errc() || first.ptr != begin + x || second.ec != std::errc() ||
        second.ptr != end) {
        return std::nullopt;
    }
    // Negative sides end here too, as from_chars reads a minus sign into an int: "-200x300" parses
    // as -200 and 300.
    if (w < 100 || h < 100 || w > 8192 || h > 8192) return std::nullopt;
    return std::pair{w, h};
}

// Takes decimal digits only, up to the largest 64-bit value. A minus sign is refused because the
// target is unsigned, and a number too large comes back as an error from from_chars, not wrapped
// round.
std::optional<uint64_t> parseSeed(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

const char* gameVersion() {
    return SELVA_VERSION;
}

// The defaults, languages and forcing names are written out by hand, so a change to AppOptions,
// the parser or forcingKinds must be repeated here.
std::string usageText() {
    return "usage: selva [options]\n"
           "\n"
           "Selva Slots, a jungle-temple video slot game.\n"
           "  --headless            no window and no sound device; fixed 1/60 s steps, as fast as "
           "possible\n"
           "  --seconds S           end the run after S seconds of game time\n"
           "  --data-dir DIR        keep the saved game and the log in DIR\n"
           "                        (default: $XDG_DATA_HOME/selva or ~/.local/share/selva)\n"
           "  --lang en|pt          the language of the texts (default: from the system locale)\n"
           "  --seed N              fix every random draw, for reproducible runs\n"
           "  --no-ads              show no advertisements\n"
           "  --fullscreen          start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --size WxH            the window size, or the headless picture size (default "
           "1280x720)\n"
           "  --screenshot FILE     save a PNG of the screen...\n"
           "  --at SECONDS          ...at this game time (default 0)\n"
           "  --script FILE         timed input, one action a line, AT in seconds of game time:\n"
           "                          AT click PATH       press and release on that object\n"
           "                          AT tap [X Y]        press and release at X Y of the 800 x "
           "450\n"
           "                                              design, or where no button is\n"
           "                          AT key NAME         a key press, e.g. Space\n"
           "                          AT force KIND       the next spin lands in KIND: BONUS1, "
           "BONUS2,\n"
           "                                              BONUS4, BONUS5, BONUS6, JACKPOT (25 "
           "lines at\n"
           "                                              bet 2 or more) or SENA (covers a "
           "number)\n"
           "                          AT tree             the live object tree into the log\n"
           "                          AT screenshot FILE | AT quit   (# starts a comment)\n"
           "  --simulator           the spin button measures the payout instead of spinning\n"
           "  --dump-tree           print the live object tree when the run ends (names, active\n"
           "                        flags, positions, components; the script's \"AT tree\" logs "
           "it)\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

// Options may come in any order, and the later of two values for the same option wins. --help and
// --version are only noted, so a bad argument after them still fails the parse.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    AppOptions o;
    auto fail = [](std::string message) { return CommandLine{std::nullopt, std::move(message)}; };
    bool atGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        if (arg == "--no-ads") {
            o.noAds = true;
            continue;
        }
        if (arg == "--fullscreen") {
            o.fullscreen = true;
            continue;
        }
        if (arg == "--simulator") {
            o.simulator = true;
            continue;
        }
        if (arg == "--dump-tree") {
            o.dumpTree = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }

        const bool takesValue = arg == "--seconds" || arg == "--data-dir" || arg == "--lang" ||
                                arg == "--seed" || arg == "--screenshot" || arg == "--at" ||
                                arg == "--script" || arg == "--size";
        if (!takesValue) return fail("unknown argument '" + platform::cutShort(arg) + "'");
        if (i + 1 >= args.size()) return fail(platform::cutShort(arg) + ": missing value");
        // The next argument is taken whatever it looks like, and i moves past it: "--data-dir
        // --headless" names a folder called --headless and leaves headless off.
        const std::string& value = args[++i];

        if (arg == "--seconds" || arg == "--at") {
            const auto seconds = parseSeconds(value);
            if (!seconds)
                return fail(arg + ": not a number of seconds: '" + platform::cutShort(value) + "'");
            if (arg == "--seconds") {
                o.seconds = *seconds;
            } else {
                o.screenshotAt = *seconds;
                atGiven = true;
            }
        } else if (arg == "--seed") {
            o.seed = parseSeed(value);
            if (!o.seed) return fail("--seed: not a number: '" + platform::cutShort(value) + "'");
        } else if (arg == "--size") {
            const auto size = parseSize(value);
            if (!size)
                return fail("--size: not a size like 1280x720 (100 to 8192 pixels a side): '" +
                            platform::cutShort(value) + "'");
            o.width = size->first;
            o.height = size->second;
            o.sizeGiven = true;
        } else if (arg == "--lang") {
            if (value != "en" && value != "pt")
                return fail("--lang: must be en or pt (got '" + platform::cutShort(value) + "')");
            o.lang = value;
        } else if (value.empty()) {
            // An empty text must stop here, because in AppOptions it means "not given": an empty
            // --data-dir would quietly use the player's own folder.
            return fail(arg + ": empty value");
        } else if (arg == "--data-dir") {
            o.dataDir = value;
        } else if (arg == "--screenshot") {
            o.screenshot = value;
        } else {
            o.script = value;
        }
    }
    // Checked after the loop because --at may come before --screenshot. The flag is needed since
    // "--at 0" leaves screenshotAt equal to its default.
    if (atGiven && o.screenshot.empty()) return fail("--at: needs --screenshot");
    return {o, ""};
}

}  // namespace selva::app
