/*
 * Turns text patterns into timed notes and mixes those notes into a Track. Score::pattern splits
 * the text into tokens, resolves scale degrees to MIDI pitches and appends the notes to notes_; a
 * pattern that can't be parsed leaves only a message in errors_. renderScore then walks the notes
 * in the order they were added, renders each through renderNote and adds the block at its start
 * time. That order matters, because velocity variation and noise seeds both follow it.
 */
#include "platform/synth/Score.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace selva::platform {

namespace {

constexpr float kSoftHit = 0.55f;
constexpr double kLegato = 0.92;  // held notes leave a breath before the next one

// The tokens are views into text, so they must not outlive it. Runs of gaps never yield an empty
// token.
std::vector<std::string_view> splitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    // Bar lines only guide the reader, so they separate tokens like spaces.
    const auto isGap = [](char c) { return c == ' ' || c == '|'; };
    while (i < text.size()) {
        while (i < text.size() && isGap(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isGap(text[i]))
            ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

std::optional<std::vector<int>> parseChord(std::string_view token) {
    std::vector<int> degrees;
    std::size_t i = 0;
    // The <= gives a trailing '+' one more pass: in "0+2+" the last part starts at 4, the token's
    // size, comes out empty and is rejected.
    while (i <= token.size()) {
        const std::size_t plus = std::min(token.find('+', i), token.size());
        const std::string_view part = token.substr(i, plus - i);
        int degree = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), degree);
        // Checking end refuses leftovers such as "2x"; ec catches non-numbers and values too large
        // for int.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        degrees.push_back(degree);
        i = plus + 1;
    }
    return degrees;
}

// The notes of one pass of a pattern, or the offending token.
struct Parsed {
    std::vector<ScoreNote> notes;
    // Tokens are never empty, so a non-empty badToken is enough to signal failure.
    std::string badToken;
    double steps = 0.0;
};

Parsed parsePattern(const Voice& voice, double stepBeats, std::string_view text) {
    Parsed out;
    std::size_t chordStart = 0;  // the notes the next '-' lengthens
    bool holding = false;
    for (std::string_view token : splitTokens(text)) {
        const double beat = out.steps * stepBeats;
        out.steps += 1.0;
        if (token == ".") {
            holding = false;
        } else if (token == "-") {
            // A hold needs a sounding note before it in the same text, so '-' at the start or
            // after a rest is an error.
            if (!holding) return Parsed{{}, std::string(token), 0.0};
            for (std::size_t k = chordStart; k < out.notes.size(); ++k)
                out.notes[k].beats += stepBeats;
        } else if (token == "x" || token == "o") {
            chordStart = out.notes.size();
            const float v = voice.velocity * (token == "x" ? 1.0f : kSoftHit);
            out.notes.push_back({beat, stepBeats, double(voice.rootMidi), v, voice.instrument});
            holding = true;
        } else {
            const auto chord = parseChord(token);
            if (!chord) return Parsed{{}, std::string(token), 0.0};
            chordStart = out.notes.size();
            for (int degree : *chord) {
                const int midi = degreeToMidi(*voice.scale, voice.rootMidi, degree);
                out.notes.push_back(
                    {beat, stepBeats, double(midi), voice.velocity, voice.instrument});
            }
            holding = true;
        }
    }
    return out;
}

// A small, repeatable variation per note, so repeated hits do not sound machine-stamped.
uint32_t noteSeed(std::size_t index) {
    return 0x2545F491u * uint32_t(index + 1) + 0x6A09E667u;
}

}  // namespace

int degreeToMidi(const std::vector<int>& scale, int rootMidi, int degree) {
    const int n = int(scale.size());
    if (n == 0) return rootMidi;
    // Division rounded down, so negative degrees index from the top of the octave below: with 7
    // notes, -1 gives octave -1 and index 6, while 9 gives octave 1 and index 2.
    const int octave = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return rootMidi + 12 * octave + scale[std::size_t(degree - octave * n)];
}

void Score::pattern(const Voice& voice, double startBeat, double stepBeats, std::string_view text,
                    int times) {
    if (voice.scale == nullptr) {
        errors_.push_back("no scale for pattern \"" + std::string(text) + "\"");
        return;
    }
    Parsed parsed = parsePattern(voice, stepBeats, text);
    if (!parsed.badToken.empty()) {
        errors_.push_back("bad token '" + parsed.badToken + "' in pattern \"" + std::string(text) +
                          "\"");
        return;
    }
    for (int t = 0; t < times; ++t) {
        // Rests and holds count as steps too, so "x o o o" at 0.25 beats repeats every whole beat.
        const double offset = startBeat + double(t) * parsed.steps * stepBeats;
        for (ScoreNote n : parsed.notes) {
            n.beat += offset;
            notes_.push_back(n);
        }
    }
}

Track renderScore(const Score& score, bool looped, double tailSeconds) {
    const double beat = score.beatSeconds();
    // A looped track gets no tail, which would delay the repeat.
    const std::size_t length =
        secondsToSamples(score.lengthSeconds() + (looped ? 0.0 : tailSeconds));
    Track track(length, looped);
    // The fixed seed makes every render alike; one draw per note means inserting a note shifts the
    // variation of those after it.
    Noise humanise(0xC0FFEEu);
    for (std::size_t i = 0; i < score.notes().size(); ++i) {
        const ScoreNote& n = score.notes()[i];
        const double velocity = n.velocity * (0.93 + 0.07 * humanise.next());
        const std::vector<float> block = renderNote(n.instrument, midiToHz(n.midi), velocity,
                                                    n.beats * beat * kLegato, noteSeed(i));
        track.add(secondsToSamples(n.beat * beat), block);
    }
    return track;
}

}  // namespace selva::platform
