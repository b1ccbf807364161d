// The six bonus games: refusals, prizes, counts and the exact odds of the frog shuffles.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "tests/engine/EngineFixture.h"

namespace selva::test {
namespace {

using Call = ScriptedRandom::Call;

// Most tests here skip the spin: enter() writes the bonus state straight into the engine's data,
// the scripted draws are queued, one pick is made, and then the draws asked for, the board, the
// prize and the credit are compared. The few tests that call play() check what a real spin leaves
// for the bonus.
class Bonus : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        initEngine();
    }
    // The state a spin would have left: the bonus pending, its multiplier, a cleared board.
    void enter(SlotState state, uint16_t multiplier, uint16_t bet, uint32_t slotPrize = 0) {
        // Credit, the bonus counters and the count of writes are not reset, so they run on when a
        // test enters several times; tests read the credit after entering and compare against
        // that. Clearing calls drops the record of past draws, so a later comparison sees those of
        // the next pick alone.
        data().state = state;
        data().bonusMultiplier = multiplier;
        data().bet = bet;
        data().slotPrize = slotPrize;
        data().bonusPrize = 0;
        data().bonusValues.fill(0);
        random.calls.clear();
    }
    // The board as the frog shuffle leaves it: five swaps of j with a uniform partner.
    static BonusBoard shuffled(const std::array<int32_t, 5>& partners) {
        // The shuffle starts from 0 to 4 in order, whatever the board held. enter() leaves it all
        // zeros, so a pick must lay the frogs out itself to match.
        BonusBoard board{};
        for (int k = 0; k < 5; ++k)
            board[k] = k;
        // The swaps run upwards and each works on the result of the one before. Partners 4,1,2,3,4
        // swap positions 0 and 4 first and then each position with itself, leaving 4,1,2,3,0.
        for (int j = 0; j < 5; ++j)
            std::swap(board[j], board[partners[j]]);
        return board;
    }
    // Reads code as five base-5 digits, lowest first: 7 becomes 2,1,0,0,0. The codes 0 to 3124
    // therefore give each of the 5^5 partner lists exactly once.
    static std::array<int32_t, 5> partners(int code) {
        std::array<int32_t, 5> a{};
        for (int j = 0; j < 5; ++j, code /= 5)
            a[j] = code % 5;
        return a;
    }
    // Queued in the order of the swaps, first the partner of position 0.
    void queuePartners(const std::array<int32_t, 5>& a) {
        for (int32_t v : a)
            random.push(v);
    }
};

