#pragma once
// Small building blocks for the game's synthesised sounds: a mix track that can wrap around
// (for loops), a seeded noise source, envelopes, filters and the final conversion to PCM.
// Everything works in mono floats at 44100 Hz; full scale is 1.0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform {

inline constexpr int kSynthRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

inline std::size_t secondsToSamples(double seconds) {
    // Adding a half rounds correctly here: the value is positive.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(seconds * kSynthRate + 0.5);
}

double midiToHz(double midiNote);

// A mono mix. A looped track wraps whatever is added past its end back onto its start, so a
// note ringing over the loop point carries on seamlessly when the clip repeats.
class Track {
public:
    Track(std::size_t length, bool looped) : samples_(length, 0.0f), looped_(looped) {}

    // Adds `block` starting at sample `start` (which may lie past the end on a looped track).
    void add(std::size_t start, const std::vector<float>& block, float gain = 1.0f);
    void addAt(double startSeconds, const std::vector<float>& block, float gain = 1.0f) {
        add(secondsToSamples(startSeconds), block, gain);
    }

    bool looped() const { return looped_; }
    std::size_t size() const { return samples_.size(); }
    std::vector<float>& samples() { return samples_; }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::vector<float> samples_;
    bool looped_;
};

// xorshift32: our own generator, so every build and run gives the same noise.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    float next();  // uniform in [-1, 1)

private:
    uint32_t state_;
};

// One-pole filters; cheap and gentle, which is all a warm sound needs.
class OnePoleLowPass {
public:
    explicit OnePoleLowPass(double cutoffHz);
    float process(float x) {
        y_ += a_ * (x - y_);
        return y_;
    }

private:
    float a_;
    float y_ = 0.0f;
};

class OnePoleHighPass {
public:
    explicit OnePoleHighPass(double cutoffHz);
    float process(float x) {
        const float y = r_ * (y_ + x - x_);
        x_ = x;
        y_ = y;
        return y;
    }

private:
    float r_;
    float x_ = 0.0f, y_ = 0.0f;
};

// exp(-t / tau) sample by sample, by one multiply instead of a call to std::exp.
class Decay {
public:
    explicit Decay(double tau);
    double next() {
        const double v = value_;
        value_ *= factor_;
        return v;
    }

private:
    double value_ = 1.0;
    double factor_;
};

// After `delay`, a linear attack then an exponential decay: the envelope of a struck thing.
class StrikeEnvelope {
public:
    StrikeEnvelope(double delay, double attack, double decayTau);
    double next();

private:
    std::size_t delay_, attack_, i_ = 0;
    Decay decay_;
};
// Attack, sustain level and release for held notes (flute, bass); t past length + release is 0.
float heldEnvelope(double t, double length, double attack, double release);

// Lets the last `seconds` of a one-shot die away smoothly, for notes still ringing at its end.
void fadeOutTail(Track& track, double seconds);

// Filters a looped track as if it had been playing forever: one warm-up pass, then the pass
// that is kept, so the filter state at the end matches the start.
void lowPassLooped(std::vector<float>& samples, double cutoffHz);

// The last step of every clip: removes DC (a high-pass from silence for one-shots, circular for
// loops, then the mean), scales the peak to `peak` of full scale, fades a one-shot's ends so it
// cannot click, and converts to 16-bit PCM.
PcmClip finishClip(Track& track, double peak);

}  // namespace selva::platform
