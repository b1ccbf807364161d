// The saved game: what a save writes, what init restores, and when nothing is written.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using SavedGame = EngineTest;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
const char* const kKeys[] = {"PFLAGS", "PCREDIT",  "PLASTDAILY", "PJACKPOT1", "PJACKPOT2",
                             "SENA1",  "SENA2",    "SENA3",      "SENA4",     "SENA5",
                             "SENA6",  "SENAMASK", "BADLUCK"};

TEST_F(SavedGame, FirstStartUsesTheDefaultsAndWritesNothing) {
    initEngine({2, 14, 26, 38, 50, 62});
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().jackpot1, 20000000u);
    EXPECT_EQ(data().jackpot2, 10000000u);
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{2, 14, 26, 38, 50, 62}));
    EXPECT_EQ(settings.writeCount(), 0u);
    for (const char* key : kKeys)
        EXPECT_FALSE(settings.get(key).has_value()) << key;
}

TEST_F(SavedGame, ASpinWritesEveryKey) {
    initEngine({2, 14, 26, 38, 50, 62});
    data().senaMask = 0x21;
    data().badLuckCount = 3;
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    const struct {
        const char* key;
        int64_t value;
    } expected[] = {{"PFLAGS", 1},
                    {"PCREDIT", 10000 - 25 + 150},
                    {"PLASTDAILY", kStartTime},
                    {"PJACKPOT1", 20000025},
                    {"PJACKPOT2", 10000025},
                    {"SENA1", 2},
                    {"SENA2", 14},
                    {"SENA3", 26},
                    {"SENA4", 38},
                    {"SENA5", 50},
                    {"SENA6", 62},
                    {"SENAMASK", 0x21},
                    {"BADLUCK", 3}};
    for (const auto& e : expected)
        EXPECT_EQ(storedOr(e.key), e.value) << e.key;
    EXPECT_EQ(settings.writeCount(), 1u);
}

// Only what changed is written after the first save; a save the store could not keep is
// written whole the next time, so a value changed in a lost save is not left behind.
TEST_F(SavedGame, ASaveTheStoreCouldNotKeepIsWrittenWholeNextTime) {
    initEngine({2, 14, 26, 38, 50, 62});
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);  // the first save writes every key
    data().senaMask = 0x05;      // changes with the next save only
    settings.failWrites(true);
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("SENAMASK"), 0);  // that save was lost

    settings.failWrites(false);
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("SENAMASK"), 0x05);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
    EXPECT_EQ(storedOr("SENA6"), 62);
}

