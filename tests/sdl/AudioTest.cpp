// SDL_mixer behind the AudioBackend, on the dummy driver (mixes in real time, no device).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "DiskMix.h"
#include "Screenshots.h"
#include "platform/sdl/Limiter.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testing::tone;

SdlAudioOptions headlessOptions() {
    SdlAudioOptions o;
    o.headless = true;
    return o;
}

// Whether a voice falls silent within a minute: a guard against a voice that never ends, not a
// measure of its length (the mixer counts that in its own time).
bool fallsSilent(const SdlAudioBackend& audio, VoiceId voice) {
    const auto giveUp = Clock::now() + 1min;
    while (audio.isPlaying(voice)) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// How near the mixer's count of a voice's length comes to the clip's: it counts whole buffers
// of 1024 frames at 44.1 kHz, and leaves out the one in which the voice ends.
constexpr double kMixerGrain = 1.5 * 1024.0 / 44100.0;

class SdlAudio : public ::testing::TestWithParam<bool> {  // param: silent backend
protected:
    SdlAudioOptions options() {
        SdlAudioOptions o;
        o.headless = true;
        o.silent = GetParam();
        o.log = [this](const std::string& line) { log.push_back(line); };
        return o;
    }
    std::vector<std::string> log;
};

TEST_P(SdlAudio, OneShotsPlayForTheirLengthAndOverlap) {
    SdlAudioBackend audio(options());
    EXPECT_EQ(audio.mode(), GetParam() ? AudioMode::Silent : AudioMode::Dummy);
    audio.addClip("coin", tone(0.25));
    const auto started = Clock::now();
    const VoiceId first = audio.play("coin", false);
    const VoiceId second = audio.play("coin", false);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio.isPlaying(first));
    EXPECT_TRUE(audio.isPlaying(second));
    audio.stop(first);
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_TRUE(audio.isPlaying(second)) << "stopping one voice stopped another";
    ASSERT_TRUE(fallsSilent(audio, second)) << "the one-shot never ended";
    if (GetParam()) {
        // Without a mixer the voice lasts its length by the clock, which a busy machine can
        // only stretch.
        EXPECT_GE(Clock::now() - started, 240ms);
    } else {
        EXPECT_NEAR(audio.soundedSeconds(second), 0.25, kMixerGrain);
    }
}

TEST_P(SdlAudio, LoopsUntilStopped) {
    SdlAudioBackend audio(options());
    audio.addClip("music", tone(0.05));
    const VoiceId music = audio.play("music", true);
    ASSERT_NE(music, 0);
    if (GetParam()) {
        std::this_thread::sleep_for(300ms);  // six times the clip's length
    } else {
        ASSERT_TRUE(testing::mixFor(audio, 0.3));  // six times the clip's length, at the output
        EXPECT_GT(audio.soundedSeconds(music), 0.25);
    }
    EXPECT_TRUE(audio.isPlaying(music));
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(music));
    audio.stop(music);  // twice is harmless
}

TEST_P(SdlAudio, UnknownClipsAndVoicesAreHarmless) {
    SdlAudioBackend audio(options());
    EXPECT_EQ(audio.play("nothing", false), 0);
    EXPECT_EQ(audio.play("nothing", true), 0);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](auto& l) { return l.find("'nothing'") != std::string::npos; }),
              1);
    EXPECT_FALSE(audio.isPlaying(0));
    EXPECT_FALSE(audio.isPlaying(12345));
    audio.stop(0);
    audio.stop(12345);

    PcmClip broken = tone(0.1);
    broken.channels = 0;
    audio.addClip("broken", broken);
    EXPECT_EQ(audio.play("broken", false), 0);
    audio.addClip("empty", PcmClip{});
    EXPECT_EQ(audio.play("empty", false), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, SdlAudio, ::testing::Values(false, true),
                         [](const auto& each) { return each.param ? "Silent" : "Mixer"; });

TEST(SdlAudioMixer, ResamplesClipsOfAnyRateToTheirTrueLength) {
    SdlAudioBackend audio(headlessOptions());
    ASSERT_EQ(audio.mode(), AudioMode::Dummy);
    audio.addClip("stereo22k", tone(0.4, 22050, 2));
    const VoiceId voice = audio.play("stereo22k", false);
    ASSERT_NE(voice, 0);
    ASSERT_TRUE(fallsSilent(audio, voice)) << "the clip never ended";
    EXPECT_NEAR(audio.soundedSeconds(voice), 0.4, kMixerGrain);
}

