#pragma once
// What the mixer really writes: SDL's disk audio driver sends the mixed stream to a file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "Screenshots.h"
#include "platform/sdl/SdlBackend.h"

namespace selva::platform::testing {

// A 440 Hz sine.
inline PcmClip tone(double seconds, int sampleRate = 44100, int channels = 1,
                    double amplitude = 12000) {
    PcmClip clip;
    clip.sampleRate = sampleRate;
    clip.channels = channels;
    const int frames = int(seconds * sampleRate);
    for (int i = 0; i < frames; ++i) {
        const auto s = int16_t(amplitude * std::sin(2.0 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(s);
    }
    return clip;
}

// Waits until the mixer has written `seconds` more of sound than when called: the mixer's own
// time, however busy the machine. False when that took over a minute (no mixer running).
inline bool mixFor(const SdlAudioBackend& audio, double seconds) {
    const double until = audio.mixedSeconds() + seconds;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (audio.mixedSeconds() < until) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The samples the mixer wrote while `play` ran on the disk driver; `skipped` when the driver is
// missing.
inline std::vector<int16_t> mixedOnDisk(const std::function<void(SdlAudioBackend&)>& play,
                                        bool& skipped) {
    TempDir dir;
    const std::string file = dir.file("mix.raw");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        SdlAudioOptions disk;
        disk.driver = "disk";
        SdlAudioBackend audio(disk);
        skipped = audio.mode() == AudioMode::Silent;
        if (!skipped) play(audio);
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> mixed;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        mixed.push_back(s);
    return mixed;
}

// The largest magnitude among `samples`.
inline int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

}  // namespace selva::platform::testing
