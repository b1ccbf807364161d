/*
 * Builds each sound effect as a track whose length is fixed first and whose notes are then mixed
 * in at times given in seconds. Most notes go through hit, while the croak, the sinking tone and
 * the whirr are computed sample by sample. One-shots lose whatever rings past their length, so
 * several end with fadeOutTail, which must follow the last note. The coins and the reel are loops,
 * where a late ring wraps to the start. Levels here are relative, as finishClip sets the final
 * peak.
 */
#include "platform/synth/Effects.h"

#include <array>
#include <cmath>

#include "platform/synth/Instruments.h"

namespace selva::platform::effects {

namespace {

void hit(Track& track, double at, Instrument instrument, double midi, double velocity,
         uint32_t seed = 1) {
    track.addAt(at, renderNote(instrument, midiToHz(midi), velocity, 0.0, seed));
}

// One croak of the frog: a buzzy voice whose pitch rises, pulsed by the throat.
void croak(Track& track, double at, double seconds, double fromHz, double toHz) {
    // The phase is summed from the momentary pitch, which keeps the wave continuous while it
    // glides. Multiplying the changing pitch by t instead would overshoot toHz.
    std::vector<float> out(secondsToSamples(seconds), 0.0f);
    double phase = 0.0;
    OnePoleLowPass mouth(1400.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSynthRate;
        const double u = t / seconds;
        phase += 2.0 * kPi * (fromHz + (toHz - fromHz) * u) / kSynthRate;
        double voice = 0.0;
        // Nine harmonics at 1/k approach a sawtooth, the buzz. At 320 Hz the highest is 2880 Hz,
        // far below half the sample rate.
        for (int k = 1; k <= 9; ++k)
            voice += std::sin(double(k) * phase) / double(k);
        const double pulse = 0.55 + 0.45 * std::sin(2.0 * kPi * 42.0 * t);
        // This is sin to the power 1.5, zero at the start and almost zero at the end, so a croak
        // needs no fade. The rounded length keeps u below 1, so the square root never sees a
        // negative value.
        const double env = std::sin(kPi * u) * std::sqrt(std::sin(kPi * u));
        out[i] = static_cast<float>(env * pulse * mouth.process(static_cast<float>(voice)));
    }
    track.addAt(at, out);
}

}  // namespace

Track buttonClick() {
    Track t(secondsToSamples(0.14), false);
    hit(t, 0.0, Instrument::WoodBlock, 86, 1.0);
    // An octave above the first knock at a quarter of its velocity, 132 samples later, so the two
    // are heard as one click.
    hit(t, 0.003, Instrument::WoodBlock, 98, 0.25, 2);
    return t;
}

Track increaseLines() {
    Track t(secondsToSamples(0.5), false);
    hit(t, 0.0, Instrument::Kalimba, 81, 0.8);
    hit(t, 0.07, Instrument::Kalimba, 88, 1.0, 2);
    // The fade covers the second half of the track, well after the note at 0.07 s has been struck.
    fadeOutTail(t, 0.25);
    return t;
}

Track increaseBet() {
    Track t(secondsToSamples(0.45), false);
    hit(t, 0.0, Instrument::Shaker, 60, 0.6);
    hit(t, 0.0, Instrument::Marimba, 67, 0.8);
    hit(t, 0.06, Instrument::Marimba, 74, 1.0, 2);
    fadeOutTail(t, 0.2);
    return t;
}

Track stopSpinning() {
    Track t(secondsToSamples(0.45), false);
    hit(t, 0.0, Instrument::Tom, 43, 1.0);
    hit(t, 0.0, Instrument::WoodBlock, 76, 0.6, 2);
    hit(t, 0.004, Instrument::Marimba, 60, 0.3, 3);
    fadeOutTail(t, 0.15);
    return t;
}

Track frogClick() {
    Track t(secondsToSamples(0.3), false);
    // The first croak ends at 0.09 s, leaving 0.03 s of silence before the second, which ends at
    // 0.25 s, inside the track.
    croak(t, 0.0, 0.09, 190.0, 250.0);   // "rib"
    croak(t, 0.12, 0.13, 230.0, 320.0);  // "bit", higher and longer
    return t;
}

Track badSun() {
    Track t(secondsToSamples(1.1), false);
    std::vector<float> tone(t.size(), 0.0f);
    OnePoleLowPass dull(650.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const double s = double(i) / kSynthRate;
        // Sinks from G4 to C3 along an exponential, so each semitone takes the same time.
        phase += 2.0 * kPi * 392.0 * std::exp(-s / 0.82) / kSynthRate;
        const double body =
            std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase);
        // A tremolo of 6 dips a second between 1.0 and 0.82, starting at full level.
        const double wobble = 1.0 - 0.18 * (0.5 - 0.5 * std::cos(2.0 * kPi * 6.0 * s));
        // Held for 0.55 s and released over 0.5 s, the tone is silent from 1.05 s, just before the
        // track ends.
        const double env = heldEnvelope(s, 0.55, 0.015, 0.5);
        tone[i] = static_cast<float>(env * wobble * dull.process(static_cast<float>(body)));
    }
    t.add(0, tone);
    hit(t, 0.0, Instrument::Marimba, 55, 0.35);
    return t;
}

