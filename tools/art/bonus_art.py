#!/usr/bin/env python3
"""Writes the bonus screens' numbered picture sets into assets/pictures.

Each set comes from one design here: the digit tablets, the roulette wheel (a resting face per
multiplier and its turning frames), the die (six faces and its tumble), the jaguar's run cycle
the ten pond prizes and a spinning coin. SVG cannot carry text the game's rasteriser would draw, so numbers are
stroked from the game's digit outlines in glyphs.py.

Run from the repository root:  python3 tools/art/bonus_art.py [--out FOLDER]
"""

import math
import os
import sys

from glyphs import ADVANCE, GLYPHS

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "pictures")



def number_paths(text, cx, cy, height, fill, outline, weight=0.17, rotate=0.0):
    """The text centred on (cx, cy), `height` tall, as an outlined stroke in a group."""
    s = height / 16.0
    widths = [ADVANCE.get(ch, 10.0) for ch in text]
    total = sum(widths) - 1.0  # glyphs keep a hair of space on each side
    x = -total / 2.0
    parts = []
    for ch, w in zip(text, widths):
        parts.append(f'<path transform="translate({x - 0.5:.2f} -8)" d="{GLYPHS[ch]}"/>')
        x += w
    inner = "".join(parts)
    sw = 16.0 * weight
    rot = f" rotate({rotate:.2f})" if rotate else ""
    return (f'<g transform="translate({cx:.2f} {cy:.2f}){rot} scale({s:.4f})" fill="none" '
            f'stroke-linecap="round" stroke-linejoin="round">'
            f'<g stroke="{outline}" stroke-width="{sw * 1.9:.2f}">{inner}</g>'
            f'<g stroke="{fill}" stroke-width="{sw:.2f}">{inner}</g></g>')


