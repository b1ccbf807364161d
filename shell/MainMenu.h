#pragma once
// The main menu: the credit, the way to the table, the about page and the store, and the
// publisher's two web pages. The banner advertisement is shown here only.

#include "platform/Elements.h"
#include "shell/GameManager.h"

namespace selva::shell {

// The application object every screen reaches through the scene object "m"; nullptr (and an
// error in the log) when it is missing.
GameManager* findGameManager(platform::Runtime& runtime);

class MainMenu : public platform::Component {
public:
    platform::Label* CreditPlate = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

    void OnPlayButtonClick();
    void OnAboutButtonClick();
    void OnStoreButtonClick();
    void OnMoreGamesClick();
    void OnFollowUsClick();

private:
    void goTo(const char* screen);
    GameManager* gm = nullptr;
};

}  // namespace selva::shell
