// What the table's credit label shows while a spin's awards and bonus are counted into it, frame
// by frame: it falls by the bet as the spin starts and from then on only rises, to the engine's
// credit, for every pairing of award (none, the sena, a jackpot) and bonus game; and a bonus
// reopened after a restart, with part of its prize paid, counts only what is left.

#include <algorithm>

#include "core/GameManager.h"
#include "engine/GridEvaluator.h"
#include "tests/table/BonusOverTableFixture.h"

namespace selva::bonus::test {
namespace {

enum class Award { None, Sena, Jackpot };

class CreditArithmetic : public BonusOverTable {
protected:
    // Every value the table's credit label takes until the bonus screen has closed and the
    // presentation is over.
    std::vector<int64_t> watchCredit() {
        std::vector<int64_t> seen{labelNumber(*table().CreditPlate)};
        for (int frame = 0; frame < 60 * 90 && (open() || presenting()); ++frame) {
            if (frame % 20 == 19) {
                playOpenScreen(frame / 20);
            } else {
                frames(1);
            }
            const int64_t now = labelNumber(*table().CreditPlate);
            if (now != seen.back()) seen.push_back(now);
        }
        EXPECT_FALSE(presenting()) << "the presentation did not end";
        return seen;
    }

    // A grid that wins jackpot 2 on the middle row and enters `bonus`, found among grids whose
    // other cells vary; the engine's own evaluation decides.
    static SlotGrid jackpotGrid(SlotState bonus) {
        SlotGrid g = selva::test::grid("82313 69999 94020");
        platform::Random r(7);
        for (int attempt = 0; attempt < 2000000; ++attempt) {
            const GridOutcome o = evaluateGrid(g, GridRules{25, 2, true});
            if (o.ok && o.payJackpot != 0 && o.state == bonus) return g;
            for (int column = 0; column < 5; ++column)
                for (int row : {0, 2})
                    if (!(row == 2 && column == 0)) g[column][row] = uint8_t(r.range(0, 10));
        }
        ADD_FAILURE() << "no jackpot grid enters bonus " << int(bonus);
        return g;
    }

    // The spin's draws from the script: the grid, the keep draw of a grid with no table prize
    // and no bonus, and the ball.
    void queueJackpotSpin(SlotState bonus) {
        const SlotGrid g = jackpotGrid(bonus);
        std::vector<int32_t> draws;
        for (const auto& column : g)
            for (uint8_t symbol : column)
                draws.push_back(selva::test::kFirstDraw[symbol]);
        const GridOutcome o = evaluateGrid(g, GridRules{25, 2, true});
        if (o.tablePrize == 0 && o.state == SlotState::BET) draws.push_back(99);
        draws.push_back(selva::test::kNoSenaBall);
        random.push(draws);
    }
};

struct Pairing {
    Award award;
    SlotState bonus;
};

std::string pairingName(const ::testing::TestParamInfo<Pairing>& info);
// CTest names the cases by what they print: their names, never their bytes.
void PrintTo(const Pairing& p, std::ostream* os) {
    *os << pairingName(::testing::TestParamInfo<Pairing>(p, 0));
}

class EveryPairing : public CreditArithmetic, public ::testing::WithParamInterface<Pairing> {};

TEST_P(EveryPairing, TheCreditFallsByTheBetAndThenOnlyRisesToTheEnginesCredit) {
    const auto [award, bonus] = GetParam();
    enterTable();
    slot.betUp();  // bet 2 on 25 lines: the jackpots are on
    frames(2);
    const int64_t before = slot.getCredit();
    ASSERT_EQ(labelNumber(*table().CreditPlate), before);
    if (award == Award::Sena) {
        data().senaMask = 0x1f;  // five covered; the forced ball covers the sixth
        slot.setDebugSena(true);
    }
    if (award == Award::Jackpot) {
        queueJackpotSpin(bonus);
    } else if (bonus != SlotState::BET) {
        slot.setDebugState(bonus, false);
    }
    press("SpinButton");
    ASSERT_EQ(slot.getState(), bonus);
    ASSERT_EQ(slot.getSenaPrize() != 0, award == Award::Sena);
    ASSERT_EQ(slot.getJackpot1Prize() + slot.getJackpot2Prize() != 0, award == Award::Jackpot);
    const std::vector<int64_t> seen = watchCredit();
    std::string all;
    for (int64_t v : seen)
        all += std::to_string(v) + " ";
    SCOPED_TRACE("the label showed " + all);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[1], before - int64_t(slot.getBetPrice())) << "first the bet is taken";
    for (std::size_t i = 2; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1])
            << "the label went back from " << seen[i - 1] << " to " << seen[i];
    EXPECT_EQ(seen.back(), int64_t(slot.getCredit()));
    EXPECT_EQ(*std::max_element(seen.begin() + 1, seen.end()), int64_t(slot.getCredit()));
}

