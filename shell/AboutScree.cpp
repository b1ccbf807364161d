/*
 * Fills the version label once when the page starts and leads the back button to the main menu.
 */
#include "shell/AboutScree.h"

#include "platform/Device.h"
#include "shell/MainMenu.h"
#include "shell/Translate.h"

namespace selva::shell {

void AboutScree::bind(platform::Binder& b) {
    b.required("VersionPlate", VersionPlate);
    b.handler("OnBackButtonClick", &AboutScree::OnBackButtonClick);
}

void AboutScree::start() {
    app_ = core::findGameManager(*this);
    // Each half ends in a space, which parts the word from the number.
    VersionPlate->text =
        translatedText("Version |Versão ", runtime().device().isPortuguese()) + SELVA_VERSION;
}

void AboutScree::OnBackButtonClick() {
    core::goToScreen(runtime(), app_, core::kMainMenuScreen);
}

}  // namespace selva::shell
