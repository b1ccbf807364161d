#!/usr/bin/env python3
"""The game's one set of digit outlines, for every picture that shows a number.

SVG cannot carry text the game's rasteriser would draw, so numbers are stroked from these
outlines: the bonus pictures written by bonus_art.py use them, and so do the sena balls and
board numbers the table builds at run time, from the header this writes.

  python3 tools/art/glyphs.py           write table/DigitGlyphs.h from the outlines below
  python3 tools/art/glyphs.py --check   change nothing; exit 1 when the header differs
"""

import pathlib
import sys

HEADER = pathlib.Path(__file__).resolve().parent.parent.parent / "table" / "DigitGlyphs.h"

# Digit outlines in a 10 x 16 box, y down, drawn as round strokes.
GLYPHS = {
    "0": "M5 1 C0.6 1 0.6 15 5 15 C9.4 15 9.4 1 5 1 Z",
    "1": "M2.2 4.2 L5.6 1 L5.6 15 M2.4 15 L8.6 15",
    "2": "M1.4 4.6 C1.4 0 8.6 0 8.6 4.6 C8.6 8.4 1.4 10.6 1.4 15 L8.8 15",
    "3": "M1.6 2.2 C3.6 0.4 8.4 0.4 8.4 4 C8.4 6.6 6.2 7.6 4 7.6 C6.8 7.6 8.9 9.2 8.9 11.6 "
         "C8.9 15.8 3.2 16 1.2 13.8",
    "4": "M6.8 15 L6.8 1 L1 10.6 L9.4 10.6",
    "5": "M8.6 1 L2.6 1 L1.9 7.2 C3 6.3 4.3 6 5.5 6 C7.9 6 9 8.1 9 10.5 C9 15.6 3.2 16 1.2 13.6",
    "6": "M8 1.6 C4.2 0.3 1.2 3.6 1.2 9.4 C1.2 13.1 3 15 5.2 15 C7.5 15 8.8 13.2 8.8 10.8 "
         "C8.8 8.3 7.2 6.8 5.2 6.8 C3.1 6.8 1.6 8.4 1.3 10",
    "7": "M1.2 1 L8.8 1 L3.9 15",
    "8": "M5 7.6 C1.4 7.6 1.6 1 5 1 C8.4 1 8.6 7.6 5 7.6 C0.8 7.6 0.8 15 5 15 C9.2 15 9.2 7.6 5 7.6 Z",
    "9": "M8.7 6.4 C8.3 8 6.9 9.2 4.8 9.2 C2.7 9.2 1.2 7.7 1.2 5.2 C1.2 2.7 2.7 1 4.8 1 "
         "C7.1 1 8.8 3 8.8 6.6 C8.8 12 6.1 15.6 2 14.6",
    "x": "M2 6 L8 13 M8 6 L2 13",
}
# How far a glyph moves the pen, where it is not the box's 10.
ADVANCE = {"x": 9.0}


def literal_lines(text, indent, width=100):
    """A C++ string literal in pieces that fit the line, split between path commands."""
    words, lines, line = text.split(" "), [], ""
    for word in words:
        piece = word if not line else line + " " + word
        if line and indent + len(piece) + 3 > width:
            lines.append(line + " ")
            line = word
        else:
            line = piece
    lines.append(line)
    return [" " * indent + '"' + ln + '"' for ln in lines]


def header_text():
    out = ["#pragma once",
           "// Written by tools/art/glyphs.py from its outlines, the ones the bonus pictures are drawn",
           "// with too: edit them there and run it, not this file.",
           "",
           "#include <array>",
           "",
           "namespace selva::table {",
           "",
           "// Digits 0 to 9 as round strokes in a 10 x 16 box, y down.",
           "inline constexpr std::array<const char*, 10> kDigitGlyphs = {"]
    for d in range(10):
        pieces = literal_lines(GLYPHS[str(d)], 4)
        pieces[-1] += ","
        out += pieces
    out += ["};", "", "}  // namespace selva::table", ""]
    return "\n".join(out)


def main(argv):
    text = header_text()
    if "--check" in argv:
        if not HEADER.exists() or HEADER.read_text(encoding="utf-8") != text:
            print("table/DigitGlyphs.h is not what tools/art/glyphs.py writes (run it)", file=sys.stderr)
            return 1
        return 0
    HEADER.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
