#include "platform/synth/JungleTheme.h"

#include <array>
#include <string>

namespace selva::platform {

namespace {

using I = Instrument;
constexpr double kQuarter = 1.0, kEighth = 0.5;
constexpr int kRoot = 57;  // A3

// The chord of each bar, as the scale degree it is built on: two eight-bar halves.
constexpr std::array kChords{0, -1, 3, 0, 0, -1, 3, 4, 3, 4, 0, -1, 3, 4, 0, 0};

std::string degree(int d) {
    return std::to_string(d);
}

// One bar of kalimba eighths rippling over the chord on degree d.
std::string ripple(int d) {
    const int steps[] = {0, 2, 4, 2, 7, 4, 2, 4};
    std::string bar;
    for (int s : steps)
        bar += degree(d + s) + " ";
    return bar + "| ";
}

// One bar of bass in quarters: the root, held, and the fifth as a pickup.
std::string bassBar(int d) {
    return degree(d - 7) + " - . " + degree(d - 3) + " | ";
}

}  // namespace

Score jungleThemeScore() {
    Score s(88.0, 4, int(kChords.size()));
    std::string ripples, bass;
    for (int d : kChords) {
        ripples += ripple(d);
        bass += bassBar(d);
    }
    s.pattern({I::Kalimba, &scales::dorian, kRoot + 12, 0.32f}, 0, kEighth, ripples);
    s.pattern({I::Bass, &scales::dorian, kRoot, 0.4f}, 0, kQuarter, bass);
    s.pattern({I::PanFlute, &scales::dorian, kRoot + 12, 0.3f}, 0, kEighth,
              ". . 4 - 5 4 2 - | 1 - - - . . . . | . . 5 - 7 5 3 - | 4 - - - . . . . |"
              ". . 4 - 5 7 8 - | 7 - 5 - 4 - . . | 3 - 4 5 7 - 5 - | 4 - - - - - . . |"
              "7 - 8 7 5 - 3 - | 4 - - - 6 - 8 - | 7 - - - 4 - 2 - | 1 - - - . . . . |"
              "7 - 8 7 5 - 3 - | 4 - 6 - 8 - 9 - | 7 - - - 5 - 4 - | 0 - - - - - . .");
    s.pattern({I::Shaker, &scales::dorian, 60, 0.12f}, 0, kEighth, "x o o o x o o o",
              int(kChords.size()));
    s.pattern({I::Tom, &scales::dorian, 45, 0.25f}, 0, kEighth, "x . . . . . o . | x . . o . . . .",
              int(kChords.size()) / 2);
    // A bird over the fourth bar of each half.
    s.pattern({I::Chime, &scales::majorPentatonic, 84, 0.18f}, 13, kEighth / 2.0,
              "4 3 4 . . 4 3 4");
    s.pattern({I::Chime, &scales::majorPentatonic, 84, 0.18f}, 45, kEighth / 2.0,
              "4 3 4 . . 4 3 4");
    return s;
}

Track jungleTheme() {
    return renderScore(jungleThemeScore(), true);
}

}  // namespace selva::platform
