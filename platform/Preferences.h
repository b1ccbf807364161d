#pragma once
// The player's preferences: sound, window and language. They live apart from the saved game's
// keys, as text values by name in a store of their own ("preferences" in the saved game's
// database), and are read back leniently: a value that does not parse keeps its default.
//
//   "mute"        "1" silences everything (the main menu's sound switch), "0" not
//   "music"       "0" silences the musics: the bonus musics and the jungle theme
//   "effects"     "0" silences every other sound
//   "volume"      the master volume, "0" to "100"
//   "fullscreen"  "1" when the game last ran fullscreen
//   "language"    "system", "en" or "pt"
//   "window"      "DISPLAY X Y WIDTH HEIGHT", where the window last was
//   "quickspin"   "1" plays every spin as if hurried by a second press of the spin control
//   "howtoplay"   "1" once the first-run how-to has been shown

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Backend.h"

namespace selva::platform {

struct Preferences {
    bool mute = false;
    bool music = true;
    bool effects = true;
    int volume = 100;  // percent
    bool fullscreen = false;
    std::string language = "system";  // "system", "en" or "pt"
    std::optional<WindowPlace> window;
    bool quickSpin = false;
    bool howToPlaySeen = false;
    bool operator==(const Preferences&) const = default;
};

using PreferenceValues = std::map<std::string, std::string>;

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual PreferenceValues load() const = 0;
    // Every value at once; false when nothing could be stored (the reason is reported by the
    // store itself).
    virtual bool save(const PreferenceValues& values) = 0;
};

class MemoryPreferenceStore final : public PreferenceStore {
public:
    PreferenceValues load() const override { return values; }
    bool save(const PreferenceValues& v) override {
        values = v;
        return true;
    }
    PreferenceValues values;
};

// `repaired`, when given, receives one line for each stored value that was unusable.
Preferences preferencesFrom(const PreferenceValues& values,
                            std::vector<std::string>* repaired = nullptr);
PreferenceValues valuesOf(const Preferences& preferences);
MixerLevels mixerLevels(const Preferences& preferences);
// The language the preference asks for: "en" or "pt", or nothing to follow the system.
std::optional<std::string> chosenLanguage(const Preferences& preferences);

}  // namespace selva::platform
