// The table draws its overlays' pictures ready while it waits, so no bonus or award screen
// rasterises anything in the frame it opens in; and the table itself is made ready before
// the menu gives way to it.

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/table/BonusOverTableFixture.h"

namespace selva::bonus::test {
namespace {

using Drawn = std::tuple<std::string, float, float>;

struct Case {
    SlotState state;
    std::vector<int32_t> atOpen;  // the draws of the game as it opens
    std::vector<int32_t> later;   // and once it plays
};

class Prepared : public BonusOverTable, public ::testing::WithParamInterface<Case> {
protected:
    std::vector<Drawn> preparedSoFar() const {
        std::vector<Drawn> out;
        for (const auto& p : backend.prepared())
            out.emplace_back(p.picture, p.rect.w, p.rect.h);
        return out;
    }
    static bool has(const std::vector<Drawn>& ready, const Drawn& d) {
        return std::find(ready.begin(), ready.end(), d) != ready.end();
    }
    // What the table had prepared when the overlay opened, and the overlay.
    std::pair<std::vector<Drawn>, platform::Object*> spinUntilOpen(
        SlotState state, const std::vector<int32_t>& atOpen) {
        slot.setDebugState(state, false);
        press("SpinButton");
        random.push(atOpen);
        EXPECT_EQ(slot.getState(), state);
        std::vector<Drawn> ready = preparedSoFar();
        for (int i = 0; i < 200 && !manager().currentBonus; ++i) {
            ready = preparedSoFar();
            frames(1);
        }
        frames(1);
        return {ready, manager().currentBonus.get()};
    }
};

// The table prepares nothing while it waits: which screen comes next is not known yet.
TEST_F(Prepared, TheTableAtRestPreparesNoOverlay) {
    enterTable();
    frames(120);
    EXPECT_FALSE(rt.picturesPending());
    EXPECT_TRUE(backend.prepared().empty()) << backend.prepared().front().picture;
}

// Once the spin is played its bonus is known: that bonus's pictures, and no other screen's,
// are ready before it opens.
TEST_P(Prepared, EveryPictureABonusAsksForAsItOpensWasReadyBefore) {
    enterTable();
    const auto [ready, screen] = spinUntilOpen(GetParam().state, GetParam().atOpen);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(ready.empty()) << "nothing was prepared before the screen opened";
    random.push(GetParam().later);
    const std::size_t before = ready.size();
    ASSERT_GT(backend.prepared().size(), before) << "the screen asked for nothing";
    for (std::size_t i = before; i < backend.prepared().size(); ++i) {
        const platform::DrawPicture& p = backend.prepared()[i];
        EXPECT_TRUE(has(ready, {p.picture, p.rect.w, p.rect.h}))
            << p.picture << " at " << p.rect.w << " x " << p.rect.h << " was not ready";
    }
    for (const Drawn& d : ready)
        EXPECT_EQ(std::get<0>(d).rfind("award_", 0), std::string::npos)
            << std::get<0>(d) << ": an award's picture, for a spin without an award";
    seconds(3);  // the game plays on and takes its draws
}

INSTANTIATE_TEST_SUITE_P(
    EveryBonus, Prepared,
    ::testing::Values(Case{SlotState::BONUS1, {}, {}}, Case{SlotState::BONUS2, {}, {}},
                      Case{SlotState::BONUS4, {205}, {}}, Case{SlotState::BONUS5, {80, 3}, {}},
                      Case{SlotState::BONUS6, {}, {}}),
    [](const auto& each) { return "Bonus" + std::to_string(int(each.param.state)); });

// A sequence that always plays, like the award's turning rays, is ready before the screen
// opens, once the outcome says the award comes.
class PreparedAward : public Prepared {};

TEST_F(PreparedAward, TheRaysAreReadyBeforeItOpens) {
    enterTable();
    slot.senaPrize = Slot::kSenaValue;  // as a spin that completed the sena leaves it
    const std::vector<const platform::Template*> next = manager().overlaysToOpen();
    ASSERT_EQ(next, std::vector<const platform::Template*>{&manager().senaBonus});
    manager().prepareOverlaysToOpen();
    for (int i = 0; i < 2000 && rt.picturesPending(); ++i)
        frames(1);
    const std::vector<Drawn> ready = preparedSoFar();
    platform::Object* award = manager().openOverlay(manager().senaBonus);
    ASSERT_NE(award, nullptr);
    const platform::RectF rays = rt.designRect(*award->findPath("Rays"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(has(ready, {"award_rays_" + std::to_string(i), rays.w, rays.h})) << i;
    manager().EndBonus();
    frames(1);
}

// In a window the menu stays while the table is made ready: the table's first frame draws
// only pictures prepared at that size before it opened, its opening texts were rendered
// ahead too, and its reels' blurred strip is ready for the first spin.
class PreparedTable : public Prepared {};

TEST_F(PreparedTable, TheTablesFirstFrameAndFirstSpinDrawOnlyWhatWasPrepared) {
    rt.setPrepareScreensAhead(true);
    ASSERT_EQ(slot.init(), 0);
    rt.loadScreen("Gameplay");
    frames(1);
    EXPECT_EQ(rt.screenName(), "MainMenu") << "built, not shown before it is ready";
    while (backend.preparePending()) {
    }
    frames(1);
    ASSERT_EQ(rt.screenName(), "Gameplay");
    const std::vector<Drawn> ready = preparedSoFar();
    // The sena board's six numbers are this game's own draw, put up as the table starts.
    int pictures = 0, numbersLeft = 0;
    for (const auto& c : backend.lastFrame().commands) {
        const auto* p = std::get_if<platform::DrawPicture>(&c);
        if (!p || p->picture == "focus_ring") continue;
        ++pictures;
        if (has(ready, {p->picture, p->rect.w, p->rect.h})) continue;
        if (p->picture.rfind("sena_board_", 0) == 0) {
            ++numbersLeft;
            continue;
        }
        ADD_FAILURE() << p->picture << " at " << p->rect.w << " x " << p->rect.h
                      << " was not ready";
    }
    EXPECT_GT(pictures, 20);
    EXPECT_LE(numbersLeft, 6);
    std::vector<std::string> texts;
    for (const platform::DrawText& t : backend.preparedTexts())
        texts.push_back(t.text);
    EXPECT_GT(texts.size(), 10u);
    for (const char* shown : {"1", "25", "×100"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
    // The first spin: the strips scroll the blurred symbols at the size prepared.
    manager().slot = &slot;
    frames(15);
    press("SpinButton");
    int blurred = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        for (const auto& c : backend.lastFrame().commands) {
            const auto* p = std::get_if<platform::DrawPicture>(&c);
            if (!p || p->picture.find("_blur") == std::string::npos) continue;
            ++blurred;
            // A raster is kept by its size in window pixels (1.6 to a design pixel here): the
            // strip is drawn a fraction of a design pixel smaller than a cell, as large on
            // the window.
            const auto pixels = [](float design) { return std::lround(design * 1.6f); };
            EXPECT_TRUE(std::any_of(ready.begin(), ready.end(),
                                    [&](const Drawn& d) {
                                        return std::get<0>(d) == p->picture &&
                                               pixels(std::get<1>(d)) == pixels(p->rect.w) &&
                                               pixels(std::get<2>(d)) == pixels(p->rect.h);
                                    }))
                << p->picture << " at " << p->rect.w << " x " << p->rect.h << " was not ready";
        }
    }
    EXPECT_GT(blurred, 0) << "the reels never showed their strip";
}

}  // namespace
}  // namespace selva::bonus::test
