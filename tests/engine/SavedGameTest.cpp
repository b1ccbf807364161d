// The saved game: what a save writes, what init restores, and when nothing is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using SavedGame = EngineTest;

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
// The thirteen keys of a plain game. Those of a pending bonus, such as BSTATE, are not listed and
// not checked through this table.
const char* const kKeys[] = {"PFLAGS", "PCREDIT",  "PLASTDAILY", "PJACKPOT1", "PJACKPOT2",
                             "SENA1",  "SENA2",    "SENA3",      "SENA4",     "SENA5",
                             "SENA6",  "SENAMASK", "BADLUCK"};

TEST_F(SavedGame, FirstStartUsesTheDefaultsAndWritesNothing) {
    initEngine({2, 14, 26, 38, 50, 62});
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().jackpot1, 20000000u);
    EXPECT_EQ(data().jackpot2, 10000000u);
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{2, 14, 26, 38, 50, 62}));
    // Starting up is nothing to save: the store stays untouched until a spin, so a second start
    // before that would again be a first one.
    EXPECT_EQ(settings.writeCount(), 0u);
    for (const char* key : kKeys)
        EXPECT_FALSE(settings.get(key).has_value()) << key;
}

TEST_F(SavedGame, ASpinWritesEveryKey) {
    initEngine({2, 14, 26, 38, 50, 62});
    // Values a fresh game does not have, so a key written with its default would show.
    data().senaMask = 0x21;
    data().badLuckCount = 3;
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    // A spin on 25 lines at bet 1 costs 25 and kColumns pays 150. The same 25 goes into each
    // jackpot, which counts hundredths.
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
    EXPECT_FALSE(slot->saveFailed());
    settings.failWrites(true);
    queueSpin(kLosing, true);
    // play() reports the lost save through its result, while the store still holds the mask of the
    // first save.
    ASSERT_EQ(slot->play(), Slot::kNotSaved);
    EXPECT_EQ(storedOr("SENAMASK"), 0);  // that save was lost
    EXPECT_TRUE(slot->saveFailed());
    EXPECT_EQ(slot->saveGame(), -1);

    settings.failWrites(false);
    queueSpin(kLosing, true);
    // This spin does not touch the mask. Were the game compared with the lost save, the mask would
    // look unchanged and 0 would stay in the store.
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(storedOr("SENAMASK"), 0x05);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
    EXPECT_EQ(storedOr("SENA6"), 62);
    EXPECT_FALSE(slot->saveFailed());
    EXPECT_EQ(slot->saveGame(), 0);
}

// Values above 2147483647 are stored as the negative integer with the same bits.
TEST_F(SavedGame, RoundTripKeepsValuesAboveTheSignedRange) {
    initEngine({10, 22, 34, 46, 58, 70});
    // The price of 25 is added on top, so that the spin leaves exactly 3000000000, which is stored
    // as -1294967296.
    slot->debugCredit(3'000'000'025u);
    // The spin adds 25 to each pot: the first ends at kMax - 75 and the second at 2147483648, the
    // first value that no longer fits a signed 32-bit integer.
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

    // A new engine on the same settings, so the values checked below have to come from the store.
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
    // No bonus is pending, so lines and bet return to their defaults. A pending bonus brings them
    // back, as the later tests show.
    EXPECT_EQ(slot->getLines(), 25u);
    EXPECT_EQ(slot->getBet(), 1u);
    EXPECT_EQ(slot->getLastSenaNumber(), 0u);
    EXPECT_EQ(slot->hands, 0u);
    EXPECT_EQ(describe(slot->getSlotIcons()), describe(kLosing));
}

TEST_F(SavedGame, MissingKeysOfASavedGameTakeTheirDefaults) {
    // The save flag alone makes this a saved game, so the missing keys take their load defaults
    // and the numbers drawn at start-up are dropped for 1 to 6.
    settings.set("PFLAGS", 1);
    // A missing daily time becomes the time now; the extra 500 seconds tell it apart from
    // kStartTime.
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
        // kSena is the card drawn at start-up, so the stored 9 has not got through.
        EXPECT_EQ(slot->getSenaNumbers(), kSena) << flags;
    }
}

