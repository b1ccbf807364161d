// The player's preferences: read leniently from their stored text, applied to the mixer and
// the language, and --lang still winning for its run.
#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Runtime.h"

namespace selva::platform {
namespace {

// Writing with valuesOf and reading back with preferencesFrom must give an equal Preferences, so a
// field that either of them leaves out shows up here as soon as it is set to something other than
// its default.
TEST(PreferencesText, RoundTripsAndKeepsDefaultsForValuesThatDoNotParse) {
    Preferences p;
    p.mute = true;
    p.music = false;
    p.volume = 35;
    p.fullscreen = true;
    p.language = "pt";
    // The negative coordinate has to survive the trip through text too.
    p.window = WindowPlace{1, -20, 40, 1024, 576};
    p.quickSpin = true;
    p.howToPlaySeen = true;
    EXPECT_EQ(preferencesFrom(valuesOf(p)), p);
    EXPECT_EQ(preferencesFrom({}), Preferences{});

    // Switches are stored as 0 or 1, so "2", "yes" and "on" are refused. A window needs exactly
    // five numbers, the last two being its size: four or six numbers, a zero width, or a side
    // above 16384 lose the whole place.
    const std::pair<const char*, const char*> broken[] = {
        {"music", "yes"},
        {"volume", "101"},
        {"volume", "-1"},
        {"volume", "50%"},
        {"language", "de"},
        {"window", "0 1 2 3"},
        {"window", "0 1 2 0 5"},
        {"window", "0 1 2 3 4 5"},
        {"fullscreen", ""},
        {"mute", "2"},
        {"quickspin", "on"},
        {"howtoplay", "yes"},
        {"window", "0 1 2 16385 600"},
        {"window", "0 1 2 800 99999"},
    };
    // Each value is read alone, so one refusal cannot hide another. Since "101" and "-1" both give
    // the same default, a volume out of range is not clamped to the nearer end.
    for (const auto& [name, value] : broken)
        EXPECT_EQ(preferencesFrom({{name, value}}), Preferences{})
            << name << " = \"" << value << "\"";
    // An unusable window place is reported, so the start can warn of it.
    std::vector<std::string> repaired;
    // The good volume beside the bad window adds no entry, hence exactly one.
    preferencesFrom({{"window", "0 0 0 20000 600"}, {"volume", "40"}}, &repaired);
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_NE(repaired[0].find("20000"), std::string::npos) << repaired[0];
    repaired.clear();
    preferencesFrom({{"window", "0 0 0 16384 16384"}}, &repaired);
    EXPECT_TRUE(repaired.empty()) << "the largest window there is";
}

TEST(PreferencesText, TheMixerFollowsMuteMusicEffectsAndVolume) {
    Preferences p;
    p.effects = false;
    p.volume = 50;
    // The fields are mute, music, effects and volume in that order; the stored 50 becomes 50 / 100
    // = 0.5.
    EXPECT_EQ(mixerLevels(p), (MixerLevels{false, true, false, 0.5f}));
    p.mute = true;
    EXPECT_TRUE(mixerLevels(p).mute);
}

TEST(PreferencesInTheRuntime, AreAppliedWhenReadAndWhenChanged) {
    MemoryPreferenceStore store;
    store.values = {{"music", "0"}, {"language", "pt"}};
    Runtime rt;
    rt.log().setEcho(false);
    // Setting the store reads it and applies the values at once; no frame has to run before the
    // checks below.
    rt.setPreferenceStore(&store);
    EXPECT_FALSE(rt.audio().levels().music);
    EXPECT_EQ(rt.device().language(), "pt") << "the chosen language wins over the system's";

    // Editing a copy of the current preferences keeps the fields that are not touched here.
    Preferences p = rt.preferences();
    p.music = true;
    p.mute = true;
    p.language = "system";
    // One call both applies the change and writes it to the store.
    ASSERT_TRUE(rt.changePreferences(p));
    EXPECT_TRUE(rt.audio().levels().mute);
    EXPECT_EQ(store.values.at("mute"), "1");
    EXPECT_EQ(store.values.at("language"), "system");

    p.language = "en";
    rt.changePreferences(p);
    // The override comes after the change to "en", so the device must answer "pt" although the
    // preference says otherwise.
    rt.device().overrideLanguage("pt");  // --lang pt
    EXPECT_EQ(rt.device().language(), "pt") << "--lang wins over the chosen language for its run";
}

}  // namespace
}  // namespace selva::platform