// Each pick refuses in every state but its own, then checks the position, then (suns) whether
// the sun was already picked; a refusal draws nothing, pays nothing and saves nothing.
TEST_F(Bonus, RefusalsChangeNothing) {
    using Pick = int32_t (*)(Slot&);
    // The lambdas capture nothing, so they convert to the plain function pointer Pick.
    const struct {
        const char* name;
        SlotState own;
        Pick pick;
    } picks[] = {
        {"bonus1Pick(0)", SlotState::BONUS1, [](Slot& s) { return s.bonus1Pick(0); }},
        {"bonus2Pick(0)", SlotState::BONUS2, [](Slot& s) { return s.bonus2Pick(0); }},
        {"bonus3Pick(0)", SlotState::BONUS3, [](Slot& s) { return s.bonus3Pick(0); }},
        {"bonus4Pick()", SlotState::BONUS4, [](Slot& s) { return s.bonus4Pick(); }},
        {"bonus5Pick()", SlotState::BONUS5, [](Slot& s) { return s.bonus5Pick(); }},
        {"bonus6Pick()", SlotState::BONUS6, [](Slot& s) { return s.bonus6Pick(); }},
    };
    const SlotState states[] = {SlotState::BET,    SlotState::BONUS1, SlotState::BONUS2,
                                SlotState::BONUS3, SlotState::BONUS4, SlotState::BONUS5,
                                SlotState::BONUS6};
    for (const auto& p : picks) {
        for (SlotState state : states) {
            if (state == p.own) continue;
            enter(state, 1, 1, 40);
            const BonusBoard before = data().bonusValues;
            EXPECT_EQ(p.pick(*slot), -1) << p.name << " in state " << int(state);
            EXPECT_EQ(slot->getState(), state);
            EXPECT_EQ(data().bonusValues, before);
            // enter() has emptied the record, so this covers the refused pick alone.
            EXPECT_TRUE(random.calls.empty());
        }
    }
    // 12 and 5 are the first positions past the twelve suns and the five frogs. 0xffffffff is what
    // -1 becomes as an unsigned position; a signed comparison would take it for a small number and
    // let it through.
    const struct {
        SlotState state;
        Pick pick;
        int32_t result;
    } ranges[] = {
        {SlotState::BONUS1, [](Slot& s) { return s.bonus1Pick(12); }, -2},
        {SlotState::BONUS2, [](Slot& s) { return s.bonus2Pick(5); }, -2},
        {SlotState::BONUS3, [](Slot& s) { return s.bonus3Pick(5); }, -2},
        {SlotState::BONUS1, [](Slot& s) { return s.bonus1Pick(0xffffffffu); }, -2},
        {SlotState::BONUS3, [](Slot& s) { return s.bonus3Pick(0xffffffffu); }, -2},
    };
    for (const auto& r : ranges) {
        enter(r.state, 1, 1);
        EXPECT_EQ(r.pick(*slot), r.result) << int(r.state);
        EXPECT_EQ(slot->getState(), r.state);
        EXPECT_TRUE(random.calls.empty());
    }
    enter(SlotState::BONUS1, 1, 1);
    // A value other than zero marks a sun as picked, so the second pick of position 4 gets its own
    // code and leaves the 50 alone.
    data().bonusValues[4] = 50;
    EXPECT_EQ(slot->bonus1Pick(4), -3);
    EXPECT_EQ(data().bonusValues[4], 50);

    EXPECT_TRUE(random.calls.empty());
    // These totals cover all the refusals above, as enter() resets neither the writes nor the
    // credit.
    EXPECT_EQ(settings.writeCount(), 0u);
    EXPECT_EQ(slot->getCredit(), 10000u);
    EXPECT_EQ(slot->getBonusPrize(), 0u);
}

TEST_F(Bonus, SunValuesByDraw) {
    // Indexed by the draw: 10 has one chance in eight, 20, 50 and 100 two each, and -1 is the bad
    // sun.
    const int32_t values[8] = {10, 20, 50, 100, 20, 50, 100, -1};
    for (int32_t r = 0; r < 8; ++r) {
        // Entering afresh frees sun 7 again and undoes the return to BET.
        enter(SlotState::BONUS1, 2, 3);
        const uint32_t credit = slot->getCredit();
        random.push(r);
        ASSERT_EQ(slot->bonus1Pick(7), 0);
        // A call is recorded as its lower bound and its upper bound, the upper one excluded: 0 to
        // 7 here.
        EXPECT_EQ(random.calls, std::vector<Call>{(Call{0, 8})});
        EXPECT_EQ(data().bonusValues[7], values[r]) << "draw " << r;
        // Draw 3 pays 100 * 2 * 3 = 600. The bad sun's -1 is kept out of the product, which as an
        // unsigned number would be huge.
        const uint32_t won = values[r] > 0 ? uint32_t(values[r]) * 2 * 3 : 0;
        EXPECT_EQ(slot->getBonusPrize(), won) << "draw " << r;
        EXPECT_EQ(slot->getCredit(), credit + won) << "draw " << r;
        EXPECT_EQ(slot->getState(), values[r] > 0 ? SlotState::BONUS1 : SlotState::BET)
            << "draw " << r;
    }
}

