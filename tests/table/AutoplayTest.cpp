// Autoplay and quick spin on the real table: the spins autoplay plays, what stops it, the spin
// control counting down, quick spin's timeline, and the long press that switches it; and the
// how-to shown over the reels the first time the table opens.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "table/Autoplay.h"
#include "table/QuickSpin.h"
#include "tests/support/TextFit.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

using selva::test::kColumns;
using selva::test::kMiddleThrees;
const SlotGrid kJaguarRun = grid("05321 45151 05103");  // bonus 4, no table prize

TEST(AutoplayRules, WhatStopsItBeforeAndAfterASpin) {
    struct Before {
        const char* name;
        AutoplayChoice choice;
        int32_t remaining;
        bool savesFailing;
        uint32_t credit;
        AutoplayStop expected;
    };
    const Before before[] = {
        {"plays", {10, 0, 0, false}, 3, false, 25, AutoplayStop::None},
        {"no spins left", {10, 0, 0, false}, 0, false, 10000, AutoplayStop::Finished},
        {"saves failing", {10, 0, 0, false}, 3, true, 10000, AutoplayStop::SavesFailing},
        {"credit just below", {10, 0, 5000, false}, 3, false, 4999, AutoplayStop::LowCredit},
        {"credit at the limit plays", {10, 0, 5000, false}, 3, false, 5000, AutoplayStop::None},
        {"no credit limit", {10, 0, 0, false}, 3, false, 0, AutoplayStop::None},
    };
    for (const Before& c : before)
        EXPECT_EQ(autoplayBeforeSpin(c.choice, c.remaining, c.savesFailing, c.credit), c.expected)
            << c.name;

    struct After {
        const char* name;
        AutoplayChoice choice;
        bool bonus;
        uint32_t win;
        AutoplayStop expected;
    };
    const After after[] = {
        {"a bonus stops it", {10, 0, 0, false}, true, 0, AutoplayStop::Bonus},
        {"or it goes on after", {10, 0, 0, true}, true, 0, AutoplayStop::None},
        {"a win above the limit", {10, 1000, 0, true}, false, 1001, AutoplayStop::BigWin},
        {"a win at the limit goes on", {10, 1000, 0, true}, false, 1000, AutoplayStop::None},
        {"no win limit", {10, 0, 0, false}, false, 100000, AutoplayStop::None},
    };
    for (const After& c : after)
        EXPECT_EQ(autoplayAfterSpin(c.choice, c.bonus, c.win), c.expected) << c.name;
}

class AutoplayTable : public TableFixture {
protected:
    Autoplay& autoplay() { return *rt.find("Autoplay")->get<Autoplay>(); }
    QuickSpin& quick() { return *rt.find("QuickSpin")->get<QuickSpin>(); }
    std::string spinCaption() { return text(rt.find("SpinButtonCaption")->get<platform::Label>()); }
    // Opens the panel and presses a count, as the player does.
    void startAutoplay(const std::string& count) {
        press("AutoButton");
        ASSERT_TRUE(rt.find("AutoPanel")) << "the panel opens";
        press(count);
        EXPECT_FALSE(rt.find("AutoPanel")) << "and closes on a count";
    }
    // Runs frames until autoplay has stopped; false if it did not within `limit` seconds.
    bool runUntilStopped(double limit = 60) {
        const double end = rt.time() + limit;
        while (rt.time() < end && autoplay().running())
            frames(1);
        return !autoplay().running();
    }
};

TEST_F(AutoplayTable, PlaysTheChosenSpinsCountingDownOnTheSpinControl) {
    enterTableWithScriptedEngine();
    for (int k = 0; k < 10; ++k)
        queueSpin(k == 4 ? kMiddleThrees : kLosing, k != 4);
    const std::string caption = spinCaption();
    startAutoplay("Count10");
    frames(2);
    EXPECT_EQ(slot.hands, 1u);
    EXPECT_EQ(spinCaption(), "STOP\n9");
    ASSERT_TRUE(runUntilStopped());
    EXPECT_EQ(slot.hands, 10u);
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::Finished);
    EXPECT_EQ(spinCaption(), caption) << "the spin control's own caption comes back";
    EXPECT_FALSE(presenting());
    EXPECT_EQ(settings.writeCount(), 10u) << "one save a spin, as pressed spins";
}