def write(name, body, w, h):
    path = os.path.join(OUT, name + ".svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 0 {w} {h}">{body}</svg>\n')
    return path


# ---- the bonus 4 base digits: a carved gold tablet each ----------------------------------

def digits():
    for d in range(10):
        body = ('<defs><linearGradient id="t" x1="0%" y1="0%" x2="0%" y2="100%">'
                '<stop offset="0%" stop-color="#6b4a22"/><stop offset="100%" stop-color="#2e1d0b"/>'
                '</linearGradient></defs>'
                '<rect x="4" y="4" width="72" height="102" rx="12" fill="url(#t)" stroke="#f2c650" '
                'stroke-width="5"/>'
                '<rect x="13" y="13" width="54" height="84" rx="7" fill="none" stroke="#9a6a1c" '
                'stroke-width="2"/>'
                + number_paths(str(d), 40, 56, 64, "#ffe07a", "#3a2106", weight=0.16))
        write(f"bonus_digit_{d}", body, 80, 110)


# ---- the roulette wheel --------------------------------------------------------------------

# Multipliers around the wheel, clockwise from the top, spread so neighbours differ a lot.
WHEEL_ORDER = [1, 20, 5, 14, 9, 24, 3, 17, 11, 7, 22, 2, 15, 10, 19, 4, 13, 23, 6, 16, 8, 21, 12, 18]
WC, WR = 150.0, 140.0
SECTOR = 360.0 / len(WHEEL_ORDER)


def polar(r, deg):
    a = math.radians(deg - 90.0)  # 0 degrees at the top, clockwise
    return WC + r * math.cos(a), WC + r * math.sin(a)


def ring_sector(r_out, r_in, a0, a1):
    """The path of the ring between radii r_in and r_out, from angle a0 to a1."""
    x0, y0 = polar(r_out, a0)
    x1, y1 = polar(r_out, a1)
    x2, y2 = polar(r_in, a1)
    x3, y3 = polar(r_in, a0)
    return (f'M{x0:.2f} {y0:.2f} A{r_out} {r_out} 0 0 1 {x1:.2f} {y1:.2f} '
            f'L{x2:.2f} {y2:.2f} A{r_in} {r_in} 0 0 0 {x3:.2f} {y3:.2f} Z')


def sector_colour(i, multiplier):
    if multiplier == 24:
        return "#1f8a3c"  # the top prize on green, like a zero
    return "#a8221d" if i % 2 == 0 else "#22170e"


def wheel(turn_deg, hub_text=None, lit_top=False):
    """The wheel turned clockwise by turn_deg; sector 0 sits at the top when turn_deg is 0."""
    out = ['<defs><radialGradient id="rim" cx="50%" cy="50%" r="50%">'
           '<stop offset="85%" stop-color="#b9801c"/><stop offset="100%" stop-color="#5a3607"/>'
           '</radialGradient><radialGradient id="hub" cx="50%" cy="50%" r="50%">'
           '<stop offset="0%" stop-color="#fff0a8"/><stop offset="100%" stop-color="#c98a12"/>'
           '</radialGradient></defs>',
           f'<circle cx="{WC}" cy="{WC}" r="{WR + 8}" fill="url(#rim)" stroke="#3b2105" stroke-width="4"/>']
    r_out, r_in = WR - 6, 52.0
    for i, m in enumerate(WHEEL_ORDER):
        a0 = turn_deg + i * SECTOR - SECTOR / 2
        a1 = a0 + SECTOR
        out.append(f'<path d="{ring_sector(r_out, r_in, a0, a1)}" '
                   f'fill="{sector_colour(i, m)}" stroke="#e8b64a" stroke-width="1.6"/>')
    if lit_top:
        # The resting face glows under the pointer.
        a0, a1 = -SECTOR / 2, SECTOR / 2
        out.append(f'<path d="{ring_sector(r_out, r_in, a0, a1)}" '
                   f'fill="#ffd84a" fill-opacity="0.7" stroke="#fff6c0" stroke-width="3"/>')
    for i, m in enumerate(WHEEL_ORDER):
        mid = turn_deg + i * SECTOR
        x, y = polar(r_out - 22, mid)
        out.append(number_paths(str(m), x, y, 17, "#fff3d0", "#1a0f05", weight=0.15, rotate=mid))
    # Studs between the sectors on the rim.
    for i in range(len(WHEEL_ORDER)):
        x, y = polar(WR + 1, turn_deg + i * SECTOR - SECTOR / 2)
        out.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="3.2" fill="#fff0a8" stroke="#5a3607" '
                   'stroke-width="1"/>')
    out.append(f'<circle cx="{WC}" cy="{WC}" r="{r_in}" fill="#3b2105" stroke="#e8b64a" stroke-width="3"/>')
    out.append(f'<circle cx="{WC}" cy="{WC}" r="{r_in - 7}" fill="url(#hub)" stroke="#7a4a08" stroke-width="2"/>')
    if hub_text:
        out.append(number_paths(hub_text, WC, WC + 1, 34, "#7a1010", "#fff6c8", weight=0.17))
    else:
        # A carved sun in the hub while the wheel turns.
        for k in range(8):
            x0, y0 = polar(14, turn_deg * 2 + k * 45)
            x1, y1 = polar(36, turn_deg * 2 + k * 45 + 14)
            out.append(f'<path d="M{x0:.2f} {y0:.2f} L{x1:.2f} {y1:.2f}" stroke="#7a4a08" '
                       'stroke-width="5" stroke-linecap="round"/>')
        out.append(f'<circle cx="{WC}" cy="{WC}" r="13" fill="#a8221d" stroke="#7a4a08" stroke-width="2"/>')
    return "".join(out)


def wheel_set():
    for m in range(1, 25):
        i = WHEEL_ORDER.index(m)
        body = wheel(-i * SECTOR, hub_text="x" + str(m), lit_top=True)
        write(f"bonus_wheel_face_{m}", body, 300, 300)
    # Turning frames: two sectors a frame, so twelve frames make one whole turn.
    for k in range(12):
        write(f"bonus_wheel_turn_{k + 1}", wheel(k * 2 * SECTOR + SECTOR / 3), 300, 300)


