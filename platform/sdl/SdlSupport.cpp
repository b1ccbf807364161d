/*
 * Sends a message to the given log or to standard error, and turns colour channels into bytes.
 */
#include "platform/sdl/SdlSupport.h"

#include <cmath>
#include <cstdio>

namespace selva::platform::sdl {

void report(const BackendLog& log, const std::string& line) {
    if (log) {
        log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

Uint8 toByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also catches NaN
    if (channel >= 1.0f) return 255;
    // Rounds to nearest: 0.5 becomes 127.5, stored as 128.
    return Uint8(std::lround(channel * 255.0f));
}

}  // namespace selva::platform::sdl