TEST_F(AutoplayTable, TheKeyboardAloneStartsIt) {
    enterTableWithScriptedEngine();
    queueSpin(kLosing, true);
    backend.key("A");
    frames(1);
    ASSERT_TRUE(rt.find("AutoPanel"));
    // Keys now belong to the panel: Tab walks its controls, Return presses one.
    for (int i = 0; i < 12 && (!rt.focused() || rt.focused()->name() != "Count10"); ++i) {
        backend.key("Tab");
        frames(1);
    }
    ASSERT_TRUE(rt.focused());
    ASSERT_EQ(rt.focused()->name(), "Count10");
    backend.key("Return");
    frames(2);
    EXPECT_TRUE(autoplay().running());
    EXPECT_EQ(slot.hands, 1u) << "the Return that started it did not also stop it";
    backend.key("Left");
    frames(1);
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::Press);
    ASSERT_GT(runUntilIdle(), 0);
}

TEST_F(AutoplayTable, AnyPressStopsItAfterTheSpinUnderWay) {
    for (const char* how : {"tap", "key"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "tap") enterTableWithScriptedEngine();
        queueSpin(kLosing, true);
        startAutoplay("Count25");
        frames(30);  // the first spin is under way
        if (std::string(how) == "tap")
            backend.click(400, 200);  // on the reels, where no control is
        else
            backend.key("Left");
        frames(1);
        EXPECT_FALSE(autoplay().running());
        EXPECT_EQ(autoplay().lastStop(), AutoplayStop::Press);
        ASSERT_GT(runUntilIdle(), 0);
        frames(120);
        EXPECT_EQ(slot.hands, std::string(how) == "tap" ? 1u : 2u) << "no spin after the press";
    }
}

TEST_F(AutoplayTable, ABonusStopsItOrItGoesOnOnceTheBonusIsPlayed) {
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resume" : "stop");
        if (!resume) enterTableWithScriptedEngine();
        const uint32_t hands = slot.hands;
        queueSpin(kJaguarRun);
        random.push(100);  // the jaguar's run
        if (resume) queueSpin(kLosing, true);
        press("AutoButton");
        if (resume) press("BonusButton");
        EXPECT_EQ(autoplay().choice().resumeAfterBonus, resume);
        press("Count10");
        advanceTo(rt.time() + 2);
        ASSERT_TRUE(manager().currentBonus);
        EXPECT_EQ(autoplay().running(), resume);
        if (!resume) {
            EXPECT_EQ(autoplay().lastStop(), AutoplayStop::Bonus);
        }
        // The player plays the bonus: the presses on its screen do not stop autoplay.
        advanceTo(rt.time() + 14);
        press("Bonus4");
        EXPECT_FALSE(manager().currentBonus);
        ASSERT_GT(runUntilIdle(), 0);
        frames(3);
        EXPECT_EQ(slot.hands, hands + (resume ? 2u : 1u));
        if (resume) {
            EXPECT_TRUE(autoplay().running());
            EXPECT_EQ(autoplay().remaining(), 8);
            autoplay().stop(AutoplayStop::Press);
            ASSERT_GT(runUntilIdle(), 0);
        }
    }
}

TEST_F(AutoplayTable, AWinAboveTheLimitStopsIt) {
    enterTableWithScriptedEngine();
    press("BetObjects/BetChangeButton");  // bet 2: the column lines pay 300
    queueSpin(kLosing, true);
    queueSpin(kColumns);
    press("AutoButton");
    press("WinLimitButton");
    ASSERT_EQ(autoplay().choice().winAbove, 250u);
    press("Count10");
    ASSERT_TRUE(runUntilStopped());
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::BigWin);
    EXPECT_EQ(slot.hands, 2u) << "the losing spin went on, the win above 250 stopped it";
    EXPECT_EQ(slot.getSlotPrize(), 300u);
}

TEST_F(AutoplayTable, LowCreditRefusedSpinsAndFailingSavesStopIt) {
    enterTableWithScriptedEngine();
    // Credit 5000 limit: 10000 plays, then the credit is set below it.
    queueSpin(kLosing, true);
    press("AutoButton");
    for (int k = 0; k < 3; ++k)
        press("CreditLimitButton");
    EXPECT_EQ(autoplay().choice().creditBelow, kAutoplayCreditLimits[3]);
    press("Count10");
    frames(2);
    slot.debugCredit(4000);
    ASSERT_TRUE(runUntilStopped());
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::LowCredit);
    EXPECT_EQ(slot.hands, 1u);

    // A spin the engine refuses (credit below the bet price) ends it at once.
    slot.debugCredit(24);
    press("AutoButton");
    for (int k = 0; k < 2; ++k)
        press("CreditLimitButton");  // back to no limit
    EXPECT_EQ(autoplay().choice().creditBelow, 0u);
    press("Count10");
    ASSERT_TRUE(runUntilStopped(1));
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::Refused);
    EXPECT_EQ(slot.hands, 1u);

    // Saves failing (a full disk under the game): autoplay stops before its next spin.
    press("NoCredit/Panel/OkButton");
    slot.debugCredit(10000);
    queueSpin(kLosing, true);
    press("AutoButton");
    press("Count10");
    frames(2);
    EXPECT_EQ(slot.hands, 2u);
    static_cast<platform::MemorySettings&>(rt.settings()).failWrites("database or disk is full");
    ASSERT_EQ(gameManager().slot().saveGame(), -1);
    ASSERT_TRUE(runUntilStopped(5));
    EXPECT_EQ(autoplay().lastStop(), AutoplayStop::SavesFailing);
    EXPECT_EQ(slot.hands, 2u);
}

