#pragma once
// Measurements of a clip for the sound checks, in fractions of full scale.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform::testing {

inline double sampleAt(const PcmClip& c, std::size_t i) {
    return c.samples[i] / 32767.0;
}

inline double peakOf(const PcmClip& c) {
    double p = 0.0;
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        p = std::max(p, std::fabs(sampleAt(c, i)));
    return p;
}

inline double rmsOf(const PcmClip& c) {
    double e = 0.0;
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        e += sampleAt(c, i) * sampleAt(c, i);
    return c.samples.empty() ? 0.0 : std::sqrt(e / double(c.samples.size()));
}

inline double meanOf(const PcmClip& c) {
    double s = 0.0;
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        s += sampleAt(c, i);
    return c.samples.empty() ? 0.0 : s / double(c.samples.size());
}

// The average size of one sample-to-sample step: what "smooth" means for this clip.
inline double meanStepOf(const PcmClip& c) {
    double s = 0.0;
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        s += std::fabs(sampleAt(c, i) - sampleAt(c, i - 1));
    return c.samples.size() < 2 ? 0.0 : s / double(c.samples.size() - 1);
}

inline double loopJumpOf(const PcmClip& c) {
    return std::fabs(sampleAt(c, 0) - sampleAt(c, c.samples.size() - 1));
}

inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * 3.14159265358979323846 / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// A fingerprint of how a clip sounds: the share of its energy in log-spaced frequency bands
// (averaged over windows across the clip), followed by its loudness contour in 16 slices.
// Each half is normalised, so two clips compare by shape, not by level or length.
inline std::vector<double> fingerprintOf(const PcmClip& c) {
    constexpr std::size_t kWindow = 2048, kBands = 24, kSlices = 16, kMaxWindows = 48;
    std::vector<double> bands(kBands, 0.0);
    const std::size_t n = c.samples.size();
    const std::size_t windows = n >= kWindow ? std::min(kMaxWindows, n / kWindow) : 0;
    for (std::size_t w = 0; w < windows; ++w) {
        const std::size_t start = windows == 1 ? 0 : (n - kWindow) * w / (windows - 1);
        std::vector<std::complex<double>> a(kWindow);
        for (std::size_t i = 0; i < kWindow; ++i) {
            const double hann =
                0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * double(i) / kWindow);
            a[i] = hann * sampleAt(c, start + i);
        }
        fft(a);
        for (std::size_t k = 1; k < kWindow / 2; ++k) {
            const double hz = double(k) * c.sampleRate / double(kWindow);
            const double pos = std::log2(std::max(hz, 50.0) / 50.0) / std::log2(16000.0 / 50.0);
            const std::size_t band = std::min(kBands - 1, std::size_t(pos * kBands));
            bands[band] += std::norm(a[k]);
        }
    }
    std::vector<double> contour(kSlices, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        contour[i * kSlices / n] += sampleAt(c, i) * sampleAt(c, i);
    const auto normalise = [](std::vector<double>& v) {
        double len = 0.0;
        for (double x : v)
            len += x * x;
        len = std::sqrt(len);
        if (len > 0.0)
            for (double& x : v)
                x /= len;
    };
    for (double& x : bands)
        x = std::sqrt(x);  // amplitude, so quieter bands still count
    for (double& x : contour)
        x = std::sqrt(x);
    normalise(bands);
    normalise(contour);
    bands.insert(bands.end(), contour.begin(), contour.end());
    return bands;
}

// 0 for the same shape, up to 1 for nothing in common.
inline double fingerprintDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        dot += a[i] * b[i];
    return 1.0 - dot / 2.0;  // each half has unit length
}

}  // namespace selva::platform::testing
