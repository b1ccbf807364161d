// What the table adds around the presentation: the caption of each winning line, the big win
// celebration, the out-of-credit message and the jackpot labels' first tint.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "table/BigWin.h"
#include "table/NoCreditMessage.h"
#include "table/PendingPlate.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

// Every column line pays (10, 20, 30, 40, 50) and no payline does.
const SlotGrid kAllColumns = grid("01234 01234 01234");
// Five emeralds on the middle row, payline 0: 50 a bet.
const SlotGrid kEmeraldRow = grid("02020 11111 20202");

class TableLook : public TableFixture {
protected:
    platform::Object& caption() { return table().winCaption->object(); }
    platform::Object& bigWinObject() { return table().bigWin->object(); }
    platform::Object& noCredit() { return table().noCreditMessage->object(); }
    // The engine on one line at bet 1, so a 50 prize is 50 times the bet price.
    void playOneLine() { data(slot).lines = 1; }
};

TEST_F(TableLook, ACaptionNamesEachPayingLineInTurnWhileTheyFlash) {
    enterTableWithScriptedEngine();
    queueSpin(kAllColumns);
    const double t0 = press("SpinButton");
    advanceTo(t0 + 1.3);
    EXPECT_FALSE(caption().activeSelf());  // not before the lines show
    advanceTo(t0 + 1.36);
    ASSERT_TRUE(caption().activeSelf());
    std::vector<std::string> seen{table().winCaption->text};
    for (int i = 1; i <= 5; ++i) {
        advanceTo(t0 + 1.85 + i);  // half way through each second
        seen.push_back(table().winCaption->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"COLUMN 1 PAYS 10", "COLUMN 2 PAYS 20",
                                              "COLUMN 3 PAYS 30", "COLUMN 4 PAYS 40",
                                              "COLUMN 5 PAYS 50", "COLUMN 1 PAYS 10"}));
    // The next spin takes it away at once; a losing spin shows none.
    runUntilIdle();
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_FALSE(caption().activeSelf());
    runUntilIdle();
    advanceTo(rt.time() + 1.0);
    EXPECT_FALSE(caption().activeSelf());
}

TEST(BigWinTiers, TwentyFiftyAndAHundredTimesTheBetPrice) {
    const std::tuple<uint32_t, uint32_t, int> cases[] = {
        {499, 25, 0},  {500, 25, 1}, {1249, 25, 1}, {1250, 25, 2},
        {2500, 25, 3}, {20, 1, 1},   {5, 0, 0}};
    for (const auto& [paid, price, tier] : cases)
        EXPECT_EQ(bigWinTier(paid, price), tier) << paid << " / " << price;
}

TEST_F(TableLook, ABigWinCelebratesDuringTheCountUpWithoutDelayingIt) {
    enterTableWithScriptedEngine();
    playOneLine();
    // The same spin twice: once celebrated, once with the celebration taken out of the layout.
    double t1Celebrated = 0;  // when the celebrated count-up began
    auto presentation = [&](bool celebrated) {
        BigWin* saved = table().bigWin;
        if (!celebrated) table().bigWin = nullptr;
        queueSpin(kEmeraldRow);
        const double t0 = press("SpinButton");
        advanceTo(t0 + 2.46);  // the count-up has begun
        if (celebrated) t1Celebrated = t0 + 2.45;
        if (celebrated) {
            EXPECT_TRUE(bigWinObject().activeSelf());
            EXPECT_EQ(table().bigWin->title->text, "HUGE WIN");
            EXPECT_EQ(bigWinObject().child("Coins")->child(std::size_t(0))->activeSelf(), true);
            EXPECT_EQ(bigWinObject().child("Coins")->child(std::size_t(11))->activeSelf(), false);
        }
        const double end = runUntilIdle();
        table().bigWin = saved;
        return end - t0;
    };
    const double plain = presentation(false);
    const double celebrated = presentation(true);
    EXPECT_NEAR(celebrated, plain, 1e-6);
    EXPECT_EQ(table().bigWin->amount->text, "50");  // risen with the count-up to the whole win
    EXPECT_TRUE(bigWinObject().activeSelf());       // and staying a moment over the flashing
    advanceTo(t1Celebrated + 4.0 - 0.05);
    EXPECT_TRUE(bigWinObject().activeSelf()) << "it shows four seconds at the least";
    advanceTo(t1Celebrated + 4.0 + 0.15);
    EXPECT_FALSE(bigWinObject().activeSelf());
}

TEST_F(TableLook, APressHurriesTheCelebrationAndTheNextSpinEndsIt) {
    enterTableWithScriptedEngine();
    playOneLine();
    queueSpin(kEmeraldRow);
    const double t0 = press("SpinButton");
    advanceTo(t0 + 2.47);
    ASSERT_TRUE(bigWinObject().activeSelf());
    const double shown = rt.time();
    press("SpinButton");  // hurries the count-up, and with it the banner, to its four seconds
    EXPECT_EQ(table().bigWin->amount->text, "50");
    advanceTo(rt.time() + 0.5);
    EXPECT_TRUE(bigWinObject().activeSelf()) << "a hurried banner still shows long enough to read";
    advanceTo(shown + 4.1);
    EXPECT_FALSE(bigWinObject().activeSelf());

    // A celebration still up when the next spin starts goes at once.
    runUntilIdle();
    queueSpin(kEmeraldRow);
    const double t1 = press("SpinButton");
    runUntilIdle();
    EXPECT_GT(rt.time(), t1);
    ASSERT_TRUE(bigWinObject().activeSelf());
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_FALSE(bigWinObject().activeSelf());
    runUntilIdle();
}