# ---- the die ---------------------------------------------------------------------------------

PIPS = {
    1: [(0, 0)],
    2: [(-1, -1), (1, 1)],
    3: [(-1, -1), (0, 0), (1, 1)],
    4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
}
DIE_DEFS = ('<defs><linearGradient id="ivory" x1="0%" y1="0%" x2="100%" y2="100%">'
            '<stop offset="0%" stop-color="#fffaf0"/><stop offset="100%" stop-color="#e2cfa6"/>'
            '</linearGradient><radialGradient id="pip" cx="40%" cy="35%" r="65%">'
            '<stop offset="0%" stop-color="#e0453a"/><stop offset="100%" stop-color="#7a0d0a"/>'
            '</radialGradient></defs>')


def pips(n, colour="url(#pip)"):
    return "".join(f'<circle cx="{50 + 22 * x}" cy="{50 + 22 * y}" r="{11 if n == 1 else 8.5}" '
                   f'fill="{colour}"/>' for x, y in PIPS[n])


def die_faces():
    for n in range(1, 7):
        body = (DIE_DEFS + '<rect x="9" y="11" width="86" height="86" rx="16" fill="#000" fill-opacity="0.35"/>'
                '<rect x="5" y="5" width="86" height="86" rx="16" fill="url(#ivory)" stroke="#6b4a22" '
                'stroke-width="4"/><g transform="translate(-2 -2)">' + pips(n) + '</g>')
        write(f"bonus_die_face_{n}", body, 100, 100)


def die_tumble():
    """Four views of the die caught mid-roll: turned, with two faces and motion streaks."""
    views = [(18, 5, 3), (-24, 2, 6), (38, 4, 1), (-8, 6, 2)]
    for k, (angle, front, side) in enumerate(views):
        squash = 0.72 + 0.08 * k % 0.2
        face = (f'<g transform="translate(50 50) rotate({angle}) translate(-50 -50)">'
                # the side face, seen edge-on, darker
                f'<path d="M12 20 L30 6 L92 6 L74 20 Z" fill="#cbb487" stroke="#6b4a22" stroke-width="3" '
                'stroke-linejoin="round"/>'
                f'<g transform="translate(0 20) scale(1 {squash:.2f})">'
                '<rect x="12" y="0" width="62" height="86" rx="12" fill="url(#ivory)" stroke="#6b4a22" '
                'stroke-width="4"/>'
                f'<g transform="translate(43 43) scale(0.66 0.9) translate(-50 -50)">{pips(front)}</g></g>'
                '<path d="M74 20 L92 6 L92 72 L74 88 Z" fill="#d8c49a" stroke="#6b4a22" stroke-width="3" '
                'stroke-linejoin="round"/>'
                f'<g transform="translate(83 47) scale(0.22 0.62) translate(-50 -50)">{pips(side, "#8a1a12")}</g>'
                '</g>')
        streaks = ''.join(f'<path d="M{8 + 10 * j} {4 + 3 * (j % 2)} L{14 + 10 * j} {-6}" stroke="#fff3c4" '
                          'stroke-width="3" stroke-linecap="round" stroke-opacity="0.7"/>' for j in range(3))
        write(f"bonus_die_tumble_{k + 1}", DIE_DEFS + f'<g transform="translate(0 8)">{streaks}</g>' + face,
              100, 100)


# ---- the jaguar's run ----------------------------------------------------------------------

def leg(hip, thigh_deg, shin_deg, thigh, shin, width, colour):
    """A leg from the hip: angles in degrees from straight down, positive towards the back."""
    hx, hy = hip
    a = math.radians(thigh_deg)
    kx, ky = hx + thigh * math.sin(a), hy + thigh * math.cos(a)
    b = math.radians(shin_deg)
    fx, fy = kx + shin * math.sin(b), ky + shin * math.cos(b)
    return (f'<path d="M{hx:.1f} {hy:.1f} L{kx:.1f} {ky:.1f} L{fx:.1f} {fy:.1f}" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round" fill="none"/>'
            f'<ellipse cx="{fx - 2:.1f}" cy="{fy:.1f}" rx="{width * 0.7:.1f}" ry="{width * 0.42:.1f}" '
            f'fill="{colour}"/>')


