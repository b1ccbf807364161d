#include "platform/synth/Musics.h"

namespace selva::platform {

namespace {

using I = Instrument;
namespace sc = scales;

constexpr double kQuarter = 1.0, kEighth = 0.5, kSixteenth = 0.25;

// Sun game: sunny and unhurried. Marimba tune over a warm I-vi-IV-V, shaker and wood block.
Score bonus1() {
    Score s(100.0, 4, 4);
    s.pattern({I::Marimba, &sc::majorPentatonic, 72, 0.8f}, 0, kEighth,
              "0 2 4 2 5 4 2 . | 4 - 3 2 3 - . . | 2 3 4 5 7 - 5 4 | 3 - 2 1 0 - . .");
    s.pattern({I::Marimba, &sc::major, 60, 0.3f}, 0, kEighth,
              ". 0+2+4 . 0+2+4 . 0+2+4 . 0+2+4 | . 5+7+9 . 5+7+9 . 5+7+9 . 5+7+9 |"
              ". 3+5+7 . 3+5+7 . 3+5+7 . 3+5+7 | . 4+6+8 . 4+6+8 . 4+6+8 . 4+6+8");
    s.pattern({I::Bass, &sc::major, 48, 0.65f}, 0, kQuarter,
              "0 . 4 . | 5 . 2 . | 3 . 0 . | 4 . 1 .");
    s.pattern({I::Shaker, &sc::major, 60, 0.3f}, 0, kEighth, "x o o o x o o o", 4);
    s.pattern({I::WoodBlock, &sc::major, 79, 0.3f}, 0, kQuarter, ". x . x", 4);
    return s;
}

// Frog pond: slow and swampy. Kalimba ripples in E dorian over a low hand drum.
Score bonus2() {
    Score s(84.0, 4, 4);
    s.pattern({I::Kalimba, &sc::dorian, 76, 0.6f}, 0, kEighth,
              "0 2 4 2 6 4 2 4 | -1 1 3 1 5 3 1 3 | 0 2 4 2 6 4 2 4 | -3 -1 1 -1 3 1 -1 1");
    s.pattern({I::Bass, &sc::dorian, 52, 0.6f}, 0, kQuarter,
              "0 - . 4 | -1 - . 3 | 0 - . 4 | -3 - . -1");
    s.pattern({I::Tom, &sc::dorian, 47, 0.55f}, 0, kEighth, "x . . o x . o .", 4);
    s.pattern({I::WoodBlock, &sc::dorian, 69, 0.3f}, 0, kSixteenth,
              ". . . . . . . . . . . . o . o .", 4);
    return s;
}

// The frogs' second round: the stakes are higher, so a pan-flute tune over a driving C minor.
Score bonus3() {
    Score s(118.0, 4, 4);
    s.pattern({I::PanFlute, &sc::minorPentatonic, 72, 0.6f}, 0, kEighth,
              "0 - 2 3 4 - 3 2 | 3 - - - 2 - 0 - | 0 - 2 3 4 - 5 6 | 5 - 4 - 3 2 0 -");
    s.pattern({I::Marimba, &sc::minor, 60, 0.3f}, 0, kEighth,
              ". 0+2+4 . 0+2+4 . 0+2+4 . 0+2+4 | . 5+7+9 . 5+7+9 . 5+7+9 . 5+7+9 |"
              ". 2+4+6 . 2+4+6 . 2+4+6 . 2+4+6 | . 6+8+10 . 6+8+10 . 6+8+10 . 6+8+10");
    s.pattern({I::Bass, &sc::minor, 48, 0.5f}, 0, kEighth,
              "0 . 0 7 0 . 0 . | 5 . 5 12 5 . 5 . | 2 . 2 9 2 . 2 . | 6 . 6 13 6 . 6 .");
    s.pattern({I::Tom, &sc::minor, 48, 0.45f}, 0, kSixteenth, "x . . o . . x . x . o . . o . .", 4);
    s.pattern({I::Shaker, &sc::minor, 60, 0.2f}, 0, kSixteenth, "x o o o", 16);
    return s;
}

// Jaguar run: fast, on toms, in an exotic E phrygian dominant.
Score bonus4() {
    Score s(144.0, 4, 4);
    s.pattern({I::Tom, &sc::phrygianDominant, 43, 0.6f}, 0, kEighth, "x . x . x . x o", 4);
    s.pattern({I::Tom, &sc::phrygianDominant, 55, 0.35f}, 0, kEighth, ". o . o . o o o", 4);
    s.pattern({I::Bass, &sc::phrygianDominant, 40, 0.55f}, 0, kEighth,
              "0 0 1 0 0 0 1 2 | 0 0 1 0 0 0 1 2 | 0 0 1 0 0 0 1 2 | 0 0 1 0 4 3 2 1");
    s.pattern({I::Kalimba, &sc::phrygianDominant, 64, 0.35f}, 0, kEighth,
              "0+2+4 . . 0+2+4 . . 1+3+5 .", 4);
    s.pattern({I::Marimba, &sc::phrygianDominant, 64, 0.5f}, 4, kSixteenth,
              "7 6 5 4 5 4 2 1 2 1 0 - . . . .");
    s.pattern({I::Marimba, &sc::phrygianDominant, 64, 0.5f}, 12, kSixteenth,
              "7 8 9 8 7 6 5 4 3 2 1 0 -1 - . .");
    s.pattern({I::Shaker, &sc::phrygianDominant, 60, 0.2f}, 0, kSixteenth, "x o o o", 16);
    return s;
}

// Roulette wheel: a turning waltz in D lydian, marimba chords and a circling kalimba.
Score bonus5() {
    Score s(132.0, 3, 8);
    s.pattern({I::Bass, &sc::lydian, 38, 0.6f}, 0, kQuarter,
              "0 . . | 0 . . | 1 . . | 1 . . | 2 . . | 2 . . | 1 . . | 0 . .");
    s.pattern({I::Marimba, &sc::lydian, 62, 0.3f}, 0, kQuarter,
              ". 0+2+4 0+2+4 | . 0+2+4 0+2+4 | . 1+3+5 1+3+5 | . 1+3+5 1+3+5 |"
              ". 2+4+6 2+4+6 | . 2+4+6 2+4+6 | . 1+3+5 1+3+5 | . 0+2+4 0+2+4");
    s.pattern({I::Kalimba, &sc::lydian, 74, 0.4f}, 0, kEighth,
              "0 2 4 7 4 2 | 0 2 4 7 4 2 | 1 3 5 8 5 3 | 1 3 5 8 5 3 |"
              "2 4 6 9 6 4 | 2 4 6 9 6 4 | 1 3 5 8 5 3 | 0 2 4 7 4 2");
    s.pattern({I::Chime, &sc::lydian, 86, 0.25f}, 0, 12.0, "x x");
    return s;
}

// Dice game and the jackpot and sena awards: festive G major, pan flute leading the band.
Score bonus6() {
    Score s(112.0, 4, 4);
    s.pattern({I::PanFlute, &sc::major, 67, 0.55f}, 0, kEighth,
              "4 - 2 - 4 5 4 2 | 0 - 1 2 1 - . . | 4 - 5 6 7 - 6 5 | 4 2 1 2 0 - - .");
    s.pattern({I::Kalimba, &sc::major, 79, 0.28f}, 0, kEighth,
              "0 2 4 2 0 2 4 2 | 3 5 7 5 3 5 7 5 | 4 6 8 6 4 6 8 6 | 0 2 4 7 4 2 0 .");
    s.pattern({I::Bass, &sc::major, 43, 0.55f}, 0, kQuarter,
              "0 . 4 4 | 3 . 7 7 | 4 . 8 8 | 0 4 0 .");
    s.pattern({I::Shaker, &sc::major, 60, 0.25f}, 0, kEighth, "x o x o x o x o", 4);
    s.pattern({I::WoodBlock, &sc::major, 76, 0.28f}, 0, kSixteenth,
              ". . x . . . x . . . x . x . . .", 4);
    return s;
}

// Small win: three rising kalimba notes over one marimba note.
Score prize1() {
    Score s(200.0, 4, 1);
    s.pattern({I::Kalimba, &sc::majorPentatonic, 79, 0.7f}, 0, kSixteenth, "0 1 2 - 5");
    s.pattern({I::Marimba, &sc::majorPentatonic, 60, 0.5f}, 0, kQuarter, "0");
    return s;
}

// Medium win: a marimba run that opens into a chord with the flute on top.
Score prize2() {
    Score s(132.0, 4, 1);
    s.pattern({I::Marimba, &sc::majorPentatonic, 72, 0.7f}, 0, kSixteenth, "0 1 2 3 4 5 6 7");
    s.pattern({I::Kalimba, &sc::major, 72, 0.5f}, 2, kQuarter, "0+2+4 - - -");
    s.pattern({I::PanFlute, &sc::major, 84, 0.45f}, 2, kQuarter, "0 - - -");
    s.pattern({I::Bass, &sc::major, 48, 0.5f}, 2, kQuarter, "0 - - -");
    s.pattern({I::Shaker, &sc::major, 60, 0.3f}, 2, kEighth, "x o x o");
    return s;
}

// Big win: a drum roll, a two-octave run, then a flute fanfare over the whole band.
Score prize3() {
    Score s(120.0, 4, 2);
    s.pattern({I::Tom, &sc::major, 45, 0.5f}, 0, kSixteenth, "o o o o x o x o x x x x");
    s.pattern({I::Marimba, &sc::majorPentatonic, 60, 0.65f}, 0, kSixteenth,
              "0 1 2 3 4 5 6 7 8 9 10 11");
    s.pattern({I::PanFlute, &sc::major, 72, 0.55f}, 3, kEighth, "4 7 9 - 11 - - - 14 - - -");
    s.pattern({I::Kalimba, &sc::major, 72, 0.4f}, 4, kQuarter, "0+2+4 . 0+2+4+7 -");
    s.pattern({I::Marimba, &sc::major, 60, 0.4f}, 4, kEighth, "0+4 . 0+4 . 0+4+7 - - -");
    s.pattern({I::Bass, &sc::major, 36, 0.6f}, 4, kQuarter, "0 . 0 - - -");
    s.pattern({I::Chime, &sc::majorPentatonic, 96, 0.25f}, 5, kSixteenth, "0 2 4 5 7 9 . 10");
    s.pattern({I::Shaker, &sc::major, 60, 0.3f}, 4, kEighth, "x o x o x o x o");
    return s;
}

// The daily gift: a kalimba arpeggio climbing into a chime sparkle.
Score dailyReward() {
    Score s(120.0, 4, 1);
    s.pattern({I::Kalimba, &sc::majorPentatonic, 72, 0.65f}, 0, kSixteenth, "0 2 3 5 7 8 10 - -");
    s.pattern({I::Marimba, &sc::major, 48, 0.45f}, 0, kQuarter, "0+4 . 0+4+7");
    s.pattern({I::Chime, &sc::majorPentatonic, 96, 0.3f}, 2.25, kSixteenth, "0 . 2 . 5");
    return s;
}

}  // namespace

std::optional<Score> bonusMusicScore(std::string_view name) {
    if (name == "bonus1BG") return bonus1();
    if (name == "bonus2BG") return bonus2();
    if (name == "bonus3BG") return bonus3();
    if (name == "bonus4BG") return bonus4();
    if (name == "bonus5BG") return bonus5();
    if (name == "bonus6BG") return bonus6();
    return std::nullopt;
}

std::optional<Score> jingleScore(std::string_view name) {
    if (name == "prize1") return prize1();
    if (name == "prize2") return prize2();
    if (name == "prize3") return prize3();
    if (name == "dailyRewardCollectClip") return dailyReward();
    return std::nullopt;
}

}  // namespace selva::platform
