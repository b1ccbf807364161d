#!/usr/bin/env python3
"""Writes the scene files compactly and generates the regular parts of the screens.

  scripts/scenes.py           rewrite every scene file in assets/scenes in the compact layout,
                              and write the generated parts into assets/scenes/generated
  scripts/scenes.py --check   change nothing; fail (exit 1) naming each file that differs

The compact layout puts one object a line where it fits, so a layout change is a small diff.
Numbers are written in the shortest spelling that reads back as the same 32-bit float.

The scene files are edited by hand; what comes in long regular sets is not. A hand-edited file
holds a marker, {"generated": "Suns"}, where the set goes, and the scene loader puts in the
value of that name from the file of the same name under generated/. Those files are written
here, from the descriptions in GENERATED below, and never edited: the table's 15 cells, 25 line
pictures and 25 leaves, its big win's coins, its lists of ball and board pictures, the twelve
suns and the frogs with their pads.
"""
import json
import pathlib
import struct
import sys

WIDTH = 120
SCENES = pathlib.Path(__file__).resolve().parent.parent / "assets" / "scenes"
GENERATED_DIR = SCENES / "generated"
ABOUT = "Written by scripts/scenes.py from its descriptions: edit those and run it, not this file."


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


# ---------------------------------------------------------------- the descriptions

def spread(first, last, count):
    """`count` values from first to last, evenly, to a tenth of a design pixel."""
    return [round(first + k * (last - first) / (count - 1), 1) for k in range(count)]


def table_parts():
    """The children of the table's ImageParent, LineParent, LeafParent and big win Coins, and
    the long picture lists of its controller."""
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
    # The big win's twelve coins, scattered round the banner; each bobs and turns at a pace
    # of its own, so they never move in step.
    spots = [(160, 120), (600, 118), (130, 220), (630, 226), (210, 300), (560, 300),
             (300, 96), (470, 92), (110, 160), (660, 170), (250, 330), (520, 334)]
    coins = [{"name": f"Coin{k}", "rect": [x, y, 40, 40],
              "components": [{"type": "Image", "picture": "bigwin_coin"},
                             {"type": "Animator",
                              "motions": [{"kind": "bob", "amount": 0.35 + 0.05 * (k % 3),
                                           "period": 0.7 + 0.1 * (k % 4)},
                                          {"kind": "spin", "period": 1.2 + 0.2 * (k % 5)}]}]}
             for k, (x, y) in enumerate(spots)]
    # Ball n, and board number n as plain, covered and plain again (the board picks 3n - 3
    # or 3n - 2).
    balls = [f"sena_ball_{n}" for n in range(1, 91)]
    board = [p for n in range(1, 71) for p in (f"sena_board_{n}", f"sena_board_{n}_covered", f"sena_board_{n}")]
    return {"ImageParent": cells, "LineParent": line_pictures, "LeafParent": leaves, "Coins": coins,
            "SenaBall_Images": balls, "SenaScoreBoard_Images": board}


