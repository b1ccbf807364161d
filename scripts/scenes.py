#!/usr/bin/env python3
"""Writes the scene files compactly and builds the regular parts of the table screen.

  scripts/scenes.py           rewrite every scene file in assets/scenes in the compact layout,
                              with the table's cells, lines and leaves built from the rules below
  scripts/scenes.py --check   change nothing; fail (exit 1) naming each file that differs

The compact layout puts one object a line where it fits, so a layout change is a small diff.
Numbers are written in the shortest spelling that reads back as the same 32-bit float.
The table's 15 cells, 25 line pictures and 25 leaves, and its lists of ball and board pictures,
are not written by hand: edit the rules in regular_parts() and picture_lists() and run it.
"""
import json
import pathlib
import struct
import sys

WIDTH = 120
SCENES = pathlib.Path(__file__).resolve().parent.parent / "assets" / "scenes"


def as_float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def rounded(value):
    """The value with every number in the shortest spelling the game reads back the same: the
    loader keeps 32-bit floats, so 1.6 + 0.1 is written 1.7, not 1.7000000000000002."""
    if isinstance(value, float):
        for digits in range(1, 18):
            short = float(f"{value:.{digits}g}")
            if as_float32(short) == as_float32(value):
                return short
        return value
    if isinstance(value, list):
        return [rounded(v) for v in value]
    if isinstance(value, dict):
        return {k: rounded(v) for k, v in value.items()}
    return value


def dumps(value):
    return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))


def is_scalar(value):
    return not isinstance(value, (list, dict))


def layout(value, indent):
    """The value as text, starting at column `indent`; lines after the first are indented."""
    one = dumps(value)
    if indent + len(one) <= WIDTH or is_scalar(value):
        return one
    pad = " " * indent
    if isinstance(value, list):
        if all(is_scalar(v) for v in value):
            return fill([dumps(v) for v in value], indent)
        items = [" " * (indent + 2) + layout(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return layout_object(value, indent)


def layout_object(value, indent):
    """Short keys share a line; a key whose value does not fit starts a line of its own."""
    lines, line = [], "{"
    for key, v in value.items():
        head = dumps(key) + ": "
        part = head + dumps(v)
        start = indent if not lines else indent + 1
        sep = "" if line in ("{", "") else ", "
        if start + len(line) + len(sep) + len(part) + 2 <= WIDTH:
            line += sep + part
            continue
        if line not in ("{", ""):
            lines.append(line)
            line, start = "", indent + 1
            if start + len(part) + 2 <= WIDTH:
                line = part
                continue
        if isinstance(v, list) and not all(is_scalar(x) for x in v):
            # A list of objects: one item a line, indented under the key rather than after it.
            items = [" " * (indent + 3) + layout(x, indent + 3) for x in v]
            lines.append(line + head + "[\n" + ",\n".join(items) + "\n" + " " * (indent + 1) + "]")
        else:
            lines.append(line + head + layout(v, start + len(line) + len(head)))
        line = ""
    if line:
        lines.append(line)
    return (",\n" + " " * (indent + 1)).join(lines) + "}"


def fill(words, indent):
    lines, line = [], "["
    for word in words:
        piece = word if line in ("[", "") else ", " + word
        if (indent if not lines else indent + 1) + len(line) + len(piece) + 2 > WIDTH and line not in ("[", ""):
            lines.append(line + ",")
            line, piece = "", word
        line += piece
    lines.append(line + "]")
    return ("\n" + " " * (indent + 1)).join(lines)


def document(doc):
    """A scene or template file: its top-level keys one under the other."""
    parts = []
    for key, value in doc.items():
        if key == "objects":
            body = ",\n".join("    " + layout(o, 4) for o in value)
            parts.append('  "objects": [\n' + body + "\n  ]")
        elif key == "templates":
            body = ",\n".join("    " + dumps(name) + ": " + layout(t, 6 + len(dumps(name))) for name, t in value.items())
            parts.append('  "templates": {\n' + body + "\n  }")
        else:
            parts.append("  " + dumps(key) + ": " + layout(value, 2))
    return "{\n" + ",\n".join(parts) + "\n}\n"


# ---------------------------------------------------------------- the table's regular parts

def spread(first, last, count):
    """`count` values from first to last, evenly, to a tenth of a design pixel."""
    return [round(first + k * (last - first) / (count - 1), 1) for k in range(count)]


def regular_parts():
    """The children of the table's ImageParent, LineParent and LeafParent, by object name."""
    columns, rows, symbols, lines = 5, 3, 10, 25
    # Cell n = row * 5 + column, 92 x 82 design pixels on a 102 x 88 pitch; each starts on a
    # symbol of its own so the screen never opens on a blank grid. A cell dips and rebounds
    # once when its reel lands ("landed", set by the column's ReelStrip).
    landing = {"kind": "settle", "when": "landed", "amount": 0.3, "period": 0.22, "duration": 0.32}
    cells = [{"name": str(n), "rect": [150 + 102 * (n % columns), 67 + 88 * (n // columns), 92, 82],
              "components": [{"type": "Image", "picture": f"sym_{n % symbols}"},
                             {"type": "Animator", "motions": [landing]}]}
             for n in range(columns * rows)]
    # Every line picture covers the whole reel window; only the played or won ones are shown.
    line_pictures = [{"name": str(k), "rect": [145, 64, 510, 264], "active": False,
                      "components": [{"type": "Image", "picture": f"line_{k}"}]} for k in range(lines)]
    # The leaves number the lines: 1 to 13 down the left of the reels, 14 to 25 down the right.
    places = [(104, y) for y in spread(64.0, 307.7, 13)] + [(672, y) for y in spread(74.2, 297.5, 12)]
    leaves = [{"name": str(k), "rect": [x, y, 22, 20],
               "components": [{"type": "Image", "picture": "table_leaf"}],
               "children": [{"name": "Number", "rect": [x, round(y + 1, 1), 22, 18],
                             "components": [{"type": "Label", "text": str(k + 1), "fontSize": 10.8,
                                             "color": "#0b2a0f", "bold": True}]}]}
              for k, (x, y) in enumerate(places)]
    return {"ImageParent": cells, "LineParent": line_pictures, "LeafParent": leaves}


def picture_lists():
    """The long picture lists of the table's controller: ball n, and board number n as
    plain, covered and plain again (the board picks 3n - 3 or 3n - 2)."""
    balls = [f"sena_ball_{n}" for n in range(1, 91)]
    board = [p for n in range(1, 71) for p in (f"sena_board_{n}", f"sena_board_{n}_covered", f"sena_board_{n}")]
    return {"SenaBall_Images": balls, "SenaScoreBoard_Images": board}


def with_regular_parts(doc):
    parts = regular_parts()
    for o in doc["objects"]:
        if o["name"] in parts:
            o["children"] = parts[o["name"]]
        for component in o.get("components", []):
            if component["type"] == "gManager":
                component.update(picture_lists())
    return doc


def main(argv):
    check = "--check" in argv
    differing = []
    for path in sorted(SCENES.glob("*.json")):
        doc = json.loads(path.read_text(encoding="utf-8"))
        if path.name == "Gameplay.json":
            doc = with_regular_parts(doc)
        doc = rounded(doc)
        text = document(doc)
        if json.loads(text) != doc:
            sys.exit(f"{path.name}: the compact layout changed the content")
        if path.read_text(encoding="utf-8") != text:
            differing.append(path.name)
            if not check:
                path.write_text(text, encoding="utf-8")
    if check and differing:
        print("not in the compact layout or not generated: " + ", ".join(differing) +
              " (run scripts/scenes.py)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
