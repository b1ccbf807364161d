// The screens that play by themselves or with one throw: the jaguar run, the roulette and the
// dice, on their real templates, frame by frame on the virtual clock.

#include <algorithm>
#include <cmath>

#include "tests/bonus/BonusFixture.h"
#include "tests/support/SoundPlayers.h"

namespace selva::bonus::test {
namespace {

using selva::test::soundPlayer;

// Draws queued with push must be used up by the end of a test: OverlayFixture's TearDown fails a
// test that leaves any over.
class Bonus4 : public BonusFixture {};

// A run whose save fails did not happen: the jaguar waits, and runs again, drawn anew, once
// the game can be saved.
TEST_F(Bonus4, ARunWhoseSaveFailsIsRunAgainOnceTheGameCanBeSaved) {
    enterTable();
    spinAndOpen(SlotState::BONUS4);
    ASSERT_EQ(slot.getState(), SlotState::BONUS4);
    // Writes are made to fail after the spin into the bonus, so the save that fails is the run's
    // own and not the spin's.
    settings.failWrites(true);
    random.push({205});  // drawn, not kept
    frames(2);
    ASSERT_TRUE(open());
    EXPECT_EQ(random.remaining(), 0u) << "the run was tried";
    EXPECT_EQ(slot.getState(), SlotState::BONUS4);
    EXPECT_EQ(data().bonusValues[0], 0);
    settings.failWrites(false);
    // 50 gives a base of 100 + 50 = 150. The refused draw of 205 would have given 305, so the
    // value checked below also shows which of the two draws was kept.
    random.push({50});
    seconds(1);
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_EQ(data().bonusValues[0], 150);
}

TEST_F(Bonus4, ABaseOf305ShowsItsDigitsUnitsFirstAsTheJaguarPassesThem) {
    enterTable();
    ASSERT_NE(spinInto(SlotState::BONUS4, {205}), nullptr);  // base 100 + 205
    ASSERT_EQ(screen().name(), "Bonus4");
    EXPECT_EQ(slot.getState(), SlotState::BET) << "the run is drawn as the screen opens";
    EXPECT_EQ(data().bonusValues[0], 305);
    // The multiplier is read from the engine rather than assumed, as it comes from the spin that
    // opened the bonus.
    const uint32_t prize = 305 * slot.getBonusMultiplier() * slot.getBet();
    ASSERT_EQ(slot.getBonusPrize(), prize);
    // The engine is already back in BET here, yet the box must go on showing the credit from
    // before the run.
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));

