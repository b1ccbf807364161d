// The how-to pages: three of them in both languages, paged with the buttons and the arrow keys,
// reached from the prize list and back to it.
#include <gtest/gtest.h>

#include "shell/HowToPlay.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

// The page texts are checked as data first, then the screen is driven through a whole game in each
// language. A page's body holds both languages in one string, English before the bar and
// Portuguese after it. The screen test follows the page number and title through clicks and keys,
// and ends on the prize list.
TEST(HowToPages, SayWhatTheJackpotsAndTheSenaNeedInBothLanguages) {
    const auto& pages = howToPages();
    const auto says = [](const char* bilingual, const char* en, const char* pt) {
        const std::string both = bilingual;
        // A failed ASSERT leaves only this lambda, so the other pages are still checked.
        const auto bar = both.find('|');
        ASSERT_NE(bar, std::string::npos) << both;
        EXPECT_NE(both.substr(0, bar).find(en), std::string::npos) << both.substr(0, bar);
        EXPECT_NE(both.substr(bar + 1).find(pt), std::string::npos) << both.substr(bar + 1);
    };
    says(pages[0].body, "lines × bet", "linhas × aposta");
    says(pages[1].body, "with all 25 lines played at a bet of 2 or more",
         "com as 25 linhas jogadas e aposta 2 ou mais");
    says(pages[2].body, "Every spin on all 25 lines draws one ball",
         "Cada giro com as 25 linhas sorteia");
    for (const HowToPage& p : pages) {
        const std::string body = p.body;
        // The lambda above splits at the first bar, so a second one would end up inside the
        // Portuguese text.
        EXPECT_EQ(std::count(body.begin(), body.end(), '|'), 1)
            << "one English and one Portuguese text";
    }
}

TEST(HowToScreen, PagesForwardAndBackAndReturnsToThePrizeList) {
    for (const char* language : {"en", "pt"}) {
        SCOPED_TRACE(language);
        platform::MemorySettings store;
        Game game(store, language);
        ASSERT_TRUE(game.toMenu());
        // The prize list is loaded directly; the two frames let it start before its button is
        // clicked.
        game.rt.loadScreen("Prize List");
        game.frames(2);
        game.click("HowToPlayButton");
        ASSERT_TRUE(game.runUntilScreen("How To Play", 0.2)) << "its press does not close the list";
        const bool pt = std::string(language) == "pt";
        EXPECT_EQ(game.text("Panel/Title"), pt ? "COMO UM GIRO PAGA" : "HOW A SPIN PAYS");
        EXPECT_EQ(game.text("Panel/PageNumber"), "1 / 3");
        game.click("NextButton");
        EXPECT_EQ(game.text("Panel/Title"), pt ? "OS JACKPOTS" : "THE JACKPOTS");
        // The key is queued in the backend, so a frame has to run before the page number can
        // change.
        game.backend.key("Right");
        game.frames(1);
        EXPECT_EQ(game.text("Panel/PageNumber"), "3 / 3");
        EXPECT_EQ(game.text("NextText"), pt ? "PRONTO" : "DONE");
        game.backend.key("Left");
        game.frames(1);
        EXPECT_EQ(game.text("Panel/PageNumber"), "2 / 3");
        // From page 2 the first click leads to page 3, where the button reads DONE, and the second
        // leaves for the prize list.
        game.click("NextButton");
        game.click("NextButton");
        EXPECT_TRUE(game.runUntilScreen("Prize List", 0.2));
        // H opens it from the keyboard, and Escape goes back.
        game.backend.key("H");
        ASSERT_TRUE(game.runUntilScreen("How To Play", 0.2));
        game.backend.key("Escape");
        EXPECT_TRUE(game.runUntilScreen("Prize List", 0.2));
    }
}

}  // namespace
}  // namespace selva::shell::test
