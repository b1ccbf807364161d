// The browser page's query string and language: every option, and a clear error for each kind
// of bad input, with the defaults kept so the page still plays.
#include <gtest/gtest.h>

#include "app/WebQuery.h"

namespace selva::app {
namespace {

TEST(WebQuery, ReadsEveryOption) {
    const WebQuery q =
        parseWebQuery("?no-ads&seed=42&lang=pt&force=BONUS1&script=tests/spin-one.txt");
    // Stops the test at a refused query, so its error is reported once instead of as a failure of
    // each field below.
    ASSERT_TRUE(q.ok()) << q.error;
    EXPECT_TRUE(q.options.noAds);
    EXPECT_EQ(q.options.seed, 42u);
    EXPECT_EQ(q.options.lang, "pt");
    EXPECT_EQ(q.force, "BONUS1");
    EXPECT_EQ(q.script, "tests/spin-one.txt");
    // The page's own fields are left to the page.
    EXPECT_FALSE(q.options.headless);
    // The address's script lands in q.script; options has a field of the same name, and filling
    // that one as well would fail here.
    EXPECT_TRUE(q.options.script.empty());
}

TEST(WebQuery, AnEmptyOrPlainAddressGivesTheDefaults) {
    // Stray separators leave only empty pieces: "&&" must be skipped over, not refused as an
    // unknown option with an empty name.
    for (const char* query : {"", "?", "?&", "&&"}) {
        const WebQuery q = parseWebQuery(query);
        EXPECT_TRUE(q.ok()) << query << ": " << q.error;
        EXPECT_FALSE(q.options.noAds) << query;
        EXPECT_FALSE(q.options.seed) << query;
        // Tests that no language was set at all, which differs from one set to empty text.
        EXPECT_FALSE(q.options.lang) << query;
        EXPECT_TRUE(q.force.empty() && q.script.empty()) << query;
    }
}

// Names are decoded as well as values: %70 is 'p', %2D is '-' and %37 is '7', giving lang=pt,
// no-ads=1 and seed=7. The leading '?' is optional, and no-ads accepts "1" although "yes" is
// refused below.
TEST(WebQuery, DecodesFormEscapes) {
    const WebQuery q = parseWebQuery("lang=%70t&no%2Dads=1&seed=%37");
    ASSERT_TRUE(q.ok()) << q.error;
    EXPECT_EQ(q.options.lang, "pt");
    EXPECT_TRUE(q.options.noAds);
    EXPECT_EQ(q.options.seed, 7u);
}

TEST(WebQuery, EachWrongOptionIsNamedAndTheDefaultsAreKept) {
    const struct {
        const char* query;
        // A fragment looked for anywhere in the error, so the wording around it may change freely.
        const char* mentions;
    } cases[] = {
        {"?utm_source=mail", "unknown option 'utm_source'"},
        {"?seed=12ab", "seed is not a number: '12ab'"},
        {"?seed=-1", "seed is not a number"},
        {"?seed=99999999999999999999999", "seed is not a number"},
        {"?seed", "seed needs a value"},
        {"?lang=", "lang needs a value"},
        {"?lang=fr", "lang must be en or pt (got 'fr')"},
        {"?force=bonus1", "force must be one of BONUS1"},
        {"?no-ads=yes", "no-ads takes no value"},
        {"?script=../secret.txt", "script must be a file of this site"},
        {"?script=/etc/passwd", "script must be a file of this site"},
        {"?script=https://elsewhere.example/run.txt", "script must be a file of this site"},
        {"?script=%2F%2Felsewhere.example/run.txt", "script must be a file of this site"},
        {"?script=tests//run.txt", "script must be a file of this site"},
        {"?script=tests/./run.txt", "script must be a file of this site"},
        {"?lang=p%7", "a broken %-escape"},
        {"?seed=1&lang=%zz", "a broken %-escape"},
    };
    // Paths have to be judged after decoding: %2F%2F becomes "//", which a browser resolves to
    // another host. The 23-digit seed exceeds even 64 bits and must be refused, not wrapped.
    for (const auto& c : cases) {
        const WebQuery q = parseWebQuery(c.query);
        EXPECT_FALSE(q.ok()) << c.query;
        EXPECT_NE(q.error.find(c.mentions), std::string::npos) << c.query << ": " << q.error;
        // Whatever the mistake, the message also lists the accepted options.
        EXPECT_NE(q.error.find("Known: no-ads"), std::string::npos) << c.query;
        // Nothing of a wrong address is half taken.
        EXPECT_FALSE(q.options.seed) << c.query;
        // In "?seed=1&lang=%zz" the seed is valid and comes first, yet the later broken escape
        // must leave it unset too.
        EXPECT_FALSE(q.options.lang) << c.query;
        EXPECT_TRUE(q.force.empty() && q.script.empty()) << c.query;
    }
}

// "pt" counts alone or before '-' or '_', in either letter case. "ptx" has no separator and
// "es-pt" has it in the wrong place, so both fall back to "en", as does an empty tag.
TEST(WebQuery, EveryPortugueseTagIsPortuguese) {
    const struct {
        const char* tag;
        const char* language;
    } cases[] = {
        {"pt", "pt"},    {"pt-BR", "pt"}, {"pt-PT", "pt"}, {"PT-br", "pt"},
        {"pt_AO", "pt"}, {"en-US", "en"}, {"en", "en"},    {"fr-FR", "en"},
        {"", "en"},      {"p", "en"},     {"ptx", "en"},   {"es-pt", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageFromBrowser(c.tag), c.language) << c.tag;
}

}  // namespace
}  // namespace selva::app