// Values above 2147483647 are stored as the negative integer with the same bits.
TEST_F(SavedGame, RoundTripKeepsValuesAboveTheSignedRange) {
    initEngine({10, 22, 34, 46, 58, 70});
    slot->debugCredit(3'000'000'025u);
    data().jackpot1 = kMax - 100;
    data().jackpot2 = 2'147'483'648u - 25;
    data().senaMask = 0x1e;
    data().badLuckCount = 7;
    clock.setUtcSeconds(4'000'000'000);
    data().lastDailyCredit = 3'900'000'000u;
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(int32_t(3'000'000'000u)));
    EXPECT_LT(storedOr("PCREDIT"), 0);
    EXPECT_LT(storedOr("PLASTDAILY"), 0);

    rebuild({});
    initEngine();  // new numbers drawn, then replaced by the stored ones
    EXPECT_EQ(slot->getCredit(), 3'000'000'000u);
    EXPECT_EQ(data().jackpot1, kMax - 75);
    EXPECT_EQ(data().jackpot2, 2'147'483'648u);
    EXPECT_EQ(data().lastDailyCredit, 3'900'000'000u);
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{10, 22, 34, 46, 58, 70}));
    EXPECT_EQ(slot->getSenaMask(), 0x1eu);
    EXPECT_EQ(slot->getBadLuckCount(), 7);
    // Nothing of the phase, the bet or the last spin comes back.
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getLines(), 25u);
    EXPECT_EQ(slot->getBet(), 1u);
    EXPECT_EQ(slot->getLastSenaNumber(), 0u);
    EXPECT_EQ(slot->hands, 0u);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kLosing));
}

TEST_F(SavedGame, MissingKeysOfASavedGameTakeTheirDefaults) {
    settings.set("PFLAGS", 1);
    clock.setUtcSeconds(kStartTime + 500);
    initEngine({2, 14, 26, 38, 50, 62});
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().jackpot1, SlotDefs::JACKPOT1_MIN);
    EXPECT_EQ(data().jackpot2, SlotDefs::JACKPOT2_MIN);
    EXPECT_EQ(data().lastDailyCredit, uint32_t(kStartTime + 500));
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(slot->getSenaMask(), 0u);
    EXPECT_EQ(slot->getBadLuckCount(), 0);
}

TEST_F(SavedGame, WithoutTheSaveFlagTheStoredValuesAreIgnored) {
    for (int32_t flags : {0, 2, 0x10000}) {  // bit 0 clear; 0x10000 keeps no bit in 16 bits
        freshEngine();
        settings.set("PFLAGS", flags);
        settings.set("PCREDIT", 5);
        settings.set("SENA1", 9);
        initEngine();
        EXPECT_EQ(slot->getCredit(), 10000u) << flags;
        EXPECT_EQ(slot->getSenaNumbers(), kSena) << flags;
    }
}

TEST_F(SavedGame, LastDailyCreditZeroIsReadAsZeroNotMissing) {
    settings.set("PFLAGS", 1);
    settings.set("PLASTDAILY", 0);
    initEngine();
    EXPECT_EQ(data().lastDailyCredit, 0u);
    EXPECT_EQ(slot->nextDailyCredit(), 0u);
    EXPECT_EQ(log.lines.back(), std::to_string(kStartTime) + " 0");
}

TEST_F(SavedGame, StoredValuesAreTruncatedToTheFieldWidth) {
    settings.set("PFLAGS", 0x30001);
    settings.set("SENA1", 0x1ff);
    settings.set("SENA2", 0x10e);
    settings.set("SENA3", -1);
    settings.set("SENAMASK", 0x50003);
    settings.set("BADLUCK", 0x105);
    initEngine();
    EXPECT_EQ(data().flags, 1u);
    EXPECT_EQ(slot->getSenaNumbers()[0], 0xffu);
    EXPECT_EQ(slot->getSenaNumbers()[1], 0x0eu);
    EXPECT_EQ(slot->getSenaNumbers()[2], 0xffu);
    EXPECT_EQ(slot->getSenaMask(), 3u);
    EXPECT_EQ(slot->getBadLuckCount(), 5);
}

TEST_F(SavedGame, SimulatorRestoresAllButTheCredit) {
    settings.set("PFLAGS", 1);
    settings.set("PCREDIT", 777);
    settings.set("PJACKPOT1", 30000000);
    settings.set("PJACKPOT2", 15000000);
    settings.set("PLASTDAILY", 123);
    settings.set("SENA1", 5);
    settings.set("SENAMASK", 1);
    settings.set("BADLUCK", 2);
    slot->simulator = true;
    initEngine();
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().jackpot1, 30000000u);
    EXPECT_EQ(data().jackpot2, 15000000u);
    EXPECT_EQ(data().lastDailyCredit, 123u);
    EXPECT_EQ(slot->getSenaNumbers()[0], 5u);
    EXPECT_EQ(slot->getSenaMask(), 1u);
    EXPECT_EQ(slot->getBadLuckCount(), 2);
    // The simulation's saves then overwrite the stored credit.
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("PCREDIT"), 10000 - 25 + 150);
}

TEST_F(SavedGame, AddedCreditReachesTheStoreOnlyWithTheNextSave) {
    initEngine();
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    const int64_t saved = storedOr("PCREDIT");
    slot->addCredit(2000);
    slot->debugCredit(slot->getCredit() + 1);
    EXPECT_EQ(storedOr("PCREDIT"), saved);
    EXPECT_EQ(settings.writeCount(), 1u);

    // A restart now loses it.
    rebuild({});
    initEngine();
    EXPECT_EQ(slot->getCredit(), uint32_t(saved));

    // The next save stores it.
    slot->addCredit(2000);
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("PCREDIT"), saved + 2000 - 25);
}

TEST_F(SavedGame, EpochTimeIsTheLocalClockConvertedToUtcInWholeSeconds) {
    // A clock three hours ahead of UTC, 0.9999999 s into a second.
    struct AheadClock final : WallClock {
        DateTime now() const override {
            const int64_t offset = 3 * 3600 * DateTime::kTicksPerSecond;
            return {kStartTime * DateTime::kTicksPerSecond + 9'999'999 + offset, offset};
        }
    } ahead;
    Slot other(settings, random, ahead, log);
    for (uint8_t n : kSena)
        random.push(n);
    queueGrid(random, kLosing);
    other.init();
    EXPECT_EQ(SlotTestAccess::data(other).lastDailyCredit, uint32_t(kStartTime));
}

// selva-sim defers its saves: the game steps write nothing, and saveGame() writes the game as
// a save at that moment would.
TEST_F(SavedGame, DeferredSavesWaitForSaveGame) {
    initEngine({2, 14, 26, 38, 50, 62});
    slot->deferSaves(true);
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(settings.writeCount(), 0u);
    EXPECT_FALSE(settings.get("PCREDIT").has_value());

    slot->saveGame();
    EXPECT_EQ(settings.writeCount(), 1u);
    EXPECT_EQ(storedOr("PFLAGS"), 1);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
    EXPECT_EQ(storedOr("PJACKPOT1"), 20000050);

    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);  // still deferred after saveGame()
    EXPECT_EQ(settings.writeCount(), 1u);
    slot->deferSaves(false);
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(settings.writeCount(), 2u);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
}

}  // namespace
}  // namespace selva::test
