#include "shell/MainMenu.h"

#include <string>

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
}

void MainMenu::start() {
    gm = core::findGameManager(*this);
    if (!gm) return;
    CreditPlate->text = std::to_string(gm->slot.getCredit());
    gm->ShowBanner();
    showSoundState();
}

void MainMenu::OnPlayButtonClick() { core::goToScreen(runtime(), gm, core::kTableScreen); }
void MainMenu::OnAboutButtonClick() { core::goToScreen(runtime(), gm, core::kAboutScreen); }
void MainMenu::OnStoreButtonClick() { core::goToScreen(runtime(), gm, core::kStoreScreen); }

void MainMenu::OnMoreGamesClick() {
    if (gm) runtime().device().openUrl(gm->config().moreGamesUrl);
}

void MainMenu::OnFollowUsClick() {
    if (gm) runtime().device().openUrl(gm->config().followUsUrl);
}

void MainMenu::OnSoundButtonClick() {
    if (!gm) return;
    runtime().settings().setInt(kSoundSetting, gm->soundEffectsOn() ? 1 : 0);
    showSoundState();
    gm->PlayButtonClick();  // heard only when sound was just switched on
}

void MainMenu::showSoundState() {
    if (!gm) return;
    SoundIcon->picture = gm->soundEffectsOn() ? soundOnPicture : soundOffPicture;
}

}  // namespace selva::shell