std::string pairingName(const ::testing::TestParamInfo<Pairing>& info) {
    static const char* awards[] = {"NoAward", "Sena", "Jackpot"};
    static const char* bonuses[] = {"NoBonus", "Suns", "Frogs", "", "Jaguar", "Wheel", "Dice"};
    return std::string(awards[int(info.param.award)]) + bonuses[int(info.param.bonus)];
}

std::vector<Pairing> everyPairing() {
    std::vector<Pairing> all;
    for (Award a : {Award::None, Award::Sena, Award::Jackpot})
        for (SlotState b : {SlotState::BET, SlotState::BONUS1, SlotState::BONUS2, SlotState::BONUS4,
                            SlotState::BONUS5, SlotState::BONUS6})
            all.push_back({a, b});
    return all;
}

INSTANTIATE_TEST_SUITE_P(AwardAndBonus, EveryPairing, ::testing::ValuesIn(everyPairing()),
                         pairingName);

// A bonus reopened when the table starts, part of it paid before the restart: its screen's
// CREDIT reads as when the game first opened, and the table counts only what is left, so the
// label never passes the engine's credit on its way there.
// The suns are the one game paid pick by pick; the lead frog pays nothing, so a game reopened on
// the second stage has paid only its spin's prize.
struct Reopened {
    const char* name;
    SlotState state;
    uint32_t paidBefore;  // the bonus prize already in the credit
    uint32_t spinPrize;   // the spin's own prize, in the credit too
};

void PrintTo(const Reopened& r, std::ostream* os) {
    *os << r.name;
}

class ReopenedBonus : public CreditArithmetic, public ::testing::WithParamInterface<Reopened> {};

TEST_P(ReopenedBonus, CountsOnlyWhatIsLeftAndTheScreenReadsAsAtFirst) {
    const Reopened c = GetParam();
    Slot& engine = gameManager().slot();
    SlotData& d = SlotTestAccess::data(engine);
    d.state = c.state;
    d.bonusMultiplier = 2;
    d.bonusPrize = c.paidBefore;
    d.slotPrize = c.spinPrize;
    if (c.state == SlotState::BONUS1) d.bonusValues = {10, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (c.state == SlotState::BONUS6) d.bonusValues[0] = int32_t(c.spinPrize);
    const int64_t credit = engine.getCredit();
    rt.loadScreen("Gameplay");
    frames(2);
    ASSERT_TRUE(open());
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(credit - c.paidBefore))
        << "the bonus screen's CREDIT counts what the game paid before the restart";
    const std::vector<int64_t> seen = watchCredit();
    ASSERT_FALSE(open());
    ASSERT_EQ(engine.getState(), SlotState::BET);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), int64_t(engine.getCredit()))
        << "the label passed the credit: a prize paid before the restart was counted again";
    EXPECT_EQ(seen.back(), int64_t(engine.getCredit()));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

INSTANTIATE_TEST_SUITE_P(
    PartlyPaid, ReopenedBonus,
    ::testing::Values(Reopened{"SunsWithTwoPaid", SlotState::BONUS1, 60, 0},
                      Reopened{"SecondFrogStageWithTheSpinsPrize", SlotState::BONUS3, 0, 150},
                      Reopened{"DiceWithTheSpinsPrize", SlotState::BONUS6, 0, 400},
                      Reopened{"SunsAfterASpinPrize", SlotState::BONUS1, 60, 120}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace selva::bonus::test
