/*
 * Turns the text after the page address's "?" into options, a forcing kind and a script path, and
 * a browser language tag into "en" or "pt". The parser walks the query pair by pair, decodes each
 * key and value, then checks the value by its key's own rule before storing it. The first pair
 * that fails ends the parse with a fresh result holding only an error, so options accepted earlier
 * in the query are dropped. Nothing is shared between calls.
 */
#include "app/WebQuery.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/DeveloperForcing.h"
#include "platform/Files.h"

namespace selva::app {
namespace {

// Gives 0 to 15 for a hex digit of either case, and -1 otherwise, which decode() takes as a broken
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form encoding: "+" is a space, "%41" is "A". A broken escape is no text at all.
std::optional<std::string> decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%4" at the end gives -1 here, and then the
            // next line does not read past the end.
            const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
            if (low < 0) return std::nullopt;
            // For "%41" this is 4 * 16 + 1 = 65, "A"; the loop's own step and the two added below
            // pass all three characters.
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A path on the page's own site: letters, digits, "-", "_", "." and "/" between names; no
// scheme, no host, no way up.
bool isSitePath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/')
        return false;
    const bool plain = std::all_of(path.begin(), path.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/';
    });
    if (!plain || path.find("//") != std::string::npos) return false;
    // Checks each name between slashes: "a/../b" is refused at its second name, while "a..b"
    // passes because only a whole name of one or two dots counts.
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name(path.data() + start, end - start);
        if (name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : ", ") + word;
    return out;
}

}  // namespace

WebQuery parseWebQuery(std::string_view query) {
    WebQuery result;
    AppOptions& o = result.options;
    // Builds a new WebQuery instead of returning the half-filled one, so the caller gets default
    // options beside the error.
    auto fail = [](const std::string& reason) {
        WebQuery failed;
        failed.error = "The address's options are not understood: " + reason +
                       ". Known: no-ads, seed=N, lang=en or pt, force=KIND, script=FILE.";
        return failed;
    };
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // The pair is split before it is decoded, so "%26" and "%3D" can stand for "&" and "="
        // inside a value.
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;  // "?a&&b" and a trailing "&" are harmless
        const std::size_t eq = pair.find('=');
        const std::optional<std::string> key = decode(pair.substr(0, eq));
        const std::optional<std::string> value =
            decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
        if (!key || !value)
            return fail("a broken %-escape in '" + platform::cutShort(std::string(pair)) + "'");
        const bool hasValue = eq != std::string_view::npos;
        if (*key == "no-ads") {
            if (hasValue && !value->empty() && *value != "1")
                return fail("no-ads takes no value (got '" + platform::cutShort(*value) + "')");
            o.noAds = true;
        } else if (!hasValue || value->empty()) {
            return fail(*key == "seed" || *key == "lang" || *key == "force" || *key == "script"
                            ? *key + " needs a value"
                            : "unknown option '" + platform::cutShort(*key) + "'");
        } else if (*key == "seed") {
            uint64_t seed = 0;
            const char* end = value->data() + value->size();
            // The whole value must be digits that fit 64 bits: "7x" stops before the end, and "-1"
            // or too large a number sets the error code.
            const auto [ptr, ec] = std::from_chars(value->data(), end, seed);
            if (ec != std::errc() || ptr != end)
                return fail("seed is not a number: '" + platform::cutShort(*value) + "'");
            o.seed = seed;
        } else if (*key == "lang") {
            if (*value != "en" && *value != "pt")
                return fail("lang must be en or pt (got '" + platform::cutShort(*value) + "')");
            o.lang = *value;
        } else if (*key == "force") {
            const std::vector<std::string>& kinds = forcingKinds();
            if (std::find(kinds.begin(), kinds.end(), *value) == kinds.end())
                return fail("force must be one of " + joined(kinds) + " (got '" +
                            platform::cutShort(*value) + "')");
            result.force = *value;
        } else if (*key == "script") {
            // The value is already decoded here, so "%2E%2E" is checked as "..".
            if (!isSitePath(*value))
                return fail("script must be a file of this site, like tests/spin.txt (got '" +
                            platform::cutShort(*value) + "')");
            result.script = *value;
        } else {
            return fail("unknown option '" + platform::cutShort(*key) + "'");
        }
    }
    return result;
}

std::string languageFromBrowser(std::string_view tag) {
    if (tag.size() < 2 || std::tolower(static_cast<unsigned char>(tag[0])) != 'p' ||
        std::tolower(static_cast<unsigned char>(tag[1])) != 't')
        return "en";
    // The two letters must be the whole language part: "pt-BR" gives "pt", but "ptx" gives "en".
    return tag.size() == 2 || tag[2] == '-' || tag[2] == '_' ? "pt" : "en";
}

}  // namespace selva::app
