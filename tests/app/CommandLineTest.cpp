// The game's command line: every flag, and a clear error for each kind of bad input.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace selva::app {
namespace {

// Argument lists go through parseCommandLine, which answers with either filled options or no
// options and an error text; the tests check both outcomes and then the help text. A good list
// must set each field it names, and an empty list must still succeed and leave the checked fields
// off or empty. Error texts are compared whole, so a change of wording in the parser has to be
// made here too.
TEST(CommandLine, ReadsEveryFlag) {
    const CommandLine line = parseCommandLine(
        {"--headless", "--seconds",    "2.5",        "--data-dir", "saves",        "--lang",
         "pt",         "--seed",       "42",         "--no-ads",   "--fullscreen", "--size",
         "800x450",    "--screenshot", "shot.png",   "--at",       "1.25",         "--script",
         "run.txt",    "--simulator",  "--dump-tree"});
    // The options are dereferenced next, so a refused list must end the test here, with the
    // parser's own reason printed.
    ASSERT_TRUE(line.options) << line.error;
    const AppOptions& o = *line.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.dataDir, "saves");
    EXPECT_EQ(o.lang, "pt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.noAds);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 450);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.screenshotAt, 1.25);
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_TRUE(o.simulator);
    EXPECT_TRUE(o.dumpTree);
    EXPECT_FALSE(o.help);

    const CommandLine plain = parseCommandLine({});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->headless);
    EXPECT_FALSE(plain.options->seconds);
    EXPECT_TRUE(plain.options->screenshot.empty());
    EXPECT_FALSE(plain.options->dumpTree);
}

TEST(CommandLine, RefusesBadInputWithOneLine) {
    // Some values are well formed and still refused: -1 and inf read as numbers but are no usable
    // duration, and 50x50 has the right shape but falls under the 100 pixel minimum. "--at 2"
    // fails only because no --screenshot comes with it.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--window"}, "unknown argument '--window'"},
        {{"--seconds"}, "--seconds: missing value"},
        {{"--seconds", "soon"}, "--seconds: not a number of seconds: 'soon'"},
        {{"--seconds", "-1"}, "--seconds: not a number of seconds: '-1'"},
        {{"--seconds", "inf"}, "--seconds: not a number of seconds: 'inf'"},
        {{"--lang", "fr"}, "--lang: must be en or pt (got 'fr')"},
        {{"--seed", "x1"}, "--seed: not a number: 'x1'"},
        {{"--data-dir", ""}, "--data-dir: empty value"},
        {{"--at", "2"}, "--at: needs --screenshot"},
        {{"--size", "800"}, "--size: not a size like 1280x720 (100 to 8192 pixels a side): '800'"},
        {{"--size", "50x50"},
         "--size: not a size like 1280x720 (100 to 8192 pixels a side): '50x50'"},
        {{"--size", "800x450x2"},
         "--size: not a size like 1280x720 (100 to 8192 pixels a side): '800x450x2'"},
    };
    for (const auto& [args, message] : cases) {
        const CommandLine line = parseCommandLine(args);
        EXPECT_FALSE(line.options) << message;
        EXPECT_EQ(line.error, message);
    }
}

TEST(CommandLine, HelpListsEveryFlag) {
    const std::string help = usageText();
    // Each flag need only appear somewhere in the text, so order and wording stay free. The list
    // is kept by hand: a new flag is checked only once added here.
    for (const char* flag : {"--headless", "--seconds", "--data-dir", "--lang", "--seed",
                             "--no-ads", "--fullscreen", "--size", "--screenshot", "--at",
                             "--script", "--simulator", "--dump-tree", "--help", "--version"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
}  // namespace selva::app