    platform::Object& jaguar = child("Jaguar");
    const char* places[] = {"Digits/Units", "Digits/Tens", "Digits/Hundreds"};
    // 305 read from its units: 5, then 0, then 3, in the same order as the places above.
    const char* digits[] = {"bonus_digit_5", "bonus_digit_0", "bonus_digit_3"};
    std::vector<int> shownOrder;
    float x = jaguar.position().x;
    int steps = 0;
    // Negative until the jaguar is first seen standing still.
    double stoppedAt = -1;
    // The cap of 1200 frames turns a run that never ends into a failed assertion after the loop
    // instead of a hang.
    for (int frame = 0; frame < 20 * 60 && !script<Bonus4Script>().gameover; ++frame) {
        // pressAnywhere runs one frame itself, so each pass of the loop advances exactly one
        // frame. Calling frames(1) as well would make that pass see two steps and break the 0.03
        // check.
        if (frame == 60)
            pressAnywhere();  // a press during the run does nothing
        else
            frames(1);
        ASSERT_TRUE(open());
        const float now = jaguar.position().x;
        if (now < x) {
            EXPECT_NEAR(x - now, 0.03f, 1e-4f) << "one step of 0.03 a frame";
            ++steps;
        } else if (stoppedAt < 0) {
            // The first frame without a step shows that the run ended with the frame before it, so
            // one frame is taken off the clock. A jaguar that had not yet started would also land
            // here and fail on the prize, so it must move from the first frame on.
            stoppedAt = rt.time() - kFrame;
            EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(prize));
            EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying())
                << "the music stops with the jaguar";
        }
        // While it still moves, the prize, though already drawn, must not show.
        if (stoppedAt < 0 && now < x) {
            EXPECT_EQ(labelText("BonusBox/Value"), "0");
        }
        x = now;
        for (int p = 0; p < 3; ++p) {
            auto* sprite = child(places[p]).get<platform::SpriteRenderer>();
            // shownOrder doubles as the list of places already seen, so a digit's picture and
            // position are checked just once, in the frame it appears.
            const bool counted =
                std::find(shownOrder.begin(), shownOrder.end(), p) != shownOrder.end();
            if (sprite->enabled() && !counted) {
                shownOrder.push_back(p);
                EXPECT_EQ(sprite->sprite.name, digits[p]);
                // The jaguar runs towards smaller x. Together with the next check this holds it
                // within two steps of 0.03 of the place: for a place at 1.00, it stands above 0.94
                // and no further than 1.00.
                EXPECT_LE(now, child(places[p]).position().x) << "shown as the jaguar passes";
                // It has taken the first step towards the next place in the same frame.
                EXPECT_GT(now + 0.06f + 1e-4f, child(places[p]).position().x);
            }
        }
    }
    EXPECT_EQ(shownOrder, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(script<Bonus4Script>().gameover);
    EXPECT_NEAR(rt.time() - stoppedAt, 0.5, kFrame + 1e-6) << "the prize shows 0.5 s first";
    // It halts 3 units beyond the hundreds. As it moves in whole steps, it may miss that point by
    // up to one step, hence 0.03 and a little for rounding.
    EXPECT_NEAR(jaguar.position().x, child("Digits/Hundreds").position().x - 3.0f, 0.031f);
    // 300 steps of 0.03 are 9 units, which rules out a run cut short.
    EXPECT_GT(steps, 300);
    ASSERT_TRUE(open());
    closeOverTable();
}

// Once the run is over the jaguar stands: it is not left in a frame of its gallop, with its
// legs in mid-stride and the dust it kicks up hanging behind it, and it stays as it stands.
TEST_F(Bonus4, TheJaguarComesToRestStandingWhenItsRunEnds) {
    enterTable();
    ASSERT_NE(spinInto(SlotState::BONUS4, {0}), nullptr);
    platform::Object& jaguar = child("Jaguar");
    const auto* sprite = jaguar.get<platform::SpriteRenderer>();
    // The pictures of the animator's first motion are taken as the gallop, and a frame is
    // recognised by its picture's name.
    const auto& gallop = jaguar.get<platform::Animator>()->motions.front().pictures;
    // With no pictures in the list, galloping() would be false whatever the jaguar showed, and the
    // check after the run would prove nothing.
    ASSERT_FALSE(gallop.empty());
    const auto galloping = [&] {
        return std::any_of(gallop.begin(), gallop.end(), [&](const platform::Picture& p) {
            return p.name == sprite->sprite.name;
        });
    };
    EXPECT_TRUE(galloping()) << "it runs in its gallop";
    for (int frame = 0; frame < 20 * 60 && !script<Bonus4Script>().gameover; ++frame)
        frames(1);
    ASSERT_TRUE(script<Bonus4Script>().gameover);
    EXPECT_FALSE(galloping()) << "left in " << sprite->sprite.name;
    EXPECT_FALSE(sprite->sprite.name.empty());
    EXPECT_TRUE(preparedByScreen(sprite->sprite.name, jaguar))
        << "its standing picture is drawn ready";
    // Two more seconds would let a motion still playing change the picture or the place. Exact
    // equality is meant, since nothing should touch either.
    const std::string standing = sprite->sprite.name;
    const float x = jaguar.position().x;
    seconds(2);
    EXPECT_EQ(sprite->sprite.name, standing);
    EXPECT_EQ(jaguar.position().x, x);
}

// The multiplier is the wheel's scripted draw and the face is the picture it must come to rest on.
// GoogleTest finds PrintTo by itself and uses it to name the case in a failure.
struct WheelCase {
    int32_t multiplier;
    const char* face;
    friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << "x" << c.multiplier; }
};

