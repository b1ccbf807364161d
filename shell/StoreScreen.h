#pragma once
// The store: the daily reward with its live countdown, the rewarded video and five credit
// grants. Its own texts come in Portuguese and, for every other language, in English.

#include <array>
#include <cstdint>
#include <string>

#include "core/Lookup.h"
#include "platform/Ads.h"
#include "platform/Elements.h"

namespace selva::shell {

class StoreScreen : public platform::Component {
public:
    static constexpr uint32_t kDailyReward = 2000;
    static constexpr uint32_t kVideoReward = 10000;
    static constexpr std::array<uint32_t, 5> kGrants = {50000, 100000, 150000, 300000, 500000};

    // The texts the store writes itself; the layout's go through Translate.
    struct Texts {
        const char* offer;  // the daily reward is due
        const char* wait;   // the countdown: wait + time + forMore
        const char* forMore;
        const char* seconds;  // the unit of a wait under a minute
    };
    static constexpr Texts kPortuguese{"RESGATAR 2000\nCRÉDITOS AGORA", "AGUARDE ",
                                       "\nPARA MAIS CRÉDITOS", "segs"};
    static constexpr Texts kEnglish{"REDEEM 2000\nCREDITS NOW", "WAIT ", "\nFOR MORE CREDITS",
                                    "secs"};
    static constexpr const char* kVideoFinished = "The ad was successfully shown.";
    static constexpr const char* kVideoSkipped = "The ad was skipped before reaching the end.";
    static constexpr const char* kVideoNotSaved =
        "The ad's reward could not be saved and was not given.";
    static constexpr const char* kVideoFailed = "The ad failed to be shown.";

    platform::Label* dailyRewardPlate = nullptr;
    platform::Label* CreditPlate = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

    void OnBackButtonClick();
    void OnDailyRewardClick();
    void OnWatchVideo();
    void Givecredit1_Reward() { grant(0); }
    void Givecredit2_Reward() { grant(1); }
    void Givecredit3_Reward() { grant(2); }
    void Givecredit4_Reward() { grant(3); }
    void Givecredit5_Reward() { grant(4); }

    // The countdown's wording of a wait: 45segs, 5m7s, 11h59m5s.
    static std::string setToString(uint32_t seconds, const char* secondsUnit = kPortuguese.seconds);

private:
    platform::Sequence DailyReward();
    void HandleShowResult(platform::ShowResult result);
    void grant(std::size_t index);
    // Credits given outside a game step are saved at once, so quitting cannot lose them.
    void creditAndSave(uint32_t amount);
    void showCredit();
    // A grant is heard and seen arriving: the plate counts from what it showed up to the new
    // credit in about half a second, with the coin sound.
    void countCredit();
    platform::Sequence CountCredit(uint32_t from);

    core::GameManager* app_ = nullptr;
    platform::SequenceId counting_ = 0;
    uint32_t shown_ = 0;
    Texts texts_ = kEnglish;
};

}  // namespace selva::shell
