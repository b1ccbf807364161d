// Clips converted to the device's format a piece at a time: the same sound as one conversion of
// the whole clip, in working room that does not grow with the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DiskMix.h"
#include "platform/sdl/ClipConversion.h"

namespace selva::platform::sdl {
namespace {

using testing::tone;

// The reference: SDL's own conversion of the whole clip in one buffer.
std::vector<Uint8> wholeConversion(const PcmClip& source, SDL_AudioFormat format, int channels,
                                   int rate) {
    SDL_AudioCVT cvt;
    EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(source.channels), source.sampleRate,
                                format, Uint8(channels), rate),
              0);
    const std::size_t bytes = source.samples.size() * sizeof(int16_t);
    std::vector<Uint8> buffer(bytes * std::size_t(cvt.len_mult));
    std::memcpy(buffer.data(), source.samples.data(), bytes);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (cvt.needed) {
        EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
    }
    buffer.resize(cvt.needed ? std::size_t(cvt.len_cvt) : bytes);
    const std::size_t frame = std::size_t(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    buffer.resize(buffer.size() - buffer.size() % frame);
    return buffer;
}

// The largest difference of two converted clips, in steps of 16-bit sound.
double largestStep(const std::vector<Uint8>& a, const std::vector<Uint8>& b,
                   SDL_AudioFormat format) {
    double most = 0;
    if (format == AUDIO_F32SYS) {
        for (std::size_t i = 0; i + 4 <= std::min(a.size(), b.size()); i += 4) {
            float x, y;
            std::memcpy(&x, &a[i], 4);
            std::memcpy(&y, &b[i], 4);
            most = std::max(most, std::abs(double(x) - double(y)) * 32768.0);
        }
    } else {
        for (std::size_t i = 0; i + 2 <= std::min(a.size(), b.size()); i += 2) {
            int16_t x, y;
            std::memcpy(&x, &a[i], 2);
            std::memcpy(&y, &b[i], 2);
            most = std::max(most, std::abs(double(x) - double(y)));
        }
    }
    return most;
}

// A tone with a click in it, so a piece put out of place or twice would show.
PcmClip marked(double seconds, int rate, int channels) {
    PcmClip clip = tone(seconds, rate, channels);
    for (std::size_t i = 1000; i < clip.samples.size(); i += 7919)
        clip.samples[i] = int16_t(-clip.samples[i] / 2 + 3001);
    return clip;
}

TEST(ClipConversion, KeepsTheRateToTheSameBytesAsOneWholeConversion) {
    const struct {
        int sourceRate, sourceChannels;
        SDL_AudioFormat format;
        int channels;
        std::size_t pieceFrames;
        bool sameBytes;  // else within a step: SDL's wide converters round a little otherwise
                         // than its one-sample ones, which take the pieces' odd ends
    } cases[] = {{44100, 1, AUDIO_S16SYS, 2, kClipPieceFrames, true},  // the game's, a device
                 {44100, 1, AUDIO_F32SYS, 2, kClipPieceFrames, true},  // a device of floats
                 {44100, 2, AUDIO_S16SYS, 1, 1000, false},             // odd pieces
                 {22050, 1, AUDIO_S16SYS, 2, 1, false}};               // a frame at a time
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sourceRate << " Hz x" << c.sourceChannels << " to " << c.channels
                     << " channels, format " << c.format << ", pieces of " << c.pieceFrames);
        const PcmClip source =
            marked(c.pieceFrames == 1 ? 0.05 : 3.1, c.sourceRate, c.sourceChannels);
        const ConvertedClip converted =
            convertClip(source, c.format, c.channels, c.sourceRate, c.pieceFrames);
        ASSERT_TRUE(converted.ok) << SDL_GetError();
        const std::vector<Uint8> whole =
            wholeConversion(source, c.format, c.channels, c.sourceRate);
        ASSERT_EQ(converted.pcm.size(), whole.size());
        if (c.sameBytes) {
            EXPECT_TRUE(converted.pcm == whole);
        }
        EXPECT_LE(largestStep(converted.pcm, whole, c.format), 1.0);
        EXPECT_EQ(converted.pcm.capacity(), converted.pcm.size());
    }
}

TEST(ClipConversion, AChangeOfRateSoundsAsTheWholeConversionDoes) {
    const PcmClip source = marked(2.0, 22050, 1);
    const ConvertedClip converted = convertClip(source, AUDIO_S16SYS, 2, 48000);
    ASSERT_TRUE(converted.ok) << SDL_GetError();
    const std::vector<Uint8> whole = wholeConversion(source, AUDIO_S16SYS, 2, 48000);
    const std::size_t frames = converted.pcm.size() / 4, wholeFrames = whole.size() / 4;
    EXPECT_EQ(frames, wholeFrames);
    // Sample for sample near the whole conversion, away from the two ends: SDL's streaming
    // resampler lands a fraction of a sample (some microseconds) from its one-off one, while a
    // frame put out of place would differ by 600 and more on this tone.
    const auto* a = reinterpret_cast<const int16_t*>(converted.pcm.data());
    const auto* b = reinterpret_cast<const int16_t*>(whole.data());
    double difference = 0;
    std::size_t compared = 0;
    for (std::size_t i = 2000; i + 2000 < std::min(frames, wholeFrames) * 2; ++i, ++compared)
        difference += std::abs(int(a[i]) - int(b[i]));
    ASSERT_GT(compared, 0u);
    EXPECT_LT(difference / double(compared), 300.0) << "of a tone 12000 high";
}

TEST(ClipConversion, ItsWorkingRoomDoesNotGrowWithTheClip) {
    const ConvertedClip shortClip = convertClip(tone(1.0), AUDIO_S16SYS, 2, 44100);
    const ConvertedClip longClip = convertClip(tone(60.0), AUDIO_S16SYS, 2, 44100);
    ASSERT_TRUE(shortClip.ok && longClip.ok) << SDL_GetError();
    EXPECT_EQ(longClip.pcm.size(), 60u * 44100 * 2 * sizeof(int16_t));
    EXPECT_EQ(longClip.workingBytes, shortClip.workingBytes);
    // A piece in and its converted frames out: a few hundred KB, where the whole clip's
    // conversion would have held four times the clip's 5 MB.
    EXPECT_LE(longClip.workingBytes, kClipPieceFrames * (2 + 4));
}

TEST(ClipConversion, AnEmptyClipIsEmptyAndAnUnusableOneIsRefused) {
    PcmClip empty;
    const ConvertedClip none = convertClip(empty, AUDIO_S16SYS, 2, 44100);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.pcm.empty());
    PcmClip broken = tone(0.1);
    broken.channels = 0;
    EXPECT_FALSE(convertClip(broken, AUDIO_S16SYS, 2, 44100).ok);
}

}  // namespace
}  // namespace selva::platform::sdl
