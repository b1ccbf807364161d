#include "shell/MainMenu.h"

#include <string>

#include "core/GameManager.h"
#include "core/Screens.h"
#include "platform/Device.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"

namespace selva::shell {

namespace {
constexpr const char* kSoundSetting = "sound";
}

void MainMenu::bind(platform::Binder& b) {
    b.required("CreditPlate", CreditPlate);
    b.handler("OnPlayButtonClick", &MainMenu::OnPlayButtonClick);
    b.handler("OnAboutButtonClick", &MainMenu::OnAboutButtonClick);
    b.handler("OnStoreButtonClick", &MainMenu::OnStoreButtonClick);
    b.handler("OnMoreGamesClick", &MainMenu::OnMoreGamesClick);
    b.handler("OnFollowUsClick", &MainMenu::OnFollowUsClick);
    b.required("SoundIcon", SoundIcon);
    b.required("soundOnPicture", soundOnPicture);
    b.required("soundOffPicture", soundOffPicture);
    b.handler("OnSoundButtonClick", &MainMenu::OnSoundButtonClick);
    b.handler("OnSettingsButtonClick", &MainMenu::OnSettingsButtonClick);
}

void MainMenu::start() {
    app_ = core::findGameManager(*this);
    if (!app_) return;
    CreditPlate->text = std::to_string(app_->slot().getCredit());
    app_->ShowBanner();
    showSoundState();
}

void MainMenu::OnPlayButtonClick() {
    core::goToScreen(runtime(), app_, core::kTableScreen);
}
void MainMenu::OnAboutButtonClick() {
    core::goToScreen(runtime(), app_, core::kAboutScreen);
}
void MainMenu::OnStoreButtonClick() {
    core::goToScreen(runtime(), app_, core::kStoreScreen);
}
void MainMenu::OnSettingsButtonClick() {
    core::goToScreen(runtime(), app_, core::kSettingsScreen);
}

void MainMenu::OnMoreGamesClick() {
    if (app_) runtime().device().openUrl(app_->config().moreGamesUrl);
}

void MainMenu::OnFollowUsClick() {
    if (app_) runtime().device().openUrl(app_->config().followUsUrl);
}

// Muted when the preference "mute" says so, or when "sound" was set off (by this switch in an
// older game, say).
bool MainMenu::muted() const {
    return runtime().preferences().mute || runtime().settings().getInt(kSoundSetting, 0) != 0;
}

// The switch mutes everything at the mixer (the preference "mute"); it writes "sound" the same
// way for the effects that honour that key.
void MainMenu::OnSoundButtonClick() {
    platform::Preferences p = runtime().preferences();
    p.mute = !muted();
    runtime().changePreferences(p);
    runtime().settings().setInt(kSoundSetting, p.mute ? 1 : 0);
    showSoundState();
    if (app_) app_->PlayButtonClick();  // heard only when sound was just switched on
}

void MainMenu::showSoundState() {
    SoundIcon->picture = muted() ? soundOffPicture : soundOnPicture;
}

}  // namespace selva::shell