Track goodSun() {
    Track t(secondsToSamples(0.9), false);
    hit(t, 0.0, Instrument::Kalimba, 79, 0.6);
    constexpr std::array<int, 6> climb{84, 86, 88, 91, 93, 96};  // C major pentatonic, upwards
    // The notes start 35 ms apart, the last at 0.175 s, and velocity climbs from 0.5 to 0.9 with
    // the pitch.
    for (std::size_t i = 0; i < climb.size(); ++i)
        hit(t, 0.035 * double(i), Instrument::Chime, climb[i], 0.5 + 0.08 * double(i), uint32_t(i));
    fadeOutTail(t, 0.35);
    return t;
}

Track coins() {
    constexpr double kGap = 0.09;
    constexpr std::array<double, 8> pitch{2637, 3136, 2794, 3322, 2960, 3520, 2700, 3200};
    constexpr std::array<double, 8> loud{1.0, 0.7, 0.85, 0.65, 0.9, 0.7, 0.8, 0.6};
    // Exactly eight gaps, 0.72 s, so the wait from the last coin to the first of the next pass
    // equals the others. Changing the length alone would break the rhythm.
    Track t(secondsToSamples(kGap * double(pitch.size())), true);
    for (std::size_t i = 0; i < pitch.size(); ++i) {
        const double at = kGap * double(i);
        // The pitches are already in Hz, so this bypasses hit, which would convert them as MIDI
        // notes.
        t.addAt(at, renderNote(Instrument::Coin, pitch[i], loud[i], 0.0, 0));
        // The coin lands on the pile: a fainter clink just after.
        t.addAt(at + 0.012, renderNote(Instrument::Coin, pitch[i] * 1.31, 0.3 * loud[i], 0.0, 0));
    }
    return t;
}

Track reelSpin() {
    constexpr int kTicks = 16;
    constexpr double kLoop = 0.8;
    Track t(secondsToSamples(kLoop), true);
    for (int i = 0; i < kTicks; ++i) {
        const bool accent = i % 4 == 0;
        // Ticks fall every 0.05 s, with a lower, louder one every 0.2 s.
        hit(t, kLoop * i / kTicks, Instrument::WoodBlock, accent ? 86 : 90, accent ? 0.6 : 0.35,
            uint32_t(i + 1));
    }
    // The whirr: low-passed noise swelling four times a loop, over a soft rumble. Both repeat
    // exactly within the loop, so its end meets its start.
    std::vector<float> whirr(t.size());
    Noise noise(7);
    for (float& x : whirr)
        x = noise.next();
    lowPassLooped(whirr, 450.0);
    for (std::size_t i = 0; i < whirr.size(); ++i) {
        const double phase = 2.0 * kPi * double(i) / double(whirr.size());
        // The swell runs between 0.5 and 1.0 and peaks on the accented ticks.
        const double swell = 0.75 + 0.25 * std::cos(4.0 * phase);
        // 48 cycles in 0.8 s make a 60 Hz rumble. The multipliers of phase must stay whole
        // numbers, or the wave would jump where the loop repeats.
        whirr[i] = static_cast<float>(1.6 * swell * whirr[i] + 0.08 * std::sin(48.0 * phase));
    }
    t.add(0, whirr);
    return t;
}

}  // namespace selva::platform::effects