TEST_F(Bonus, SunsArePaidPickByPickAndTheGameCountedOnce) {
    enter(SlotState::BONUS1, 1, 2);
    const uint32_t credit = slot->getCredit();
    const std::pair<uint32_t, int32_t> picks[] = {
        {5, 0}, {0, 3}, {11, 1}};  // suns of 10, 100 and 20
    // Running totals at multiplier 1 and bet 2: 10 * 2 = 20, then 100 * 2 more is 220, then 20 * 2
    // more is 260.
    const uint32_t creditAfter[] = {credit + 20, credit + 220, credit + 260};
    for (int n = 0; n < 3; ++n) {
        random.push(picks[n].second);
        ASSERT_EQ(slot->bonus1Pick(picks[n].first), 0);
        EXPECT_EQ(slot->getCredit(), creditAfter[n]);
        EXPECT_EQ(storedOr("PCREDIT"), int64_t(creditAfter[n])) << "each pick saves";
    }
    EXPECT_EQ(slot->getBonusPrize(), 260u);
    // Three picks count as one game, while the amount paid out grows with each of them.
    EXPECT_EQ(slot->countBonus1, 1);
    EXPECT_EQ(slot->creditOutBonus1, 260);
    EXPECT_EQ(slot->getCreditOut(), 260);
    // The bad sun ends the game but takes nothing back, and does not count it a second time.
    random.push(7);  // the bad sun
    ASSERT_EQ(slot->bonus1Pick(6), 0);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getBonusPrize(), 260u);
    EXPECT_EQ(slot->countBonus1, 1);
}

TEST_F(Bonus, BadSunOnTheFirstPickPaysNothingButCounts) {
    enter(SlotState::BONUS1, 1, 1);
    random.push(7);
    ASSERT_EQ(slot->bonus1Pick(0), 0);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getBonusPrize(), 0u);
    // The game is counted by its first pick, not by its first payment.
    EXPECT_EQ(slot->countBonus1, 1);
    EXPECT_EQ(slot->getCredit(), 10000u);
}

TEST_F(Bonus, TheEleventhPickEndsTheGame) {
    for (int32_t eleventh : {0, 7}) {  // a good sun of 10, and the bad sun
        enter(SlotState::BONUS1, 1, 1);
        // Ten suns of 100 make 1000 and leave the game open. The eleventh ends it whatever its
        // value: a good 10 brings 1010, the bad sun leaves 1000.
        for (uint32_t pos = 0; pos < 10; ++pos) {
            random.push(3);  // 100 each
            ASSERT_EQ(slot->bonus1Pick(pos), 0);
            ASSERT_EQ(slot->getState(), SlotState::BONUS1) << "pick " << pos + 1;
        }
        random.push(eleventh);
        ASSERT_EQ(slot->bonus1Pick(10), 0);
        EXPECT_EQ(slot->getState(), SlotState::BET);
        EXPECT_EQ(slot->getBonusPrize(), eleventh == 0 ? 1010u : 1000u);
        // Sun 11 exists and is still unpicked, so the refusal comes from the state, which is no
        // longer BONUS1.
        EXPECT_EQ(slot->bonus1Pick(11), -1) << "a twelfth pick";
    }
    // One for each of the two games.
    EXPECT_EQ(slot->countBonus1, 2);
}

TEST_F(Bonus, ASpinIntoBonusOneClearsTheBoard) {
    setLinesAndBet(1, 1);
    // Were these values to survive the spin, every sun would count as picked and the pick below
    // would return -3.
    data().bonusValues.fill(20);  // left over from an earlier game
    queueGrid(random, grid("01010 77711 10101"));
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS1);
    EXPECT_EQ(slot->getBonusValues(), BonusBoard{});
    random.push(1);
    EXPECT_EQ(slot->bonus1Pick(3), 0);
}

