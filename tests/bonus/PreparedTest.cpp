// The table draws its overlays' pictures ready while it waits, so no bonus or award screen
// rasterises anything in the frame it opens in.

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/bonus/BonusFixture.h"

namespace selva::bonus::test {
namespace {

using Drawn = std::tuple<std::string, float, float>;

struct Case {
    SlotState state;
    std::vector<int32_t> atOpen;  // the draws of the game as it opens
    std::vector<int32_t> later;   // and once it plays
};

class Prepared : public BonusFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Runs the table until it has prepared every overlay's pictures, and returns them.
    std::vector<Drawn> waitUntilPrepared() {
        for (int i = 0; i < 2000 && rt.picturesPending(); ++i)
            frames(1);
        EXPECT_FALSE(rt.picturesPending()) << "the table never finished preparing";
        std::vector<Drawn> out;
        for (const auto& p : backend.prepared())
            out.emplace_back(p.picture, p.rect.w, p.rect.h);
        return out;
    }
    static bool has(const std::vector<Drawn>& ready, const Drawn& d) {
        return std::find(ready.begin(), ready.end(), d) != ready.end();
    }
};

TEST_P(Prepared, EveryPictureABonusAsksForAsItOpensWasReadyBefore) {
    enterTable();
    const std::vector<Drawn> ready = waitUntilPrepared();
    const std::size_t before = backend.prepared().size();
    ASSERT_NE(spinInto(GetParam().state, GetParam().atOpen), nullptr);
    random.push(GetParam().later);
    ASSERT_GT(backend.prepared().size(), before) << "the screen asked for nothing";
    for (std::size_t i = before; i < backend.prepared().size(); ++i) {
        const platform::DrawPicture& p = backend.prepared()[i];
        EXPECT_TRUE(has(ready, {p.picture, p.rect.w, p.rect.h}))
            << p.picture << " at " << p.rect.w << " x " << p.rect.h << " was not ready";
    }
    seconds(3);  // the game plays on and takes its draws
}

INSTANTIATE_TEST_SUITE_P(
    EveryBonus, Prepared,
    ::testing::Values(Case{SlotState::BONUS1, {}, {}}, Case{SlotState::BONUS2, {}, {}},
                      Case{SlotState::BONUS4, {205}, {}}, Case{SlotState::BONUS5, {80, 3}, {}},
                      Case{SlotState::BONUS6, {}, {}}),
    [](const auto& each) { return "Bonus" + std::to_string(int(each.param.state)); });

// A sequence that always plays, like the award's turning rays, is ready before the screen opens.
class PreparedAward : public Prepared {};

TEST_F(PreparedAward, TheRaysAreReadyBeforeItOpens) {
    enterTable();
    const std::vector<Drawn> ready = waitUntilPrepared();
    platform::Object* award = manager().openOverlay(manager().JackpotBonus);
    ASSERT_NE(award, nullptr);
    const platform::RectF rays = rt.designRect(*award->findPath("Rays"));
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(has(ready, {"award_rays_" + std::to_string(i), rays.w, rays.h})) << i;
    manager().EndBonus();
    frames(1);
}

}  // namespace
}  // namespace selva::bonus::test
