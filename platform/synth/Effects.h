#pragma once
// The game's sound effects, each as an unfinished mix (Synth.cpp scales and converts them).

#include "platform/synth/Dsp.h"

namespace selva::platform::effects {

Track buttonClick();    // a small wooden tick
Track increaseLines();  // two rising kalimba notes
Track increaseBet();    // a double marimba knock with a shake
Track stopSpinning();   // a drum thunk and a clack: the reels lock
Track frogClick();      // "rib-bit"
Track badSun();         // a dull tone sinking away
Track goodSun();        // a quick bright sparkle climbing up
Track coins();          // coins counted out, one ping after another (loops)
Track reelSpin();       // a ratchet ticking over a soft whirr (loops)

}  // namespace selva::platform::effects
