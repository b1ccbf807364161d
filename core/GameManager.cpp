/*
 * Runs what outlives any one screen: the engine with its save hooks, the sound players and the
 * advertising handles. The constructor ties the settings store to the history, bind() takes the
 * clips and players from the layout, and start() prepares the engine, then leaves for the main
 * menu and asks for ads. After that the screens call in for sounds and ads. tick() watches the
 * engine's save state, which is also what the screens ask about before they let play go on.
 */
#include "core/GameManager.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace selva::core {

using platform::Clip;

// Members are built in the order the header declares them, not the order written here. The
// services and config_ stand above slot_ there, so the slot receives finished objects; moving
// slot_ above them would hand it unbuilt ones.
GameManager::GameManager(platform::Runtime& runtime, GameConfig config)
    : settingsStore_(runtime),
      randomSource_(runtime),
      wallClock_(runtime),
      engineLog_(runtime),
      config_(std::move(config)),
      slot_(settingsStore_, randomSource_, wallClock_, engineLog_) {
    // Read from the member: the parameter was moved from above.
    slot_.simulator = config_.simulator;
    // The hooks hold this object and the runtime by address, so neither may move or go away while
    // the store can still write. The history is staged before each write.
    settingsStore_.beforeWrite = [this, &runtime] {
        history_.beforeSave(slot_, runtime.settings());
    };
    // The counterpart of the hook above: a write that failed is reported to the history, which had
    // already staged its part.
    settingsStore_.afterFailedWrite = [this] { history_.saveFailed(); };
}

void GameManager::bind(platform::Binder& b) {
    b.required("buttonClick", buttonClick);
    b.required("increaseLines", increaseLines);
    b.required("increaseBet", increaseBet);
    b.required("stopSpinningClip", stopSpinningClip);
    b.required("dailyRewardCollectClip", dailyRewardCollectClip);
    b.required("clickFrogBonus2", clickFrogBonus2);
    b.required("badSun", badSun);
    b.required("goodSun", goodSun);
    b.required("bonus1BG", bonus1BG);
    b.required("bonus2BG", bonus2BG);
    b.required("bonus3BG", bonus3BG);
    b.required("bonus4BG", bonus4BG);
    b.required("bonus5BG", bonus5BG);
    b.required("bonus6BG", bonus6BG);
    b.required("prizeList", prizeList);
    b.required("spinPlayer", spinSound_);
    b.required("collectCoins", coinSound_);
    b.required("BonusSounds", bonusMusic_);
}

// The object is kept first, because the sequence started here switches screens and the engine and
// sounds must survive that. The engine is initialised before the switch, so the next screen finds
// it ready.
void GameManager::start() {
    object().keep();
    effectsPlayer_ = object().get<platform::AudioSource>();
    if (!effectsPlayer_)
        runtime().log().error(
            "the application object \"m\" has no AudioSource: sound effects stay silent");
    slot_.init();
    startSequence(EndSplash());
    RequestBanner();
    RequestInterstitial();
}

// The wait suspends only this sequence; start() carries on and requests the ads meanwhile.
platform::Sequence GameManager::EndSplash() {
    co_await platform::wait(0.1f);
    runtime().loadScreen(kMainMenuScreen);
}

// ---- saving

std::string GameManager::saveFailureReason() const {
    const std::string reason = runtime().settings().lastWriteError();
    return reason.empty() ? "the saved game could not be written" : reason;
}

// Turns the system's wording into a sentence for the player. The first group with a matching word
// wins, so a reason such as "disk is full" gives "the disk is full", while a reason that matches
// no group is quoted unchanged.
std::string GameManager::saveFailureText(bool portuguese) const {
    const std::string reason = saveFailureReason();
    // A plain substring search, case included: "readonly" and "Read-only" are therefore both
    // listed below.
    const auto says = [&reason](std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (reason.find(word) != std::string::npos) return true;
        return false;
    };
    // The usual causes in the player's words; anything else as the system gave it.
    std::string why = reason;
    if (says({"file-size limit", "File too large"})) {
        why = portuguese ? "o limite de tamanho de arquivo foi atingido"
                         : "the file-size limit is reached";
    } else if (says({"full", "No space"})) {
        why = portuguese ? "o disco está cheio" : "the disk is full";
    } else if (says({"readonly", "Read-only", "Permission denied"})) {
        why =
            portuguese ? "o jogo salvo não pode ser alterado" : "the saved game cannot be changed";
    }
    return portuguese
               ? "O jogo não pode ser salvo: " + why + ".\nEle continua assim que puder ser salvo."
               : "The game cannot be saved: " + why + ".\nPlay goes on as soon as it can be saved.";
}