def jaguar_frame(phase, standing=False):
    """The jaguar facing left, in the gallop at `phase` (0..1). Front legs reach forward (left).
    Standing, it is at rest: level, its legs straight under it and no dust in the air."""
    t = 2 * math.pi * phase
    bob = 0.0 if standing else -5 * math.sin(2 * t)  # the body rises twice a stride
    stretch = 0.0 if standing else math.sin(t)       # +1 stretched out, -1 gathered
    back = "#b06d12"
    near = "#e59a22"
    # Legs: far pair first (darker), then the near pair, the far one a little behind in the
    # stride. A leg swinging forward folds at the knee; one pushing back is straight.
    fx = 58 - 4 * stretch
    bx = 150 + 4 * stretch

    def front(hip, lag, colour, width):
        if standing:
            return leg(hip, -4 if lag else 4, 0, 24, 24, width, colour)
        u = t - lag
        thigh = -45 * math.sin(u)
        return leg(hip, thigh, thigh + 65 * max(0.0, math.cos(u)), 24, 24, width, colour)

    def hind(hip, lag, colour, width):
        if standing:
            return leg(hip, 14 if lag else 6, -6, 26, 26, width, colour)
        u = t - lag
        thigh = 45 * math.sin(u) + 10
        return leg(hip, thigh, thigh - 70 * max(0.0, -math.cos(u)), 26, 26, width, colour)

    legs_far = front((fx + 8, 70 + bob), 0.7, back, 10) + hind((bx - 6, 66 + bob), 0.7, back, 11)
    legs_near = front((fx, 72 + bob), 0.0, near, 11) + hind((bx, 68 + bob), 0.0, near, 12)
    tail_y = 52 + bob + 10 * math.sin(t + 1)
    body = (f'<g transform="translate(0 {bob:.1f})">'
            f'<path d="M168 58 C188 50 198 {tail_y - bob - 16:.1f} 206 {tail_y - bob - 30:.1f}" stroke="{near}" '
            'stroke-width="8" stroke-linecap="round" fill="none"/>'
            f'<path d="M200 {tail_y - bob - 24:.1f} L207 {tail_y - bob - 32:.1f}" stroke="#2b1a08" '
            'stroke-width="8" stroke-linecap="round"/>'
            f'<ellipse cx="108" cy="62" rx="{64 + 5 * stretch:.1f}" ry="{23 - 2 * stretch:.1f}" fill="url(#fur)" '
            'stroke="#5a3607" stroke-width="3"/>'
            '<path d="M62 74 C84 86 130 86 150 76" stroke="#fff1cf" stroke-width="7" fill="none" '
            'stroke-linecap="round" opacity="0.8"/>')
    # Rosettes along the back.
    for x, y, r in [(76, 52, 5), (96, 48, 6), (118, 50, 5.5), (140, 54, 5), (86, 64, 4.5), (110, 62, 5),
                    (132, 66, 4.5), (156, 60, 4)]:
        body += (f'<circle cx="{x + 2 * stretch:.1f}" cy="{y}" r="{r}" fill="none" stroke="#2b1a08" '
                 'stroke-width="2.6"/>'
                 f'<circle cx="{x + 2 * stretch:.1f}" cy="{y}" r="{r * 0.35:.1f}" fill="#2b1a08"/>')
    # The head, low and forward.
    body += ('<g transform="translate(36 50) rotate(-6)">'
             f'<path d="M10 -18 L14 -30 L22 -18 Z M-4 -16 L-2 -28 L8 -18 Z" fill="{near}" stroke="#5a3607" '
             'stroke-width="2.5" stroke-linejoin="round"/>'
             f'<ellipse cx="4" cy="0" rx="24" ry="20" fill="{near}" stroke="#5a3607" stroke-width="3"/>'
             '<ellipse cx="-12" cy="8" rx="12" ry="9" fill="#fff1cf"/>'
             '<path d="M-20 3 L-14 3 L-17 7 Z" fill="#3b1a0a"/>'
             '<path d="M-17 7 L-17 11 M-17 11 C-20 14 -23 13 -24 11" stroke="#3b1a0a" stroke-width="2" '
             'fill="none" stroke-linecap="round"/>'
             '<path d="M-8 -6 C-5 -11 1 -10 2 -5 C-2 -3 -5 -3 -8 -6 Z" fill="#3fbf3f" stroke="#1a1a0a" '
             'stroke-width="1.6"/><path d="M-3 -9 L-3 -4" stroke="#111" stroke-width="2"/>'
             '<circle cx="14" cy="-6" r="3" fill="none" stroke="#2b1a08" stroke-width="2"/>'
             '<circle cx="18" cy="6" r="3.4" fill="none" stroke="#2b1a08" stroke-width="2"/></g></g>')
    # Dust kicked up behind, moving with the stride.
    dust = ''.join(f'<circle cx="{190 + 12 * j + 8 * phase:.1f}" cy="{112 - 4 * j}" r="{5 - j}" fill="#e9d3a0" '
                   f'fill-opacity="{0.6 - 0.15 * j:.2f}"/>' for j in range(0 if standing else 3))
    shadow = f'<ellipse cx="108" cy="118" rx="{70 - 6 * abs(bob) / 5:.1f}" ry="6" fill="#000" fill-opacity="0.3"/>'
    defs = ('<defs><linearGradient id="fur" x1="0%" y1="0%" x2="0%" y2="100%">'
            '<stop offset="0%" stop-color="#f0a92a"/><stop offset="100%" stop-color="#c77a10"/>'
            '</linearGradient></defs>')
    return defs + shadow + dust + legs_far + body + legs_near


