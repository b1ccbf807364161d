#include "platform/synth/BonusEffects.h"

#include <cmath>

#include "platform/synth/Instruments.h"

namespace selva::platform::effects {

namespace {

void hit(Track& track, double at, Instrument instrument, double midi, double velocity,
         uint32_t seed) {
    track.addAt(at, renderNote(instrument, midiToHz(midi), velocity, 0.0, seed));
}

}  // namespace

Track wheelTurn() {
    // The pointer clicks over the pegs: 18 a second at first, slowing along a curve so the last
    // click falls just before the wheel stops at 2 s, then a heavier clack as it settles.
    constexpr double kStop = 2.0;
    Track t(secondsToSamples(kStop + 0.35), false);
    double at = 0.0, gap = 1.0 / 18.0;
    uint32_t seed = 1;
    while (at < kStop - 0.05) {
        const double k = at / kStop;
        hit(t, at, Instrument::WoodBlock, 93 - 4 * k, 0.55 + 0.2 * (seed % 2), seed);
        ++seed;
        at += gap;
        gap *= 1.045;
    }
    hit(t, kStop - 0.02, Instrument::WoodBlock, 81, 1.0, 99);
    hit(t, kStop - 0.02, Instrument::Marimba, 57, 0.5, 98);
    fadeOutTail(t, 0.2);
    return t;
}

Track diceRoll() {
    // Rattling knocks at uneven gaps while the die falls (about a second), then it lands.
    constexpr double kFall = 1.0;
    Track t(secondsToSamples(kFall + 0.45), false);
    Noise jitter(11);
    double at = 0.0;
    uint32_t seed = 3;
    while (at < kFall - 0.06) {
        const double midi = 74 + 6 * (0.5 + 0.5 * jitter.next());
        hit(t, at, Instrument::WoodBlock, midi, 0.3 + 0.2 * (0.5 + 0.5 * jitter.next()), seed++);
        hit(t, at + 0.004, Instrument::Shaker, 60, 0.25, seed++);
        at += 0.055 + 0.03 * (0.5 + 0.5 * jitter.next());
    }
    hit(t, kFall, Instrument::Tom, 50, 1.0, 50);
    hit(t, kFall, Instrument::WoodBlock, 70, 0.9, 51);
    hit(t, kFall + 0.09, Instrument::WoodBlock, 76, 0.35, 52);  // a small bounce
    fadeOutTail(t, 0.2);
    return t;
}

Track jaguarPaws() {
    // One stride of a gallop every 0.4 s: three quick paw thuds and a gap, over a breath that
    // swells once a stride. Everything repeats within the loop, so its end meets its start.
    constexpr double kStride = 0.4;
    Track t(secondsToSamples(kStride * 2), true);
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < 3; ++p)
            hit(t, kStride * s + 0.07 * p, Instrument::Tom, 36 + 2 * p, p == 0 ? 0.9 : 0.6,
                uint32_t(10 * s + p + 1));
    std::vector<float> breath(t.size());
    Noise noise(5);
    for (float& x : breath)
        x = noise.next();
    lowPassLooped(breath, 900.0);
    for (std::size_t i = 0; i < breath.size(); ++i) {
        const double phase = 2.0 * kPi * double(i) / double(breath.size());
        const double swell = 0.5 - 0.5 * std::cos(2.0 * phase);  // two breaths a loop
        breath[i] = static_cast<float>(0.35 * swell * swell * breath[i]);
    }
    t.add(0, breath);
    return t;
}

}  // namespace selva::platform::effects
