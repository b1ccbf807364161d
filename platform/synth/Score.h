#pragma once
// A tiny note sequencer for the musics and jingles. A Score holds notes in beats; patterns are
// written as text, one token per step, so a bar of music reads like a tracker row:
//
//   "0 2 4 - 7 . 4+6 x"
//
//   number   a scale degree: 0 is the root, degrees past the scale's length climb into the
//            next octave, negative ones go down; several joined by '+' sound together (a chord)
//   -        holds the previous note one step longer
//   .        a rest
//   x / o    a loud / soft hit at degree 0 (for drums)
//   |        a bar line, only for the reader

#include <string>
#include <string_view>
#include <vector>

#include "platform/synth/Dsp.h"
#include "platform/synth/Instruments.h"

namespace selva::platform {

struct ScoreNote {
    double beat = 0.0;   // start, in beats from the top of the score
    double beats = 0.0;  // held length, in beats
    double midi = 60.0;
    float velocity = 1.0f;
    Instrument instrument = Instrument::Marimba;
};

namespace scales {
inline const std::vector<int> majorPentatonic{0, 2, 4, 7, 9};
inline const std::vector<int> minorPentatonic{0, 3, 5, 7, 10};
inline const std::vector<int> major{0, 2, 4, 5, 7, 9, 11};
inline const std::vector<int> minor{0, 2, 3, 5, 7, 8, 10};
inline const std::vector<int> dorian{0, 2, 3, 5, 7, 9, 10};
inline const std::vector<int> lydian{0, 2, 4, 6, 7, 9, 11};
inline const std::vector<int> phrygianDominant{0, 1, 4, 5, 7, 8, 10};
}  // namespace scales

// Where a pattern's degrees land: a scale over a root note, plus the instrument and loudness.
struct Voice {
    Instrument instrument;
    const std::vector<int>* scale;
    int rootMidi;
    float velocity;
};

class Score {
public:
    Score(double bpm, int beatsPerBar, int bars)
        : bpm_(bpm), beatsPerBar_(beatsPerBar), bars_(bars) {}

    // Adds `text` from `startBeat`, each token lasting `stepBeats`, `times` times in a row.
    // A malformed token is recorded in errors() and its pattern is left out.
    void pattern(const Voice& voice, double startBeat, double stepBeats, std::string_view text,
                 int times = 1);
    void note(const ScoreNote& n) { notes_.push_back(n); }

    double beatSeconds() const { return 60.0 / bpm_; }
    double totalBeats() const { return double(beatsPerBar_) * double(bars_); }
    double lengthSeconds() const { return totalBeats() * beatSeconds(); }
    int beatsPerBar() const { return beatsPerBar_; }
    int bars() const { return bars_; }
    const std::vector<ScoreNote>& notes() const { return notes_; }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    double bpm_;
    int beatsPerBar_;
    int bars_;
    std::vector<ScoreNote> notes_;
    std::vector<std::string> errors_;
};

// Scale degree to MIDI note, wrapping into other octaves.
int degreeToMidi(const std::vector<int>& scale, int rootMidi, int degree);

// Renders every note. A looped track is exactly the score's whole bars long, and notes ringing
// past the end come round onto the start; otherwise the track runs on for `tailSeconds`.
Track renderScore(const Score& score, bool looped, double tailSeconds = 0.0);

}  // namespace selva::platform