def jaguar_set():
    for k in range(6):
        write(f"bonus_jaguar_run_{k + 1}", jaguar_frame(k / 6.0), 230, 125)
    write("bonus_jaguar_stand", jaguar_frame(0.0, standing=True), 230, 125)


# ---- the ten pond prizes ---------------------------------------------------------------------

def medallion(value, rim, face_a, face_b, ink, gems):
    body = (f'<defs><radialGradient id="m" cx="42%" cy="38%" r="62%"><stop offset="0%" stop-color="{face_a}"/>'
            f'<stop offset="100%" stop-color="{face_b}"/></radialGradient></defs>'
            '<circle cx="62" cy="66" r="54" fill="#000" fill-opacity="0.3"/>'
            f'<circle cx="60" cy="60" r="54" fill="{rim}" stroke="#3b2105" stroke-width="4"/>'
            '<circle cx="60" cy="60" r="44" fill="url(#m)" stroke="#3b2105" stroke-width="2.5"/>')
    for k in range(gems):
        a = math.radians(-90 + (k - (gems - 1) / 2) * 28)
        x, y = 60 + 49 * math.cos(a), 60 + 49 * math.sin(a)
        body += (f'<path d="M{x:.1f} {y - 6:.1f} L{x + 5:.1f} {y:.1f} L{x:.1f} {y + 6:.1f} L{x - 5:.1f} {y:.1f} Z" '
                 'fill="#3fe0a0" stroke="#0b4a2a" stroke-width="1.5"/>')
    height = 34 if len(value) <= 2 else 30 if len(value) == 3 else 24
    body += number_paths(value, 60, 62, height, ink, "#fff7d6", weight=0.16)
    return body


