#pragma once
// Every sound of the game, synthesised at start-up by our own code: no sample files.
// Clips are mono 16-bit PCM at 44100 Hz, ready for AudioBackend::addClip.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform {

// The names of all clips, as the scene files use them.
std::vector<std::string> soundClipNames();

// The clip of that name; an empty clip for a name the game does not know. Never throws.
PcmClip synthesizeClip(std::string_view name);

// True for the clips made to repeat without a seam: the six bonus musics, "jungleTheme",
// "coins", "reelSpin" and "jaguarPaws". The others are one-shots that start and end in silence.
bool isLoopedClip(std::string_view name);

}  // namespace selva::platform
