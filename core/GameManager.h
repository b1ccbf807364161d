#pragma once
// The application object on "m": owns the one slot engine, every sound the screens play and
// the advertising handles. It lives for the whole run; every screen finds it by name.
// Glossary: the object "m" carries this class, and every screen's `app_` (or local `app`)
// points at it. `slot()` is the one engine. The layout fills the clips and players under the
// field names bind() reads, which are the game's contract; core/Lookup.h has the whole list.

#include <memory>
#include <string>
#include <vector>

#include "core/EngineServices.h"
#include "core/GameHistory.h"
#include "core/GameConfig.h"
#include "core/Screens.h"
#include "engine/Slot.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace selva::core {

class GameManager : public platform::Component {
public:
    GameManager(platform::Runtime& runtime, GameConfig config);

    void bind(platform::Binder& b) override;
    void start() override;

    // Sound effects; those that honour the stored setting "sound" stay silent unless it is 0.
    void PlayButtonClick();
    void PlayLineIncreased();
    void PlayBetIncreased();
    void PlayStartSpinning();
    void PlayStopSpin();
    void PlayDailyRewardCollect();
    void PlayFrogClick();
    void PlayGoodSun();
    void PlayBadSun();
    void PlayBonus1BG();
    void PlayBonus2BG();
    void PlayBonus3BG();
    void PlayBonus4BG();
    void PlayBonus5BG();
    void PlayBonus6BG();
    void StopBonusSound();

    // Advertising.
    void ShowBanner();
    void HideBanner();
    void RequestInterstitial();
    void ShowInterstial();
    bool isBannerVisible() const { return bannerView && bannerView->isVisible(); }

    // ---- Saving
    // Saves are failing while the last one did not reach the disk. Then the table takes no
    // spins, bonus picks are not offered and a message says why; a save is tried again every
    // kSaveRetrySeconds until one succeeds, and play goes on.
    bool savesFailing() const { return slot_.saveFailed(); }
    // What the bonus screens ask before they offer a pick.
    bool picksOffered() const { return !savesFailing(); }
    // In a few words, why the last save failed.
    std::string saveFailureReason() const;
    // The message the screens show while saves fail: that the game cannot be saved and why,
    // in English or Portuguese.
    std::string saveFailureText(bool portuguese) const;
    void tick(float dt) override;
    static constexpr double kSaveRetrySeconds = 5.0;

    bool soundEffectsOn() const;
    const GameConfig& config() const { return config_; }

    // ---- The engine: the one slot of the run, which every screen plays through.
    Slot& slot() { return slot_; }
    const Slot& slot() const { return slot_; }

    // ---- The sena card: the balls the table has shown covered, in the order it covered them.
    void noteSenaCovered(int32_t ball) { senaCovered_.push_back(ball); }
    // The sena award begins: the next card starts empty.
    void clearSenaCovered() { senaCovered_.clear(); }
    const std::vector<int32_t>& senaCovered() const { return senaCovered_; }

    // ---- Sounds the screens start and stop; none of them honours the setting "sound".
    // One of the three prize sounds, smallest first (0..2), once over whatever plays. Nothing
    // plays unless the layout gives all three.
    void playPrizeSound(std::size_t size);
    // The coin sound, looped while a win counts up onto the credit.
    void startCoinSound();
    void stopCoinSound();
    // The coin sound once, as a one-shot: a screen left mid-count leaves nothing ringing.
    void playCoinsOnce();

private:
    // The engine's services come first: the slot below is built on them.
    RuntimeSettingsStore settingsStore_;
    RuntimeRandomSource randomSource_;
    RuntimeWallClock wallClock_;
    RuntimeLog engineLog_;
    GameConfig config_;
    GameHistory history_;  // staged with every save of the engine

    std::unique_ptr<platform::BannerView> bannerView;
    std::unique_ptr<platform::Interstitial> interstitial;

    // Clips and players from the layout, under the names its fields give them (see bind()).
    platform::Clip buttonClick, increaseLines, increaseBet, stopSpinningClip,
        dailyRewardCollectClip, clickFrogBonus2, badSun, goodSun, bonus1BG, bonus2BG, bonus3BG,
        bonus4BG, bonus5BG, bonus6BG;
    std::vector<platform::Clip> prizeList;
    platform::AudioSource* effectsPlayer_ = nullptr;  // the one on "m" itself: every one-shot
    platform::AudioSource* spinSound_ = nullptr;      // field "spinPlayer": the reels' spin
    platform::AudioSource* coinSound_ = nullptr;      // field "collectCoins"
    platform::AudioSource* bonusMusic_ = nullptr;     // field "BonusSounds"

    void RequestBanner();
    platform::Sequence EndSplash();
    void playEffect(const platform::Clip& clip, bool honoursSound);
    void playMusic(const platform::Clip& clip);
    bool failureReported_ = false;  // the failing saves are in the log
    double nextSaveTry_ = 0;        // game time of the next retry

    Slot slot_;
    std::vector<int32_t> senaCovered_;
};

}  // namespace selva::core
