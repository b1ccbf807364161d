#include "shell/MainMenu.h"

#include <string>

namespace selva::shell {

GameManager* findGameManager(platform::Runtime& runtime) {
    platform::Object* m = runtime.find("m");
    GameManager* gm = m ? m->get<GameManager>() : nullptr;
    if (!gm) runtime.log().error("the application object \"m\" is missing");
    return gm;
}

void MainMenu::bind(platform::Binder& b) {
    b.field("CreditPlate", CreditPlate);
    b.handler("OnPlayButtonClick", &MainMenu::OnPlayButtonClick);
    b.handler("OnAboutButtonClick", &MainMenu::OnAboutButtonClick);
    b.handler("OnStoreButtonClick", &MainMenu::OnStoreButtonClick);
    b.handler("OnMoreGamesClick", &MainMenu::OnMoreGamesClick);
    b.handler("OnFollowUsClick", &MainMenu::OnFollowUsClick);
}

void MainMenu::start() {
    gm = findGameManager(runtime());
    if (!gm) return;
    if (CreditPlate) CreditPlate->text = std::to_string(gm->slot.getCredit());
    gm->ShowBanner();
}

void MainMenu::goTo(const char* screen) {
    if (gm) gm->PlayButtonClick();
    runtime().loadScreen(screen);
}

void MainMenu::OnPlayButtonClick() { goTo("Gameplay"); }
void MainMenu::OnAboutButtonClick() { goTo("About"); }
void MainMenu::OnStoreButtonClick() { goTo("Store"); }

void MainMenu::OnMoreGamesClick() {
    if (gm) runtime().device().openUrl(gm->config().moreGamesUrl);
}

void MainMenu::OnFollowUsClick() {
    if (gm) runtime().device().openUrl(gm->config().followUsUrl);
}

}  // namespace selva::shell