def pond_prizes():
    gold = ("#d9a441", "#fff1a6", "#d98a12", "#6b2a00")
    for k, v in enumerate([50, 75, 100, 150]):
        write(f"bonus_pond_prize_{v}", medallion(str(v), *gold, gems=k), 120, 120)
    ruby = ("#f2c650", "#ff9a9a", "#a0101c", "#3a0008")
    for k, v in enumerate([150, 200, 250, 500, 1000]):
        write(f"bonus_pond3_prize_{v}", medallion(str(v), *ruby, gems=k + 1), 120, 120)
    # The frog that leads on: a golden frog idol under a rising arrow.
    idol = ('<defs><radialGradient id="g" cx="40%" cy="35%" r="65%"><stop offset="0%" stop-color="#fff3a8"/>'
            '<stop offset="100%" stop-color="#c98a12"/></radialGradient></defs>'
            '<circle cx="60" cy="60" r="54" fill="#1f5e34" stroke="#f2c650" stroke-width="5"/>'
            '<path d="M60 8 L80 30 L68 30 L68 40 L52 40 L52 30 L40 30 Z" fill="#ffe07a" stroke="#6b4300" '
            'stroke-width="2.5" stroke-linejoin="round"/>'
            '<ellipse cx="60" cy="80" rx="30" ry="20" fill="url(#g)" stroke="#6b4300" stroke-width="3"/>'
            '<circle cx="45" cy="58" r="10" fill="url(#g)" stroke="#6b4300" stroke-width="3"/>'
            '<circle cx="75" cy="58" r="10" fill="url(#g)" stroke="#6b4300" stroke-width="3"/>'
            '<circle cx="45" cy="58" r="4" fill="#a0101c"/><circle cx="75" cy="58" r="4" fill="#a0101c"/>'
            '<path d="M46 84 C54 90 66 90 74 84" stroke="#6b4300" stroke-width="3" fill="none" '
            'stroke-linecap="round"/>'
            '<path d="M30 92 C24 98 26 104 34 102 M90 92 C96 98 94 104 86 102" stroke="#6b4300" '
            'stroke-width="4" fill="none" stroke-linecap="round"/>')
    write("bonus_pond_next", idol, 120, 120)


# ---- a spinning coin for the award screens ---------------------------------------------------

def coin_flip():
    """Six frames of a coin turning about its upright axis: face, narrowing, edge, and back."""
    for k in range(6):
        turn = math.cos(math.pi * k / 3.0)  # 1, .5, -.5, -1, -.5, .5: the face, then the back
        edge = 5.0 * math.sin(math.pi * k / 3.0)  # which side the coin's rim shows on
        w = max(abs(turn), 0.12)
        face = turn > 0
        body = ('<defs><radialGradient id="c" cx="40%" cy="35%" r="65%"><stop offset="0%" stop-color="#fff6b0"/>'
                '<stop offset="100%" stop-color="#e09a10"/></radialGradient></defs>'
                f'<g transform="translate(30 30) scale({w:.3f} 1)">'
                f'<ellipse cx="{edge / w:.2f}" cy="0" rx="26" ry="26" fill="#a86a00" stroke="#6b4300" '
                'stroke-width="3"/>'
                '<ellipse cx="0" cy="0" rx="26" ry="26" fill="url(#c)" stroke="#6b4300" stroke-width="3"/>'
                '<circle r="17" fill="none" stroke="#a86a00" stroke-width="2.4"/>')
        if face:
            body += ('<path d="M-11 8 L11 8 L8 2 L5 2 L5 -4 L2 -4 L0 -9 L-2 -4 L-5 -4 L-5 2 L-8 2 Z" '
                     'fill="#c77a00"/>')
        else:
            body += '<circle r="6" fill="#c77a00"/>'
        body += '</g>'
        write(f"bonus_coin_flip_{k + 1}", body, 60, 60)


def main():
    global OUT
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        OUT = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit("usage: bonus_art.py [--out FOLDER]")
    if not os.path.isdir(OUT):
        sys.exit("no assets/pictures folder at " + OUT)
    digits()
    wheel_set()
    die_faces()
    die_tumble()
    jaguar_set()
    pond_prizes()
    coin_flip()


if __name__ == "__main__":
    main()
