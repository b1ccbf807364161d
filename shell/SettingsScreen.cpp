/*
 * Shows the player's preferences and stores each changed setting at once. A setting's handler
 * copies the current preferences, alters one field and passes the copy to change(), which hands it
 * to the runtime, redraws the values through show() and plays the click. The screen keeps no copy
 * of its own, so the labels are filled from the runtime's state. start() first brings the
 * fullscreen preference in line with the real window.
 */
#include "shell/SettingsScreen.h"

#include <algorithm>

#include "core/GameManager.h"
#include "core/Screens.h"
#include "platform/Device.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"
#include "shell/Translate.h"

namespace selva::shell {

void SettingsScreen::bind(platform::Binder& b) {
    b.required("MusicValue", MusicValue);
    b.required("EffectsValue", EffectsValue);
    b.required("VolumeValue", VolumeValue);
    b.required("FullscreenValue", FullscreenValue);
    b.required("LanguageValue", LanguageValue);
    b.handler("OnMusicClick", &SettingsScreen::OnMusicClick);
    b.handler("OnEffectsClick", &SettingsScreen::OnEffectsClick);
    b.handler("OnVolumeDownClick", &SettingsScreen::OnVolumeDownClick);
    b.handler("OnVolumeUpClick", &SettingsScreen::OnVolumeUpClick);
    b.handler("OnFullscreenClick", &SettingsScreen::OnFullscreenClick);
    b.handler("OnLanguageClick", &SettingsScreen::OnLanguageClick);
    b.handler("OnBackButtonClick", &SettingsScreen::OnBackButtonClick);
}

void SettingsScreen::start() {
    app_ = core::findGameManager(*this);
    if (app_) app_->HideBanner();  // it would cover the Back button
    // F11 may have changed the window since the preferences were read.
    if (hasWindow()) {
        // hasWindow() has ruled out a null backend, so it is used untested below, and the
        // preferences are written only when the flag really differs.
        platform::Preferences p = runtime().preferences();
        p.fullscreen = runtime().renderBackend()->fullscreen();
        if (p != runtime().preferences()) runtime().changePreferences(p);
    }
    show();
}

// Without a backend, or with one that is neither fullscreen nor has a window place, start() leaves
// the stored fullscreen choice as it is.
bool SettingsScreen::hasWindow() const {
    const platform::RenderBackend* backend = runtime().renderBackend();
    return backend && (backend->fullscreen() || backend->windowPlace());
}

std::string SettingsScreen::text(std::string_view bilingual) const {
    return translatedText(bilingual, runtime().device().isPortuguese());
}

void SettingsScreen::show() {
    const platform::Preferences& p = runtime().preferences();
    auto onOff = [this](bool on) { return text(on ? "On|Ligado" : "Off|Desligado"); };
    MusicValue->text = onOff(p.music);
    EffectsValue->text = onOff(p.effects);
    VolumeValue->text = std::to_string(p.volume) + " %";
    FullscreenValue->text = onOff(p.fullscreen);
    LanguageValue->text = p.language == "en"   ? "English"
                          : p.language == "pt" ? "Português"
                                               : text("System|Sistema");
}

void SettingsScreen::change(const platform::Preferences& preferences) {
    // show() reads the preferences back from the runtime, so they must be stored first.
    runtime().changePreferences(preferences);
    show();
    // After the change, so switching the effects on is heard and switching them off is not.
    if (app_) app_->PlayButtonClick();
}

void SettingsScreen::OnMusicClick() {
    platform::Preferences p = runtime().preferences();
    p.music = !p.music;
    change(p);
}

void SettingsScreen::OnEffectsClick() {
    platform::Preferences p = runtime().preferences();
    p.effects = !p.effects;
    change(p);
}

void SettingsScreen::OnVolumeDownClick() {
    platform::Preferences p = runtime().preferences();
    // The ends are clamped, not refused: 5 goes down to 0, and in OnVolumeUpClick() 95 goes up to
    // 100.
    p.volume = std::max(0, p.volume - kVolumeStep);
    change(p);
}

void SettingsScreen::OnVolumeUpClick() {
    platform::Preferences p = runtime().preferences();
    p.volume = std::min(100, p.volume + kVolumeStep);
    change(p);
}

void SettingsScreen::OnFullscreenClick() {
    platform::Preferences p = runtime().preferences();
    p.fullscreen = !p.fullscreen;
    // The window is switched before the preference is stored; with no backend only the preference
    // changes.
    if (platform::RenderBackend* backend = runtime().renderBackend())
        backend->setFullscreen(p.fullscreen);
    change(p);
}

void SettingsScreen::OnLanguageClick() {
    platform::Preferences p = runtime().preferences();
    // The last branch takes "pt" and any unknown value back to "system", which is also how show()
    // words an unknown one.
    p.language = p.language == "system" ? "en" : p.language == "en" ? "pt" : "system";
    change(p);
    runtime().loadScreen(core::kSettingsScreen);  // every label again, in the new language
}

void SettingsScreen::OnBackButtonClick() {
    core::goToScreen(runtime(), app_, core::kMainMenuScreen);
}

}  // namespace selva::shell