TEST_F(TableLook, SpinWithoutEnoughCreditExplainsAndOffersTheStore) {
    enterTableWithScriptedEngine();
    data(slot).credit = 10;
    EXPECT_FALSE(noCredit().activeSelf());
    press("SpinButton");
    EXPECT_EQ(clipCount("buttonClick"), 1);
    EXPECT_EQ(slot.getCredit(), 10u);  // the engine refused, as before
    EXPECT_FALSE(presenting());
    ASSERT_TRUE(noCredit().activeSelf());
    EXPECT_EQ(table().noCreditMessage->message->text,
              "This spin costs 25 and your credit is 10.\n10 lines at a bet of 1 still play.");
    press("NoCredit/Panel/OkButton");
    EXPECT_FALSE(noCredit().activeSelf());
    press("SpinButton");
    ASSERT_TRUE(noCredit().activeSelf());
    press("NoCredit/Panel/StoreButton");
    frames(1);
    EXPECT_EQ(rt.screenName(), "Store");
    // Its back control leads back to the table the player came from, not to the menu.
    frames(5);
    press("BackButton");
    frames(1);
    EXPECT_EQ(rt.screenName(), "Gameplay");
}

TEST(NoCreditAdvice, SaysWhatStillPlays) {
    struct Case {
        uint32_t credit, lines, bet;
        bool portuguese;
        const char* advice;
    };
    const Case cases[] = {
        {60, 25, 4, false,
         "This spin costs 100 and your credit is 60.\nA bet of 2 on your 25 lines still plays."},
        {60, 25, 4, true,
         "Este giro custa 100 e o seu crédito é 60.\nCom aposta 2 as suas 25 linhas ainda jogam."},
        {1, 5, 1, false,
         "This spin costs 5 and your credit is 1.\n1 line at a bet of 1 still plays."},
        {0, 1, 1, false,
         "This spin costs 1 and your credit is 0.\nThe store has free credits for you."},
        {0, 1, 1, true,
         "Este giro custa 1 e o seu crédito é 0.\nA loja tem créditos grátis para você."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noCreditAdvice(c.credit, c.lines, c.bet, c.portuguese), c.advice);
}

// PRIZE shows only what still waits to be paid; WIN shows what the spin paid.
TEST_F(TableLook, ThePrizePlateLightsOnlyWhileAPrizeWaits) {
    enterTableWithScriptedEngine();
    auto& plate = *rt.find("prizePlatePlate")->get<PendingPlate>();
    auto plateOpacity = [&] { return plate.object().get<platform::Image>()->opacity(); };
    EXPECT_FALSE(plate.lit());
    EXPECT_FALSE(table().prizePlate->enabled());  // no "0" on show
    EXPECT_LT(plateOpacity(), 0.5f);
    queueSpin(kAllColumns);
    const double t0 = press("SpinButton");
    advanceTo(t0 + 1.3);
    EXPECT_TRUE(plate.lit());
    EXPECT_TRUE(table().prizePlate->enabled());
    EXPECT_EQ(text(table().prizePlate), "150");
    EXPECT_EQ(text(table().paidText), "");
    EXPECT_FLOAT_EQ(plateOpacity(), 1.0f);
    runUntilIdle();
    frames(1);
    EXPECT_FALSE(plate.lit());
    EXPECT_EQ(text(table().paidText), "150");
}

// Frame by frame through a count-up, plain and hurried: whenever the plate is lit its number is
// not "0", so the frame after the last step already rests dim.
TEST_F(TableLook, NoFrameShowsALitZeroOnThePrizePlate) {
    enterTableWithScriptedEngine();
    auto& plate = *rt.find("prizePlatePlate")->get<PendingPlate>();
    for (bool hurried : {false, true}) {
        queueSpin(kAllColumns);
        press("SpinButton");
        int litFrames = 0;
        for (int i = 0; i < 60 * 20 && presenting(); ++i) {
            if (hurried && text(table().paidText) != "") press("SpinButton");
            frames(1);
            const bool shown = table().prizePlate->enabled() ||
                               plate.object().get<platform::Image>()->opacity() > 0.5f;
            litFrames += shown;
            EXPECT_FALSE(shown && text(table().prizePlate) == "0")
                << "a lit 0 at " << rt.time() << (hurried ? ", hurried" : "");
        }
        EXPECT_GT(litFrames, 0) << "the plate never lit";
        EXPECT_FALSE(presenting());
    }
}

TEST_F(TableLook, TheLineBetSitsInTheTotalBetPlateClearOfTheReelFrame) {
    enterTable();
    const platform::RectF badge = rt.designRect(*rt.find("LineBetBadge"));
    const platform::RectF plate = rt.designRect(*rt.find("BetAmountTextPlate"));
    const platform::RectF frame = rt.designRect(*rt.find("ReelFrame"));
    EXPECT_TRUE(badge.x >= plate.x && badge.y >= plate.y &&
                badge.x + badge.w <= plate.x + plate.w && badge.y + badge.h <= plate.y + plate.h);
    EXPECT_TRUE(badge.y >= frame.y + frame.h || badge.x >= frame.x + frame.w ||
                badge.x + badge.w <= frame.x);
}

TEST_F(TableLook, JackpotLabelsStartDimAtOneCreditAndTwentyFiveLines) {
    enterTable();
    frames(15);
    ASSERT_EQ(gameManager().slot().getBet(), 1u);
    EXPECT_NEAR(table().jack1->color.a, 0.4f, 0.01f);
    EXPECT_NEAR(table().jack2->color.a, 0.4f, 0.01f);
}

}  // namespace
}  // namespace selva::table::test
