// Every text of the menu, about, store, prize list and how-to screens (each how-to page) fits
// inside the card or panel it is drawn on, and no two texts on one card overlap: measured with the
// game's own font at the pixel sizes of an 800 x 450 and a 1280 x 720 screen, in both languages.
#include <gtest/gtest.h>

#include "tests/shell/ScreensFixture.h"
#include "tests/support/TextFit.h"

namespace selva::shell::test {
namespace {

using selva::test::Fonts;

TEST(TextFit, EveryTextFitsItsCardInBothLanguagesAtBothSizes) {
    Fonts fonts;
    ASSERT_NE(fonts.get(16, false), nullptr) << "no DejaVu Sans: install fonts-dejavu-core";
    for (const char* language : {"en", "pt"}) {
        for (const char* screen : {"MainMenu", "About", "Store", "Prize List", "How To Play"}) {
            platform::MemorySettings store;
            Game game(store, language);
            ASSERT_TRUE(game.toMenu());
            game.rt.loadScreen(screen);
            game.frames(2);
            ASSERT_EQ(game.rt.screenName(), screen);
            selva::test::expectTextsFit(game.rt, fonts, std::string(screen) + " " + language);
            if (std::string(screen) != "How To Play") continue;
            for (const char* page : {" page 2", " page 3"}) {
                game.click("NextButton");
                selva::test::expectTextsFit(game.rt, fonts,
                                            std::string(screen) + page + " " + language);
            }
        }
    }
}

}  // namespace
}  // namespace selva::shell::test
