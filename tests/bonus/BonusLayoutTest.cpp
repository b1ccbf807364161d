// What a bonus screen draws stays where it can be read: nothing that moves covers the hint or
// the sum in the row under the title, the die comes to rest on the board and not on its rim,
// and "Click or tap to continue" stands on the board, clear of the rim and its medallion.

#include <optional>

#include "tests/bonus/BonusFixture.h"

namespace selva::bonus::test {
namespace {

using platform::RectF;

bool inside(const RectF& inner, const RectF& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The board of the bonus picture: inside its dashed line, which runs clear of the gold rim.
constexpr RectF kBoard{48, 44, 704, 362};
// The sun medallion at the middle of the board's bottom rim.
constexpr RectF kMedallion{386, 411, 28, 28};
// The last bar of the sun's road on the lagoon's water, just above the closing hint.
constexpr RectF kRoadBar{260, 382, 280, 10};

struct Game {
    const char* name;
    SlotState state;
    bool lagoon;                      // the frogs' first pick leads on to the second stage
    std::vector<std::string> movers;  // what moves and must keep clear of the hint row
};

void PrintTo(const Game& g, std::ostream* os) {
    *os << g.name;
}

class BonusLayout : public BonusFixture, public ::testing::WithParamInterface<Game> {
protected:
    // Where the picture the object now shows is drawn in this frame, tween and bob included.
    std::optional<RectF> drawn(const platform::Object& o) {
        if (!o.activeInHierarchy()) return std::nullopt;
        const auto* image = o.get<platform::Image>();
        std::string picture;
        if (image && image->enabled()) picture = image->picture.name;
        if (const auto* sprite = o.get<platform::SpriteRenderer>(); sprite && sprite->enabled())
            picture = sprite->sprite.name;
        if (picture.empty()) return std::nullopt;
        for (const auto& c : rt.buildFrame().commands)
            if (const auto* p = std::get_if<platform::DrawPicture>(&c); p && p->picture == picture)
                return p->rect;
        return std::nullopt;
    }
    // The row under the title where the hint and then the sum are written.
    RectF hintRow() { return rt.designRect(child("Hint")); }

    void expectMoversClearOfTheHint(const Game& g, int frame) {
        for (const auto& path : g.movers) {
            platform::Object* o = screen().findPath(path);
            if (!o) continue;
            if (const auto r = drawn(*o)) {
                EXPECT_FALSE(overlap(*r, hintRow()))
                    << path << " covers the hint row at frame " << frame << ": y " << r->y;
            }
        }
    }
};

TEST_P(BonusLayout, MovingPiecesTheDieAndTheClosingHintStayWhereTheyCanBeRead) {
    const Game g = GetParam();
    enterTable();
    ASSERT_NE(spinInto(g.state), nullptr);
    const std::vector<int32_t> kIdentityShuffle = {0, 1, 2, 3, 4};
    int frame = 0;
    if (g.lagoon) {
        random.push(kIdentityShuffle);  // frog 5 hides the way to the lagoon
        press("Panel/5");
        for (; frame < 60 * 5; ++frame) {
            frames(1);
            expectMoversClearOfTheHint(g, frame);
        }
        ASSERT_EQ(slot.getState(), SlotState::BONUS3);
        random.push(kIdentityShuffle);  // frog 5 of the lagoon: its largest coin
        press("Panel/5");
    }
    bool over = false;
    for (int step = 0; step < 400 && !over; ++step) {
        if (step % 2 == 0 && !child("Continue").activeInHierarchy()) playOpenScreen(step);
        for (int i = 0; i < 20; ++i, ++frame) {
            frames(1);
            expectMoversClearOfTheHint(g, frame);
        }
        over = child("Continue").activeInHierarchy() && child("Total").activeInHierarchy();
    }
    ASSERT_TRUE(over) << "the game did not end";
    // The closing hint bobs: watch it over a whole period.
    for (int i = 0; i < 90; ++i, ++frame) {
        frames(1);
        expectMoversClearOfTheHint(g, frame);
        const RectF panel = rt.designRect(child("Continue"));
        const auto bobbing = drawn(child("Continue"));
        const RectF shown = bobbing ? *bobbing : panel;
        EXPECT_TRUE(inside(shown, kBoard)) << "the closing hint covers the board's rim: y "
                                           << shown.y << " to " << shown.y + shown.h;
        EXPECT_FALSE(overlap(shown, kMedallion)) << "the closing hint covers the medallion";
        if (g.lagoon) {
            EXPECT_TRUE(inside(kRoadBar, shown) || !overlap(kRoadBar, shown))
                << "the road's last bar sticks out of the closing hint";
        }
    }
    if (g.state == SlotState::BONUS6) {
        const auto die = drawn(child("Die/Face"));
        ASSERT_TRUE(die.has_value());
        EXPECT_TRUE(inside(*die, kBoard))
            << "the die rests on the rim: its bottom at " << die->y + die->h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryGame, BonusLayout,
    ::testing::Values(
        Game{"Suns", SlotState::BONUS1, false, {}},
        Game{"Frogs",
             SlotState::BONUS2,
             false,
             {"Panel/1/Prize", "Panel/2/Prize", "Panel/3/Prize", "Panel/4/Prize", "Panel/5/Prize"}},
        Game{"Lagoon",
             SlotState::BONUS2,
             true,
             {"Panel/1/Prize", "Panel/2/Prize", "Panel/3/Prize", "Panel/4/Prize", "Panel/5/Prize"}},
        Game{"Jaguar", SlotState::BONUS4, false, {}},
        Game{"Wheel", SlotState::BONUS5, false, {"Roulette/Pointer"}},
        Game{"Dice", SlotState::BONUS6, false, {"Die/Face"}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace selva::bonus::test
