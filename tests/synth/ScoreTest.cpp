// The note sequencer behind the musics and jingles, and the scores written with it.

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "platform/synth/Musics.h"
#include "platform/synth/Score.h"
#include "platform/synth/Synth.h"

namespace selva::platform {
namespace {

const char* const kMusics[] = {"bonus1BG", "bonus2BG", "bonus3BG",
                               "bonus4BG", "bonus5BG", "bonus6BG"};
// Known to jingleScore only, as kMusics is to bonusMusicScore; each function gives no score for a
// name from the other group.
const char* const kJingles[] = {"prize1", "prize2", "prize3", "dailyRewardCollectClip"};

// The scale has five notes, so degree 5 is the root an octave up (72) and 7 is degree 2 plus an
// octave (64 + 12 = 76). Negative degrees must round down: -1 is the top note of the octave below
// (69 - 12 = 57). C++ division, which truncates towards zero, would not give that by itself.
TEST(DegreeToMidi, WrapsDegreesIntoOtherOctaves) {
    struct Case {
        int degree, midi;
    } const cases[] = {{0, 60}, {2, 64}, {4, 69}, {5, 72}, {7, 76}, {-1, 57}, {-5, 48}, {-6, 45}};
    for (const Case& c : cases)
        EXPECT_EQ(degreeToMidi(scales::majorPentatonic, 60, c.degree), c.midi)
            << "degree " << c.degree;
}

TEST(ScorePattern, ReadsNotesHoldsRestsAndChords) {
    Score s(120.0, 4, 1);
    // Steps are half a beat from beat 1: the 0 at 1.0, its hold at 1.5, the rest at 2.0, the chord
    // at 2.5, x at 3.0 and o at 3.5.
    s.pattern({Instrument::Marimba, &scales::major, 60, 0.5f}, 1.0, 0.5, "0 - . 2+4 | x o");
    ASSERT_TRUE(s.errors().empty());
    const auto& n = s.notes();
    // The chord counts as two notes, stored in the order written, which the indexes below rely on.
    ASSERT_EQ(n.size(), 5u);
    EXPECT_DOUBLE_EQ(n[0].beat, 1.0);
    EXPECT_DOUBLE_EQ(n[0].beats, 1.0);  // held over the '-'
    EXPECT_EQ(n[0].midi, 60);
    EXPECT_DOUBLE_EQ(n[1].beat, 2.5);  // after the rest
    EXPECT_DOUBLE_EQ(n[2].beat, 2.5);
    EXPECT_EQ(n[1].midi, 64);
    EXPECT_EQ(n[2].midi, 67);
    EXPECT_DOUBLE_EQ(n[3].beat, 3.0);  // the bar line takes no time
    // An x plays at the voice's own velocity and an o more softly.
    EXPECT_GT(n[3].velocity, n[4].velocity);
    EXPECT_FLOAT_EQ(n[3].velocity, 0.5f);
}

TEST(ScorePattern, HoldLengthensEveryNoteOfAChord) {
    Score s(120.0, 4, 1);
    // The chord's own step and two holds make 3 * 0.25 = 0.75 beats; the rest ends it.
    s.pattern({Instrument::Kalimba, &scales::major, 60, 1.0f}, 0, 0.25, "0+2+4 - - .");
    ASSERT_EQ(s.notes().size(), 3u);
    for (const ScoreNote& n : s.notes())
        EXPECT_DOUBLE_EQ(n.beats, 0.75);
}

TEST(ScorePattern, RepeatsBackToBack) {
    Score s(120.0, 4, 1);
    // One pass is three steps, 0.75 beats with the rest counted, so passes begin at 0.5, 1.25 and
    // 2.0. Each puts x on its first step and o half a beat later.
    s.pattern({Instrument::Shaker, &scales::major, 60, 1.0f}, 0.5, 0.25, "x . o", 3);
    std::vector<double> beats;
    for (const ScoreNote& n : s.notes())
        beats.push_back(n.beat);
    EXPECT_EQ(beats, (std::vector<double>{0.5, 1.0, 1.25, 1.75, 2.0, 2.5}));
}

TEST(ScorePattern, RejectsMalformedPatternsWhole) {
    // Several of these begin with a valid note, so an empty note list proves that nothing is kept
    // from a pattern that goes wrong further on.
    for (const char* bad : {"0 q", "- 0", "0 . -", "0+", "+2", "1.5", "0 2x"}) {
        Score s(120.0, 4, 1);
        s.pattern({Instrument::Marimba, &scales::major, 60, 1.0f}, 0, 0.5, bad);
        EXPECT_EQ(s.errors().size(), 1u) << bad;
        EXPECT_TRUE(s.notes().empty()) << bad;
    }
    Score s(120.0, 4, 1);
    // A degree has no pitch without a scale, so a null one is reported as an error too.
    s.pattern({Instrument::Marimba, nullptr, 60, 1.0f}, 0, 0.5, "0");
    EXPECT_EQ(s.errors().size(), 1u);
}

TEST(Track, LoopedTrackFoldsLongBlocksRoundAndRound) {
    Track t(10, true);
    t.add(7, std::vector<float>(25, 1.0f));
    const auto& s = t.samples();
    // The sum shows that each of the 25 ones landed exactly once, with none lost at the wrap.
    EXPECT_FLOAT_EQ(std::accumulate(s.begin(), s.end(), 0.0f), 25.0f);
    // The block lands on 7..9, then 0..9 twice, then 0..1: 0, 1 and 7..9 get three, 2..6 two.
    EXPECT_FLOAT_EQ(s[0], 3.0f);
    EXPECT_FLOAT_EQ(s[1], 3.0f);
    EXPECT_FLOAT_EQ(s[2], 2.0f);
    EXPECT_FLOAT_EQ(s[7], 3.0f);
}

TEST(Track, OneShotTrackDropsWhatFallsPastItsEnd) {
    Track t(10, false);
    t.add(7, std::vector<float>(25, 1.0f));
    const auto& s = t.samples();
    // Only indexes 7, 8 and 9 exist, so three of the 25 samples are kept.
    EXPECT_FLOAT_EQ(std::accumulate(s.begin(), s.end(), 0.0f), 3.0f);
    t.add(50, std::vector<float>(5, 1.0f));  // wholly past the end: nothing, no crash
    EXPECT_FLOAT_EQ(std::accumulate(s.begin(), s.end(), 0.0f), 3.0f);
}

TEST(RenderScore, ANoteRingingPastTheLoopEndCarriesOnAtTheStart) {
    Score s(120.0, 4, 1);  // one bar: exactly 2 s
    // The note starts at 1.875 s and its written length ends exactly on the bar line, so whatever
    // sounds after that is the instrument's ring.
    s.pattern({Instrument::Marimba, &scales::major, 60, 1.0f}, 3.75, 0.25, "0");
    const Track looped = renderScore(s, true);
    const Track plain = renderScore(s, false, 0.0);
    ASSERT_EQ(looped.size(), 88200u);
    ASSERT_EQ(plain.size(), 88200u);
    const auto energy = [](const Track& t, std::size_t n) {
        double e = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            e += double(t.samples()[i]) * t.samples()[i];
        return e;
    };
    EXPECT_GT(energy(looped, 4410), 1.0) << "the tail should come round onto the start";
    // Exact zero is a fair test: a sum of squares is zero only if every sample is, and the one
    // note starts long after these first 0.1 s.
    EXPECT_EQ(energy(plain, 4410), 0.0);
}

TEST(Scores, AreWrittenWithoutMistakes) {
    for (const char* name : kMusics) {
        const auto score = bonusMusicScore(name);
        ASSERT_TRUE(score) << name;
        // GoogleTest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty error list.
        EXPECT_TRUE(score->errors().empty()) << name << ": " << score->errors().front();
        EXPECT_GE(score->bars(), 2) << name;
    }
    for (const char* name : kJingles) {
        const auto score = jingleScore(name);
        ASSERT_TRUE(score) << name;
        EXPECT_TRUE(score->errors().empty()) << name << ": " << score->errors().front();
        EXPECT_FALSE(score->notes().empty()) << name;
    }
    EXPECT_FALSE(bonusMusicScore("prize1"));
    EXPECT_FALSE(jingleScore("bonus1BG"));
}

TEST(Scores, EveryNoteOfAMusicStartsInsideItsBars) {
    for (const char* name : kMusics) {
        const auto score = bonusMusicScore(name);
        for (const ScoreNote& n : score->notes()) {
            EXPECT_GE(n.beat, 0.0) << name;
            // The end is excluded because a note on totalBeats() would belong to beat 0 of the
            // next round. Only starts are limited; a note may ring past the end.
            EXPECT_LT(n.beat, score->totalBeats()) << name;
        }
    }
}

TEST(Scores, MusicClipsAreTheirWholeBarsLong) {
    for (const char* name : kMusics) {
        const auto score = bonusMusicScore(name);
        // The count must match to the sample: a loop with anything added or cut would come in off
        // the beat at every repeat.
        EXPECT_EQ(synthesizeClip(name).samples.size(), secondsToSamples(score->lengthSeconds()))
            << name;
    }
}

// These instruments' note numbers say nothing about the key, so they are kept out of the pitch
// classes. A new unpitched instrument has to be added here, or its numbers will count as part of
// the key.
bool unpitched(Instrument i) {
    return i == Instrument::Tom || i == Instrument::Shaker || i == Instrument::WoodBlock;
}

TEST(Scores, EachBonusHasItsOwnTempoKeyAndBand) {
    struct Character {
        std::string name;
        double beatSeconds;
        std::set<int> pitchClasses;
        std::set<Instrument> band;
    };
    std::vector<Character> all;
    for (const char* name : kMusics) {
        const auto score = bonusMusicScore(name);
        Character c{name, score->beatSeconds(), {}, {}};
        for (const ScoreNote& n : score->notes()) {
            c.band.insert(n.instrument);
            // Octaves are dropped, so 60 and 72 both count as class 0.
            if (!unpitched(n.instrument)) c.pitchClasses.insert(int(n.midi) % 12);
        }
        all.push_back(c);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const std::string pair = all[i].name + " and " + all[j].name;
            EXPECT_NE(all[i].beatSeconds, all[j].beatSeconds) << pair << " share a tempo";
            EXPECT_NE(all[i].pitchClasses, all[j].pitchClasses) << pair << " share a key";
            // Sets differ as soon as one member does, so two bonuses may share instruments
            // provided their bands are not identical.
            EXPECT_NE(all[i].band, all[j].band) << pair << " share a band";
        }
}

}  // namespace
}  // namespace selva::platform
