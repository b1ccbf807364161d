/*
 * Mixes blocks of samples into a track, shapes them with filters and envelopes, and turns the
 * finished track into 16-bit PCM. The filter and envelope objects carry state from sample to
 * sample, so each sound needs its own and must step it once per sample. Loops and one-shots part
 * ways here: a loop wraps and is filtered circularly, while a one-shot is cut at its end and
 * faded. finishClip works on the track's own samples, so it comes after all mixing.
 */
#include "platform/synth/Dsp.h"

#include <algorithm>
#include <cmath>

namespace selva::platform {

namespace {

constexpr double kDcCutoffHz = 18.0;
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.02;

float onePoleCoefficient(double cutoffHz) {
    return static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoffHz / kSynthRate));
}

// The first pass discards its output and just leaves the filter in the state it has at the loop's
// end, so the kept pass starts without a jump.
void highPassLooped(std::vector<float>& s, double cutoffHz) {
    OnePoleHighPass hp(cutoffHz);
    for (float x : s)
        hp.process(x);
    for (float& x : s)
        x = hp.process(x);
}

void highPassFromSilence(std::vector<float>& s, double cutoffHz) {
    OnePoleHighPass hp(cutoffHz);
    for (float& x : s)
        x = hp.process(x);
}

void removeMean(std::vector<float>& s) {
    if (s.empty()) return;
    double sum = 0.0;
    for (float x : s)
        sum += x;
    const float mean = static_cast<float>(sum / double(s.size()));
    for (float& x : s)
        x -= mean;
}

// Raised-cosine ramps: smooth in value and slope, so no click at either end.
void fadeEnds(std::vector<float>& s) {
    // Each ramp is capped at half the clip so the two cannot overlap: 100 samples get 50 and 50
    // instead of 88 and 882.
    const std::size_t in = std::min(secondsToSamples(kFadeInSeconds), s.size() / 2);
    const std::size_t out = std::min(secondsToSamples(kFadeOutSeconds), s.size() / 2);
    for (std::size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * double(i) / double(in)));
    for (std::size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(kPi * double(i) / double(out)));
}

}  // namespace

double midiToHz(double midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

// On a one-shot, whatever falls past the end is dropped.
void Track::add(std::size_t start, const std::vector<float>& block, float gain) {
    const std::size_t n = samples_.size();
    if (n == 0) return;
    if (!looped_) {
        for (std::size_t i = 0; i < block.size() && start + i < n; ++i)
            samples_[start + i] += gain * block[i];
        return;
    }
    // Contiguous runs between wrap points keep the inner loop free of a modulo.
    std::size_t pos = start % n;
    // A block may wrap more than once. With n = 10, start 12 and 15 samples, 8 go to positions 2-9
    // and the other 7 to 0-6.
    std::size_t i = 0;
    while (i < block.size()) {
        const std::size_t run = std::min(block.size() - i, n - pos);
        for (std::size_t k = 0; k < run; ++k)
            samples_[pos + k] += gain * block[i + k];
        i += run;
        pos = 0;
    }
}

// A nonzero state never turns into zero under these steps. Zero would stay zero, which is why the
// constructor replaces a zero seed.
float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(double(state_) / 2147483648.0 - 1.0);
}

OnePoleLowPass::OnePoleLowPass(double cutoffHz) : a_(onePoleCoefficient(cutoffHz)) {}

OnePoleHighPass::OnePoleHighPass(double cutoffHz)
    : r_(static_cast<float>(std::exp(-2.0 * kPi * cutoffHz / kSynthRate))) {}

Decay::Decay(double tau) : factor_(std::exp(-1.0 / (tau * kSynthRate))) {}

StrikeEnvelope::StrikeEnvelope(double delay, double attack, double decayTau)
    : delay_(secondsToSamples(delay)),
      attack_(std::max<std::size_t>(1, secondsToSamples(attack))),
      decay_(decayTau) {}

// The decay is not stepped until the attack is over, so it starts from its full 1.0. With no delay
// and an attack of 4 samples the values run 0, 0.25, 0.5, 0.75, 1.0 and then fall.
double StrikeEnvelope::next() {
    const std::size_t i = i_++;
    if (i < delay_) return 0.0;
    if (i - delay_ < attack_) return double(i - delay_) / double(attack_);
    return decay_.next();
}

float heldEnvelope(double t, double length, double attack, double release) {
    if (t < 0.0) return 0.0f;
    const double rise = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    if (t <= length) return static_cast<float>(rise);
    const double r = t - length;
    if (r >= release) return 0.0f;
    // Multiplying by rise avoids a jump when the note is released before its attack has finished.
    return static_cast<float>(rise * (0.5 + 0.5 * std::cos(kPi * r / release)));
}

void fadeOutTail(Track& track, double seconds) {
    std::vector<float>& s = track.samples();
    const std::size_t n = std::min(secondsToSamples(seconds), s.size());
    for (std::size_t i = 0; i < n; ++i)
        s[s.size() - n + i] *=
            static_cast<float>(0.5 + 0.5 * std::cos(kPi * double(i) / double(n)));
}

void lowPassLooped(std::vector<float>& s, double cutoffHz) {
    OnePoleLowPass lp(cutoffHz);
    for (float x : s)
        lp.process(x);
    for (float& x : s)
        x = lp.process(x);
}

PcmClip finishClip(Track& track, double peak) {
    std::vector<float>& s = track.samples();
    if (track.looped()) {
        highPassLooped(s, kDcCutoffHz);
        removeMean(s);
    } else {
        // The mean goes before the fades, since subtracting it afterwards would lift the silent
        // ends off zero.
        highPassFromSilence(s, kDcCutoffHz);
        removeMean(s);
        fadeEnds(s);
    }
    // The peak is measured after filtering and fading, so the gain fits what is really kept. A
    // peak of 0.9 puts the loudest sample near 29490; a silent track gets gain 0 instead of a
    // division by zero.
    float maxAbs = 0.0f;
    for (float x : s)
        maxAbs = std::max(maxAbs, std::fabs(x));
    const double gain = maxAbs > 0.0f ? peak / maxAbs : 0.0;

    PcmClip clip;
    clip.sampleRate = kSynthRate;
    clip.channels = 1;
    clip.samples.reserve(s.size());
    for (float x : s) {
        const double v = std::clamp(double(x) * gain * 32767.0, -32767.0, 32767.0);
        clip.samples.push_back(static_cast<int16_t>(std::lround(v)));
    }
    return clip;
}

}  // namespace selva::platform
