/*
 * Shows a large win as a sequence that runs beside the table's own count-up. celebrate picks a
 * tier from the ratio of win to bet, sets up the banner and coins and starts run, which mirrors
 * the counted label each frame, lingers and then hides the object. A press reaches the sequence
 * only through hurried_, and running_ keeps its id so that end can stop it midway.
 */
#include "table/BigWin.h"

#include <algorithm>

#include "core/Texts.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "table/gManager.h"

namespace selva::table {

// Whole-number division: 1999 paid on a bet of 100 gives 19 and tier 0, 2000 gives 20 and tier 1.
// A zero bet price returns early, as it can't be divided by.
int bigWinTier(uint32_t paid, uint32_t betPrice) {
    if (betPrice == 0) return 0;
    const uint64_t times = uint64_t(paid) / betPrice;
    return times >= 100 ? 3 : times >= 50 ? 2 : times >= 20 ? 1 : 0;
}

void BigWin::bind(platform::Binder& b) {
    b.field("banner", banner);
    b.field("title", title);
    b.field("amount", amount);
    b.field("coins", coins);
    b.field("lingerSeconds", lingerSeconds);
    b.field("atLeastSeconds", atLeastSeconds);
}

void BigWin::celebrate(uint32_t paid, uint32_t betPrice, const platform::Label* counted) {
    const int tier = bigWinTier(paid, betPrice);
    if (tier == 0) return;
    end();
    static constexpr const char* kTitles[] = {"", "BIG WIN|GRANDE GANHO", "HUGE WIN|GANHO ENORME",
                                              "MEGA WIN|MEGA GANHO"};
    if (title) title->text = core::translatedText(kTitles[tier], runtime().device().isPortuguese());
    if (platform::Object* plate = banner.get()) {
        const float grow = 1.0f + 0.12f * float(tier - 1);
        plate->localScale = {grow, grow};
    }
    // Multiplied before dividing, so 10 coins show as 3, 6 and 10 by tier.
    const std::size_t shown = coins.size() * std::size_t(tier) / 3;
    for (std::size_t i = 0; i < coins.size(); ++i)
        if (platform::Object* coin = coins[i].get()) coin->setActive(i < shown);
    hurried_ = false;
    object().setActive(true);
    running_ = startSequence(run(paid, counted));
}

// Follows the count-up frame by frame, then stays a moment over the flashing lines.
platform::Sequence BigWin::run(uint32_t paid, const platform::Label* counted) {
    const double shownFrom = runtime().time();
    auto shownAmount = [&] {
        // Never above the win. Without a label the win counts as reached at once and the loop
        // below is skipped.
        return counted ? std::min<int64_t>(labelNumber(*counted), paid) : int64_t(paid);
    };
    while (shownAmount() < int64_t(paid)) {
        if (amount) amount->text = std::to_string(shownAmount());
        co_await platform::nextFrame();
    }
    if (amount) amount->text = std::to_string(paid);
    for (float left = lingerSeconds; left > 0 && !hurried_; left -= 0.1f)
        co_await platform::wait(0.1f);
    if (hurried_) co_await platform::wait(0.4f);
    const double atLeastUntil = shownFrom + double(atLeastSeconds);
    while (runtime().time() + 1e-6 < atLeastUntil)
        co_await platform::wait(float(std::min(0.1, atLeastUntil - runtime().time())));
    // Zero marks the sequence as over, so a later end() has nothing to stop.
    running_ = 0;
    object().setActive(false);
}

void BigWin::end() {
    if (running_) stopSequence(running_);
    running_ = 0;
    object().setActive(false);
}

}  // namespace selva::table
