#pragma once
// The scores of the six bonus musics and the prize jingles, kept apart from the rendering so
// they can be checked note by note.

#include <optional>
#include <string_view>

#include "platform/synth/Score.h"

namespace selva::platform {

// "bonus1BG" .. "bonus6BG": a few whole bars each, written to loop.
std::optional<Score> bonusMusicScore(std::string_view name);

// "prize1" .. "prize3" and "dailyRewardCollectClip": short jingles that ring out.
std::optional<Score> jingleScore(std::string_view name);

}  // namespace selva::platform