class Bonus5 : public BonusFixture, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Bonus5, TheWheelTurnsTwoSecondsAndRestsOnTheDrawnFace) {
    const WheelCase& c = GetParam();
    enterTable();
    // A first draw of 70 or more spins the wheel of 1 to 24, a lower one the wheel of 3 to 14.
    // Both cases here, 1 and 24, exist on the full wheel alone.
    ASSERT_NE(spinInto(SlotState::BONUS5, {80, c.multiplier}), nullptr);  // 80: the full wheel
    ASSERT_EQ(screen().name(), "Bonus5");
    // The stake of 50 times bet, bonus multiplier and wheel: at bet 1 and multiplier 1, the 24
    // pays 1200.
    const uint32_t prize = 50 * slot.getBet() * slot.getBonusMultiplier() * uint32_t(c.multiplier);
    ASSERT_EQ(slot.getBonusPrize(), prize);
    // The wheel is reached by position, as first child of the first child, so reordering the
    // template breaks this test.
    platform::Object& wheel = *screen().child(std::size_t(0))->child(std::size_t(0));
    auto* turning = wheel.get<platform::Animator>();
    EXPECT_TRUE(preparedByScreen(c.face, wheel))
        << "the face it rests on is drawn ready as it turns";
    EXPECT_FALSE(preparedByScreen("bonus_wheel_turn_2", wheel)) << "the turn draws its own frames";
    // 1.85 s, the one frame of the press below and 0.15 s more come to just over the two seconds,
    // so the checks stand close on both sides of the stop.
    seconds(1.85);
    EXPECT_TRUE(turning->enabled());
    EXPECT_EQ(labelText("BonusBox/Value"), "0");
    pressAnywhere();
    EXPECT_TRUE(open()) << "presses do not shorten the turn";
    EXPECT_FALSE(script<Bonus5Script>().gameover);
    seconds(0.15);
    EXPECT_FALSE(turning->enabled());
    EXPECT_EQ(wheel.get<platform::SpriteRenderer>()->sprite.name, c.face);
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(prize));
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_TRUE(script<Bonus5Script>().gameover);
    pressAnywhere();
    EXPECT_FALSE(open());
}

// The two ends of the full wheel.
INSTANTIATE_TEST_SUITE_P(Faces, Bonus5,
                         ::testing::Values(WheelCase{1, "bonus_wheel_face_1"},
                                           WheelCase{24, "bonus_wheel_face_24"}),
                         [](const auto& each) {
                             return "Times" + std::to_string(each.param.multiplier);
                         });

struct DieCase {
    int32_t face;
    friend void PrintTo(const DieCase& c, std::ostream* os) { *os << "face " << c.face; }
};

class Bonus6 : public BonusFixture, public ::testing::WithParamInterface<DieCase> {};

