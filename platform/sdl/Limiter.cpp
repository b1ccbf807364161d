#include "platform/sdl/Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace selva::platform {

namespace {
constexpr double kReleaseSeconds = 0.15;
}

Limiter::Limiter(int sampleRate, int channels)
    : channels_(std::max(1, channels)),
      release_(float(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(1, sampleRate))))) {}

void Limiter::process(int16_t* samples, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * std::size_t(channels_);
        int peak = 0;
        for (int c = 0; c < channels_; ++c)
            peak = std::max(peak, std::abs(int(frame[c])));
        // The gain comes down in the frame that needs it (no frame passes the ceiling) and goes
        // back up over a fraction of a second, so a loud hit does not pump.
        gain_ = std::min(1.0f, gain_ + (1.0f - gain_) * release_ + 1e-6f);
        if (float(peak) * gain_ > float(kCeiling)) gain_ = float(kCeiling) / float(peak);
        if (gain_ >= 1.0f) continue;
        for (int c = 0; c < channels_; ++c)
            frame[c] = int16_t(std::lround(float(frame[c]) * gain_));
    }
}

}  // namespace selva::platform
