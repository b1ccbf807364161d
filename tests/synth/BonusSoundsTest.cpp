// The bonus screens' sounds must tell the player what happened without a look: a good sun
// sparkles upwards, a bad sun sinks, a frog croaks twice, coins ring out one after another;
// the wheel's ratchet slows to its stop and the die lands with a knock.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/synth/Synth.h"
#include "tests/synth/ClipAnalysis.h"

namespace selva::platform {
namespace {

using namespace selva::platform::testing;

const PcmClip& clip(const std::string& name) {
    static std::map<std::string, PcmClip> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, synthesizeClip(name)).first;
    return it->second;
}

constexpr std::size_t kWindow = 4096;

// The magnitude spectrum of a Hann window starting at `seconds`.
std::vector<double> spectrumAt(const PcmClip& c, double seconds) {
    std::vector<std::complex<double>> a(kWindow);
    const std::size_t start = std::size_t(seconds * c.sampleRate);
    for (std::size_t i = 0; i < kWindow && start + i < c.samples.size(); ++i)
        a[i] = (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * double(i) / kWindow)) *
               sampleAt(c, start + i);
    fft(a);
    std::vector<double> mag(kWindow / 2);
    for (std::size_t k = 0; k < mag.size(); ++k)
        mag[k] = std::abs(a[k]);
    return mag;
}

double binHz(const PcmClip& c, std::size_t k) {
    return double(k) * c.sampleRate / double(kWindow);
}

// The strongest frequency above 80 Hz in the window at `seconds`.
double dominantHz(const PcmClip& c, double seconds) {
    const auto mag = spectrumAt(c, seconds);
    std::size_t best = 8;
    for (std::size_t k = 8; k < mag.size(); ++k)
        if (mag[k] > mag[best]) best = k;
    return binHz(c, best);
}

// Where the sound's weight lies, averaged over the whole clip.
double centroidHz(const PcmClip& c) {
    double weighted = 0.0, total = 0.0;
    for (double at = 0.0; at + double(kWindow) / c.sampleRate <= c.seconds(); at += 0.05) {
        const auto mag = spectrumAt(c, at);
        for (std::size_t k = 1; k < mag.size(); ++k) {
            weighted += binHz(c, k) * mag[k] * mag[k];
            total += mag[k] * mag[k];
        }
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The times the loudness (in 5 ms frames) jumps up: a fresh strike, not the ring of the last.
std::vector<double> onsetsOf(const PcmClip& c) {
    const std::size_t frame = std::size_t(c.sampleRate) / 200;
    std::vector<double> env;
    for (std::size_t i = 0; i + frame <= c.samples.size(); i += frame) {
        double e = 0.0;
        for (std::size_t j = 0; j < frame; ++j)
            e = std::max(e, std::fabs(sampleAt(c, i + j)));
        env.push_back(e);
    }
    std::vector<double> out;
    for (std::size_t i = 1; i < env.size(); ++i) {
        const double before =
            *std::max_element(env.begin() + long(i > 4 ? i - 4 : 0), env.begin() + long(i));
        if (env[i] > 0.1 && env[i] > 1.5 * before) {
            if (out.empty() || double(i) / 200.0 - out.back() > 0.02)
                out.push_back(double(i) / 200.0);
        }
    }
    return out;
}

// Stretches of sound between silences, heard through 24 ms windows: smooth enough that a
// croak's throat pulses count as one stretch.
int burstsOf(const PcmClip& c) {
    const std::size_t window = std::size_t(c.sampleRate) * 24 / 1000, hop = window / 4;
    std::vector<double> rms;
    for (std::size_t i = 0; i + window <= c.samples.size(); i += hop) {
        double e = 0.0;
        for (std::size_t j = 0; j < window; ++j)
            e += sampleAt(c, i + j) * sampleAt(c, i + j);
        rms.push_back(std::sqrt(e / double(window)));
    }
    const double top = *std::max_element(rms.begin(), rms.end());
    int bursts = 0;
    bool on = false;
    for (double r : rms) {
        if (!on && r > 0.3 * top) ++bursts, on = true;
        if (on && r < 0.1 * top) on = false;
    }
    return bursts;
}

TEST(BonusSounds, GoodSunClimbsAndSparkles) {
    const PcmClip& c = clip("goodSun");
    EXPECT_GT(dominantHz(c, 0.12), dominantHz(c, 0.0));
    EXPECT_GT(centroidHz(c), 1500.0);
}

TEST(BonusSounds, BadSunSinksLowAndDull) {
    const PcmClip& c = clip("badSun");
    EXPECT_GT(dominantHz(c, 0.05), 1.5 * dominantHz(c, 0.8)) << "it must fall clearly";
    EXPECT_LT(centroidHz(c), 900.0);
}

TEST(BonusSounds, FrogCroaksTwiceOnALowBuzz) {
    const PcmClip& c = clip("clickFrogBonus2");
    EXPECT_EQ(burstsOf(c), 2) << "rib, bit";
    EXPECT_GT(dominantHz(c, 0.0), 150.0);
    EXPECT_LT(dominantHz(c, 0.0), 700.0);
}

TEST(BonusSounds, CoinsRingOutOneAfterAnotherHighUp) {
    const PcmClip& c = clip("coins");
    EXPECT_GE(onsetsOf(c).size(), 6u);
    EXPECT_GT(centroidHz(c), 2500.0);
}

TEST(BonusSounds, TheWheelsRatchetSlowsToItsStopAtTwoSeconds) {
    const auto onsets = onsetsOf(clip("wheelTurn"));
    ASSERT_GE(onsets.size(), 12u);
    const std::size_t half = onsets.size() / 2;
    const double early = (onsets[half] - onsets[0]) / double(half);
    const double late = (onsets.back() - onsets[half]) / double(onsets.size() - 1 - half);
    EXPECT_GT(late, 1.3 * early) << "the clicks must slow down";
    EXPECT_NEAR(onsets.back(), 2.0, 0.06) << "the last clack is the wheel stopping";
}

TEST(BonusSounds, TheDieRattlesThenLandsWithItsLoudestKnock) {
    const PcmClip& c = clip("diceRoll");
    EXPECT_GE(onsetsOf(c).size(), 6u);
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        if (std::abs(c.samples[i]) > std::abs(c.samples[loudest])) loudest = i;
    EXPECT_NEAR(double(loudest) / c.sampleRate, 1.0, 0.06);
}

TEST(BonusSounds, ThePickAndAwardSoundsAreFarApart) {
    // Stricter than the check over all clips: these four answer the player's own clicks.
    const char* names[] = {"goodSun",   "badSun",   "clickFrogBonus2", "coins",
                           "wheelTurn", "diceRoll", "jaguarPaws"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        for (std::size_t j = i + 1; j < std::size(names); ++j)
            EXPECT_GT(
                fingerprintDistance(fingerprintOf(clip(names[i])), fingerprintOf(clip(names[j]))),
                0.1)
                << names[i] << " and " << names[j];
}

}  // namespace
}  // namespace selva::platform
