#include "platform/sdl/ClipConversion.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace selva::platform::sdl {

namespace {

struct StreamFree {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Moves what the stream has ready to the end of `out`.
bool drain(SDL_AudioStream* stream, std::vector<Uint8>& out) {
    const int ready = SDL_AudioStreamAvailable(stream);
    if (ready <= 0) return true;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(ready));
    const int got = SDL_AudioStreamGet(stream, out.data() + at, ready);
    if (got < 0) return false;
    out.resize(at + std::size_t(got));
    return true;
}

}  // namespace

ConvertedClip convertClip(const PcmClip& source, SDL_AudioFormat format, int channels, int rate,
                          std::size_t pieceFrames) {
    ConvertedClip result;
    if (source.channels < 1 || source.sampleRate < 1 || channels < 1 || rate < 1) {
        SDL_SetError("a clip of %d channels at %d Hz", source.channels, source.sampleRate);
        return result;
    }
    std::unique_ptr<SDL_AudioStream, StreamFree> stream(SDL_NewAudioStream(
        AUDIO_S16SYS, Uint8(source.channels), source.sampleRate, format, Uint8(channels), rate));
    if (!stream) return result;
    const std::size_t inChannels = std::size_t(source.channels);
    const std::size_t frames = source.samples.size() / inChannels;
    const std::size_t outFrameBytes =
        std::size_t(SDL_AUDIO_BITSIZE(format) / 8) * std::size_t(channels);
    // Room for the whole result at once: growing by doubling would hold two copies of it. A
    // change of rate makes about as many frames as the ratio says; exactly as many otherwise.
    const bool resampled = rate != source.sampleRate;
    const std::size_t expected =
        resampled ? std::size_t(double(frames) * double(rate) / double(source.sampleRate)) + 64
                  : frames;
    result.pcm.reserve(expected * outFrameBytes);
    pieceFrames = std::max<std::size_t>(pieceFrames, 1);
    for (std::size_t start = 0; start < frames; start += pieceFrames) {
        const std::size_t n = std::min(pieceFrames, frames - start);
        const std::size_t bytes = n * inChannels * sizeof(int16_t);
        if (SDL_AudioStreamPut(stream.get(), source.samples.data() + start * inChannels,
                               int(bytes)) != 0)
            return result;
        result.workingBytes =
            std::max(result.workingBytes,
                     bytes + std::size_t(std::max(0, SDL_AudioStreamAvailable(stream.get()))));
        if (!drain(stream.get(), result.pcm)) return result;
    }
    if (resampled) {
        // The resampler holds back the clip's last frames for its right-hand filter, and a flush
        // gives them back only when its staging was part-filled: silence pushes them out, and the
        // clip is cut to the length of one conversion of the whole.
        const std::vector<int16_t> silence(kClipPieceFrames * inChannels, 0);
        if (SDL_AudioStreamPut(stream.get(), silence.data(),
                               int(silence.size() * sizeof(int16_t))) != 0)
            return result;
    }
    if (SDL_AudioStreamFlush(stream.get()) != 0 || !drain(stream.get(), result.pcm)) return result;
    const std::size_t keep =
        resampled ? std::min(result.pcm.size() / outFrameBytes,
                             std::size_t(double(frames) * double(rate) / double(source.sampleRate)))
                  : result.pcm.size() / outFrameBytes;
    result.pcm.resize(keep * outFrameBytes);
    // The clip keeps only what it plays; after a change of rate that is one copy of the result.
    if (result.pcm.capacity() != result.pcm.size()) result.pcm.shrink_to_fit();
    result.ok = true;
    return result;
}

}  // namespace selva::platform::sdl