TEST_F(SavedGame, LastDailyCreditZeroIsReadAsZeroNotMissing) {
    settings.set("PFLAGS", 1);
    // The key is there, so its 0 has to be kept. Treated as missing, it would become the current
    // time, as in the test of missing keys.
    settings.set("PLASTDAILY", 0);
    initEngine();
    EXPECT_EQ(data().lastDailyCredit, 0u);
    EXPECT_EQ(slot->nextDailyCredit(), 0u);
    EXPECT_EQ(log.lines.back(), std::to_string(kStartTime) + " 0");
}

TEST_F(SavedGame, StoredValuesAreTruncatedToTheFieldWidth) {
    // The flags keep 16 bits, so 0x30001 becomes 1 and the save flag survives; the bad luck count
    // keeps 8, so 0x105 becomes 5.
    settings.set("PFLAGS", 0x30001);
    settings.set("BADLUCK", 0x105);
    initEngine();
    EXPECT_EQ(data().flags, 1u);
    EXPECT_EQ(slot->getBadLuckCount(), 5);
}

// Values the game never writes are repaired, each with a warning naming the key and both
// values, and the repaired game is saved at once.
TEST_F(SavedGame, DamagedValuesAreRepairedWarnedAndSaved) {
    // The card drawn by a repair. It differs from kSena in every position, so a number left over
    // from the old card would show.
    constexpr SenaNumbers kNewCard = {3, 15, 27, 39, 51, 63};
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> stored;
        // One bad or repeated number replaces the whole card, and the mask goes back to 0 because
        // its bits belonged to the old numbers. A bad mask alone leaves the card as it is.
        bool newCard;
        // A bonus that cannot have happened is dropped whole by setting BSTATE to 0, and not
        // corrected value by value.
        std::vector<std::pair<const char*, int64_t>> repaired;  // key and value after the repair
        // The limits follow from the rules. One line opens a jaguar run of 3 at most, so two lines
        // allow 6 and 7 is refused; dice need twenty times the bet, so 39 at bet 2 is one short.
        std::string warning;
    } cases[] = {
        {"a number above 90",
         {{"SENA3", 300}},
         true,
         {{"SENA3", 27}, {"SENAMASK", 0}},
         "saved game: SENA3 was 300, repaired to 27"},
        {"a number that fits a byte but not the balls",
         {{"SENA6", 91}},
         true,
         {{"SENA6", 63}},
         "saved game: SENA6 was 91, repaired to 63"},
        {"number 0",
         {{"SENA1", 0}},
         true,
         {{"SENA1", 3}},
         "saved game: SENA1 was 0, repaired to 3"},
        {"a repeated number",
         {{"SENA2", 1}, {"SENAMASK", 5}},
         true,
         {{"SENA2", 15}, {"SENAMASK", 0}},
         "saved game: SENAMASK was 5, repaired to 0"},
        {"all six covered",
         {{"SENAMASK", 63}},
         false,
         {{"SENAMASK", 0}, {"SENA1", 1}},
         "saved game: SENAMASK was 63, repaired to 0"},
        {"a bit beyond the six",
         {{"SENAMASK", 0x41}},
         false,
         {{"SENAMASK", 0}},
         "saved game: SENAMASK was 65, repaired to 0"},
        {"jackpot 1 below its minimum",
         {{"PJACKPOT1", 5}},
         false,
         {{"PJACKPOT1", 20000000}},
         "saved game: PJACKPOT1 was 5, repaired to 20000000"},
        {"jackpot 2 one below its minimum",
         {{"PJACKPOT2", 9999999}},
         false,
         {{"PJACKPOT2", 10000000}},
         "saved game: PJACKPOT2 was 9999999, repaired to 10000000"},
        {"no such bonus",
         {{"BSTATE", 9}},
         false,
         {{"BSTATE", 0}},
         "saved game: BSTATE was 9, repaired to 0"},
        {"a sun of 30",
         {{"BSTATE", 1}, {"BBET", 1}, {"BLINES", 25}, {"BMULT", 1}, {"BVALUE4", 30}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BVALUE4 = 30, which the game never saves"},
        {"a bet of 11",
         {{"BSTATE", 4}, {"BBET", 11}, {"BLINES", 25}, {"BMULT", 1}},
         false,
         {{"BSTATE", 0}},
         "saved game: BSTATE was 4, repaired to 0"},
        {"a roulette stake that does not match",
         {{"BSTATE", 5}, {"BBET", 2}, {"BLINES", 25}, {"BMULT", 1}, {"BVALUE1", 5000}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BVALUE1 = 5000, which the game never saves"},
        {"suns paid more than the board shows",
         {{"BSTATE", 1},
          {"BBET", 1},
          {"BLINES", 25},
          {"BMULT", 1},
          {"BVALUE1", 20},
          {"BPRIZE", 2000}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BPRIZE = 2000, which the game never saves"},
        // Each value legal alone, the bonus impossible as a whole.
        {"a jaguar run of multiplier 225 on one line",
         {{"BSTATE", 4}, {"BBET", 1}, {"BLINES", 1}, {"BMULT", 225}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BMULT = 225 on 1 lines, which the game never saves"},
        {"a jaguar run one above what two lines open",
         {{"BSTATE", 4}, {"BBET", 3}, {"BLINES", 2}, {"BMULT", 7}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BMULT = 7 on 2 lines, which the game never saves"},
        {"suns with no multiplier",
         {{"BSTATE", 1}, {"BBET", 1}, {"BLINES", 25}, {"BMULT", 0}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BMULT = 0 on 25 lines, which the game never saves"},
        {"a dice prize of 2147483647",
         {{"BSTATE", 6},
          {"BBET", 1},
          {"BLINES", 25},
          {"BSLOTPRIZE", 2147483647},
          {"BVALUE1", 2147483647}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BSLOTPRIZE = 2147483647 on 25 lines at bet 1, which "
         "the game never saves"},
        {"a dice prize below twenty times the bet",
         {{"BSTATE", 6}, {"BBET", 2}, {"BLINES", 25}, {"BSLOTPRIZE", 39}, {"BVALUE1", 39}},
         false,
         {{"BSTATE", 0}},
         "saved game: the pending bonus holds BSLOTPRIZE = 39 on 25 lines at bet 2, which the game "
         "never saves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshEngine();
        settings.set("PFLAGS", 1);
        settings.set("PCREDIT", -1);  // 4294967295: any credit stays as read
        for (int k = 0; k < 6; ++k)
            settings.set("SENA" + std::to_string(k + 1), kSena[k]);
        // Written after the good card, so that a case replaces only the keys it names.
        for (const auto& [key, value] : c.stored)
            settings.set(key, value);
        // The queue follows the order of the draws: init() takes a card and a grid first, whatever
        // is stored, and the new card of a repair comes last.
        for (uint8_t n : kSena)
            random.push(n);
        queueGrid(random, kLosing);
        if (c.newCard)
            for (uint8_t n : kNewCard)
                random.push(n);
        // Counted after the test has filled the store, so only what init() writes is measured.
        const uint64_t writesBefore = settings.writeCount();
        ASSERT_EQ(slot->init(), 0);
        random.calls.clear();

        EXPECT_EQ(slot->getCredit(), 4294967295u);
        EXPECT_EQ(slot->getState(), SlotState::BET);
        EXPECT_EQ(slot->getSenaNumbers(), c.newCard ? kNewCard : kSena);
        // Searched for anywhere in the log, since one damaged game can give several warnings: the
        // repeated number also resets the mask.
        EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), c.warning), log.lines.end())
            << (log.lines.empty() ? "no log line" : log.lines.back());
        EXPECT_EQ(settings.writeCount(), writesBefore + 1) << "the repaired game is saved at once";
        for (const auto& [key, value] : c.repaired)
            EXPECT_EQ(storedOr(key), value) << key;
        // 4294967295 goes back as -1: a repair elsewhere does not touch the credit.
        EXPECT_EQ(storedOr("PCREDIT"), -1);
    }
}

// The bounds are the rules' own: the most each bonus can be opened with is taken.
TEST_F(SavedGame, APendingBonusAtTheRulesBoundsIsKept) {
    // The counterpart of the refused cases above: 3 on one line against 7 on two, and 40 against
    // 39 at bet 2. A check one step too strict would throw away a bonus the player has won.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int32_t>> stored;
        SlotState state;
    } cases[] = {
        {"a jaguar run of 3 on one line",
         {{"BSTATE", 4}, {"BBET", 1}, {"BLINES", 1}, {"BMULT", 3}},
         SlotState::BONUS4},
        {"frogs of 50 on 25 lines",
         {{"BSTATE", 2}, {"BBET", 10}, {"BLINES", 25}, {"BMULT", 50}},
         SlotState::BONUS2},
        {"dice on exactly twenty times the bet",
         {{"BSTATE", 6}, {"BBET", 2}, {"BLINES", 25}, {"BSLOTPRIZE", 40}, {"BVALUE1", 40}},
         SlotState::BONUS6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshEngine();
        settings.set("PFLAGS", 1);
        for (int k = 0; k < 6; ++k)
            settings.set("SENA" + std::to_string(k + 1), kSena[k]);
        for (const auto& [key, value] : c.stored)
            settings.set(key, value);
        for (uint8_t n : kSena)
            random.push(n);
        queueGrid(random, kLosing);
        ASSERT_EQ(slot->init(), 0);
        EXPECT_EQ(slot->getState(), c.state);
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    }
}

TEST_F(SavedGame, ALegalSavedGameIsNeitherWarnedNorWritten) {
    settings.set("PFLAGS", 1);
    // A stored number has to be a ball from 1 to 90 that is not repeated. The ranges a card is
    // drawn from do not matter here, so 90 passes.
    settings.set("SENA1", 90);
    // Five of the six covered, all but the first. 63 would be a finished card, which is repaired.
    settings.set("SENAMASK", 62);
    settings.set("PJACKPOT1", int32_t(SlotDefs::JACKPOT1_MIN));
    settings.set("PJACKPOT2", -5);  // above 2^31 hundredths: legal
    const uint64_t writesBefore = settings.writeCount();
    initEngine();
    EXPECT_EQ(slot->getSenaNumbers(), (SenaNumbers{90, 2, 3, 4, 5, 6}));
    EXPECT_EQ(slot->getSenaMask(), 62u);
    EXPECT_EQ(settings.writeCount(), writesBefore);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A jackpot is an unsigned count of hundredths kept in a signed setting: a full pot reads as -1.
// The game saturates a pot there and saves it, so every value from the minimum up to that one is
// the game's own; only one below the minimum is repaired.
TEST_F(SavedGame, AJackpotIsKeptExactlyWhenTheGameCanHaveSavedIt) {
    // The game itself saves the full pot as -1, and takes it back as it saved it.
    initEngine();
    // The spin adds 25 to a pot with room for 10. Wrapping round would leave 14; the pot stops at
    // kMax instead, whose bits read as -1.
    data().jackpot1 = kMax - 10;
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(storedOr("PJACKPOT1"), -1);
    log.lines.clear();
    rebuild({});
    initEngine();
    EXPECT_EQ(data().jackpot1, kMax);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();

    // The comparison with the minimum has to be unsigned. Read as signed, -1 and INT32_MIN would
    // fall below it and large pots would be cut down to 20000000.
    const struct {
        int32_t stored;
        uint32_t loaded;
        bool repaired;
    } cases[] = {
        {-1, kMax, false},
        {INT32_MIN, 2'147'483'648u, false},
        {INT32_MAX, 2'147'483'647u, false},
        {int32_t(SlotDefs::JACKPOT1_MIN), SlotDefs::JACKPOT1_MIN, false},
        {int32_t(SlotDefs::JACKPOT1_MIN) - 1, SlotDefs::JACKPOT1_MIN, true},
        {0, SlotDefs::JACKPOT1_MIN, true},
    };
    for (const auto& c : cases) {
        freshEngine();
        settings.set("PFLAGS", 1);
        settings.set("PJACKPOT1", c.stored);
        initEngine();
        EXPECT_EQ(data().jackpot1, c.loaded) << c.stored;
        EXPECT_EQ(!log.lines.empty(), c.repaired) << c.stored;
        // Holds in both cases: an untouched value is still the stored one, and a repaired one has
        // been saved.
        EXPECT_EQ(storedOr("PJACKPOT1"), int64_t(int32_t(c.loaded))) << c.stored;
    }
}

// Stored settings whose keys do not make a saved game: the store moves them aside.
TEST(SavedGameFlags, KeysWithoutTheSaveFlagAreNotASavedGame) {
    // Only game keys count, so settings with nothing but sound are no problem. With a game key
    // present, PFLAGS has to be there with bit 0 set: 3 passes, 2 and 0 do not.
    const struct {
        std::map<std::string, int32_t> stored;
        std::string problem;
    } cases[] = {
        {{}, ""},
        {{{"sound", 1}}, ""},
        {{{"PFLAGS", 1}, {"PCREDIT", 5}}, ""},
        {{{"PFLAGS", 3}}, ""},
        {{{"PCREDIT", 5}, {"SENA1", 4}}, "it holds \"PCREDIT\" but no \"PFLAGS\""},
        {{{"BSTATE", 1}}, "it holds \"BSTATE\" but no \"PFLAGS\""},
        {{{"PFLAGS", 0}, {"PCREDIT", 5}}, "its \"PFLAGS\" (0) has no save flag"},
        {{{"PFLAGS", 2}}, "its \"PFLAGS\" (2) has no save flag"},
    };
    for (const auto& c : cases) {
        // An absent key gives nullopt and not 0, because a missing PFLAGS and a PFLAGS of 0 are
        // different problems with different texts.
        const auto read = [&](std::string_view key) -> std::optional<int32_t> {
            const auto it = c.stored.find(std::string(key));
            return it == c.stored.end() ? std::nullopt : std::optional(it->second);
        };
        EXPECT_EQ(savedGameFlagProblem(read), c.problem);
    }
}

TEST_F(SavedGame, SimulatorRestoresAllButTheCredit) {
    settings.set("PFLAGS", 1);
    settings.set("PCREDIT", 777);
    settings.set("PJACKPOT1", 30000000);
    settings.set("PJACKPOT2", 15000000);
    settings.set("PLASTDAILY", 123);
    settings.set("SENA1", 7);
    settings.set("SENAMASK", 1);
    settings.set("BADLUCK", 2);
    // Set before init(), which decides at load time whether to take the stored credit.
    slot->simulator = true;
    initEngine();
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(data().jackpot1, 30000000u);
    EXPECT_EQ(data().jackpot2, 15000000u);
    EXPECT_EQ(data().lastDailyCredit, 123u);
    EXPECT_EQ(slot->getSenaNumbers()[0], 7u);
    EXPECT_EQ(slot->getSenaMask(), 1u);
    EXPECT_EQ(slot->getBadLuckCount(), 2);
    // The simulation's saves then overwrite the stored credit.
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    // Counted from the 10000 of a fresh start, so the stored 777 is now overwritten.
    EXPECT_EQ(storedOr("PCREDIT"), 10000 - 25 + 150);
}

TEST_F(SavedGame, AddedCreditReachesTheStoreOnlyWithTheNextSave) {
    initEngine();
    queueSpin(kLosing, true);
    ASSERT_EQ(slot->play(), 0);
    const int64_t saved = storedOr("PCREDIT");
    // Neither of these calls saves, so the store keeps the credit of the last spin.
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
    // Only the second 2000 is in here; the first went with the restart.
    EXPECT_EQ(storedOr("PCREDIT"), saved + 2000 - 25);
}

// What a pending bonus needs, as the screens read it.
struct PendingBonus {
    // Compared as a whole through the defaulted ==, so a field added here is checked wherever two
    // snapshots are compared. The credit is included because a restore must neither pay nor
    // charge.
    SlotState state;
    BonusBoard board;
    uint32_t multiplier, bet, lines, slotPrize, bonusPrize, credit;
    bool operator==(const PendingBonus&) const = default;
};

PendingBonus pendingOf(const Slot& s) {
    return {s.getState(), s.getBonusValues(), s.getBonusMultiplier(), s.getBet(),
            s.getLines(), s.getSlotPrize(),   s.getBonusPrize(),      s.getCredit()};
}

class PendingBonusTest : public EngineTest {
protected:
    // A new engine on the same stored settings, as after the game was closed or killed.
    void restart() {
        // Start-up draws a new card and grid, so a bonus that matches afterwards was restored.
        rebuild({});
        initEngine();
    }
};

// The spin that wins a bonus saves it in its own save; a restart restores it whole and the
// pick then pays what the rules pay.
TEST_F(PendingBonusTest, AWonBonusSurvivesARestartAndPaysByTheRules) {
    using Pick = int32_t (*)(Slot&);
    // The draws are pushed after the restart, since start-up takes draws of its own. The payouts
    // are worked out by hand: base 300 times multiplier 3 times bet 2 is 1800 for the jaguar run,
    // and 50 x 2 x 1 x 7 is 700 for BONUS5.
    const struct {
        const char* rows;
        SlotState state;
        std::vector<int32_t> draws;
        Pick pick;
        uint32_t paid;  // by the rules, at bet 2
    } cases[] = {
        {"01010 55555 10101",
         SlotState::BONUS4,
         {200},
         [](Slot& s) { return s.bonus4Pick(); },
         300 * 3 * 2},
        {"01010 88811 10101",
         SlotState::BONUS5,
         {10, 7},
         [](Slot& s) { return s.bonus5Pick(); },
         50 * 2 * 1 * 7},
        {"01010 99911 10101",
         SlotState::BONUS6,
         {50, 4},
         [](Slot& s) { return s.bonus6Pick(); },
         400 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        freshEngine();
        initEngine();
        // One line at bet 2 differs from the defaults of 25 and 1 in both values, so a restart
        // that forgot either would show.
        setLinesAndBet(1, 2);
        queueSpin(grid(c.rows));
        ASSERT_EQ(slot->play(), 0);
        ASSERT_EQ(slot->getState(), c.state);
        EXPECT_EQ(settings.writeCount(), 1u) << "the bonus is saved with the spin that won it";
        const PendingBonus won = pendingOf(*slot);

        restart();
        EXPECT_EQ(pendingOf(*slot), won);
        for (int32_t draw : c.draws)
            random.push(draw);
        ASSERT_EQ(c.pick(*slot), 0);
        EXPECT_EQ(slot->getCredit(), won.credit + c.paid);

        restart();  // the bonus is over: nothing pending any more
        EXPECT_EQ(slot->getState(), SlotState::BET);
        EXPECT_EQ(slot->getLines(), 25u);
        EXPECT_EQ(slot->getBet(), 1u);
        EXPECT_EQ(slot->getCredit(), won.credit + c.paid);
        EXPECT_EQ(storedOr("BSTATE"), 0);
    }
}

TEST_F(PendingBonusTest, TheSecondFrogStageSurvivesARestart) {
    initEngine();
    setLinesAndBet(1, 2);
    queueSpin(grid("01010 66661 10101"));  // bonus 2 with multiplier 2
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS2);
    restart();
    ASSERT_EQ(slot->getState(), SlotState::BONUS2);
    for (int32_t partner : {4, 1, 2, 3, 4})  // frog 4 in position 0: the second stage
        random.push(partner);
    ASSERT_EQ(slot->bonus2Pick(0), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS3);
    const PendingBonus secondStage = pendingOf(*slot);

    // This time the save to restore was made by bonus2Pick() and not by a spin, so the pick has to
    // save as well.
    restart();
    EXPECT_EQ(pendingOf(*slot), secondStage);
    for (int32_t partner : {3, 1, 2, 3, 4})  // position 0 hides 3: base 500
        random.push(partner);
    ASSERT_EQ(slot->bonus3Pick(0), 0);
    // Base 500 times multiplier 2 times bet 2 is 2000: the multiplier of the first stage carries
    // over to the second.
    EXPECT_EQ(slot->getCredit(), secondStage.credit + 500 * 2 * 2);
}

// Bonus 1 keeps the suns already paid: they are neither paid again nor picked again.
TEST_F(PendingBonusTest, TheSunsAlreadyPaidComeBackWithTheBoard) {
    initEngine();
    setLinesAndBet(1, 2);
    queueSpin(grid("01010 77711 10101"));
    ASSERT_EQ(slot->play(), 0);
    random.push(1);  // 20
    ASSERT_EQ(slot->bonus1Pick(0), 0);
    random.push(3);  // 100
    ASSERT_EQ(slot->bonus1Pick(5), 0);
    // 20 and 100 at bet 2 make 240, already paid into the credit as each sun was picked.
    const PendingBonus twoSuns = pendingOf(*slot);
    ASSERT_EQ(twoSuns.bonusPrize, (20u + 100u) * 2);

    restart();
    EXPECT_EQ(pendingOf(*slot), twoSuns);
    // Position 5 is still taken after the restart, so it is refused with -3. Nothing is queued for
    // this call: the refusal has to come before a draw.
    EXPECT_EQ(slot->bonus1Pick(5), -3);
    random.push(7);  // the bad sun
    ASSERT_EQ(slot->bonus1Pick(7), 0);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getBonusPrize(), twoSuns.bonusPrize);
    EXPECT_EQ(slot->getCredit(), twoSuns.credit);
}

TEST_F(SavedGame, EpochTimeIsTheLocalClockConvertedToUtcInWholeSeconds) {
    // A clock three hours ahead of UTC, 0.9999999 s into a second.
    struct AheadClock final : WallClock {
        DateTime now() const override {
            const int64_t offset = 3 * 3600 * DateTime::kTicksPerSecond;
            // The first value is local time and the second its offset, 10800 seconds. Taking the
            // offset away and dropping the fraction gives kStartTime; rounding would give one
            // second more.
            return {kStartTime * DateTime::kTicksPerSecond + 9'999'999 + offset, offset};
        }
    } ahead;
    Slot other(settings, random, ahead, log);
    for (uint8_t n : kSena)
        random.push(n);
    queueGrid(random, kLosing);
    // No saved game exists, so the daily time is taken from this clock at start-up.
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

    // An explicit save goes through while deferral stays on. It writes the state of this moment,
    // both spins together: 20000000 plus twice 25.
    slot->saveGame();
    EXPECT_EQ(settings.writeCount(), 1u);
    EXPECT_EQ(storedOr("PFLAGS"), 1);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
    EXPECT_EQ(storedOr("PJACKPOT1"), 20000050);

    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);  // still deferred after saveGame()
    EXPECT_EQ(settings.writeCount(), 1u);
    // Switching back does not write by itself. The count goes from 1 to 2, and that one write
    // belongs to the next spin.
    slot->deferSaves(false);
    queueSpin(kColumns);
    ASSERT_EQ(slot->play(), 0);
    EXPECT_EQ(settings.writeCount(), 2u);
    EXPECT_EQ(storedOr("PCREDIT"), int64_t(slot->getCredit()));
}

}  // namespace
}  // namespace selva::test
