#pragma once
// Written by tools/art/glyphs.py from its outlines, the ones the bonus pictures are drawn
// with too: edit them there and run it, not this file.

#include <array>

namespace selva::table {

// Digits 0 to 9 as round strokes in a 10 x 16 box, y down.
inline constexpr std::array<const char*, 10> kDigitGlyphs = {
    "M5 1 C0.6 1 0.6 15 5 15 C9.4 15 9.4 1 5 1 Z",
    "M2.2 4.2 L5.6 1 L5.6 15 M2.4 15 L8.6 15",
    "M1.4 4.6 C1.4 0 8.6 0 8.6 4.6 C8.6 8.4 1.4 10.6 1.4 15 L8.8 15",
    "M1.6 2.2 C3.6 0.4 8.4 0.4 8.4 4 C8.4 6.6 6.2 7.6 4 7.6 C6.8 7.6 8.9 9.2 8.9 11.6 C8.9 15.8 "
    "3.2 16 1.2 13.8",
    "M6.8 15 L6.8 1 L1 10.6 L9.4 10.6",
    "M8.6 1 L2.6 1 L1.9 7.2 C3 6.3 4.3 6 5.5 6 C7.9 6 9 8.1 9 10.5 C9 15.6 3.2 16 1.2 13.6",
    "M8 1.6 C4.2 0.3 1.2 3.6 1.2 9.4 C1.2 13.1 3 15 5.2 15 C7.5 15 8.8 13.2 8.8 10.8 C8.8 8.3 7.2 "
    "6.8 5.2 6.8 C3.1 6.8 1.6 8.4 1.3 10",
    "M1.2 1 L8.8 1 L3.9 15",
    "M5 7.6 C1.4 7.6 1.6 1 5 1 C8.4 1 8.6 7.6 5 7.6 C0.8 7.6 0.8 15 5 15 C9.2 15 9.2 7.6 5 7.6 Z",
    "M8.7 6.4 C8.3 8 6.9 9.2 4.8 9.2 C2.7 9.2 1.2 7.7 1.2 5.2 C1.2 2.7 2.7 1 4.8 1 C7.1 1 8.8 3 "
    "8.8 6.6 C8.8 12 6.1 15.6 2 14.6",
};

}  // namespace selva::table