TEST(SdlAudioMixer, ReplacingAClipStopsItsVoices) {
    SdlAudioBackend audio(headlessOptions());
    audio.addClip("spin", tone(1.0));
    const VoiceId voice = audio.play("spin", true);
    ASSERT_TRUE(audio.isPlaying(voice));
    audio.addClip("spin", tone(0.5));
    EXPECT_FALSE(audio.isPlaying(voice));
    EXPECT_NE(audio.play("spin", false), 0);
}

// With every channel busy a new sound takes the channel of the oldest one-shot, never a loop's.
TEST(SdlAudioMixer, ANewSoundTakesTheOldestOneShotsChannel) {
    std::vector<std::string> log;
    SdlAudioOptions o = headlessOptions();
    o.channels = 3;
    o.log = [&log](const std::string& line) { log.push_back(line); };
    {
        SdlAudioBackend audio(o);
        ASSERT_EQ(audio.mode(), AudioMode::Dummy);
        audio.addClip("music", tone(0.05));
        audio.addClip("coin", tone(2.0));
        const VoiceId music = audio.play("music", true);
        const VoiceId first = audio.play("coin", false);
        const VoiceId second = audio.play("coin", false);
        const VoiceId third = audio.play("coin", false);
        ASSERT_NE(third, 0) << "the new sound was dropped";
        EXPECT_TRUE(audio.isPlaying(music));
        EXPECT_FALSE(audio.isPlaying(first));
        EXPECT_TRUE(audio.isPlaying(second));
        EXPECT_TRUE(audio.isPlaying(third));
        EXPECT_NE(audio.play("coin", false), 0);
        EXPECT_TRUE(audio.isPlaying(music)) << "a loop lost its channel";
        EXPECT_FALSE(audio.isPlaying(second));
        EXPECT_TRUE(log.empty()) << log.front();
    }

    // Only loops left: the sound cannot start, and the log says why.
    SdlAudioOptions loops = o;
    loops.channels = 1;
    SdlAudioBackend full(loops);
    full.addClip("music", tone(0.05));
    ASSERT_NE(full.play("music", true), 0);
    EXPECT_EQ(full.play("music", false), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("all 1 hold a loop"), std::string::npos) << log[0];
}

// A voice started on a clip still being made waits for it: a loop starts when it comes, a
// one-shot only if it comes at once (a click heard late is worse than none). A silent mixer
// never gets the clip: its loop counts as playing, its one-shot as over.
TEST(SdlAudioMixer, AVoiceOnAClipStillBeingMadeWaitsForIt) {
    SdlAudioBackend audio(headlessOptions());
    ASSERT_EQ(audio.mode(), AudioMode::Dummy);
    for (const char* name : {"music", "click", "late"})
        audio.declareClip(name);
    const VoiceId music = audio.play("music", true);
    const VoiceId click = audio.play("click", false);
    const VoiceId late = audio.play("late", false);
    ASSERT_NE(music, 0);
    EXPECT_TRUE(audio.isPlaying(music));
    audio.addClip("music", tone(0.05));
    audio.addClip("click", tone(0.1));
    std::this_thread::sleep_for(400ms);  // longer than a one-shot waits for its clip
    ASSERT_TRUE(testing::mixFor(audio, 0.15)) << "no mixing";  // the click is over at the output
    audio.addClip("late", tone(0.5));
    EXPECT_TRUE(audio.isPlaying(music)) << "the loop goes on past its clip's 50 ms";
    EXPECT_FALSE(audio.isPlaying(click)) << "the click came at once and is over";
    EXPECT_FALSE(audio.isPlaying(late)) << "a one-shot that came 400 ms late must not sound";
    audio.stop(music);
    EXPECT_FALSE(audio.isPlaying(music));

    const VoiceId again = audio.play("late", false);
    EXPECT_TRUE(audio.isPlaying(again)) << "once made, it plays at once";

    SdlAudioOptions silent = headlessOptions();
    silent.silent = true;
    SdlAudioBackend quiet(silent);
    quiet.declareClip("music");
    quiet.declareClip("click");
    EXPECT_FALSE(quiet.audible());
    const VoiceId loop = quiet.play("music", true);
    EXPECT_TRUE(quiet.isPlaying(loop));
    EXPECT_FALSE(quiet.isPlaying(quiet.play("click", false)));
}

