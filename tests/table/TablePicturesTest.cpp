// The number texts and the sena board, including saved numbers outside the board.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "table/TablePictures.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

// The value counts hundredths, so at least one digit stands before the comma and exactly two after
// it. Small values show the padding: 5 becomes "0,05" and 0 becomes "0,00", while 123456 splits
// into 1234 and 56 with no separator for thousands.
TEST(JackpotText, CommaBeforeTheLastTwoDigits) {
    EXPECT_EQ(jackpotText(200000), "2000,00");
    EXPECT_EQ(jackpotText(100000), "1000,00");
    EXPECT_EQ(jackpotText(5), "0,05");
    EXPECT_EQ(jackpotText(0), "0,00");
    EXPECT_EQ(jackpotText(123456), "1234,56");
}

// The whole text has to parse, so "12a" gives 0 and not 12. 99999999999 lies beyond the int32_t
// limit of 2147483647 and gives 0 too, as does an empty label; a result of 0 therefore doesn't
// tell a real zero from unreadable text.
TEST(LabelNumber, ReadsOnlyWholeDecimalNumbers) {
    platform::Label label;
    for (const auto& [text, value] : std::vector<std::pair<std::string, int32_t>>{
             {"9975", 9975}, {"-3", -3}, {"", 0}, {"12a", 0}, {"99999999999", 0}}) {
        label.text = text;
        EXPECT_EQ(labelNumber(label), value) << '"' << text << '"';
    }
}

using SenaBoard = TableFixture;

// Places count from 0, in the order of the children of "senaValues". The lookups are dereferenced
// unchecked, so the table must be open before this is called.
std::string place(platform::Runtime& rt, int i) {
    return rt.find("senaValues")->child(std::size_t(i))->get<platform::Image>()->picture.name;
}

TEST_F(SenaBoard, ShowsEachNumberCoveredOrNot) {
    // The card is set before the table opens, so the board must show it without a spin. Bit i of
    // the mask covers place i: 0b101 has bits 0 and 2 set, which covers 5 and 30 and leaves the
    // other four plain.
    data(gameManager().slot()).sena = {5, 17, 30, 40, 52, 66};
    data(gameManager().slot()).senaMask = 0b101;
    enterTable();
    // Board indexes 13, 48, 88, 117, 153 and 195.
    const char* expected[6] = {"sena_board_5_covered", "sena_board_17", "sena_board_30_covered",
                               "sena_board_40",        "sena_board_52", "sena_board_66"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(place(rt, i), expected[i]) << "place " << i;
    EXPECT_EQ(table().senaValues->text, "5 17 30 40 52 66 ");
    EXPECT_EQ(table().senaPrize->text, "200,00");
    EXPECT_EQ(table().senaBall->text, "0");
}

TEST_F(SenaBoard, SavedNumbersOutsideTheBoardShowABlankPlace) {
    // 0, 71 and 255 fall outside the board's 1 to 70 and 70 and 1 sit on its edges. Every mask bit
    // is set, so a blank place stays blank even when covered, yet the text still lists the raw
    // numbers.
    data(gameManager().slot()).sena = {0, 71, 255, 70, 1, 33};
    data(gameManager().slot()).senaMask = 0b111111;
    enterTable();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(place(rt, i), kSenaBoardBlank) << "place " << i;
    EXPECT_EQ(place(rt, 3), "sena_board_70_covered");
    EXPECT_EQ(place(rt, 4), "sena_board_1_covered");
    EXPECT_EQ(table().senaValues->text, "0 71 255 70 1 33 ");
}

TEST_F(SenaBoard, BallPictureOnlyWhenTheSpinShowsIt) {
    enterTableWithScriptedEngine();
    const std::string before =
        rt.find("senaBall")->child(std::size_t(0))->get<platform::Image>()->picture.name;
    EXPECT_TRUE(gameManager().senaCovered().empty())
        << "entering the table shows the card, covers nothing";
    // The press draws ball 42 at once, but the picture must not give it away: it stays as it was
    // until the losing spin's presentation has ended.
    queueSpin(kLosing, true, 42);
    const double t0 = press("SpinButton");
    EXPECT_EQ(rt.find("senaBall")->child(std::size_t(0))->get<platform::Image>()->picture.name,
              before);
    advanceTo(t0 + kLosingSpinEnds + kJust);
    EXPECT_EQ(table().senaBall->text, "42");
    EXPECT_EQ(rt.find("senaBall")->child(std::size_t(0))->get<platform::Image>()->picture.name,
              "sena_ball_42");
    EXPECT_EQ(gameManager().senaCovered(), std::vector<int32_t>{42});
}

TEST(GeneratedPictures, EveryBallAndBoardNumberIsDrawnDigitByDigit) {
    // Each digit is one stroked path; a 0..9 slip would show the wrong number.
    auto paths = [](const std::string& svg) {
        int n = 0;
        // Each search starts one character past the last hit, so the count equals the number of
        // digits drawn: 1 for ball 7, 2 for ball 90.
        for (std::size_t at = svg.find("<path transform"); at != std::string::npos;
             at = svg.find("<path transform", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(paths(senaBallSvg(7)), 1);
    EXPECT_EQ(paths(senaBallSvg(90)), 2);
    EXPECT_EQ(paths(senaBoardSvg(70, true)), 2);
    EXPECT_EQ(paths(senaBoardSvg(0, false)), 0) << "the blank place has no number";
    EXPECT_NE(senaBoardSvg(3, true), senaBoardSvg(3, false));
    EXPECT_NE(lineSvg(0), lineSvg(1));
    EXPECT_NE(lineSvg(20).find("<rect"), std::string::npos) << "a column line frames its column";
}

}  // namespace
}  // namespace selva::table::test
