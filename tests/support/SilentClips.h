#pragma once
// Silent stand-ins for the game's clips, half a second each, so screens can be tested without
// synthesising the sounds and "is playing" still has a length to measure; and the names of the
// clips that were played.

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/synth/Synth.h"

namespace selva::test {

inline void addSilentClips(platform::AudioSystem& audio) {
    for (const std::string& name : platform::soundClipNames()) {
        platform::PcmClip silent;
        silent.samples.assign(22050, 0);
        audio.addClip(name, silent);
    }
}

// The clips the screens played, leaving out the menu's background theme (tested on its own).
inline std::vector<std::string> clipsPlayed(const platform::AudioSystem& audio) {
    std::vector<std::string> names;
    for (const auto& play : audio.plays())
        if (play.clip != "jungleTheme") names.push_back(play.clip);
    return names;
}

}  // namespace selva::test
