// selva-synth: the game's sound synthesis on its own in a Web Worker, so the page's frames do
// not wait for the longest music. app/web-synth-worker.js answers the page's messages with it.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/synth/Synth.h"

namespace {
selva::platform::PcmClip made;
}

extern "C" {
EMSCRIPTEN_KEEPALIVE int selva_clip_count() {
    return int(selva::platform::soundClipNames().size());
}

// Makes the clip at that place of soundClipNames(); its samples stay readable until the next.
EMSCRIPTEN_KEEPALIVE const int16_t* selva_make_clip(int index) {
    const std::vector<std::string> names = selva::platform::soundClipNames();
    const std::size_t place = std::size_t(index);
    made = index >= 0 && place < names.size() ? selva::platform::synthesizeClip(names[place])
                                              : selva::platform::PcmClip{};
    return made.samples.data();
}
EMSCRIPTEN_KEEPALIVE int selva_clip_samples() {
    return int(made.samples.size());
}
EMSCRIPTEN_KEEPALIVE int selva_clip_rate() {
    return made.sampleRate;
}
EMSCRIPTEN_KEEPALIVE int selva_clip_channels() {
    return made.channels;
}
}

int main() {
    return 0;
}
