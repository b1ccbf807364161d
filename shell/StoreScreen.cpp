#include "shell/StoreScreen.h"

#include "core/GameManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "shell/MainMenu.h"

namespace selva::shell {

void StoreScreen::bind(platform::Binder& b) {
    b.required("dailyRewardPlate", dailyRewardPlate);
    b.required("CreditPlate", CreditPlate);
    b.handler("OnBackButtonClick", &StoreScreen::OnBackButtonClick);
    b.handler("OnDailyRewardClick", &StoreScreen::OnDailyRewardClick);
    b.handler("OnWatchVideo", &StoreScreen::OnWatchVideo);
    b.handler("Givecredit1_Reward", &StoreScreen::Givecredit1_Reward);
    b.handler("Givecredit2_Reward", &StoreScreen::Givecredit2_Reward);
    b.handler("Givecredit3_Reward", &StoreScreen::Givecredit3_Reward);
    b.handler("Givecredit4_Reward", &StoreScreen::Givecredit4_Reward);
    b.handler("Givecredit5_Reward", &StoreScreen::Givecredit5_Reward);
}

void StoreScreen::start() {
    app_ = core::findGameManager(*this);
    if (!app_) return;
    texts_ = runtime().device().isPortuguese() ? kPortuguese : kEnglish;
    showCredit();
    startSequence(DailyReward());
    app_->HideBanner();
}

std::string StoreScreen::setToString(uint32_t seconds, const char* secondsUnit) {
    const uint32_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    if (seconds < 60) return std::to_string(s) + secondsUnit;
    if (seconds < 3600) return std::to_string(m) + "m" + std::to_string(s) + "s";
    return std::to_string(h) + "h" + std::to_string(m) + "m" + std::to_string(s) + "s";
}

platform::Sequence StoreScreen::DailyReward() {
    while (app_->slot().nextDailyCredit() != 0) {
        dailyRewardPlate->text = texts_.wait +
                                 setToString(app_->slot().nextDailyCredit(), texts_.seconds) +
                                 texts_.forMore;
        co_await platform::wait(1.0f);
    }
    dailyRewardPlate->text = texts_.offer;
}

void StoreScreen::OnDailyRewardClick() {
    if (!app_ || app_->slot().nextDailyCredit() != 0) return;
    if (app_->slot().addDailyCredit(kDailyReward) != 0) return;
    app_->PlayDailyRewardCollect();
    countCredit();
    startSequence(DailyReward());
}

namespace {

// Logs the video's outcome and pays a finished one. Shared by the store and by a video that
// closes after the store was left, so the reward never depends on which screen is up.
void settleVideo(platform::Runtime& rt, core::GameManager* app, platform::ShowResult result) {
    switch (result) {
        case platform::ShowResult::Failed:
            rt.log().error(StoreScreen::kVideoFailed);
            return;
        case platform::ShowResult::Skipped:
            rt.log().info(StoreScreen::kVideoSkipped);
            return;
        case platform::ShowResult::Finished:
            rt.log().info(StoreScreen::kVideoFinished);
            if (!app) return;
            // A reward the game cannot save is not given: the notice says why.
            if (app->slot().grantCredit(StoreScreen::kVideoReward) != 0)
                rt.log().error(StoreScreen::kVideoNotSaved);
            return;
    }
}

}  // namespace

void StoreScreen::OnWatchVideo() {
    if (!app_) return;
    const std::string& placement = app_->config().rewardedPlacement;
    if (!runtime().ads().isRewardedReady(placement)) return;
    // The video's overlay survives a screen switch, so the store may be gone when it closes.
    platform::Runtime* rt = &runtime();
    auto onResult = [store = platform::ComponentRef<StoreScreen>(*this),
                     rt](platform::ShowResult result) {
        if (store) {
            store->HandleShowResult(result);
        } else {
            settleVideo(*rt, core::findGameManager(*rt), result);
        }
    };
    runtime().ads().showRewarded(placement, onResult);
}

void StoreScreen::HandleShowResult(platform::ShowResult result) {
    settleVideo(runtime(), app_, result);
    if (result == platform::ShowResult::Finished) countCredit();
}

void StoreScreen::OnBackButtonClick() {
    // Opened from the table's "not enough credit", the store leads back to the table.
    const bool fromTable = runtime().previousScreenName() == core::kTableScreen;
    core::goToScreen(runtime(), app_, fromTable ? core::kTableScreen : core::kMainMenuScreen);
}

void StoreScreen::grant(std::size_t index) {
    creditAndSave(kGrants.at(index));
}

void StoreScreen::creditAndSave(uint32_t amount) {
    if (!app_) return;
    // A grant the game cannot save is not given; the credit shown stays as it was.
    if (app_->slot().grantCredit(amount) != 0) return;
    countCredit();
}

void StoreScreen::showCredit() {
    if (!app_) return;
    shown_ = app_->slot().getCredit();
    CreditPlate->text = std::to_string(shown_);
}

void StoreScreen::countCredit() {
    if (!app_) return;
    if (counting_) stopSequence(counting_);
    counting_ = startSequence(CountCredit(shown_));
}

platform::Sequence StoreScreen::CountCredit(uint32_t from) {
    constexpr int kSteps = 30;  // half a second of frames
    const uint32_t to = app_->slot().getCredit();
    // Once, as a one-shot: a screen left mid-count must not leave a loop ringing.
    app_->playCoinsOnce();
    for (int i = 1; i < kSteps && to > from; ++i) {
        shown_ = from + uint32_t(uint64_t(to - from) * uint64_t(i) / kSteps);
        CreditPlate->text = std::to_string(shown_);
        co_await platform::wait(1.0f / 60.0f);
    }
    showCredit();
    counting_ = 0;
}

}  // namespace selva::shell
