#pragma once
// Sound clips converted to the device's format (rate, channels, sample size) a piece at a time.
// A whole-clip SDL_ConvertAudio needs room for its widest step at once: four times the clip for
// mono 16-bit into stereo (SDL goes through 32-bit floats), more with a change of rate. For the
// jungle theme that is some 15 MB held for a moment; a browser page's memory never gives back
// what it once grew to, so that moment would be paid for as long as the page stays open.

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/Backend.h"

namespace selva::platform::sdl {

// Frames of the clip converted in one piece: a fraction of a second, a few hundred KB of room.
inline constexpr std::size_t kClipPieceFrames = 16384;

struct ConvertedClip {
    bool ok = false;               // false: SDL could not convert (SDL_GetError says why)
    std::vector<Uint8> pcm;        // whole frames in the device's format, no spare room
    std::size_t workingBytes = 0;  // the most held besides `pcm` at any one time, by this call
};

// `source` in the device's `format`, `channels` and `rate`; the same bytes as one
// SDL_ConvertAudio of the whole clip where the rate stays.
ConvertedClip convertClip(const PcmClip& source, SDL_AudioFormat format, int channels, int rate,
                          std::size_t pieceFrames = kClipPieceFrames);

}  // namespace selva::platform::sdl
