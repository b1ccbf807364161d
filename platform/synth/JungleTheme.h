#pragma once
// The quiet looping theme of the menu and the table: "jungleTheme".

#include "platform/synth/Score.h"

namespace selva::platform {

// Sixteen bars in A dorian, written to loop: kalimba ripples over a soft bass and hand drum,
// a pan-flute tune that comes and goes, and a bird call now and then.
Score jungleThemeScore();

// The theme rendered as a seamless loop.
Track jungleTheme();

}  // namespace selva::platform