// Moves between two states, kept in failureReported_, so that a failure and the recovery from it
// are each logged once and not on every tick. A failure first seen at time 20 sets the first retry
// for 25, and if that fails too, the next for about 30.
void GameManager::tick(float) {
    if (!slot_.saveFailed()) {
        if (failureReported_) runtime().log().info("The game is saved again; play goes on");
        failureReported_ = false;
        return;
    }
    const double now = runtime().time();
    // The tick that discovers the failure only reports it and sets the deadline; the first retry
    // waits the full interval.
    if (!failureReported_) {
        failureReported_ = true;
        nextSaveTry_ = now + kSaveRetrySeconds;
        runtime().log().error("Saves are failing (" + saveFailureReason() +
                              "): play stops until a save succeeds");
        return;
    }
    // A slow cadence: a full disk or a read-only file is not mended within a frame.
    if (now < nextSaveTry_) return;
    // The deadline moves before the attempt, so a failing save also waits its turn. The outcome is
    // picked up by the next tick through saveFailed().
    nextSaveTry_ = now + kSaveRetrySeconds;
    slot_.saveGame();
}

// Zero means on, and it is also the default, so effects play until another value is stored.
bool GameManager::soundEffectsOn() const {
    return runtime().settings().getInt("sound", 0) == 0;
}

// One-shots end here. With honoursSound false the stored setting is not consulted; a missing
// player makes the call do nothing.
void GameManager::playEffect(const Clip& clip, bool honoursSound) {
    if (honoursSound && !soundEffectsOn()) return;
    if (effectsPlayer_) effectsPlayer_->playOneShot(clip);
}

// The bonus tunes share one player, so the new clip takes the place of the last one before play
// starts.
void GameManager::playMusic(const Clip& clip) {
    bonusMusic_->clip = clip;
    bonusMusic_->play();
}

void GameManager::PlayButtonClick() {
    playEffect(buttonClick, true);
}
void GameManager::PlayLineIncreased() {
    playEffect(increaseLines, true);
}
void GameManager::PlayBetIncreased() {
    playEffect(increaseBet, true);
}
void GameManager::PlayDailyRewardCollect() {
    playEffect(dailyRewardCollectClip, true);
}
void GameManager::PlayFrogClick() {
    playEffect(clickFrogBonus2, true);
}
void GameManager::PlayGoodSun() {
    playEffect(goodSun, false);
}
void GameManager::PlayBadSun() {
    playEffect(badSun, false);
}

// The spin has a player of its own instead of being a one-shot, so that PlayStopSpin() can cut it
// off.
void GameManager::PlayStartSpinning() {
    if (soundEffectsOn()) spinSound_->play();
}

void GameManager::PlayStopSpin() {
    // Stopped whatever the setting says: it may have been switched off after the spin began.
    spinSound_->stop();
    playEffect(stopSpinningClip, true);
}

// Sizes above 2 use the largest sound: 1 plays entry 1, 7 plays entry 2. The check for three
// entries keeps index 2 within the list.
void GameManager::playPrizeSound(std::size_t size) {
    if (prizeList.size() < 3) return;
    playEffect(prizeList[std::min<std::size_t>(size, 2)], false);
}

void GameManager::startCoinSound() {
    coinSound_->play();
}

void GameManager::stopCoinSound() {
    coinSound_->stop();
}

// Borrows only the clip from the coin player and plays it through the effects player, so
// stopCoinSound() does not cut it short.
void GameManager::playCoinsOnce() {
    if (coinSound_) playEffect(coinSound_->clip, false);
}

void GameManager::PlayBonus1BG() {
    playMusic(bonus1BG);
}
void GameManager::PlayBonus2BG() {
    playMusic(bonus2BG);
}
void GameManager::PlayBonus3BG() {
    playMusic(bonus3BG);
}
void GameManager::PlayBonus4BG() {
    playMusic(bonus4BG);
}
void GameManager::PlayBonus5BG() {
    playMusic(bonus5BG);
}
void GameManager::PlayBonus6BG() {
    playMusic(bonus6BG);
}

void GameManager::StopBonusSound() {
    bonusMusic_->stop();
}

// ---- advertising

void GameManager::RequestBanner() {
    // The handle may be null, which is why loading, showing and hiding each test it.
    bannerView = runtime().ads().createBanner(config_.bannerAdUnit);
    if (bannerView) bannerView->loadAd();
}

void GameManager::ShowBanner() {
    if (bannerView) bannerView->show();
}

void GameManager::HideBanner() {
    if (bannerView) bannerView->hide();
}

// The handle is created once and reused; later calls only load another ad into it. If creation
// gave null, the next call tries again.
void GameManager::RequestInterstitial() {
    if (!interstitial)
        interstitial = runtime().ads().createInterstitial(config_.interstitialAdUnit);
    if (interstitial) interstitial->loadAd();
}

// An ad that has not loaded is skipped, not waited for. Either way another load is requested,
// ready for a later call.
void GameManager::ShowInterstial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
    RequestInterstitial();
}

}  // namespace selva::core
