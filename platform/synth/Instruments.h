#pragma once
// The game's little orchestra: each function renders one note, from silence to silence, as a
// block of mono samples to add into a Track. Struck and plucked sounds are sums of decaying
// modes (cheap: one complex multiply per mode and sample); held sounds have an envelope.

#include <cstdint>
#include <vector>

namespace selva::platform {

enum class Instrument {
    Marimba,    // warm wooden bar
    Kalimba,    // thumb piano pluck, slightly shimmering
    WoodBlock,  // short wooden knock; the pitch sets its size
    Chime,      // small bright bell for sparkles
    Coin,       // metallic ping
    Tom,        // hand drum with a falling pitch
    Shaker,     // seed-pod rattle; pitch ignored
    Bass,       // soft round bass, held
    PanFlute,   // breathy lead, held, with vibrato
};

// `hz` is the pitch, `velocity` 0..1, `length` the held time in seconds (struck instruments
// ring out on their own and ignore it). `seed` varies the noise parts between notes.
std::vector<float> renderNote(Instrument instrument, double hz, double velocity, double length,
                              uint32_t seed);

// One decaying sine mode: a partial at hz * ratio with amplitude amp and decay time tau.
struct Mode {
    double ratio, amp, tau;
};

// Adds decaying modes, each starting at phase 0, with a short linear attack.
void addModes(std::vector<float>& out, double hz, const std::vector<Mode>& modes,
              double attackSeconds, double gain);

}  // namespace selva::platform
