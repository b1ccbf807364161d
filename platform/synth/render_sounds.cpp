// selva-render-sounds OUTDIR: every game sound as OUTDIR/<name>.wav and OUTDIR/<name>.png, and
// for the loops also <name>-twice.wav, to hear the seam. Prints the synthesis time per clip.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/synth/ClipFiles.h"
#include "platform/synth/Synth.h"

namespace {

using namespace selva::platform;

constexpr int kPictureWidth = 1000;
constexpr int kPictureHeight = 240;

// Samples are widened to int before abs, so -32768 becomes 32768 without overflow and reads as
// just over 1.0. An empty clip gives 0.
double peakOf(const PcmClip& clip) {
    int peak = 0;
    for (int16_t s : clip.samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak / 32767.0;
}

// Each write happens only if the ones before it succeeded, so a false result can leave the earlier
// files of this clip on disk.
bool writeClip(const std::filesystem::path& dir, const std::string& name, const PcmClip& clip) {
    bool ok = writeBytes((dir / (name + ".wav")).string(), encodeWav(clip));
    ok = ok && writeBytes((dir / (name + ".png")).string(),
                          encodePng(kPictureWidth, kPictureHeight,
                                    drawWaveform(clip, kPictureWidth, kPictureHeight)));
    if (ok && isLoopedClip(name)) {
        PcmClip twice = clip;
        // The second round is copied from clip, not from twice: a vector must not insert a range
        // of its own elements.
        twice.samples.insert(twice.samples.end(), clip.samples.begin(), clip.samples.end());
        ok = writeBytes((dir / (name + "-twice.wav")).string(), encodeWav(twice));
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists. Asking for --help exits
    // with 0, a wrong number of arguments with 2.
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: selva-render-sounds OUTDIR\n");
        return argc == 2 ? 0 : 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // With the error code passed in, a failure is reported below rather than thrown; a directory
    // that already exists is no error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    double totalMs = 0.0;
    std::printf("%-24s %8s %6s %5s %9s\n", "clip", "seconds", "peak", "loop", "synth ms");
    for (const std::string& name : soundClipNames()) {
        // Only the synthesis lies between the two clock readings; measuring the peak and writing
        // the files are not counted.
        const auto start = std::chrono::steady_clock::now();
        const PcmClip clip = synthesizeClip(name);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        totalMs += ms;
        std::printf("%-24s %8.3f %6.3f %5s %9.2f\n", name.c_str(), clip.seconds(), peakOf(clip),
                    isLoopedClip(name) ? "yes" : "no", ms);
        // The first clip that cannot be written ends the run, and the total is not printed.
        if (!writeClip(dir, name, clip)) {
            std::fprintf(stderr, "cannot write %s into %s\n", name.c_str(), dir.string().c_str());
            return 1;
        }
    }
    std::printf("total synthesis: %.1f ms\n", totalMs);
    return 0;
}
