#!/usr/bin/python3
"""What the browser version costs a player: the site's download, raw and gzip-compressed; the time
from navigation to the game's first frame and to the main menu on screen; the frame time while
the reels spin; the longest frame of a spin that wins a bonus, from its tap to 3 s into the
bonus (the bonus's screen is built ahead then, to prepare its pictures). Each timing also with the CPU throttled 4x, as a mid-range phone would run it.

    bench/web/bench_web.py [--site build-web/site] [--runs 3] [--json FILE]

A measurement, not a test: it prints the figures beside their targets and always exits 0 once
it has measured (1 when it cannot run at all).
"""

import argparse
import gzip
import json
import os
import signal
import statistics
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser  # noqa: E402
import png  # noqa: E402
from run_tests import MENU_PLAY, PLAY, SPIN, TABLE_SPIN_BUTTON, Letterbox  # noqa: E402

TARGET_GZIP_MB = 8
TARGET_MENU_S = 3
TARGET_FRAME_MS = 16

# Installed before any of the page's scripts: when the game's first frame came; for each
# animation-frame callback (one turn of the game's loop) when it started, how long it took and
# whether it drew on the canvas (a WebGL draw or clear, or the software renderer's putImageData).
PROBE = r"""
(() => {
  let ready = false;
  Object.defineProperty(window, 'selvaReady', { configurable: true,
    get() { return ready; },
    set(v) { ready = v; if (v && !window.selvaReadyAt) window.selvaReadyAt = performance.now(); } });
  window.selvaDraws = 0;
  const count = (proto, names) => {
    for (const name of proto ? names : []) {
      const original = proto[name];
      if (typeof original !== 'function') continue;
      proto[name] = function (...args) { window.selvaDraws++; return original.apply(this, args); };
    }
  };
  for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
    count(gl && gl.prototype, ['drawArrays', 'drawElements', 'clear']);
  count(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
        ['putImageData', 'drawImage']);
  const raf = window.requestAnimationFrame.bind(window);
  window.selvaFrames = [];
  window.requestAnimationFrame = (callback) => raf((t) => {
    const start = performance.now(), draws = window.selvaDraws;
    try { callback(t); } finally {
      window.selvaFrames.push([start, performance.now() - start, window.selvaDraws !== draws ? 1 : 0]);
    }
  });
})();
"""


def cannot_run(site):
    """Why the browser benchmarks cannot run on `site`, or None."""
    if not os.path.exists(os.path.join(site, "selva.js")):
        return f"no built site in {site} (make web)"
    return browser.missing_tools()


def site_size(site):
    raw = packed = 0
    files = {}
    for folder, _, names in os.walk(site):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            z = len(gzip.compress(data, 9))
            raw += len(data)
            packed += z
            files[os.path.relpath(os.path.join(folder, name), site)] = (len(data), z)
    return raw, packed, files


def wait_shown(tab, box, rect, reference, timeout=60):
    """Polls screenshots until `rect` shows `reference`; the page's clock (s) at the last poll
    before it, so the figure is late by up to one poll (about 0.1 s)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        at = tab.evaluate("performance.now()") / 1000
        if png.difference(png.decode(tab.screenshot(clip=box.rect(*rect))), reference) < 6:
            return at
    return None


def probed_tab(b, server, throttle, query):
    """A tab of `b` on the game with `query`, its CPU slowed `throttle` times, at its first frame."""
    tab = b.new_tab(None, width=1280, height=720, touch=True)
    tab.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
    if throttle > 1:
        tab.call("Emulation.setCPUThrottlingRate", rate=throttle)
    tab.navigate(server.url("index.html?" + query))
    tab.wait_for("window.selvaReadyAt", timeout=120, what="the first frame")
    return tab


def spin(tab, box):
    """Taps SPIN until the table spins (its controls take a tap once the last count-up has
    ended), the frame times kept from the tap that did; the console's index before it."""
    start = len(tab.console)
    deadline = time.monotonic() + 60
    while True:
        tab.evaluate("window.selvaFrames = []")
        tab.tap(*box.point(*SPIN))
        try:
            tab.wait_log(r"^STATE: \d+ CREDIT", start, timeout=2)
            return start
        except AssertionError:
            if time.monotonic() > deadline:
                raise


