// The runtime's side of a well-behaved window: what is due when, a screen that stops moving
// when left alone, a game that holds still while its window is away, and the mixer's levels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Audio.h"
#include "platform/Elements.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace selva::platform {
namespace {

// Drives a Runtime by hand, one fixed step at a time, and checks what it does when nothing needs
// it. The Stepper component counts frames and finished waits, and the fixture adds pulsing images,
// so a test can tell a held clock from a running one. Input events go in through handleEvent and
// the frames that follow show their effect. Components get one frame to start before a test uses
// them. The mixer test at the end needs no Runtime: it gives an AudioSystem its own clock and
// backend and compares gains.
constexpr float kStep = 1.0f / 60.0f;

// Counts its frames and the steps of one timed sequence.
class Stepper : public Component {
public:
    int ticks = 0;
    // Goes up after an await returns, so it stays 0 until the first wait has fully passed.
    int steps = 0;
    float waitSeconds = 1.0f;
    bool everyFrame = false;
    void begin() { startSequence(run()); }
    void tick(float) override { ++ticks; }

private:
    // Both settings are read again on each pass, so a test that wants frame-by-frame steps must
    // set everyFrame before begin(); otherwise the first await is already a timed wait.
    Sequence run() {
        for (;;) {
            if (everyFrame)
                co_await nextFrame();
            else
                co_await wait(waitSeconds);
            ++steps;
        }
    }
};

class IdleAndAway : public ::testing::Test {
protected:
    IdleAndAway() : audio(rt.clock()) {
        rt.log().setEcho(false);
        rt.log().setCapture(true);
        rt.audio().setBackend(&audio);
        PcmClip clip;
        clip.samples.assign(44100, 0);
        rt.audio().addClip("theme", clip);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            rt.advance(kStep);
            rt.present();
        }
    }
    Stepper& stepper() {
        Stepper& s = rt.createObject("Stepper").add<Stepper>();
        frames(1);  // started
        return s;
    }
    // An empty `when` gives a purely decorative loop; a name ties the pulse to that parameter,
    // which is switched on here. The 1.6 s period is 96 frames of kStep.
    Object& pulsing(const std::string& when = {}) {
        Object& o = rt.createObject("Emblem");
        o.size = {2, 2};
        o.add<Image>();
        Animator& a = o.add<Animator>();
        Motion pulse;
        pulse.kind = Motion::Kind::Pulse;
        pulse.amount = 0.2f;
        pulse.period = 1.6f;
        pulse.when = when;
        a.motions.push_back(pulse);
        if (!when.empty()) a.setBool(when, true);
        return o;
    }
    // Must stay declared before `audio`, whose constructor takes this runtime's clock.
    Runtime rt;
    NullAudioBackend audio;
};

TEST_F(IdleAndAway, SecondsUntilDueFollowTheNextTimedStep) {
    EXPECT_EQ(rt.secondsUntilDue(), std::numeric_limits<double>::infinity())
        << "nothing runs: only input matters";
    Stepper& s = stepper();
    s.begin();
    // No frame has run since begin(), so the whole wait is still ahead.
    EXPECT_NEAR(rt.secondsUntilDue(), 1.0, 1e-6);
    frames(30);
    // 30 steps of 1/60 s use up half of the one-second wait; the wider tolerance absorbs float
    // rounding in the steps.
    EXPECT_NEAR(rt.secondsUntilDue(), 0.5, 1e-3);
    Stepper& eager = stepper();
    eager.everyFrame = true;
    eager.begin();
    // The nearest due time wins: the first sequence still has about 0.48 s to wait, but the eager
    // one wants the very next frame.
    EXPECT_EQ(rt.secondsUntilDue(), 0.0);
    rt.createObject("Gone").destroy();
    EXPECT_EQ(rt.secondsUntilDue(), 0.0) << "a destroyed object is removed on the next frame";
}

TEST_F(IdleAndAway, AStillScreenDrawsNothingNewAndAMovingOneDoes) {
    rt.createObject("Still").add<Image>();
    // The first frame shows the new object; the second has nothing to add.
    frames(2);
    EXPECT_FALSE(rt.frameChanged());
    pulsing();
    frames(1);
    EXPECT_TRUE(rt.frameChanged());
    frames(1);
    EXPECT_TRUE(rt.frameChanged());
}

TEST_F(IdleAndAway, DecorativeLoopsRestWhenLeftAloneAndGoOnWithInput) {
    Object& emblem = pulsing();
    Object& flashing = pulsing("Win");
    auto scaleOf = [](Object& o) { return o.get<Animator>()->pose().scale; };
    // The two extra cycles leave the loop room to finish the turn it is in, since it comes to rest
    // at its first pose and not wherever the rest time runs out.
    frames(int(Animator::kRestAfterSeconds * 60) + 2 * 96);  // past the rest time, then two cycles
    EXPECT_FLOAT_EQ(scaleOf(emblem), 1.0f) << "the loop must stop at its first pose";
    EXPECT_NE(scaleOf(flashing), 1.0f) << "a motion the game switched on keeps going";
    // Setting a parameter that no motion names must not count as a reason to wake the loop.
    emblem.get<Animator>()->setBool("unused", false);
    const float resting = scaleOf(emblem);
    frames(30);
    EXPECT_FLOAT_EQ(scaleOf(emblem), resting);

    rt.handleEvent({InputKind::PointerMove, 10, 10, {}});
    // A third of a second is about a fifth of the 1.6 s period, enough for the pulse to be visibly
    // above its resting scale.
    frames(20);
    EXPECT_GT(scaleOf(emblem), 1.0f) << "input wakes the loop";
}

