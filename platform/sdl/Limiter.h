#pragma once
// The last stage of the mix: the voices are summed with headroom (each at half its level), and
// what still comes near full scale is turned down at once and let back up slowly, so stacked
// sounds get louder without ever clipping. Works on interleaved signed 16-bit frames.

#include <cstddef>
#include <cstdint>

namespace selva::platform {

class Limiter {
public:
    // The level each voice is mixed at, before the limiter.
    static constexpr float kHeadroom = 0.5f;
    // No frame leaves louder than this (about -1 dB of full scale).
    static constexpr int kCeiling = 29200;

    Limiter(int sampleRate, int channels);
    // Limits `frames` interleaved frames in place.
    void process(int16_t* samples, std::size_t frames);
    float gain() const { return gain_; }
    int channels() const { return channels_; }

private:
    int channels_;
    float release_;  // how much of the way back to full gain each frame goes
    float gain_ = 1.0f;
};

}  // namespace selva::platform