def one_load(server, throttle, references=None):
    """(first frame s, menu on screen s, frame times ms while the reels spin, references).

    Without `references` (a calibration run) the menu's and the table's pictures are taken
    after a generous wait instead, to be waited for in the measured runs."""
    box = Letterbox(1280, 720)
    with browser.Chromium() as b:
        tab = probed_tab(b, server, throttle, "no-ads&seed=7")
        first = tab.evaluate("window.selvaReadyAt") / 1000
        if references is None:
            time.sleep(2)
            menu_picture = png.decode(tab.screenshot()).crop(*box.rect(*MENU_PLAY))
            tab.tap(*box.point(*PLAY))
            time.sleep(3)
            table_picture = png.decode(tab.screenshot()).crop(*box.rect(*TABLE_SPIN_BUTTON))
            return first, None, [], (menu_picture, table_picture)
        menu = wait_shown(tab, box, MENU_PLAY, references[0])
        tab.tap(*box.point(*PLAY))
        if wait_shown(tab, box, TABLE_SPIN_BUTTON, references[1]) is None:
            raise RuntimeError("the table did not open: " + " | ".join(tab.console[-10:]))
        frames = []  # one list per spin: the first spin also makes the sounds it plays first
        for _ in range(2):
            start = spin(tab, box)
            tab.wait_log("^Playing Paid Animation$", start, timeout=60)  # the reels have stopped
            frames.append([f[1] for f in tab.evaluate("window.selvaFrames")])
        return first, menu, frames, references


def bonus_opening(server, throttle, references, kind="BONUS1", after=3.0):
    """The frame times (ms) from the tap on SPIN of a first spin forced into `kind` to `after`
    seconds past the bonus's start: they include the frame that builds the bonus's screen
    ahead, once the outcome is known, and those that first draw it."""
    box = Letterbox(1280, 720)
    with browser.Chromium() as b:
        tab = probed_tab(b, server, throttle, f"no-ads&seed=7&force={kind}")
        wait_shown(tab, box, MENU_PLAY, references[0])
        tab.tap(*box.point(*PLAY))
        if wait_shown(tab, box, TABLE_SPIN_BUTTON, references[1]) is None:
            raise RuntimeError("the table did not open: " + " | ".join(tab.console[-10:]))
        start = spin(tab, box)
        tab.wait_log("^Playing Bonuses$", start, timeout=60)
        time.sleep(after)  # a measurement: the frames of the bonus coming in
        return [f[1] for f in tab.evaluate("window.selvaFrames")]


def main():
    # Stopped from outside (a timeout), the browsers and servers still close on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--json")
    args = parser.parse_args()
    if why := cannot_run(args.site):
        print("bench_web: " + why)
        return 1
    raw, packed, files = site_size(args.site)
    result = {"site_bytes": raw, "site_gzip_bytes": packed, "files": files}
    print(f"site: {raw / 1e6:.2f} MB, {packed / 1e6:.2f} MB gzip-compressed "
          f"(target under {TARGET_GZIP_MB} MB gzip)", flush=True)
    for name, (r, z) in sorted(files.items(), key=lambda kv: -kv[1][0]):
        print(f"  {name:28} {r / 1e6:8.3f} MB  {z / 1e6:8.3f} MB gzip")
    with browser.SiteServer(args.site) as server:
        references = one_load(server, 1)[3]
        for throttle in (1, 4):
            firsts, menus, spins = [], [], [[], []]
            for _ in range(args.runs):
                first, menu, spin_frames, _ = one_load(server, throttle, references)
                firsts.append(first)
                if menu is not None:
                    menus.append(menu)
                for k, frames in enumerate(spin_frames):
                    spins[k] += frames
            figures = {"first_frame_s": statistics.median(firsts),
                       "menu_s": statistics.median(menus) if menus else None}
            menu_text = f"{figures['menu_s']:.2f} s" if menus else "not seen"
            print(f"CPU {throttle}x: first frame {figures['first_frame_s']:.2f} s, menu on screen "
                  f"{menu_text} (target {TARGET_MENU_S} s at 4x), medians of {args.runs} cold "
                  "loads", flush=True)
            for name, frames in zip(("first spin", "second spin"), spins):
                frames.sort()
                figures[name] = {"median_ms": statistics.median(frames),
                                 "p95_ms": frames[int(0.95 * (len(frames) - 1))],
                                 "max_ms": frames[-1], "frames": len(frames)}
                f = figures[name]
                print(f"  frame while the reels spin, {name}: median {f['median_ms']:.2f} ms, "
                      f"95th percentile {f['p95_ms']:.2f} ms, max {f['max_ms']:.2f} ms over "
                      f"{f['frames']} frames (target {TARGET_FRAME_MS} ms at 4x)", flush=True)
            opening = []
            for _ in range(args.runs):
                opening.append(max(bonus_opening(server, throttle, references)))
            figures["bonus_spin_longest_ms"] = statistics.median(opening)
            print(f"  longest frame of a first spin that wins a bonus, to 3 s into it: {figures['bonus_spin_longest_ms']:.1f} ms "
                  f"(median of {args.runs} loads; runs: "
                  + ", ".join(f"{ms:.1f}" for ms in opening) + ")", flush=True)
            result[f"cpu_{throttle}x"] = figures
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
