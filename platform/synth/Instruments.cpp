#include "platform/synth/Instruments.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/synth/Dsp.h"

namespace selva::platform {

namespace {

constexpr double kNyquistGuard = 0.45 * kSynthRate;

// Long enough for the fundamental to fall by about 40 dB; taperEnd takes the rest away.
std::size_t ringLength(double tau) {
    return secondsToSamples(4.5 * tau);
}

// Brings a ringing note smoothly to zero over its last fifth, so cutting it makes no click.
void taperEnd(std::vector<float>& out) {
    const std::size_t n = out.size() / 5;
    for (std::size_t i = 0; i < n; ++i)
        out[out.size() - n + i] *=
            static_cast<float>(0.5 + 0.5 * std::cos(kPi * double(i) / double(n)));
}

// A unit vector turning at the oscillator's frequency: sin and cos for one complex multiply
// per sample instead of a call to std::sin. Renormalised now and then so it never drifts.
class Phasor {
public:
    explicit Phasor(double hz) { setFrequency(hz); }
    void setFrequency(double hz) {
        const double w = 2.0 * kPi * hz / kSynthRate;
        stepRe_ = std::cos(w);
        stepIm_ = std::sin(w);
    }
    void advance() {
        const double re = re_ * stepRe_ - im_ * stepIm_;
        im_ = re_ * stepIm_ + im_ * stepRe_;
        re_ = re;
        if (++count_ % 1024 == 0) {
            const double norm = 1.0 / std::sqrt(re_ * re_ + im_ * im_);
            re_ *= norm;
            im_ *= norm;
        }
    }
    // The first three harmonics from the one phasor: sin 2x = 2 sin x cos x,
    // sin 3x = 3 sin x - 4 sin^3 x.
    double harmonics(double a2, double a3) const {
        return im_ + a2 * 2.0 * im_ * re_ + a3 * (3.0 * im_ - 4.0 * im_ * im_ * im_);
    }

private:
    double re_ = 1.0, im_ = 0.0;
    double stepRe_ = 1.0, stepIm_ = 0.0;
    unsigned count_ = 0;
};

// A soft noise burst, low-passed: the felt of a mallet or the flesh of a thumb.
void addThump(std::vector<float>& out, double seconds, double cutoffHz, double gain,
              uint32_t seed) {
    Noise noise(seed);
    OnePoleLowPass lp(cutoffHz);
    const std::size_t n = std::min(out.size(), secondsToSamples(seconds));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double env = std::sin(kPi * t) * (1.0 - t);
        out[i] += static_cast<float>(gain * env * lp.process(noise.next()));
    }
}

std::vector<float> marimba(double hz, double vel, uint32_t seed) {
    // Low bars ring longer; the tuned fourth partial gives the hollow wooden colour.
    const double tau = std::clamp(0.55 * std::sqrt(262.0 / hz), 0.18, 0.9);
    std::vector<float> out(ringLength(tau), 0.0f);
    addModes(out, hz, {{1.0, 1.0, tau}, {3.93, 0.28, tau * 0.14}, {9.2, 0.08, tau * 0.05}}, 0.0015,
             vel);
    addThump(out, 0.006, 1800.0, 0.25 * vel, seed);
    taperEnd(out);
    return out;
}

std::vector<float> kalimba(double hz, double vel, uint32_t seed) {
    const double tau = std::clamp(0.7 * std::sqrt(440.0 / hz), 0.3, 0.9);
    std::vector<float> out(ringLength(tau), 0.0f);
    // A second tine a hair off pitch beats slowly against the first: the shimmer.
    addModes(out, hz,
             {{1.0, 0.8, tau}, {1.004, 0.2, tau * 0.8}, {5.6, 0.22, 0.05}, {11.8, 0.06, 0.018}},
             0.001, vel);
    addThump(out, 0.004, 3000.0, 0.12 * vel, seed);
    taperEnd(out);
    return out;
}

std::vector<float> woodBlock(double hz, double vel, uint32_t seed) {
    std::vector<float> out(secondsToSamples(0.16), 0.0f);
    addModes(out, hz, {{1.0, 1.0, 0.032}, {2.57, 0.45, 0.018}, {4.3, 0.2, 0.01}}, 0.0008, vel);
    addThump(out, 0.003, 5000.0, 0.3 * vel, seed);
    return out;
}

std::vector<float> chime(double hz, double vel) {
    std::vector<float> out(ringLength(0.45), 0.0f);
    addModes(out, hz, {{1.0, 1.0, 0.45}, {2.76, 0.35, 0.2}, {5.4, 0.15, 0.08}, {8.93, 0.06, 0.04}},
             0.001, vel);
    taperEnd(out);
    return out;
}

std::vector<float> coin(double hz, double vel) {
    std::vector<float> out(secondsToSamples(0.45), 0.0f);
    addModes(out, hz, {{1.0, 1.0, 0.11}, {1.48, 0.55, 0.08}, {2.09, 0.4, 0.06}, {2.71, 0.25, 0.04}},
             0.0006, vel);
    return out;
}

std::vector<float> tom(double hz, double vel, uint32_t seed) {
    std::vector<float> out(secondsToSamples(0.55), 0.0f);
    Phasor osc(hz);
    StrikeEnvelope env(0.0, 0.002, 0.11);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSynthRate;
        // The skin is tighter just after the hit, so the pitch falls quickly to rest.
        if (i % 16 == 0) osc.setFrequency(hz * (1.0 + 0.6 * std::exp(-t / 0.03)));
        const double body = osc.harmonics(0.15, 0.0);
        osc.advance();
        out[i] = static_cast<float>(vel * env.next() * body);
    }
    addThump(out, 0.008, 2500.0, 0.35 * vel, seed);
    return out;
}

