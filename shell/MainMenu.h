#pragma once
// The main menu: the credit, the way to the table, the about page and the store, the
// publisher's two web pages, the settings and the sound switch. The banner advertisement is
// shown here only.

#include "core/Lookup.h"
#include "platform/Elements.h"

namespace selva::shell {

class MainMenu : public platform::Component {
public:
    platform::Label* CreditPlate = nullptr;
    // The sound switch's icon: soundOnPicture while the game is heard, soundOffPicture when muted.
    platform::Image* SoundIcon = nullptr;
    platform::Picture soundOnPicture, soundOffPicture;

    void bind(platform::Binder& b) override;
    void start() override;

    void OnPlayButtonClick();
    void OnAboutButtonClick();
    void OnStoreButtonClick();
    void OnMoreGamesClick();
    void OnFollowUsClick();
    void OnSettingsButtonClick();
    // Mutes or unmutes every sound of the game; "sound" (1 muted, 0 not) follows it.
    void OnSoundButtonClick();

private:
    void showSoundState();
    bool muted() const;
    core::GameManager* app_ = nullptr;
};

}  // namespace selva::shell
