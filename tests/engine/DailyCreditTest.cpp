// The daily credit: due 43200 s after the last collection, with a clock that may go back.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

class DailyCredit : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        initEngine();  // lastDailyCredit = kStartTime
    }
    static std::string line(int64_t elapsed, int64_t last) {
        return std::to_string(elapsed) + " " + std::to_string(last);
    }
};

TEST_F(DailyCredit, AFreshGameIsNotDueAtFirst) {
    EXPECT_EQ(slot->nextDailyCredit(), 43200u);
    EXPECT_EQ(log.lines, std::vector<std::string>{line(0, kStartTime)});
}

TEST_F(DailyCredit, DueExactlyTwelveHoursLater) {
    clock.advance(43200);
    EXPECT_EQ(slot->nextDailyCredit(), 0u);
    EXPECT_EQ(slot->addDailyCredit(2000), 0);
    EXPECT_EQ(slot->getCredit(), 12000u);
    EXPECT_EQ(data().lastDailyCredit, uint32_t(kStartTime + 43200));
    EXPECT_EQ(storedOr("PCREDIT"), 12000);
    EXPECT_EQ(storedOr("PLASTDAILY"), kStartTime + 43200);
    EXPECT_EQ(storedOr("PFLAGS"), 1);
    // Not a payout and not a bet.
    EXPECT_EQ(slot->getCreditOut(), 0);
    EXPECT_EQ(slot->getCreditIn(), 0);
    // The check inside addDailyCredit found it as the test did: no second line.
    EXPECT_EQ(log.lines, std::vector<std::string>{line(43200, kStartTime)});
}

TEST_F(DailyCredit, OneSecondEarlyIsRefused) {
    clock.advance(43199);
    EXPECT_EQ(slot->nextDailyCredit(), 1u);
    EXPECT_EQ(slot->addDailyCredit(2000), -1);
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().lastDailyCredit, uint32_t(kStartTime));
    EXPECT_EQ(settings.writeCount(), 0u);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(DailyCredit, TimeBeyondTheTwelveHoursIsNotCarriedOver) {
    clock.advance(100000);
    ASSERT_EQ(slot->addDailyCredit(2000), 0);
    EXPECT_EQ(slot->addDailyCredit(2000), -1);
    EXPECT_EQ(slot->getCredit(), 12000u);
    EXPECT_EQ(slot->nextDailyCredit(), 43200u);
}

TEST_F(DailyCredit, ClockSetBackMovesTheCollectionTimeToNow) {
    clock.advance(43200);
    ASSERT_EQ(slot->addDailyCredit(2000), 0);
    const int64_t collected = kStartTime + 43200;
    clock.advance(-3600);
    log.lines.clear();
    EXPECT_EQ(slot->nextDailyCredit(), 43200u);
    EXPECT_EQ(data().lastDailyCredit, uint32_t(collected - 3600));
    EXPECT_EQ(log.lines, std::vector<std::string>{line(0, collected - 3600)});
    // In memory only, until the next save.
    EXPECT_EQ(storedOr("PLASTDAILY"), collected);
}

TEST_F(DailyCredit, PaidInABonusToo) {
    data().state = SlotState::BONUS4;
    clock.advance(43200);
    EXPECT_EQ(slot->addDailyCredit(2000), 0);
    EXPECT_EQ(slot->getState(), SlotState::BONUS4);
}

TEST_F(DailyCredit, SaturatesTheCredit) {
    slot->debugCredit(std::numeric_limits<uint32_t>::max() - 100);
    clock.advance(43200);
    ASSERT_EQ(slot->addDailyCredit(2000), 0);
    EXPECT_EQ(slot->getCredit(), std::numeric_limits<uint32_t>::max());
}

// The store asks twice a second while it is open: an hour of that is one line, then one more
// when the credit falls due, one when it is collected, and one after a clock set back.
TEST_F(DailyCredit, TheLineIsWrittenOnlyWhenTheAnswerChanges) {
    for (int second = 0; second < 3600; ++second) {
        slot->nextDailyCredit();
        slot->nextDailyCredit();
        clock.advance(1);
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{line(0, kStartTime)});
    clock.advance(43200 - 3600);
    for (int k = 0; k < 4; ++k)
        slot->nextDailyCredit();
    ASSERT_EQ(slot->addDailyCredit(2000), 0);
    for (int k = 0; k < 4; ++k)
        slot->nextDailyCredit();
    const int64_t collected = kStartTime + 43200;
    clock.advance(-10);
    slot->nextDailyCredit();
    EXPECT_EQ(log.lines, (std::vector<std::string>{line(0, kStartTime), line(43200, kStartTime),
                                                   line(0, collected), line(0, collected - 10)}));
}

}  // namespace
}  // namespace selva::test
