// Checks every game sound the way an ear would complain: silence, clipping, DC, clicks at the
// ends, a seam in a loop, two sounds that cannot be told apart, or a sound that changes
// between runs.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/synth/Synth.h"
#include "tests/synth/ClipAnalysis.h"

namespace selva::platform {
namespace {

using namespace selva::platform::testing;

// The clips as the scene files name them, with how long each may sensibly last.
struct ExpectedClip {
    // Passed as it is to synthesizeClip and isLoopedClip, and reused as the parameterised test's
    // name, which GoogleTest allows to hold only letters, digits and underscores.
    const char* name;
    double minSeconds, maxSeconds;
};

// Every test below draws its clips from this table. Its order matters, because soundClipNames() is
// compared with it entry by entry, so a new clip needs a row at the matching place.
constexpr ExpectedClip kExpected[] = {
    {"buttonClick", 0.05, 0.3},
    {"increaseLines", 0.1, 0.8},
    {"increaseBet", 0.1, 0.8},
    {"stopSpinningClip", 0.1, 0.8},
    {"dailyRewardCollectClip", 0.6, 3.0},
    {"clickFrogBonus2", 0.15, 0.8},
    {"badSun", 0.4, 2.0},
    {"goodSun", 0.3, 1.5},
    {"bonus1BG", 5.0, 16.0},
    {"bonus2BG", 5.0, 16.0},
    {"bonus3BG", 5.0, 16.0},
    {"bonus4BG", 5.0, 16.0},
    {"bonus5BG", 5.0, 16.0},
    {"bonus6BG", 5.0, 16.0},
    {"prize1", 0.4, 1.5},
    {"prize2", 0.8, 3.0},
    {"prize3", 1.5, 5.0},
    {"coins", 0.2, 2.0},
    {"reelSpin", 0.2, 2.0},
    {"wheelTurn", 1.8, 3.0},
    {"diceRoll", 0.8, 2.0},
    {"jaguarPaws", 0.3, 2.0},
    {"jungleTheme", 20.0, 60.0},
};

// Synthesising every clip takes a while in a sanitizer build, so each is made once.
const PcmClip& clip(const std::string& name) {
    // A std::map never moves its elements when others are added, so a returned reference stays
    // valid while further clips are made. Comparisons that hold two clips at once depend on this.
    static std::map<std::string, PcmClip> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, synthesizeClip(name)).first;
    return it->second;
}

TEST(SoundClipNames, AreExactlyTheGamesClipsInOrder) {
    std::vector<std::string> expected;
    for (const ExpectedClip& e : kExpected)
        expected.emplace_back(e.name);
    EXPECT_EQ(soundClipNames(), expected);
}

TEST(SynthesizeClip, UnknownNamesGiveAnEmptyClip) {
    // Near misses of real names: wrong case, a number one past the last, a trailing space. Lookup
    // has to match exactly, and a miss gives no samples and no loop.
    for (const char* name : {"", "buttonclick", "bonus7BG", "prize4", "buttonClick "}) {
        EXPECT_TRUE(synthesizeClip(name).samples.empty()) << '"' << name << '"';
        EXPECT_FALSE(isLoopedClip(name)) << '"' << name << '"';
    }
}

TEST(SynthesizeClip, LoopsAreTheMusicsTheThemeCoinsReelSpinAndJaguarPaws) {
    for (const ExpectedClip& e : kExpected) {
        const std::string name = e.name;
        // The rule is spelled out here by name so that isLoopedClip is checked against something
        // independent. The prefix takes in the six bonus musics; clickFrogBonus2 does not start
        // with it and stays a one-shot.
        const bool loop = name.starts_with("bonus") || name == "jungleTheme" || name == "coins" ||
                          name == "reelSpin" || name == "jaguarPaws";
        EXPECT_EQ(isLoopedClip(name), loop) << name;
    }
}

class EveryClip : public ::testing::TestWithParam<ExpectedClip> {
protected:
    const PcmClip& c() const { return clip(GetParam().name); }
};

TEST_P(EveryClip, IsMonoAt44100WithAPlausibleLength) {
    EXPECT_EQ(c().sampleRate, 44100);
    EXPECT_EQ(c().channels, 1);
    EXPECT_GE(c().seconds(), GetParam().minSeconds);
    EXPECT_LE(c().seconds(), GetParam().maxSeconds);
}

// The average level is checked beside the peak because one short spike could reach 0.3 in a clip
// that is otherwise almost silent.
TEST_P(EveryClip, IsAudibleWithoutClipping) {
    EXPECT_LE(peakOf(c()), 0.9);
    EXPECT_GE(peakOf(c()), 0.3);
    EXPECT_GE(rmsOf(c()), 0.02) << "too quiet on average";
}

TEST_P(EveryClip, HasNoDcOffset) {
    EXPECT_LT(std::fabs(meanOf(c())), 0.002);
}

TEST_P(EveryClip, IsTheSameEveryTime) {
    // Calls synthesizeClip directly, since clip() would hand back the cached copy and compare it
    // with itself. The match is sample for sample, so noise in a clip must repeat exactly.
    EXPECT_EQ(synthesizeClip(GetParam().name).samples, c().samples);
}

INSTANTIATE_TEST_SUITE_P(Sounds, EveryClip, ::testing::ValuesIn(kExpected),
                         [](const auto& each) { return std::string(each.param.name); });

// Called once with false and once with true, this splits the table with no overlap, so a clip gets
// either the silent-ends test or the seam test.
std::vector<ExpectedClip> expectedWhere(bool looped) {
    std::vector<ExpectedClip> out;
    for (const ExpectedClip& e : kExpected)
        if (isLoopedClip(e.name) == looped) out.push_back(e);
    return out;
}

using OneShotClip = EveryClip;
using LoopedClip = EveryClip;

// The alias shares EveryClip's fixture but gives TEST_P a separate suite name, which lets this
// test run over the one-shots alone.
TEST_P(OneShotClip, StartsAndEndsInSilence) {
    const std::size_t n = c().samples.size();
    // Must stop the test here: on an empty clip the unsigned n - 1 - i below would wrap round to a
    // huge index.
    ASSERT_GT(n, 64u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_LE(std::fabs(sampleAt(c(), i)), 0.02) << "sample " << i;
        EXPECT_LE(std::fabs(sampleAt(c(), n - 1 - i)), 0.02) << "sample " << n - 1 - i;
    }
}

// The limit scales with the clip itself: a mean step of 0.01 allows a jump of 0.03, while a
// noisier clip is allowed more.
TEST_P(LoopedClip, JoinsWithoutASeam) {
    // The step from the last sample back to the first must look like any other step.
    EXPECT_LE(loopJumpOf(c()), 3.0 * meanStepOf(c()))
        << "jump " << loopJumpOf(c()) << ", typical step " << meanStepOf(c());
}

INSTANTIATE_TEST_SUITE_P(Sounds, OneShotClip, ::testing::ValuesIn(expectedWhere(false)),
                         [](const auto& each) { return std::string(each.param.name); });
INSTANTIATE_TEST_SUITE_P(Sounds, LoopedClip, ::testing::ValuesIn(expectedWhere(true)),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(AllClips, AreClearlyDistinctFromEachOther) {
    std::vector<std::pair<std::string, std::vector<double>>> prints;
    for (const ExpectedClip& e : kExpected)
        prints.emplace_back(e.name, fingerprintOf(clip(e.name)));
    // Starting j at i + 1 compares each pair once and no clip with itself: 23 clips make 253
    // pairs.
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            const double d = fingerprintDistance(prints[i].second, prints[j].second);
            EXPECT_GT(d, 0.025) << prints[i].first << " and " << prints[j].first << " sound alike";
        }
}

TEST(AllClips, PrizeSoundsRiseInGrandeur) {
    // Bigger wins last longer and carry more sound.
    const auto energy = [](const PcmClip& c) { return rmsOf(c) * rmsOf(c) * c.seconds(); };
    EXPECT_LT(clip("prize1").seconds(), clip("prize2").seconds());
    EXPECT_LT(clip("prize2").seconds(), clip("prize3").seconds());
    // Energy is mean square times length, so an rms of 0.1 gives 0.02 over 2 s and 0.04 over 4 s.
    // A longer prize sound that is much fainter would still fail.
    EXPECT_LT(energy(clip("prize1")), energy(clip("prize2")));
    EXPECT_LT(energy(clip("prize2")), energy(clip("prize3")));
}

}  // namespace
}  // namespace selva::platform