// The mixer keeps one copy of each clip, in the device's format, and no more room than that:
// a second of mono 44.1 kHz is a second of 16-bit stereo.
TEST(SdlAudioMixer, AClipIsKeptInTheDevicesFormatAtItsSize) {
    SdlAudioBackend audio(headlessOptions());
    ASSERT_EQ(audio.mode(), AudioMode::Dummy);
    audio.addClip("one", tone(1.0));
    EXPECT_EQ(audio.clipBytes(), 44100u * 2 * sizeof(int16_t));
    audio.addClip("two", tone(0.5, 22050, 2));
    EXPECT_EQ(audio.clipBytes(), 44100u * 2 * sizeof(int16_t) * 3 / 2);
}

TEST(SdlAudioMixer, SoundReallyReachesTheOutput) {
    // The disk driver writes the mixed stream to a file: a tone must show up in it.
    bool skipped = false;
    const std::vector<int16_t> mixed = testing::mixedOnDisk(
        [](SdlAudioBackend& audio) {
            audio.addClip("beep", tone(0.2, 44100, 1, 16000));
            ASSERT_NE(audio.play("beep", false), 0);
            ASSERT_TRUE(testing::mixFor(audio, 0.4));
        },
        skipped);
    if (skipped) GTEST_SKIP() << "no disk audio driver";
    ASSERT_FALSE(mixed.empty());
    // Each voice is mixed at half its level, the headroom the limiter works in.
    EXPECT_GT(testing::peakOf(mixed), int(16000 * Limiter::kHeadroom * 0.95))
        << "the tone did not reach the mixed output";
}

// The mix's two guards, heard at the output: a clip sounds at most twice at once (a newer play
// restarts the oldest copy), and however many sounds stack up, no frame reaches full scale.
TEST(SdlAudioMixer, StackedSoundsStayBelowFullScale) {
    const int oneCopy = int(16000 * Limiter::kHeadroom);
    const struct {
        const char* what;
        int clips, copies;  // distinct clips, each played this many times at once
        int atMost, atLeast;
    } cases[] = {
        {"one clip five times", 1, 5, 2 * oneCopy + 200, 2 * oneCopy - 800},
        {"eight clips at once", 8, 1, Limiter::kCeiling, Limiter::kCeiling - 2000},
        {"eight clips three times", 8, 3, Limiter::kCeiling, Limiter::kCeiling - 2000},
    };
    for (const auto& c : cases) {
        bool skipped = false;
        std::vector<VoiceId> voices;
        const std::vector<int16_t> mixed = testing::mixedOnDisk(
            [&](SdlAudioBackend& audio) {
                for (int k = 0; k < c.clips; ++k)
                    audio.addClip("beep" + std::to_string(k), tone(0.3, 44100, 1, 16000));
                for (int k = 0; k < c.clips; ++k)
                    for (int n = 0; n < c.copies; ++n)
                        voices.push_back(audio.play("beep" + std::to_string(k), false));
                if (c.clips == 1) {
                    EXPECT_TRUE(audio.isPlaying(voices.back())) << "the newest copy sounds";
                    EXPECT_FALSE(audio.isPlaying(voices.front())) << "the oldest was restarted";
                }
                ASSERT_TRUE(testing::mixFor(audio, 0.5));
            },
            skipped);
        if (skipped) GTEST_SKIP() << "no disk audio driver";
        const int peak = testing::peakOf(mixed);
        EXPECT_LE(peak, c.atMost) << c.what;
        EXPECT_GE(peak, c.atLeast) << c.what;
    }
}

// The limiter alone: quiet frames pass untouched, loud ones never pass the ceiling, and the
// gain comes back once the burst is over.
TEST(MixLimiter, HoldsTheCeilingAndLetsQuietSoundsThrough) {
    const struct {
        const char* what;
        int16_t level;
        int expectedPeak;
    } cases[] = {
        {"quiet", 12000, 12000},
        {"at the ceiling", Limiter::kCeiling, Limiter::kCeiling},
        {"full scale", 32767, Limiter::kCeiling},
        {"negative full scale", -32768, Limiter::kCeiling},
    };
    for (const auto& c : cases) {
        Limiter limiter(44100, 2);
        std::vector<int16_t> frames(2 * 4410, c.level);
        limiter.process(frames.data(), 4410);
        EXPECT_EQ(testing::peakOf(frames), c.expectedPeak) << c.what;
    }
    Limiter limiter(44100, 2);
    std::vector<int16_t> burst(2 * 100, 32767), after(2 * 44100, 12000);
    limiter.process(burst.data(), 100);
    limiter.process(after.data(), 44100);
    EXPECT_LT(after.front(), 12000) << "the gain comes back slowly, not at once";
    EXPECT_EQ(after.back(), 12000) << "a second later the gain is whole again";
}

}  // namespace
}  // namespace selva::platform