TEST_P(Bonus6, ADoubleClickThrowsOnceAndTheDieFallsFiveUnitsOntoItsFace) {
    const int32_t d = GetParam().face;
    enterTable();
    ASSERT_NE(spinInto(SlotState::BONUS6), nullptr);
    ASSERT_EQ(screen().name(), "Bonus6");
    const uint32_t spinPrize = slot.getSlotPrize();
    // Zero times any face is zero, so without a prize from the spin the amounts below would match
    // whatever the die showed.
    ASSERT_GT(spinPrize, 0u);
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(spinPrize));
    platform::Object& die = child("Die");
    const float top = die.position().y;
    // A press beside the die must not throw it.
    pressAnywhere();
    EXPECT_FALSE(script<Bonus6Script>().chosed);

    random.push({50, d});  // 50: any of the six faces
    platform::Object& face = *die.child(std::size_t(1));
    int steps = 0;
    float y = top;
    // Has to be called after each single frame: two steps between calls would read as one of 0.16
    // and fail.
    auto countStep = [&] {
        if (die.position().y < y) {
            EXPECT_NEAR(y - die.position().y, 0.08f, 1e-4f);
            ++steps;
        }
        y = die.position().y;
    };
    press(die);
    countStep();
    press(die);  // the second click of a double click
    countStep();
    // One throw takes two draws, the kind and the face. A second throw would have taken more.
    EXPECT_EQ(random.scriptedUsed, 2) << "one throw";
    EXPECT_EQ(slot.getState(), SlotState::BET);
    EXPECT_TRUE(script<Bonus6Script>().chosed);
    EXPECT_FALSE(child("Hint").activeInHierarchy()) << "the hint to throw stays after the throw";
    // The landing is recognised by the face's animator switching off. 200 frames are ample for the
    // 63 steps expected, and end the loop if it never lands.
    for (int i = 0; i < 200 && face.get<platform::Animator>()->enabled(); ++i) {
        EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(spinPrize)) << "until it lands";
        frames(1);
        countStep();
    }
    // 5 / 0.08 is 62.5, so the die needs 63 whole steps and ends 63 * 0.08 = 5.04 units down, a
    // little past the 5.
    EXPECT_EQ(steps, 63) << "5 units in steps of 0.08";
    EXPECT_NEAR(top - die.position().y, 5.04f, 0.001f);
    EXPECT_EQ(face.get<platform::SpriteRenderer>()->sprite.name,
              "bonus_die_face_" + std::to_string(d));
    EXPECT_EQ(labelText("BonusBox/Value"), std::to_string(spinPrize * uint32_t(d)));
    EXPECT_EQ(labelText("CreditBox/Value"), std::to_string(entryCredit));
    // The music plays a second more; only then may the screen be closed.
    seconds(0.95);
    EXPECT_TRUE(soundPlayer(rt, "BonusSounds").isPlaying());
    pressAnywhere();
    EXPECT_TRUE(open());
    // With the 0.95 s and the frame of the press, this carries the clock past the full second.
    seconds(0.1);
    EXPECT_FALSE(soundPlayer(rt, "BonusSounds").isPlaying());
    EXPECT_TRUE(script<Bonus6Script>().gameover);
    closeOverTable();
    // The throw adds d - 1 times the spin's prize, though the box shows d times it: face 6 adds
    // five prizes, face 1 adds nothing.
    EXPECT_EQ(slot.getCredit(), entryCredit + spinPrize * uint32_t(d - 1));
}

// A player on the keyboard alone: Tab reaches the die, Return throws it, and once the game is
// over Return or Space is the press that closes the screen. Before that, and Escape at any
// time, leave it open.
TEST_P(Bonus6, TheKeyboardAloneThrowsTheDieAndLeavesTheScreen) {
    const int32_t d = GetParam().face;
    enterTable();
    ASSERT_NE(spinInto(SlotState::BONUS6), nullptr);
    const uint32_t spinPrize = slot.getSlotPrize();
    backend.key("Tab");
    frames(1);
    random.push({50, d});
    backend.key("Return");
    frames(1);
    ASSERT_TRUE(script<Bonus6Script>().chosed) << "Return pressed the focused die";
    for (const char* name : {"Return", "Space", "Escape"}) {
        backend.key(name);
        frames(1);
        EXPECT_TRUE(open()) << name << " closed the screen while the die falls";
    }
    // Room for the fall of 63 frames and the second of music after it, with a limit in case the
    // game never ends.
    for (int i = 0; i < 600 && !script<Bonus6Script>().gameover; ++i)
        frames(1);
    ASSERT_TRUE(script<Bonus6Script>().gameover);
    backend.key("Escape");
    frames(1);
    EXPECT_TRUE(open()) << "Escape does nothing during a bonus";
    backend.key("Space");
    frames(1);
    EXPECT_FALSE(open()) << "the keyboard cannot leave the finished game";
    // Exactly one close in the whole test, so none of the earlier keys closed the screen either.
    EXPECT_EQ(host().closed, 1);
    EXPECT_EQ(slot.getCredit(), entryCredit + spinPrize * uint32_t(d - 1));
}

// The lowest and highest face. They can come up only when the kind draw is 40 or more, which is
// why both tests script 50.
INSTANTIATE_TEST_SUITE_P(Faces, Bonus6, ::testing::Values(DieCase{1}, DieCase{6}),
                         [](const auto& each) { return "Face" + std::to_string(each.param.face); });

}  // namespace
}  // namespace selva::bonus::test