TEST_F(AutoplayTable, QuickSpinPlaysEverySpinAsIfHurried) {
    enterTableWithScriptedEngine();
    press("AutoButton");
    press("QuickButton");
    press("AutoPanel/Panel/CloseButton");
    EXPECT_TRUE(rt.preferences().quickSpin);
    EXPECT_TRUE(rt.find("QuickMarker")) << "the spin control says so";
    // A losing spin: all columns stop together at 0.4 s and the spin ends there.
    queueSpin(kLosing, true);
    const double t0 = press("SpinButton");
    const double end = runUntilIdle();
    EXPECT_NEAR(end - t0, 0.4, 1.5 * kFrame);
    EXPECT_EQ(clipCount("stopSpinningClip"), 5) << "each column still stops with its sound";
    // A winning spin: no prize or line waits; the 0.1 s once the reels stop and the 0.5 s before
    // the count-up are never skipped, and the count-up is one step.
    queueSpin(kMiddleThrees);
    const double t1 = press("SpinButton");
    const double end1 = runUntilIdle();
    EXPECT_NEAR(end1 - t1, 0.4 + 0.1 + 0.5, 2.5 * kFrame);
    EXPECT_EQ(text(table().CreditPlate), std::to_string(slot.getCredit()));
}

TEST_F(AutoplayTable, HoldingTheSpinControlSwitchesQuickSpinWithoutASpin) {
    enterTableWithScriptedEngine();
    const platform::RectF r = rt.designRect(*rt.find("SpinButton"));
    for (const bool expected : {true, false}) {
        backend.inject({platform::InputKind::PointerDown, r.x + r.w / 2, r.y + r.h / 2, {}});
        advanceTo(rt.time() + QuickSpin::kHoldSeconds + 0.05);
        EXPECT_EQ(rt.preferences().quickSpin, expected);
        backend.inject({platform::InputKind::PointerUp, r.x + r.w / 2, r.y + r.h / 2, {}});
        frames(2);
        EXPECT_EQ(slot.hands, 0u) << "the long press did not spin";
        EXPECT_FALSE(presenting());
    }
    // A short press still spins.
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_EQ(slot.hands, 1u);
    ASSERT_GT(runUntilIdle(), 0);
}

TEST_F(AutoplayTable, ThePanelAndTheHowToFitInBothLanguages) {
    selva::test::Fonts fonts;
    ASSERT_NE(fonts.get(16, false), nullptr) << "no DejaVu Sans: install fonts-dejavu-core";
    for (const char* language : {"en", "pt"}) {
        rt.device().overrideLanguage(language);
        enterTable();
        for (const char* page : {"1", "2", "3"}) {
            selva::test::expectTextsFit(rt, fonts,
                                        std::string("how-to page ") + page + " " + language);
            if (std::string(page) != "3") press("HowToOverlay/HowToNext");
        }
        press("HowToOverlay/HowToNext");  // PLAY on the last page puts it away
        EXPECT_FALSE(rt.find("HowToOverlay"));
        press("AutoButton");
        press("BonusButton");  // the longest choices
        press("QuickButton");
        selva::test::expectTextsFit(rt, fonts, std::string("autoplay ") + language);
        press("AutoPanel/Panel/CloseButton");
        platform::Preferences fresh;  // quick spin off and the how-to not yet seen, again
        rt.changePreferences(fresh);
        rt.loadScreen("MainMenu");
        frames(2);
    }
}

TEST_F(AutoplayTable, TheHowToShowsOnceOverTheReelsAndAPressElsewherePlaysOn) {
    enterTableWithScriptedEngine();
    ASSERT_TRUE(rt.find("HowToOverlay")) << "the first time the table opens";
    EXPECT_TRUE(rt.preferences().howToPlaySeen);
    // The spin control is free: its press spins and puts the how-to away.
    queueSpin(kLosing, true);
    press("SpinButton");
    EXPECT_EQ(slot.hands, 1u);
    EXPECT_FALSE(rt.find("HowToOverlay"));
    ASSERT_GT(runUntilIdle(), 0);
    // Seen once, it does not come back.
    rt.loadScreen("MainMenu");
    frames(2);
    enterTable();
    EXPECT_FALSE(rt.find("HowToOverlay"));
}

}  // namespace
}  // namespace selva::table::test