TEST_F(IdleAndAway, AWindowAwayHoldsClockSequencesTicksAndSound) {
    Stepper& s = stepper();
    s.begin();
    // The moment the wait would end if the window never went away; taken before any frame moves
    // the clock.
    const double wake = rt.time() + 1.0;
    AudioSource& theme = rt.createObject("Theme").add<AudioSource>();
    theme.clip = Clip{"theme"};
    theme.loop = true;
    frames(1);
    theme.play();
    Button& spin = rt.createObject("Spin").add<Button>();
    spin.key = "Space";
    int spins = 0;
    spin.onClick.push_back([&spins] { ++spins; });
    frames(30);
    const int ticks = s.ticks;

    rt.handleEvent({InputKind::Suspend, 0, 0, {}});
    frames(1);
    // Read after the frame that follows Suspend, so the checks below compare against the clock
    // once it is held.
    const double away = rt.time();
    EXPECT_TRUE(rt.suspended());
    EXPECT_TRUE(rt.audio().paused());
    for (int i = 0; i < 300; ++i) {
        rt.handleEvent({InputKind::KeyDown, 0, 0, "Space"});
        rt.advance(1.0f);  // five minutes away
    }
    EXPECT_EQ(rt.time(), away);
    EXPECT_EQ(s.steps, 0);
    // The one extra tick belongs to the frame run right after Suspend; the 300 long frames add
    // none.
    EXPECT_EQ(s.ticks, ticks + 1);
    EXPECT_EQ(spins, 0) << "keys pressed while away must not reach the screen";

    rt.handleEvent({InputKind::Resume, 0, 0, {}});
    // Under half a second of the wait is left, so counting this one-second frame would end it and
    // make steps 1.
    rt.advance(1.0f);  // the frame that comes back does not count the time away
    EXPECT_FALSE(rt.suspended());
    EXPECT_FALSE(rt.audio().paused());
    EXPECT_EQ(rt.time(), away);
    EXPECT_EQ(s.steps, 0);
    // Stops up to 0.05 s, or three frames, before the wake time. The six frames below then pass it
    // by about 0.05 s, far short of a second step.
    while (rt.time() < wake - 0.05)
        frames(1);
    EXPECT_EQ(s.steps, 0) << "the time away must not shorten the sequence's wait";
    frames(6);
    EXPECT_EQ(s.steps, 1);
}

TEST_F(IdleAndAway, QuittingWorksWhileAway) {
    rt.handleEvent({InputKind::Suspend, 0, 0, {}});
    // The window is already held when Quit arrives, so the request has to get through a frame that
    // moves nothing else.
    frames(2);
    rt.handleEvent({InputKind::Quit, 0, 0, {}});
    frames(1);
    EXPECT_TRUE(rt.quitRequested());
}

TEST(MixerLevelsTest, EachSwitchSilencesItsGroupAndTheVolumeScalesBoth) {
    VirtualClock clock;
    AudioSystem audio(clock);
    NullAudioBackend backend(clock);
    audio.setBackend(&backend);
    PcmClip clip;
    clip.samples.assign(44100, 0);
    audio.addClip("c", clip);
    // A group's gain is 0 when mute is set or its own switch is off, otherwise the volume, capped
    // at 1. So music off at volume 0.25 gives 0.25 for effects and 0 for music, and a volume of 3
    // gives 1.
    const struct {
        MixerLevels levels;
        float effects, music;
    } cases[] = {
        {{}, 1.0f, 1.0f},
        {{.mute = true}, 0.0f, 0.0f},
        {{.music = false}, 1.0f, 0.0f},
        {{.effects = false}, 0.0f, 1.0f},
        {{.volume = 0.5f}, 0.5f, 0.5f},
        {{.music = false, .volume = 0.25f}, 0.25f, 0.0f},
        {{.volume = 3.0f}, 1.0f, 1.0f},
    };
    // Both voices start before the first setLevels, so each row changes the gain of voices that
    // already exist.
    const VoiceId effect = audio.play("c", true, "aud", true, AudioGroup::Effects);
    const VoiceId music = audio.play("c", true, "BonusSounds", false, AudioGroup::Music);
    for (const auto& c : cases) {
        audio.setLevels(c.levels);
        EXPECT_FLOAT_EQ(audio.gain(AudioGroup::Effects), c.effects);
        EXPECT_FLOAT_EQ(audio.gain(AudioGroup::Music), c.music);
        // Voices already playing follow the change.
        EXPECT_FLOAT_EQ(backend.gainOf(effect), c.effects);
        EXPECT_FLOAT_EQ(backend.gainOf(music), c.music);
        // And new ones start at it.
        const VoiceId later = audio.play("c", false, "aud", true, AudioGroup::Music);
        EXPECT_FLOAT_EQ(backend.gainOf(later), c.music);
        // The record of plays must hold the gain the newest voice started with, here that of the
        // music group.
        EXPECT_FLOAT_EQ(audio.plays().back().gain, c.music);
    }
}

}  // namespace
}  // namespace selva::platform
