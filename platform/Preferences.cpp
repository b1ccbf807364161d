/*
 * Converts the preferences to and from their stored text values, and derives from them the mixer's
 * levels and the language to use. Reading begins from the defaults in Preferences and overwrites a
 * field only when its text is acceptable, so a missing or damaged value costs that one setting.
 * preferencesFrom() and valuesOf() mirror each other: a new setting needs the same key and format
 * in both.
 */
#include "platform/Preferences.h"

#include <charconv>
#include <sstream>

namespace selva::platform {

namespace {

// The whole text must be the number: "", " 80" and "80%" give nothing, as does a value too large
// for an int.
std::optional<int> number(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void readSwitch(const PreferenceValues& values, const char* name, bool& out) {
    auto it = values.find(name);
    if (it == values.end()) return;
    if (it->second == "0") out = false;
    if (it->second == "1") out = true;
}

std::optional<WindowPlace> readPlace(const std::string& text) {
    std::istringstream in(text);
    WindowPlace p;
    // Testing for the end after skipping spaces refuses a sixth item. Only width and height are
    // limited below; x and y are taken as they are.
    if (!(in >> p.display >> p.x >> p.y >> p.width >> p.height) || !(in >> std::ws).eof())
        return std::nullopt;
    if (p.width <= 0 || p.height <= 0 || p.width > kMaxScreenSide || p.height > kMaxScreenSide)
        return std::nullopt;
    return p;
}

}  // namespace

Preferences preferencesFrom(const PreferenceValues& values, std::vector<std::string>* repaired) {
    Preferences p;
    readSwitch(values, "mute", p.mute);
    readSwitch(values, "music", p.music);
    readSwitch(values, "effects", p.effects);
    readSwitch(values, "fullscreen", p.fullscreen);
    readSwitch(values, "quickspin", p.quickSpin);
    readSwitch(values, "howtoplay", p.howToPlaySeen);
    // A volume such as "150" is ignored, not clamped, and leaves the default of 100.
    if (auto it = values.find("volume"); it != values.end())
        if (const auto v = number(it->second); v && *v >= 0 && *v <= 100) p.volume = *v;
    if (auto it = values.find("language"); it != values.end())
        if (it->second == "system" || it->second == "en" || it->second == "pt")
            p.language = it->second;
    if (auto it = values.find("window"); it != values.end()) {
        p.window = readPlace(it->second);
        // A stored place no window can have (edited, or from a larger desktop) is forgotten:
        // the window opens at its default size, and only a bad command line stops the start.
        if (!p.window && repaired)
            repaired->push_back("preferences: the window place \"" + it->second.substr(0, 80) +
                                "\" is unusable; the window opens at its default size");
    }
    return p;
}

PreferenceValues valuesOf(const Preferences& p) {
    auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    PreferenceValues v{{"mute", flag(p.mute)},
                       {"music", flag(p.music)},
                       {"effects", flag(p.effects)},
                       {"volume", std::to_string(p.volume)},
                       {"fullscreen", flag(p.fullscreen)},
                       {"language", p.language},
                       {"quickspin", flag(p.quickSpin)},
                       {"howtoplay", flag(p.howToPlaySeen)}};
    // With no place known the key is left out, which reads back as no place and reports nothing.
    if (p.window) {
        const WindowPlace& w = *p.window;
        v["window"] = std::to_string(w.display) + " " + std::to_string(w.x) + " " +
                      std::to_string(w.y) + " " + std::to_string(w.width) + " " +
                      std::to_string(w.height);
    }
    return v;
}

MixerLevels mixerLevels(const Preferences& p) {
    // A volume of 100 becomes 1.0 and 45 becomes 0.45; mute goes along as its own flag and leaves
    // the volume as it is.
    return {p.mute, p.music, p.effects, float(p.volume) / 100.0f};
}

std::optional<std::string> chosenLanguage(const Preferences& p) {
    if (p.language == "en" || p.language == "pt") return p.language;
    return std::nullopt;
}

}  // namespace selva::platform