// All 5^5 shuffles at every position, with and without the favouring draw.
TEST_F(Bonus, FrogsShuffleAndFavourExactly) {
    // Indexed by the frog's value, 0 to 3. Frog 4 has no prize of its own, as it opens the second
    // stage.
    const uint32_t prizes[4] = {50, 75, 100, 150};
    for (int code = 0; code < 3125; ++code) {
        const auto a = partners(code);
        for (uint32_t pos = 0; pos < 5; ++pos) {
            // The two sides of the limit: a draw below 60 favours the player, 60 does not.
            for (int32_t favour : {59, 60}) {
                enter(SlotState::BONUS2, 1, 1);
                BonusBoard expected = shuffled(a);
                const bool small = expected[pos] <= 1;
                queuePartners(a);
                // The favouring draw is taken only when the chosen frog is 0 or 1, so it must be
                // queued only then.
                if (small) {
                    random.push(favour);
                    if (favour < 60) {
                        // The poor frog changes places with the next position, wrapping past 4, or
                        // with the one after if that holds the other poor frog. There are just
                        // two, so the second try always finds 2 or more: on 0,1,2,3,4 position 0
                        // skips the 1 and the board becomes 2,1,0,3,4.
                        uint32_t q = (pos + 1) % 5;
                        if (expected[q] <= 1) q = (q + 1) % 5;
                        std::swap(expected[pos], expected[q]);
                    }
                }
                const uint32_t credit = slot->getCredit();
                ASSERT_EQ(slot->bonus2Pick(pos), 0);
                const std::string where = "draws " + std::to_string(code) + " pos " +
                                          std::to_string(pos) + " favour " + std::to_string(favour);
                ASSERT_EQ(data().bonusValues, expected) << where;
                const int32_t v = expected[pos];
                if (small && favour < 60) {
                    ASSERT_GE(v, 2) << where;
                }
                // Frog 4 pays nothing yet and moves the game on to BONUS3.
                if (v == 4) {
                    ASSERT_EQ(slot->getState(), SlotState::BONUS3) << where;
                    ASSERT_EQ(slot->getBonusPrize(), 0u) << where;
                    ASSERT_EQ(slot->getCredit(), credit) << where;
                } else {
                    ASSERT_EQ(slot->getState(), SlotState::BET) << where;
                    ASSERT_EQ(slot->getBonusPrize(), prizes[v]) << where;
                    ASSERT_EQ(slot->getCredit(), credit + prizes[v]) << where;
                }
                if (!small) break;  // no favouring draw: one run is enough
            }
        }
    }
}

TEST_F(Bonus, FrogToTheSecondStageAndItsPrize) {
    enter(SlotState::BONUS2, 2, 3);
    // Partners 4,1,2,3,4 put frog 4 in position 0.
    queuePartners({4, 1, 2, 3, 4});
    ASSERT_EQ(slot->bonus2Pick(0), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS3);
    EXPECT_EQ(slot->getBonusPrize(), 0u);
    EXPECT_EQ(slot->countBonus2, 1);
    EXPECT_EQ(slot->creditOutBonus2, 0);
    // Moving to the second stage is saved as well, though nothing was won.
    EXPECT_EQ(settings.writeCount(), 1u);

    // No enter() in between: the second stage goes on with the multiplier 2 and bet 3 of the
    // first, and shuffles again.
    const uint32_t credit = slot->getCredit();
    queuePartners({3, 1, 2, 3, 4});  // position 0 now hides 3: base 500
    ASSERT_EQ(slot->bonus3Pick(0), 0);
    EXPECT_EQ(slot->getState(), SlotState::BET);
    EXPECT_EQ(slot->getBonusPrize(), 500u * 2 * 3);
    EXPECT_EQ(slot->getCredit(), credit + 3000);
    EXPECT_EQ(slot->countBonus3, 1);
    EXPECT_EQ(slot->creditOutBonus3, 3000);
    EXPECT_EQ(settings.writeCount(), 2u);
}

