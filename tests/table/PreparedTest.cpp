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
    // Runs frames until `opened()` holds, and on until the frame it opened in is shown, the
    // backend preparing all it was asked for between frames; the frame shown before is kept.
    template <class Opened>
    bool showFirstFrame(Opened opened) {
        int presented = backend.presentedCount();
        for (int i = 0; i < 600 && !opened(); ++i) {
            shownBefore = backend.lastFrame();
            presented = backend.presentedCount();
            while (backend.preparePending()) {
            }
            frames(1);
        }
        if (!opened()) return false;
        for (int i = 0; i < 60 && backend.presentedCount() == presented; ++i) {
            while (backend.preparePending()) {
            }
            frames(1);
        }
        return backend.presentedCount() == presented + 1;
    }
    // Every picture the last frame drew was prepared at its size or drawn so in the frame
    // before it, and so was every text; the number of pictures drawn.
    int everyDrawnWasPrepared() {
        std::vector<Drawn> ready = preparedSoFar();
        std::vector<platform::DrawText> texts = backend.preparedTexts();
        for (const auto& c : shownBefore.commands) {
            if (const auto* p = std::get_if<platform::DrawPicture>(&c))
                ready.emplace_back(p->picture, p->rect.w, p->rect.h);
            if (const auto* t = std::get_if<platform::DrawText>(&c)) texts.push_back(*t);
        }
        int pictures = 0;
        for (const auto& c : backend.lastFrame().commands) {
            if (const auto* p = std::get_if<platform::DrawPicture>(&c)) {
                ++pictures;
                EXPECT_TRUE(has(ready, {p->picture, p->rect.w, p->rect.h}))
                    << p->picture << " at " << p->rect.w << " x " << p->rect.h << " was not ready";
            } else if (const auto* t = std::get_if<platform::DrawText>(&c)) {
                EXPECT_NE(std::find(texts.begin(), texts.end(), *t), texts.end())
                    << "\"" << t->text << "\" was not rendered ahead";
            }
        }
        return pictures;
    }
    platform::Frame shownBefore;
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

// In a window a bonus opens when what its first frame draws is ready: the texts and pictures
// its start sets (its translated captions, the credit it began with) included.
TEST_P(Prepared, ItsFirstFrameInAWindowDrawsOnlyWhatWasPrepared) {
    enterTable();
    rt.setPrepareScreensAhead(true);
    slot.setDebugState(GetParam().state, false);
    press("SpinButton");
    random.push(GetParam().atOpen);
    random.push(GetParam().later);
    ASSERT_TRUE(showFirstFrame([&] { return manager().currentBonus.get() != nullptr; }));
    platform::Object& overlay = *manager().currentBonus.get();
    EXPECT_GT(everyDrawnWasPrepared(), 3);
    bool overlayDrawn = false;
    for (const auto& c : backend.lastFrame().commands)
        if (const auto* t = std::get_if<platform::DrawText>(&c))
            overlayDrawn =
                overlayDrawn ||
                t->text == overlay.findPath("CreditBox/Value")->get<platform::Label>()->text;
    EXPECT_TRUE(overlayDrawn) << "the frame shown is not the bonus's";
    seconds(3);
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

// In a window the menu stays while the table is made ready, and the table, once started,
// shows its first frame only when what its start set is ready too (the sena board's numbers,
// the translated captions, the help's page): that frame draws only pictures prepared at that
// size and texts rendered ahead, and its reels' blurred strip is ready for the first spin.
class PreparedTable : public Prepared {};

TEST_F(PreparedTable, TheTablesFirstFrameAndFirstSpinDrawOnlyWhatWasPrepared) {
    rt.setPrepareScreensAhead(true);
    ASSERT_EQ(slot.init(), 0);
    rt.loadScreen("Gameplay");
    frames(1);
    EXPECT_EQ(rt.screenName(), "MainMenu") << "built, not shown before it is ready";
    ASSERT_TRUE(showFirstFrame([&] { return rt.screenName() == "Gameplay"; }));
    EXPECT_GT(everyDrawnWasPrepared(), 20);
    // The first spin: the strips scroll the blurred symbols at the size prepared.
    const std::vector<Drawn> ready = preparedSoFar();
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
