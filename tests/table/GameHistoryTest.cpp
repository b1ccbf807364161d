// The recall of played games: what a spin and a bonus's steps record, kept with the save of
// the step they record (and lost with it), continued after a restart in the middle of a bonus,
// and shown newest first on the history screen.
#include <gtest/gtest.h>

#include "core/EngineServices.h"
#include "core/GameHistory.h"
#include "platform/Device.h"
#include "table/HistoryScreen.h"
#include "tests/support/TextFit.h"
#include "tests/table/TableFixture.h"

namespace selva::table::test {
namespace {

using selva::test::kColumns;
using selva::test::kMiddleThrees;
using selva::test::ScriptedRandom;
const SlotGrid kJaguarRun = grid("05321 45151 05103");  // bonus 4, no table prize

// An engine saving into the runtime's store through the game's own adapter, with the recall.
class Recall : public ::testing::Test {
protected:
    Recall() {
        store.beforeWrite = [this] { history->beforeSave(*slot, settings); };
        store.afterFailedWrite = [this] { history->saveFailed(); };
        rt.setSettings(&settings);
        restart();
    }
    // A new run on the same stored game: a new engine and a new recall.
    void restart() {
        history = std::make_unique<core::GameHistory>();
        slot = std::make_unique<Slot>(store, random, clock, log);
        for (uint8_t n : selva::test::kSena)
            random.push(n);
        selva::test::queueGrid(random, kLosing);  // init draws a card and a grid to show
        ASSERT_EQ(slot->init(), 0);
    }
    void spin(const SlotGrid& g, bool losing = false) {
        selva::test::queueGrid(random, g);
        if (losing) random.push(99);
        random.push(selva::test::kNoSenaBall);
        ASSERT_EQ(slot->play(), 0);
    }
    platform::Runtime rt;
    platform::MemorySettings settings;
    core::RuntimeSettingsStore store{rt};
    ScriptedRandom random;
    FixedWallClock clock{selva::test::kStartTime};
    NullLog log;
    std::unique_ptr<core::GameHistory> history;
    std::unique_ptr<Slot> slot;
};

TEST_F(Recall, EachSpinIsOneGameNewestFirstWithItsGridLinesAndPrizes) {
    spin(kLosing, true);
    spin(kMiddleThrees);
    slot->betUp();
    spin(kColumns);
    const std::vector<core::PlayedGame> games = core::playedGames(settings);
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].game, 3);
    EXPECT_EQ(games[2].game, 1);
    const core::PlayedGame& last = games[0];
    EXPECT_EQ(last.bet, 2u);
    EXPECT_EQ(last.lines, 25u);
    EXPECT_EQ(last.prize, 300u);
    EXPECT_EQ(last.lineMask, slot->getLinePrizeMask());
    EXPECT_EQ(last.cellMask, slot->getIconPrizeMask());
    EXPECT_EQ(last.credit, slot->getCredit());
    for (int cell = 0; cell < 15; ++cell)
        EXPECT_EQ(last.grid[cell], kColumns[cell % 5][cell / 5]) << cell;
    EXPECT_EQ(games[2].prize, 0u);
    EXPECT_EQ(games[2].cellMask, 0u);
    EXPECT_GT(games[1].prize, 0u);
    // What a spin records reads back as it was written.
    EXPECT_EQ(core::parseRecord(last.game, core::recordText(last)), last);
    EXPECT_FALSE(core::parseRecord(1, "{\"grid\": [1, 2]}"));
    EXPECT_FALSE(core::parseRecord(1, "not json"));
}

TEST_F(Recall, ABonusAddsItsStepsToItsGameAlsoAfterARestart) {
    spin(kJaguarRun);
    ASSERT_EQ(slot->getState(), SlotState::BONUS4);
    // The player leaves before the jaguar runs; the next run plays the pending bonus.
    restart();
    ASSERT_EQ(slot->getState(), SlotState::BONUS4);
    random.push(100);
    ASSERT_EQ(slot->bonus4Pick(), 0);
    const std::vector<core::PlayedGame> games = core::playedGames(settings);
    ASSERT_EQ(games.size(), 1u) << "the bonus belongs to the spin that started it";
    const core::PlayedGame& g = games[0];
    EXPECT_EQ(g.bonus, int32_t(SlotState::BONUS4));
    ASSERT_EQ(g.steps.size(), 1u);
    EXPECT_EQ(g.steps[0].state, int32_t(SlotState::BET));
    EXPECT_EQ(g.steps[0].prize, slot->getBonusPrize());
    EXPECT_GT(g.steps[0].prize, 0u);
    EXPECT_EQ(g.credit, slot->getCredit());
    // A save that is no game step (a grant) adds nothing; the next spin is game 2.
    slot->addCredit(500);
    slot->saveGame();
    EXPECT_EQ(core::playedGames(settings)[0].steps.size(), 1u);
    spin(kLosing, true);
    EXPECT_EQ(core::playedGames(settings)[0].game, 2);
}

// A spin whose save fails did not happen, and neither did its game: the retry of the save
// records nothing, and the spin played again is the next game.
TEST_F(Recall, AGameIsKeptExactlyWhenItsSaveIs) {
    spin(kLosing, true);
    settings.failWrites("database or disk is full");
    selva::test::queueGrid(random, kMiddleThrees);
    random.push(selva::test::kNoSenaBall);
    ASSERT_EQ(slot->play(), Slot::kNotSaved);
    settings.failWrites("");
    ASSERT_EQ(slot->saveGame(), 0) << "the retry";
    ASSERT_EQ(core::playedGames(settings).size(), 1u) << "no game for the spin that did not happen";
    spin(kColumns);
    const std::vector<core::PlayedGame> games = core::playedGames(settings);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].game, 2);
    EXPECT_EQ(games[0].prize, slot->getSlotPrize());
    EXPECT_EQ(games[1].game, 1);
}