std::vector<float> shaker(double vel, uint32_t seed) {
    std::vector<float> out(secondsToSamples(0.14), 0.0f);
    Noise noise(seed);
    OnePoleHighPass hp(3500.0);
    OnePoleLowPass lp(9000.0);
    // Two swells: the seeds hit one wall of the pod and then fall back.
    StrikeEnvelope first(0.0, 0.006, 0.02), second(0.03, 0.01, 0.025);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double env = first.next() + 0.4 * second.next();
        out[i] = static_cast<float>(vel * 0.5 * env * lp.process(hp.process(noise.next())));
    }
    return out;
}

std::vector<float> bass(double hz, double vel, double length) {
    const double release = 0.12;
    std::vector<float> out(secondsToSamples(length + release), 0.0f);
    Phasor osc(hz);
    Decay pluckFade(0.15);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSynthRate;
        const double tone = osc.harmonics(0.22, 0.06);
        osc.advance();
        const double pluck = 0.65 + 0.35 * pluckFade.next();
        out[i] = static_cast<float>(vel * pluck * heldEnvelope(t, length, 0.012, release) * tone);
    }
    return out;
}

std::vector<float> panFlute(double hz, double vel, double length, uint32_t seed) {
    const double release = 0.16;
    std::vector<float> out(secondsToSamples(length + release), 0.0f);
    Noise noise(seed);
    OnePoleLowPass breathColour(std::min(hz * 3.0, 6000.0));
    OnePoleHighPass breathAir(hz * 0.7);
    Phasor osc(hz);
    Decay onset(0.04);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSynthRate;
        if (i % 32 == 0) {
            // Vibrato grows in after the attack, as a player's would; it changes slowly, so
            // retuning every 32 samples is plenty.
            const double depth = 0.006 * std::clamp((t - 0.12) / 0.25, 0.0, 1.0);
            osc.setFrequency(hz * (1.0 + depth * std::sin(2.0 * kPi * 5.2 * t)));
        }
        const double tone = osc.harmonics(0.2, 0.07);
        osc.advance();
        const double env = heldEnvelope(t, length, 0.05, release);
        const double chiff = 1.0 + 2.5 * onset.next();  // breath is loudest at the onset
        const double breath = 0.07 * chiff * breathColour.process(breathAir.process(noise.next()));
        out[i] = static_cast<float>(vel * env * (tone + breath));
    }
    return out;
}

}  // namespace

void addModes(std::vector<float>& out, double hz, const std::vector<Mode>& modes,
              double attackSeconds, double gain) {
    // Each mode is z turning and shrinking by one complex factor per sample; its imaginary
    // part is the decaying sine. All modes advance in the same pass, so their independent
    // multiplies overlap in the pipeline instead of waiting on one another.
    constexpr std::size_t kMaxModes = 8;
    std::array<double, kMaxModes> re{}, im{}, sr{}, si{};
    std::size_t count = 0;
    for (const Mode& m : modes) {
        const double f = hz * m.ratio;
        if (f >= kNyquistGuard || count == kMaxModes) continue;  // past Nyquist it would whine
        const double decay = std::exp(-1.0 / (m.tau * kSynthRate));
        const double w = 2.0 * kPi * f / kSynthRate;
        sr[count] = decay * std::cos(w);
        si[count] = decay * std::sin(w);
        re[count] = gain * m.amp;
        ++count;
    }
    const std::size_t attack =
        std::min(out.size(), std::max<std::size_t>(1, secondsToSamples(attackSeconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k < count; ++k) {
            sum += im[k];
            const double nr = re[k] * sr[k] - im[k] * si[k];
            im[k] = re[k] * si[k] + im[k] * sr[k];
            re[k] = nr;
        }
        const double ramp = i < attack ? double(i) / double(attack) : 1.0;
        out[i] += static_cast<float>(ramp * sum);
    }
}

std::vector<float> renderNote(Instrument instrument, double hz, double velocity, double length,
                              uint32_t seed) {
    switch (instrument) {
        case Instrument::Marimba:
            return marimba(hz, velocity, seed);
        case Instrument::Kalimba:
            return kalimba(hz, velocity, seed);
        case Instrument::WoodBlock:
            return woodBlock(hz, velocity, seed);
        case Instrument::Chime:
            return chime(hz, velocity);
        case Instrument::Coin:
            return coin(hz, velocity);
        case Instrument::Tom:
            return tom(hz, velocity, seed);
        case Instrument::Shaker:
            return shaker(velocity, seed);
        case Instrument::Bass:
            return bass(hz, velocity, length);
        case Instrument::PanFlute:
            return panFlute(hz, velocity, length, seed);
    }
    return {};
}

}  // namespace selva::platform
