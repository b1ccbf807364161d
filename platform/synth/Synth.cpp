/*
 * A fixed table gives each clip name a recipe: how it is made, how loud it ends and whether it
 * loops. synthesizeClip() finds the row, has recipeTrack() build a Track from it and passes that
 * to finishClip() with the row's peak. Effects come straight from a function, while jingles and
 * musics are looked up as a Score by the same name and rendered. The table is constant and nothing
 * else is kept between calls, so the public functions can be called in any order.
 */
#include "platform/synth/Synth.h"

#include <algorithm>
#include <array>

#include "platform/synth/BonusEffects.h"
#include "platform/synth/Effects.h"
#include "platform/synth/JungleTheme.h"
#include "platform/synth/Musics.h"

namespace selva::platform {

namespace {

enum class Kind { Effect, Jingle, Music };

// The rows of kRecipes fill these fields by position, so a new field belongs at the end, with a
// default.
struct ClipRecipe {
    std::string_view name;
    Kind kind;
    double peak;                  // of full scale; musics sit under the effects
    bool looped;                  // repeats without a seam
    Track (*effect)() = nullptr;  // for Kind::Effect
    double seconds = 0.0;         // for Kind::Jingle: the length it is cut to
};

// Shared by the six bonus musics. The jungleTheme row is of kind Effect and carries its own 0.4,
// so a change here does not move it.
constexpr double kMusicPeak = 0.6;

// In the order of the application object's fields, then the loops the layout sets up.
constexpr std::array kRecipes{
    ClipRecipe{"buttonClick", Kind::Effect, 0.7, false, effects::buttonClick},
    ClipRecipe{"increaseLines", Kind::Effect, 0.7, false, effects::increaseLines},
    ClipRecipe{"increaseBet", Kind::Effect, 0.7, false, effects::increaseBet},
    ClipRecipe{"stopSpinningClip", Kind::Effect, 0.75, false, effects::stopSpinning},
    ClipRecipe{"dailyRewardCollectClip", Kind::Jingle, 0.75, false, nullptr, 1.6},
    ClipRecipe{"clickFrogBonus2", Kind::Effect, 0.7, false, effects::frogClick},
    ClipRecipe{"badSun", Kind::Effect, 0.7, false, effects::badSun},
    ClipRecipe{"goodSun", Kind::Effect, 0.7, false, effects::goodSun},
    ClipRecipe{"bonus1BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"bonus2BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"bonus3BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"bonus4BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"bonus5BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"bonus6BG", Kind::Music, kMusicPeak, true},
    ClipRecipe{"prize1", Kind::Jingle, 0.7, false, nullptr, 1.0},
    ClipRecipe{"prize2", Kind::Jingle, 0.78, false, nullptr, 2.0},
    ClipRecipe{"prize3", Kind::Jingle, 0.85, false, nullptr, 3.6},
    ClipRecipe{"coins", Kind::Effect, 0.6, true, effects::coins},
    ClipRecipe{"reelSpin", Kind::Effect, 0.55, true, effects::reelSpin},
    // The bonus screens' motions, played by their own audio sources.
    ClipRecipe{"wheelTurn", Kind::Effect, 0.7, false, effects::wheelTurn},
    ClipRecipe{"diceRoll", Kind::Effect, 0.7, false, effects::diceRoll},
    ClipRecipe{"jaguarPaws", Kind::Effect, 0.6, true, effects::jaguarPaws},
    ClipRecipe{"jungleTheme", Kind::Effect, 0.4, true, jungleTheme},
};

// The result points into the constant table, so it stays valid for the whole run. Null means the
// name has no row.
const ClipRecipe* findRecipe(std::string_view name) {
    const auto it = std::find_if(kRecipes.begin(), kRecipes.end(),
                                 [name](const ClipRecipe& r) { return r.name == name; });
    return it == kRecipes.end() ? nullptr : &*it;
}

// The score is rendered with just enough tail to fill the recipe's length: for a recipe of 2.0 s,
// a score of 1.5 s gets 0.5 s. A score longer than the recipe gets a tail of 0, not a negative
// one.
Track jingleTrack(const ClipRecipe& recipe) {
    const std::optional<Score> score = jingleScore(recipe.name);
    if (!score) return Track(0, false);
    Track track =
        renderScore(*score, false, std::max(0.0, recipe.seconds - score->lengthSeconds()));
    Track cut(secondsToSamples(recipe.seconds), false);
    cut.add(0, track.samples());
    // The fade takes a third of the clip, at most 0.4 s: a 1.0 s jingle fades over 0.33 s, a 1.6 s
    // one over 0.4 s, since its third would be 0.53 s.
    fadeOutTail(cut, std::min(0.4, recipe.seconds / 3.0));
    return cut;
}

Track recipeTrack(const ClipRecipe& recipe) {
    switch (recipe.kind) {
        case Kind::Effect:
            // The pointer is called untested, so every row of kind Effect must name its function.
            return recipe.effect();
        case Kind::Jingle:
            return jingleTrack(recipe);
        case Kind::Music: {
            // A music row without a score gives an empty looped track, as an empty optional must
            // not be dereferenced.
            const std::optional<Score> score = bonusMusicScore(recipe.name);
            return score ? renderScore(*score, true) : Track(0, true);
        }
    }
    return Track(0, false);
}

}  // namespace

std::vector<std::string> soundClipNames() {
    std::vector<std::string> names;
    for (const ClipRecipe& r : kRecipes)
        names.emplace_back(r.name);
    return names;
}

PcmClip synthesizeClip(std::string_view name) {
    const ClipRecipe* recipe = findRecipe(name);
    if (recipe == nullptr) return {};
    try {
        Track track = recipeTrack(*recipe);
        return finishClip(track, recipe->peak);
    } catch (...) {
        // Only an allocation can fail here; the game then runs without this sound.
        return {};
    }
}

bool isLoopedClip(std::string_view name) {
    const ClipRecipe* recipe = findRecipe(name);
    return recipe != nullptr && recipe->looped;
}

}  // namespace selva::platform