TEST(HistoryText, SaysWhatTheGamePaidInBothLanguages) {
    core::PlayedGame g;
    g.lines = 25, g.bet = 2, g.lineMask = 1, g.prize = 0, g.credit = 10400, g.senaBall = 7;
    for (int cell = 0; cell < 15; ++cell)
        g.grid[cell] = kMiddleThrees[cell % 5][cell / 5];
    g.prize = 0;
    g.bonus = 1;
    g.steps = {{1, 100, {}}, {1, 140, {}}, {0, 140, {}}};
    const std::string en = historyDetails(g, false), pt = historyDetails(g, true);
    for (const char* part : {"25 lines × bet 2 = 50", "LINE 1 PAYS", "Sena ball: 7", "BONUS: SUNS",
                             "Picks: +100, +40, +0", "Bonus paid 140", "Credit after: 10400"})
        EXPECT_NE(en.find(part), std::string::npos) << part << " in\n" << en;
    for (const char* part : {"25 linhas × aposta 2 = 50", "LINHA 1 PAGA", "BONUS: SÓIS",
                             "Jogadas: +100, +40, +0", "Bônus pagou 140", "Crédito depois: 10400"})
        EXPECT_NE(pt.find(part), std::string::npos) << part << " in\n" << pt;
    g.steps.pop_back();
    EXPECT_NE(historyDetails(g, false).find("Still to be played"), std::string::npos);
}

using HistoryScreenTest = TableFixture;

TEST_F(HistoryScreenTest, ShowsTheNewestGameFirstAndPagesBackAndForth) {
    auto& store = static_cast<platform::MemorySettings&>(rt.settings());
    for (int64_t game = 1; game <= 3; ++game) {
        core::PlayedGame g;
        g.game = game;
        g.lines = 25, g.bet = uint32_t(game), g.credit = 1000;
        g.grid.fill(int32_t(game));
        g.cellMask = game == 3 ? 0x1f : 0;
        store.stageRecord({game, core::recordText(g)});
    }
    const std::array<platform::SettingEntry, 1> save = {{{"PCREDIT", 1000}}};
    ASSERT_TRUE(store.setMany(save));  // a save keeps what is staged
    enterTable();
    press("BetObjects/HistoryButton");
    ASSERT_EQ(rt.screenName(), "History");
    auto& screen = *rt.find("History")->get<HistoryScreen>();
    EXPECT_EQ(screen.count(), 3u);
    EXPECT_EQ(screen.Heading->text, "Game 3 · 1 of 3, newest first");
    auto cell = [this](int n) {
        return rt.find("Cells")->child(std::to_string(n))->get<platform::Image>();
    };
    EXPECT_EQ(cell(0)->picture.name, "sym_3");
    EXPECT_FLOAT_EQ(cell(0)->tint.a, 1.0f) << "a winning cell is lit";
    EXPECT_FLOAT_EQ(cell(5)->tint.a, 0.3f) << "the others are dimmed";
    EXPECT_FALSE(screen.NewerButton->interactable);
    backend.key("Right");
    frames(1);
    EXPECT_EQ(screen.Heading->text, "Game 2 · 2 of 3, newest first");
    press("OlderButton");
    EXPECT_EQ(screen.shown(), 2u);
    EXPECT_FALSE(screen.OlderButton->interactable);
    press("OlderButton");
    EXPECT_EQ(screen.shown(), 2u) << "no older game";
    press("NewerButton");
    EXPECT_EQ(screen.shown(), 1u);
    backend.key("Escape");
    frames(2);
    EXPECT_EQ(rt.screenName(), "Gameplay");
}

TEST_F(HistoryScreenTest, ALongGameFitsInBothLanguages) {
    selva::test::Fonts fonts;
    ASSERT_NE(fonts.get(16, false), nullptr) << "no DejaVu Sans: install fonts-dejavu-core";
    core::PlayedGame g;
    g.game = 100000;
    g.lines = 25, g.bet = 10, g.credit = 4000000000u, g.senaBall = 90, g.sena = 20000;
    g.jackpot1 = 123456;
    for (int cell = 0; cell < 15; ++cell)
        g.grid[cell] = kColumns[cell % 5][cell / 5];
    g.lineMask = 0x1f00000;  // the five column lines
    g.prize = 1500;
    g.bonus = 2;
    for (uint32_t k = 1; k <= 12; ++k)
        g.steps.push_back({k < 12 ? 3 : 0, 1000 * k, {}});
    auto& store = static_cast<platform::MemorySettings&>(rt.settings());
    store.stageRecord({g.game, core::recordText(g)});
    const std::array<platform::SettingEntry, 1> save = {{{"PCREDIT", 1000}}};
    ASSERT_TRUE(store.setMany(save));
    for (const char* language : {"en", "pt"}) {
        rt.device().overrideLanguage(language);
        rt.loadScreen("History");
        frames(2);
        ASSERT_EQ(rt.screenName(), "History");
        selva::test::expectTextsFit(rt, fonts, std::string("history ") + language);
    }
}

}  // namespace
}  // namespace selva::table::test