// Position 0 and position 4 over every one of the 5^5 equally likely shuffle draws.
TEST_F(Bonus, SecondStageOddsByPosition) {
    // At multiplier 1 and bet 1 the prize equals its base. The five bases differ, so the prize
    // tells which frog was found.
    const std::map<uint32_t, int> outcomeOfPrize = {
        {150, 0}, {200, 1}, {250, 2}, {500, 3}, {1000, 4}};
    const struct {
        uint32_t pos;
        // The last swap fills position 4 from a uniform partner, so each frog lands there 3125 / 5
        // = 625 times. Position 0 is swapped first and can still be drawn as a partner later,
        // which makes its odds uneven.
        std::array<int, 5> counts;  // out of 3125
    } cases[] = {{0, {625, 756, 656, 576, 512}}, {4, {625, 625, 625, 625, 625}}};
    for (const auto& c : cases) {
        std::array<int, 5> counts{};
        for (int code = 0; code < 3125; ++code) {
            enter(SlotState::BONUS3, 1, 1);
            queuePartners(partners(code));
            ASSERT_EQ(slot->bonus3Pick(c.pos), 0);
            const auto found = outcomeOfPrize.find(slot->getBonusPrize());
            // A prize outside the table stops the test here, before the missing entry is used as
            // an index.
            ASSERT_NE(found, outcomeOfPrize.end()) << slot->getBonusPrize();
            ++counts[found->second];
        }
        EXPECT_EQ(counts, c.counts) << "position " << c.pos;
    }
    EXPECT_EQ(slot->countBonus3, 2 * 3125);
}

TEST_F(Bonus, JaguarBaseIsOneHundredToFourHundred) {
    // The prize is (100 + draw) * multiplier * bet: 177 * 2 * 3 = 1062 in the last case. Draws 0
    // and 300 are the two ends of the range.
    const struct {
        int32_t draw;
        uint16_t multiplier, bet;
        uint32_t prize;
    } cases[] = {
        {0, 1, 1, 100}, {300, 1, 1, 400}, {0, 2, 3, 600}, {300, 2, 3, 2400}, {77, 2, 3, 1062}};
    for (const auto& c : cases) {
        enter(SlotState::BONUS4, c.multiplier, c.bet);
        const uint32_t credit = slot->getCredit();
        random.push(c.draw);
        ASSERT_EQ(slot->bonus4Pick(), 0);
        EXPECT_EQ(random.calls, std::vector<Call>{(Call{0, 301})});
        EXPECT_EQ(data().bonusValues[0], 100 + c.draw);
        EXPECT_EQ(slot->getBonusPrize(), c.prize);
        EXPECT_EQ(slot->getCredit(), credit + c.prize);
        EXPECT_EQ(slot->getState(), SlotState::BET);
    }
    EXPECT_EQ(slot->countBonus4, 5);
    EXPECT_EQ(slot->creditOutBonus4, 100 + 400 + 600 + 2400 + 1062);
}

TEST_F(Bonus, RouletteStakeTimesTheWheel) {
    // The first draw picks the wheel: below 70 it runs from 3 to 14, from 70 on from 1 to 24, and
    // 69 and 70 test that limit. The prize is 50 * multiplier * bet * wheel, so the last case
    // gives 50 * 3 * 2 * 10 = 3000.
    const struct {
        int32_t kind, wheel;
        Call wheelRange;
        uint16_t multiplier, bet;
        uint32_t prize;
    } cases[] = {
        {69, 3, {3, 15}, 1, 1, 150},   {69, 14, {3, 15}, 1, 1, 700}, {70, 1, {1, 25}, 1, 1, 50},
        {99, 24, {1, 25}, 1, 1, 1200}, {0, 10, {3, 15}, 3, 2, 3000},
    };
    for (const auto& c : cases) {
        enter(SlotState::BONUS5, c.multiplier, c.bet);
        random.push({c.kind, c.wheel});
        ASSERT_EQ(slot->bonus5Pick(), 0);
        EXPECT_EQ(random.calls, (std::vector<Call>{{0, 100}, c.wheelRange})) << c.kind;
        // The board keeps the stake without the wheel in its first place, 300 in the last case,
        // and the wheel's number beside it.
        EXPECT_EQ(data().bonusValues[0], int32_t(50u * c.multiplier * c.bet));
        EXPECT_EQ(data().bonusValues[1], c.wheel);
        EXPECT_EQ(slot->getBonusPrize(), c.prize);
        EXPECT_EQ(slot->getState(), SlotState::BET);
    }
    EXPECT_EQ(slot->countBonus5, 5);
}

