// The prize list: written from the engine's tables, checked against the engine's own grid
// evaluation, and closed by any tap.
#include <gtest/gtest.h>

#include <bit>

#include "core/GameManager.h"
#include "engine/GridEvaluator.h"
#include "engine/Slot.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "shell/PrizeListScene.h"
#include "shell/PrizeTable.h"
#include "tests/shell/ScreensFixture.h"

namespace selva::shell::test {
namespace {

using Kind = Outcome::Kind;
using Level = platform::Log::Level;

// The middle row shows `symbol` on `reels` and two other, different symbols elsewhere, so no
// other combination can form; only payline 0 is played.
GridOutcome evaluateRun(int symbol, unsigned reels) {
    // The caller passes at least three reels in the mask, so at most two reels lie outside the
    // run. Two filler symbols are therefore enough to keep those reels from matching each other.
    SlotGrid grid{};
    int filler = 0;
    for (int k = 0; k < 5; ++k) {
        // The filler is symbol + 1 or symbol + 2, wrapped into 0 to 9, so it can't equal `symbol`.
        // Symbol 9 gets 0 and 1.
        const int other = (symbol + 1 + filler++ % 2) % 10;
        // Bit k of the mask stands for reel k, counted from 0. The run's symbol goes into the
        // middle row only; the cells above and below it take the filler.
        for (int r = 0; r < 3; ++r)
            grid[k][r] = uint8_t(r == 1 && (reels >> k & 1u) ? symbol : other);
        // Undoes the step taken above for a reel in the run, so the filler alternates only over
        // the reels outside it. Symbol 0 with mask 0b00111 gives a middle row of 0 0 0 1 2.
        if (reels >> k & 1u) --filler;
    }
    // One line is played, so the equal cells stacked on a filler reel don't count as a column.
    return evaluateGrid(grid, GridRules{1, 1, false});
}

// Goes through all ten symbols and the 16 masks with three or more reels set (10 + 5 + 1), which
// makes 160 grids. Masks with gaps, such as 0b10101, are included, so the list and the engine must
// also agree on what doesn't count as a run.
TEST(PrizeTable, EveryRunOutcomeIsWhatTheEnginePays) {
    for (int symbol = 0; symbol < 10; ++symbol) {
        for (unsigned reels = 1; reels < 32; ++reels) {
            if (std::popcount(reels) < 3) continue;
            const Outcome shown = lineOutcome(symbol, reels);
            const GridOutcome paid = evaluateRun(symbol, reels);
            // The trace names the symbol and the mask on a failure, since the expectations below
            // are the same for every grid.
            SCOPED_TRACE("symbol " + std::to_string(symbol) + " reels " + std::to_string(reels));
            ASSERT_TRUE(paid.ok);
            // Bit 0 belongs to payline 0. It must be set for any kind of prize, jackpots and
            // bonuses included, and clear when the list shows none.
            EXPECT_EQ(shown.kind != Kind::None, (paid.linePrizeMask & 1u) != 0);
            // Only credit prizes may appear in tablePrize. For a bonus, a jackpot or no prize the
            // engine must report 0 here.
            EXPECT_EQ(shown.kind == Kind::Credits ? uint32_t(shown.amount) : 0u, paid.tablePrize);
            // Without a bonus the state must stay BET and the multiplier 0, so a bonus that the
            // list doesn't show fails here too.
            EXPECT_EQ(shown.kind == Kind::Bonus ? shown.bonus : SlotState::BET, paid.state);
            EXPECT_EQ(shown.kind == Kind::Bonus ? shown.multiplier : 0, int(paid.bonusMultiplier));
        }
    }
}

// Columns come after the 20 paylines. With 21 lines played only the first column joins in, and
// that column shows `symbol` itself.
TEST(PrizeTable, EveryColumnOutcomeIsWhatTheEnginePays) {
    for (int symbol = 0; symbol < 10; ++symbol) {
        SlotGrid grid{};
        for (int k = 0; k < 5; ++k)  // column k shows symbol + k: no payline has three alike
            for (int r = 0; r < 3; ++r)
                grid[k][r] = uint8_t((symbol + k) % 10);
        const GridOutcome paid = evaluateGrid(grid, GridRules{21, 1, false});
        const Outcome shown = columnOutcome(symbol);
        SCOPED_TRACE("symbol " + std::to_string(symbol));
        // Bit 20 alone proves that the column paid and that none of the paylines did.
        EXPECT_EQ(paid.linePrizeMask, 1u << 20);
        EXPECT_EQ(shown.kind == Kind::Credits ? uint32_t(shown.amount) : 0u, paid.tablePrize);
        EXPECT_EQ(shown.kind == Kind::Bonus ? shown.bonus : SlotState::BET, paid.state);
    }
}

TEST(PrizeTable, JackpotsNeedFiveAndFourOfTheirSymbol) {
    EXPECT_EQ(jackpotSymbol(), 9);
    EXPECT_EQ(jackpotSymbolCount(1), 5);
    EXPECT_EQ(jackpotSymbolCount(2), 4);
    // The mask leaves out the first reel: four in a row win jackpot 2 on the last four reels as
    // well.
    EXPECT_EQ(lineOutcome(9, 0b11110), (Outcome{Kind::Jackpot, 2}));
}

TEST(PrizeTable, RuleTextsNameEveryTriggerOfEachBonus) {
    // The text joins the multipliers for each run length with the one for a column, in the
    // language chosen by the flag (true for Portuguese).
    EXPECT_EQ(bonusRuleText(SlotState::BONUS4, false),
              "JAGUAR: in a row 3 x1, 4 x2, 5 x3; column x1");
    EXPECT_EQ(bonusRuleText(SlotState::BONUS2, true), "SAPOS: seguidos 3 x1, 4 x2; coluna x1");
    EXPECT_EQ(bonusRuleText(SlotState::BONUS1, false), "SUNS: in a row 3 x1; column x1");
    EXPECT_EQ(bonusRuleText(SlotState::BONUS5, true), "ROLETA: seguidos 3 x1; coluna x1");
}

// The jackpot rule the list states is the one the engine applies.
TEST(PrizeTable, JackpotRuleMatchesTheEngine) {
    platform::MemorySettings store;
    Game game(store, "en");
    ASSERT_TRUE(game.toMenu());
    Slot& slot = game.gameManager().slot();  // 25 lines, bet 1
    EXPECT_FALSE(slot.isJackpotOn());
    // Raises the bet to 2 with all 25 lines still on, which is the smallest stake that turns the
    // jackpot on.
    slot.betUp();
    EXPECT_TRUE(slot.isJackpotOn());
    // The first step wraps from 25 to 1 and the other 23 climb to 24. The bet stays at 2, so the
    // missing line is the only reason for the jackpot to go off.
    for (int i = 0; i < 24; ++i)
        slot.lineUp();  // 25 -> 1 -> ... -> 24
    ASSERT_EQ(slot.getLines(), 24u);
    EXPECT_FALSE(slot.isJackpotOn());
    // Entry 4 of the rule texts is the jackpot rule. The condition it prints has to change
    // together with isJackpotOn().
    EXPECT_NE(prizeRuleTexts(false)[4].find("(25 lines, bet 2+)"), std::string::npos);
    EXPECT_NE(prizeRuleTexts(true)[4].find("(25 linhas, aposta 2+)"), std::string::npos);
}

// The list says what the table's jackpot and sena plates show: a hundredth of the credits.
TEST(PrizeTable, SaysThePlatesShowAHundredth) {
    // Worked through: 200000 credits divided by 100 give the plate 2000,00, and 20000 give 200,00.
    // Both languages use the decimal comma.
    const struct {
        bool portuguese;
        const char *jackpot, *sena;
    } cases[] = {{false, "2000,00 ×100 pays 200000", "win 20000 (plate: 200,00 ×100)"},
                 {true, "2000,00 ×100 paga 200000", "ganhe 20000 (placa: 200,00 ×100)"}};
    for (const auto& c : cases) {
        const std::vector<std::string> texts = prizeRuleTexts(c.portuguese);
        // Must stop the test on a wrong count, because entries 4 and 6 are read right after it.
        ASSERT_EQ(texts.size(), 7u);
        EXPECT_NE(texts[4].find(c.jackpot), std::string::npos) << texts[4];
        EXPECT_NE(texts[6].find(c.sena), std::string::npos) << texts[6];
    }
}

// The game borrows `store`, so `store` is declared first and destroyed last.
class PrizeListScreen : public ::testing::Test {
protected:
    // Goes through the menu before loading the list. It may be called again within a test: the new
    // game replaces the one before it and runs on the same store.
    void open(const std::string& language, bool withTable = true) {
        game = std::make_unique<Game>(store, language, withTable);
        ASSERT_TRUE(game->toMenu());
        game->rt.loadScreen("Prize List");
        ASSERT_TRUE(game->runUntilScreen("Prize List", 0.2));
    }
    platform::MemorySettings store;
    std::unique_ptr<Game> game;
};

// Captions hold the English and the Portuguese text around a bar. Runs of one length share an "in
// a row" line when they pay alike, are split by reels when they don't, and get no line when they
// pay nothing.
TEST(PrizeTable, CardLinesSayWhatPaysRunByRunWhereTheRunsDiffer) {
    struct Case {
        int symbol;
        std::vector<CardLine> lines;
    };
    const Case cases[] = {
        // Four cherries pay differently on the left and on the right; three pay nothing.
        {0,
         {{"5 in a row|5 seguidos", "25"},
          {"4 on reels 1-4|4 nos rolos 1-4", "2"},
          {"4 on reels 2-5|4 nos rolos 2-5", "3"},
          {"Column|Coluna", "10"}}},
        {4,
         {{"5 in a row|5 seguidos", "200"},
          {"4 in a row|4 seguidos", "50*"},
          {"3 in a row|3 seguidos", "10*"},
          {"Column|Coluna", "50"}}},
        {9,
         {{"5 in a row|5 seguidos", "JACKPOT 1"},
          {"4 in a row|4 seguidos", "JACKPOT 2"},
          {"3 in a row|3 seguidos", "200"},
          {"Column|Coluna", "300"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardLines(c.symbol), c.lines) << "symbol " << c.symbol;
}

// Caption and prize of a card's line, as shown.
std::string cardLine(Game& game, int card, int line) {
    // The caption is the text of the line object itself, and the prize is the text of its child
    // "Value".
    const std::string path = "Cards/" + std::to_string(card) + "/Lines/" + std::to_string(line);
    return game.text(path) + " = " + game.text(path + "/Value");
}

TEST_F(PrizeListScreen, CardsShowEachSymbolsPrizes) {
    open("en");
    struct Row {
        int card, line;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, "5 in a row = 25"},        {0, 1, "4 on reels 1-4 = 2"},
        {0, 2, "4 on reels 2-5 = 3"},     {0, 3, "Column = 10"},
        {4, 1, "4 in a row = 50*"},       {4, 2, "3 in a row = 10*"},
        {6, 0, "5 in a row = 2000"},      {6, 1, "4 in a row = FROGS x2"},
        {9, 0, "5 in a row = JACKPOT 1"}, {9, 1, "4 in a row = JACKPOT 2"},
        {9, 2, "3 in a row = 200"},       {9, 3, "Column = 300"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(cardLine(*game, r.card, r.line), r.text);
    EXPECT_EQ(game->rt.find("Cards/7/Icon")->get<platform::Image>()->picture.name, "sym_7");
    EXPECT_EQ(game->text("Rules/6/Text"), prizeRuleTexts(false)[6]);
    EXPECT_NE(game->text("Hint").find("click or tap"), std::string::npos);
    EXPECT_EQ(game->logCount(Level::Error, ""), 0);
}

// Uses the same cards and line numbers as in English, so only the wording may differ; the prizes,
// such as 3 for four cherries on the right, stay the same.
TEST_F(PrizeListScreen, CardsAndRulesSpeakPortuguese) {
    open("pt");
    EXPECT_EQ(cardLine(*game, 6, 1), "4 seguidos = SAPOS x2");
    EXPECT_EQ(cardLine(*game, 0, 2), "4 nos rolos 2-5 = 3");
    EXPECT_EQ(cardLine(*game, 5, 3), "Coluna = ONÇA x1");
    EXPECT_EQ(game->text("Rules/0/Text"), "SÓIS: seguidos 3 x1; coluna x1");
    EXPECT_EQ(game->text("Title"), "PRÊMIOS x APOSTA");
    EXPECT_NE(game->text("Hint").find("clique ou toque"), std::string::npos);
}

TEST_F(PrizeListScreen, AnyTapReturnsToTheTableSilently) {
    // The places are a card's picture, the title and a rule text, to show that the whole screen
    // closes the list and not just one control. Each tap leaves the list, so it is opened afresh
    // every time.
    for (const char* where : {"Cards/3/Icon", "Title", "Rules/5/Text"}) {
        open("en");
        // Drops whatever was played while the list opened, so that only the tap's own sounds are
        // counted.
        game->rt.audio().clearPlays();
        game->click(where);
        EXPECT_TRUE(game->runUntilScreen("Gameplay", 0.1)) << where;
        EXPECT_TRUE(game->clipsPlayed().empty());
    }
}

// Without a table screen every switch request is logged: a held press asks only once.
TEST_F(PrizeListScreen, HeldPressRequestsTheTableOnce) {
    // With no Gameplay scene the switch fails and the list stays on screen, so each request leaves
    // one error that can be counted.
    open("en", false);
    game->rt.log().clearCaptured();
    // There is no PointerUp yet, so the press is held through the 30 frames below.
    game->backend.inject({platform::InputKind::PointerDown, 400, 200, {}});
    game->frames(30);
    EXPECT_EQ(game->rt.screenName(), "Prize List");
    EXPECT_EQ(game->logCount(Level::Error, "Gameplay"), 1);
    // Letting go must not count as another request, so the total stays at one.
    game->backend.inject({platform::InputKind::PointerUp, 400, 200, {}});
    game->frames(5);
    EXPECT_EQ(game->logCount(Level::Error, "Gameplay"), 1);
    // The log isn't cleared in between, so the second request brings the total to 2.
    game->backend.click(100, 100);  // a new press asks again
    game->frames(1);
    EXPECT_EQ(game->logCount(Level::Error, "Gameplay"), 2);
}

}  // namespace
}  // namespace selva::shell::test
