#pragma once
// The settings screen: music, effects, the master volume, fullscreen and the language, kept
// as the player's preferences (apart from the saved game's keys). Reached from the main menu;
// Back and Escape return to it.

#include "core/Lookup.h"
#include "platform/Elements.h"

namespace selva::platform {
struct Preferences;
}

namespace selva::shell {

class SettingsScreen : public platform::Component {
public:
    static constexpr int kVolumeStep = 10;  // percent per press

    // The value shown beside each setting.
    platform::Label* MusicValue = nullptr;
    platform::Label* EffectsValue = nullptr;
    platform::Label* VolumeValue = nullptr;
    platform::Label* FullscreenValue = nullptr;
    platform::Label* LanguageValue = nullptr;

    void bind(platform::Binder& b) override;
    void start() override;

    void OnMusicClick();
    void OnEffectsClick();
    void OnVolumeDownClick();
    void OnVolumeUpClick();
    void OnFullscreenClick();
    // System, English, Portuguese, and round again; the screen is built again in the new language.
    void OnLanguageClick();
    void OnBackButtonClick();

private:
    void change(const platform::Preferences& preferences);
    void show();
    std::string text(std::string_view bilingual) const;
    bool hasWindow() const;
    core::GameManager* app_ = nullptr;
};

}  // namespace selva::shell