TEST_F(Bonus, ASpinIntoBonusFivePutsTheStakeOnTheBoard) {
    setLinesAndBet(25, 1);
    data().bonusValues.fill(9);
    queueSpin(grid("81010 83232 80101"));  // a column of 8
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS5);
    // All places but the first must be zero, so the leftover nines have to be cleared before the
    // stake goes in.
    BonusBoard expected{};
    expected[0] = 50;
    EXPECT_EQ(slot->getBonusValues(), expected);
}

TEST_F(Bonus, DiceMultiplyTheSpinPrize) {
    // Table prizes of 20 with three 9: the dice, with the spin's prize on the board.
    setLinesAndBet(25, 1);
    queueSpin(grid("01119 23232 19191"));
    ASSERT_EQ(slot->play(), 0);
    ASSERT_EQ(slot->getState(), SlotState::BONUS6);
    // Until the throw the first place holds the spin's prize; afterwards it holds the face.
    EXPECT_EQ(slot->getBonusValues()[0], 20);
    const uint32_t credit = slot->getCredit();
    // The spin made draws of its own, which would otherwise stand ahead of the two of the throw.
    random.calls.clear();
    random.push({40, 6});
    ASSERT_EQ(slot->bonus6Pick(), 0);
    EXPECT_EQ(random.calls, (std::vector<Call>{{0, 100}, {1, 7}}));
    EXPECT_EQ(slot->getBonusValues()[0], 6);
    // The bonus pays face - 1 times the spin's prize: 20 * 5 = 100 for a 6.
    EXPECT_EQ(slot->getBonusPrize(), 100u);
    EXPECT_EQ(slot->getCredit(), credit + 100);
    EXPECT_EQ(slot->countBonus6, 1);
    EXPECT_EQ(slot->creditOutBonus6, 100);

    // Kinds 39 and 40 test the limit between the die of 2 to 5 and the full one of 1 to 6. With a
    // spin prize of 100, face 1 pays nothing and face 6 pays 500.
    const struct {
        int32_t kind, face;
        Call faceRange;
        uint32_t prize;
    } cases[] = {
        {40, 1, {1, 7}, 0}, {99, 6, {1, 7}, 500}, {39, 2, {2, 6}, 100}, {0, 5, {2, 6}, 400}};
    for (const auto& c : cases) {
        enter(SlotState::BONUS6, 4, 7, 100);  // neither multiplier nor bet plays a part
        // enter() zeroes the board, so the spin's prize is put back where a real spin leaves it.
        data().bonusValues[0] = 100;
        random.push({c.kind, c.face});
        ASSERT_EQ(slot->bonus6Pick(), 0);
        EXPECT_EQ(random.calls, (std::vector<Call>{{0, 100}, c.faceRange})) << c.kind;
        EXPECT_EQ(data().bonusValues[0], c.face);
        EXPECT_EQ(slot->getBonusPrize(), c.prize) << "face " << c.face;
        EXPECT_EQ(slot->getState(), SlotState::BET);
    }
}

TEST_F(Bonus, PrizesSaturateTheCredit) {
    enter(SlotState::BONUS4, 1, 1);
    slot->debugCredit(std::numeric_limits<uint32_t>::max() - 10);
    random.push(0);
    ASSERT_EQ(slot->bonus4Pick(), 0);
    // The smallest jaguar prize, 100, does not fit under the 32-bit limit. The credit must stop at
    // the maximum, since a plain unsigned sum would wrap round to a small number.
    EXPECT_EQ(slot->getCredit(), std::numeric_limits<uint32_t>::max());
}

}  // namespace
}  // namespace selva::test