def suns():
    """The twelve suns, six to a row; sun n calls its own handler and bobs at one of four paces."""
    def sun(k):
        x, y = 77 + 110 * (k % 6), 117 + 124 * (k // 6)
        return {"name": str(k + 1), "rect": [x, y, 96, 96],
                "components": [
                    {"type": "Image", "picture": "bonus_sun_hidden"},
                    {"type": "Button", "onClick": [{"object": "Bonus1", "call": "Bonus1Script.OnAnySunClick"},
                                                   {"object": "Bonus1", "call": f"Bonus1Script.On{k + 1}Click"}]},
                    {"type": "Animator", "motions": [
                        {"kind": "bob", "amount": 0.05, "period": 1.6 + 0.1 * ((k + 1) % 4)},
                        {"kind": "frames", "when": "good", "pictures": ["bonus_sun_good"], "loop": False},
                        {"kind": "tween", "when": "good", "scale": 1.1, "duration": 0.25},
                        {"kind": "frames", "when": "bad", "pictures": ["bonus_sun_bad"], "loop": False},
                        {"kind": "tween", "when": "bad", "scale": 0.9, "rotation": -12, "duration": 0.3}]}],
                "children": [{"name": "Value", "rect": [x + 8, y + 56, 80, 24],
                              "components": [{"type": "Label", "text": "", "fontSize": 20, "color": "#fff3c4",
                                              "bold": True}]}]}
    return {"Suns": [sun(k) for k in range(12)]}


def frogs():
    """The five frogs on their lily pads, 135 design pixels apart; frog n calls its own handler."""
    def pad(k):
        return {"name": f"Pad{k + 1}", "rect": [64 + 135 * k, 292, 132, 53],
                "components": [{"type": "Image", "picture": "bonus_lilypad"}]}

    def frog(k):
        x = 78 + 135 * k
        return {"name": str(k + 1), "rect": [x, 214, 104, 95],
                "components": [
                    {"type": "Image", "picture": "bonus_frog_sitting"},
                    {"type": "Button", "onClick": [{"object": "Bonus2", "call": f"Bonus2Script.On{k + 1}Click"}]},
                    {"type": "Animator", "motions": [
                        {"kind": "frames", "when": "animate", "pictures": ["bonus_frog_awake", "bonus_frog_sitting"],
                         "fps": 2.5},
                        {"kind": "tween", "when": "goup", "offset": [0, 0.5], "scale": 1.08, "duration": 0.35,
                         "back": 0.25},
                        {"kind": "frames", "when": "goup", "pictures": ["bonus_frog_jumped"], "loop": False}]}],
                # The prize a frog raises as it jumps, hidden until then.
                "children": [{"name": "Prize", "rect": [x + 10, 136, 84, 84],
                              "components": [{"type": "Image", "enabled": False}]}]}
    return {"Pads": [pad(k) for k in range(5)], "Frogs": [frog(k) for k in range(5)]}


# The generated parts of each scene file, by the name its markers use.
GENERATED = {"Gameplay.json": table_parts, "Gameplay.Bonus1.json": suns, "Gameplay.Bonus2.json": frogs}


def generated_document(parts):
    def part(name, value):
        head = "    " + dumps(name) + ": "
        if isinstance(value, list) and not all(is_scalar(v) for v in value):
            return head + "[\n" + ",\n".join("      " + layout(v, 6) for v in value) + "\n    ]"
        return head + layout(value, len(head))
    body = ",\n".join(part(name, value) for name, value in parts.items())
    return "{\n  \"about\": " + dumps(ABOUT) + ",\n  \"parts\": {\n" + body + "\n  }\n}\n"


def markers(value, found):
    """The part names a hand-edited file's markers ask for."""
    if isinstance(value, dict):
        if len(value) == 1 and "generated" in value:
            found.append(value["generated"])
        for v in value.values():
            markers(v, found)
    elif isinstance(value, list):
        for v in value:
            markers(v, found)
    return found


def expected_files():
    """Every file this writes, as path and text; exits on a marker that names no part."""
    files = {}
    for path in sorted(SCENES.glob("*.json")):
        doc = rounded(json.loads(path.read_text(encoding="utf-8")))
        text = document(doc)
        if json.loads(text) != doc:
            sys.exit(f"{path.name}: the compact layout changed the content")
        files[path] = text
        parts = rounded(GENERATED[path.name]()) if path.name in GENERATED else {}
        asked = markers(doc, [])
        for name in asked:
            if name not in parts:
                sys.exit(f"{path.name}: a marker asks for \"{name}\", which nothing here generates")
        for name in parts:
            if asked.count(name) != 1:
                sys.exit(f"{path.name}: the generated part \"{name}\" should be asked for once, "
                         f"not {asked.count(name)} times")
        if parts:
            files[GENERATED_DIR / path.name] = generated_document(parts)
    return files


def main(argv):
    check = "--check" in argv
    files = expected_files()
    differing = [p for p, text in files.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
    stale = [p for p in GENERATED_DIR.glob("*") if p not in files]
    if check:
        if differing or stale:
            names = [str(p.relative_to(SCENES)) for p in differing + stale]
            print("not in the compact layout, not generated or not wanted: " + ", ".join(names) +
                  " (run scripts/scenes.py)", file=sys.stderr)
            return 1
        return 0
    GENERATED_DIR.mkdir(exist_ok=True)
    for path in differing:
        path.write_text(files[path], encoding="utf-8")
    for path in stale:
        path.unlink()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
