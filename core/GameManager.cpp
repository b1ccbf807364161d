#include "core/GameManager.h"

#include "platform/Log.h"

namespace selva::core {

using platform::Clip;

GameManager::GameManager(platform::Runtime& runtime, GameConfig config)
    : settingsStore_(runtime),
      randomSource_(runtime),
      wallClock_(runtime),
      engineLog_(runtime),
      config_(std::move(config)),
      slot(settingsStore_, randomSource_, wallClock_, engineLog_) {
    slot.simulator = config_.simulator;
    settingsStore_.beforeWrite = [this, &runtime] { history_.beforeSave(slot, runtime.settings()); };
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
    b.required("spinPlayer", spinPlayer);
    b.required("collectCoins", collectCoins);
    b.required("BonusSounds", BonusSounds);
}

void GameManager::start() {
    object().keep();
    aud = object().get<platform::AudioSource>();
    if (!aud)
        runtime().log().error(
            "the application object \"m\" has no AudioSource: sound effects stay silent");
    slot.init();
    startSequence(EndSplash());
    RequestBanner();
    RequestInterstitial();
}

platform::Sequence GameManager::EndSplash() {
    co_await platform::wait(0.1f);
    runtime().loadScreen(kMainMenuScreen);
}

// ---- saving

std::string GameManager::saveFailureReason() const {
    const std::string reason = runtime().settings().lastWriteError();
    return reason.empty() ? "the saved game could not be written" : reason;
}

std::string GameManager::saveFailureText(bool portuguese) const {
    const std::string reason = saveFailureReason();
    const auto says = [&reason](std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (reason.find(word) != std::string::npos) return true;
        return false;
    };
    // The usual causes in the player's words; anything else as the system gave it.
    std::string why = reason;
    if (says({"file-size limit", "File too large"})) {
        why = portuguese ? "o limite de tamanho de arquivo foi atingido" : "the file-size limit is reached";
    } else if (says({"full", "No space"})) {
        why = portuguese ? "o disco está cheio" : "the disk is full";
    } else if (says({"readonly", "Read-only", "Permission denied"})) {
        why = portuguese ? "o jogo salvo não pode ser alterado" : "the saved game cannot be changed";
    }
    return portuguese ? "O jogo não pode ser salvo: " + why + ".\nEle continua assim que puder ser salvo."
                      : "The game cannot be saved: " + why + ".\nPlay goes on as soon as it can be saved.";
}

void GameManager::tick(float) {
    if (!slot.saveFailed()) {
        if (failureReported_) runtime().log().info("The game is saved again; play goes on");
        failureReported_ = false;
        return;
    }
    const double now = runtime().time();
    if (!failureReported_) {
        failureReported_ = true;
        nextSaveTry_ = now + kSaveRetrySeconds;
        runtime().log().error("Saves are failing (" + saveFailureReason() + "): play stops until a save succeeds");
        return;
    }
    // A slow cadence: a full disk or a read-only file is not mended within a frame.
    if (now < nextSaveTry_) return;
    nextSaveTry_ = now + kSaveRetrySeconds;
    slot.saveGame();
}

bool GameManager::soundEffectsOn() const {
    return runtime().settings().getInt("sound", 0) == 0;
}

void GameManager::playEffect(const Clip& clip, bool honoursSound) {
    if (honoursSound && !soundEffectsOn()) return;
    if (aud) aud->playOneShot(clip);
}

void GameManager::playMusic(const Clip& clip) {
    BonusSounds->clip = clip;
    BonusSounds->play();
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

void GameManager::PlayStartSpinning() {
    if (soundEffectsOn()) spinPlayer->play();
}

void GameManager::PlayStopSpin() {
    spinPlayer->stop();
    playEffect(stopSpinningClip, true);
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
    BonusSounds->stop();
}

// ---- advertising

void GameManager::RequestBanner() {
    bannerView = runtime().ads().createBanner(config_.bannerAdUnit);
    if (bannerView) bannerView->loadAd();
}

void GameManager::ShowBanner() {
    if (bannerView) bannerView->show();
}

void GameManager::HideBanner() {
    if (bannerView) bannerView->hide();
}

void GameManager::RequestInterstitial() {
    if (!interstitial)
        interstitial = runtime().ads().createInterstitial(config_.interstitialAdUnit);
    if (interstitial) interstitial->loadAd();
}

void GameManager::ShowInterstial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
    RequestInterstitial();
}

}  // namespace selva::core
