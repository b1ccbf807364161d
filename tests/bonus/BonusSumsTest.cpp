// Every bonus screen says why it paid what it paid: while the game is on, BONUS shows the
// multiplier each pick's value is paid by; once it is over, the game's sum stands in the hint's
// place and adds up to the plate. The suns left unpicked fade.

#include <cstdio>

#include "tests/bonus/BonusFixture.h"

namespace selva::bonus::test {
namespace {

struct Game {
    const char* name;
    SlotState state;
    bool multipliedPicks;  // BONUS shows "×N" while the game is on
};

void PrintTo(const Game& g, std::ostream* os) {
    *os << g.name;
}

class BonusSums : public BonusFixture, public ::testing::WithParamInterface<Game> {};

TEST_P(BonusSums, TheEndShowsASumThatAddsUpToThePlate) {
    const Game g = GetParam();
    enterTable();
    slot.betUp();  // bet 2: every multiplied pick is paid at least twice its value
    ASSERT_NE(spinInto(g.state), nullptr);
    const uint32_t times = slot.getBonusMultiplier() * slot.getBet();
    if (g.multipliedPicks) {
        ASSERT_GE(times, 2u);
    }
    const platform::Object& total = child("Total");
    EXPECT_FALSE(total.activeInHierarchy()) << "no sum before the game is over";
    EXPECT_TRUE(child("Hint").activeInHierarchy());
    EXPECT_EQ(labelText("BonusBox/Multiplier"),
              g.multipliedPicks ? "×" + std::to_string(times) : std::string());
    bool over = false;
    for (int step = 0; step < 400 && !over; ++step) {
        // Picks only, until the game is over: any press then would close the screen.
        if (step % 2 == 0 && !child("Continue").activeInHierarchy()) playOpenScreen(step);
        frames(20);
        over = child("Continue").activeInHierarchy() && child("Total").activeInHierarchy();
    }
    ASSERT_TRUE(over) << "the game did not end with its sum";
    ASSERT_TRUE(total.activeInHierarchy());
    EXPECT_FALSE(child("Hint").activeInHierarchy()) << "the hint to play stays after the game";
    const std::string sum = labelText("Total");
    const uint32_t plate = uint32_t(std::stoul(labelText("BonusBox/Value")));
    unsigned base = 0, by = 0, prize = 0;
    if (std::sscanf(sum.c_str(), "BONUS WIN %u × %u = %u", &base, &by, &prize) == 3) {
        EXPECT_EQ(uint64_t(base) * by, prize) << sum;
        EXPECT_EQ(prize, plate) << sum;
        if (g.multipliedPicks) {
            EXPECT_EQ(by, times) << sum;
        }
    } else {
        EXPECT_EQ(sum, "BONUS WIN " + std::to_string(plate)) << "neither a sum nor the prize";
        EXPECT_TRUE(plate == 0 || g.state == SlotState::BONUS6) << sum;
    }
    if (g.state == SlotState::BONUS1)
        for (int n = 1; n <= 12; ++n) {
            const bool picked = slot.getBonusValues()[std::size_t(n - 1)] != 0;
            const float opacity =
                child("Panel/" + std::to_string(n)).get<platform::Image>()->opacity();
            EXPECT_EQ(opacity < 0.5f, !picked) << "sun " << n;
        }
}

INSTANTIATE_TEST_SUITE_P(EveryGame, BonusSums,
                         ::testing::Values(Game{"Suns", SlotState::BONUS1, true},
                                           Game{"Frogs", SlotState::BONUS2, true},
                                           Game{"Jaguar", SlotState::BONUS4, true},
                                           Game{"Wheel", SlotState::BONUS5, false},
                                           Game{"Dice", SlotState::BONUS6, false}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace selva::bonus::test
