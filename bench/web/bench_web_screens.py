#!/usr/bin/python3
"""What each screen of the browser version costs a phone: one session in headless Chromium, played
by touch, through the main menu, the store, the table at rest, a spin into the first bonus, its
waiting for a pick and its picks, the table after it, a spin that wins and its wins flashing. For
each screen it reports:

  - memory: the game's WebAssembly memory (it only grows), the page's JavaScript heap, and the
    resident memory of the page's renderer process (all of it, and its private anonymous part)
    and of the browser's GPU process, which holds the canvas's textures;
  - frames: animation-frame callbacks a second (the page's display refreshes), the game's frames
    run a second (one a callback, but for those it skips at rest), frames drawn a second
    (callbacks that drew on the canvas), and the share of the time spent in the callbacks;
  - processor: the renderer's and the GPU process's CPU time over the phase, in % of a core;
  - opening: the slowest callback in the seconds after the tap that opens the screen.

Once with the CPU as it is and once throttled 4x, as a mid-range phone would run it.

    bench/web/bench_web_screens.py [--site build-web/site] [--throttle 1 4] [--rest 5] [--json FILE]

A measurement, not a test: it prints the figures and exits 0 once it has measured (1 when it
cannot run at all, or when the session could not be played through).
"""

import argparse
import json
import os
import pathlib
import re
import signal
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import png  # noqa: E402
from bench_web import PROBE, cannot_run  # noqa: E402
from run_tests import MENU_PLAY, PLAY, SPIN, STORE, STORE_BACK, TITLE, Letterbox  # noqa: E402

# The twelve suns of the first bonus, in the 800 x 450 design: two rows of six.
SUNS = [(125 + 110 * (i % 6), 165 if i < 6 else 289) for i in range(12)]


# The page's own figures: its clock, the game's memory, the frames since the last reading.
READ_PAGE = """(() => {
  const frames = window.selvaFrames; window.selvaFrames = [];
  const memory = (typeof wasmMemory !== 'undefined' && wasmMemory) ? wasmMemory.buffer.byteLength
               : (typeof HEAP8 !== 'undefined' ? HEAP8.buffer.byteLength : 0);
  const used = typeof _selva_heap_in_use === 'function' ? _selva_heap_in_use() : 0;
  const taken = typeof _selva_heap_taken === 'function' ? _selva_heap_taken() : 0;
  const run = typeof _selva_frames_run === 'function' ? _selva_frames_run() : null;
  return { now: performance.now(), wasm: memory, used: used, taken: taken, run: run, frames: frames };
})()"""


def proc_status(pid):
    """VmRSS, VmHWM and RssAnon of a process, in bytes (empty when it is gone)."""
    fields = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                name, _, value = line.partition(":")
                if name in ("VmRSS", "VmHWM", "RssAnon"):
                    fields[name] = int(value.split()[0]) * 1024
    except OSError:
        pass
    return fields


class Session:
    """The game in one tab, and the readings taken as it is played."""

    def __init__(self, b, server, throttle, rest):
        self.b, self.throttle, self.rest = b, throttle, rest
        self.box = Letterbox(1280, 720)
        self.phases = []
        self.tab = b.new_tab(None, width=1280, height=720, touch=True)
        before = {pid: proc_status(pid).get("RssAnon", 0) for pid in self.processes()}
        self.tab.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        self.tab.call("Performance.enable")
        if throttle > 1:
            self.tab.call("Emulation.setCPUThrottlingRate", rate=throttle)
        self.navigated = time.monotonic()
        self.tab.navigate(server.url("index.html?no-ads&seed=1&force=BONUS1"))
        self.tab.wait_for("window.selvaReadyAt", timeout=120, what="the first frame")
        self.first_frame_s = self.tab.evaluate("window.selvaReadyAt") / 1000
        # The page's renderer: Chromium hands a navigation one of the renderers it keeps
        # ready, so it is told by what it took on: the renderer whose memory grew most.
        time.sleep(1)
        grown = {pid: proc_status(pid).get("RssAnon", 0) - before.get(pid, 0)
                 for pid, p in self.processes().items() if p["type"] == "renderer"}
        if not grown:
            raise RuntimeError("no renderer process found")
        self.renderer = max(grown, key=grown.get)
        self.loaded = self.tab.evaluate(READ_PAGE)
        gpus = [pid for pid, p in self.processes().items() if p["type"].lower() == "gpu"]
        self.gpu = gpus[0] if gpus else None

    def processes(self):
        info = self.b.call("SystemInfo.getProcessInfo")["processInfo"]
        return {p["id"]: p for p in info}

    def metrics(self):
        return {m["name"]: m["value"] for m in self.tab.call("Performance.getMetrics")["metrics"]}

    def reading(self):
        page = self.tab.evaluate(READ_PAGE)
        metrics = self.metrics()
        gpu = self.processes().get(self.gpu, {}) if self.gpu else {}
        return {"at": time.monotonic(), "page": page, "metrics": metrics,
                "cpu": {"renderer": metrics.get("ProcessTime", 0.0),
                        "gpu": gpu.get("cpuTime", 0.0)},
                "renderer": proc_status(self.renderer),
                "gpu": proc_status(self.gpu) if self.gpu else {}}

    def phase(self, name, seconds=None, until=None, opening=None, poll=0.25):
        """Measures `name` for `seconds`, or until `until()` holds; `opening`: the phase opens a
        screen, so its slowest callback is the opening figure."""
        start = self.reading()
        frames, peak_rss = [], start["renderer"].get("VmRSS", 0)
        deadline = time.monotonic() + (seconds if seconds is not None else 120)
        while time.monotonic() < deadline:
            if until is not None and until():
                break
            time.sleep(poll)
            page = self.tab.evaluate(READ_PAGE)
            frames += page["frames"]
            peak_rss = max(peak_rss, proc_status(self.renderer).get("VmRSS", 0))
        else:
            if until is not None:
                raise RuntimeError(f"{name}: did not end in time; console:\n  "
                                   + "\n  ".join(self.tab.console[-15:]))
        end = self.reading()
        frames += end["page"]["frames"]
        wall = (end["page"]["now"] - start["page"]["now"]) / 1000
        figures = {
            "phase": name, "seconds": wall,
            "wasm_mb": end["page"]["wasm"] / 1e6,
            "heap_used_mb": end["page"]["used"] / 1e6,
            "heap_taken_mb": end["page"]["taken"] / 1e6,
            "js_heap_mb": end["metrics"].get("JSHeapUsedSize", 0) / 1e6,
            "renderer_rss_mb": end["renderer"].get("VmRSS", 0) / 1e6,
            "renderer_peak_mb": max(peak_rss, end["renderer"].get("VmRSS", 0)) / 1e6,
            "renderer_anon_mb": end["renderer"].get("RssAnon", 0) / 1e6,
            "gpu_rss_mb": end["gpu"].get("VmRSS", 0) / 1e6,
            "callbacks_per_s": len(frames) / wall if wall > 0 else 0,
            # The game's own frames: every callback runs one, unless the game skips it at rest.
            "game_frames_per_s": ((end["page"]["run"] - start["page"]["run"]) / wall
                                  if wall > 0 and end["page"]["run"] is not None else len(frames) / wall),
            "drawn_per_s": sum(f[2] for f in frames) / wall if wall > 0 else 0,
            "busy_pct": 100 * sum(f[1] for f in frames) / 1000 / wall if wall > 0 else 0,
            "renderer_cpu_pct": 100 * (end["cpu"]["renderer"] - start["cpu"]["renderer"]) / (end["at"] - start["at"]),
            "gpu_cpu_pct": 100 * (end["cpu"]["gpu"] - start["cpu"]["gpu"]) / (end["at"] - start["at"]),
            "slowest_ms": max((f[1] for f in frames), default=0.0),
            "opening": bool(opening),
        }
        self.phases.append(figures)
        print(f"  {name:34} " + row(figures), flush=True)
        return figures

    # Playing.
    def tap(self, x, y):
        self.tab.tap(*self.box.point(x, y))

    def region(self, rect):
        return png.decode(self.tab.screenshot(clip=self.box.rect(*rect)))

    def changed(self, rect, before, what, timeout=20):
        """Waits until `rect` no longer shows `before` (the screen has gone)."""
        deadline = time.monotonic() + timeout
        while png.difference(self.region(rect), before) < 6:
            if time.monotonic() > deadline:
                raise RuntimeError(f"{what}: the screen did not change")
            time.sleep(0.2)

    def spin(self):
        """Taps SPIN until the table takes it; the console index of its trace."""
        start = len(self.tab.console)
        deadline = time.monotonic() + 60
        while True:
            self.tap(*SPIN)
            try:
                return self.tab.wait_log(r"^STATE: \d+ CREDIT", start, timeout=2)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise

    def logged(self, pattern, start):
        regex = re.compile(pattern)
        return lambda: any(regex.search(line) for line in self.tab.console[start:])


def row(f):
    return (f"wasm {f['wasm_mb']:6.1f} (malloc {f['heap_used_mb']:5.1f} of {f['heap_taken_mb']:5.1f})  js {f['js_heap_mb']:5.1f}  renderer {f['renderer_rss_mb']:6.1f} "
            f"(peak {f['renderer_peak_mb']:6.1f}, anon {f['renderer_anon_mb']:6.1f})  gpu {f['gpu_rss_mb']:6.1f} MB | "
            f"{f['callbacks_per_s']:5.1f} cb/s {f['game_frames_per_s']:5.1f} run/s {f['drawn_per_s']:5.1f} drawn/s busy {f['busy_pct']:5.1f} % | "
            f"cpu {f['renderer_cpu_pct']:5.1f} % gpu {f['gpu_cpu_pct']:5.1f} % | slowest {f['slowest_ms']:6.1f} ms")


def play(b, server, throttle, rest):
    """One session; the list of its phases' figures."""
    s = Session(b, server, throttle, rest)
    slow = max(1, throttle / 2)  # a throttled page takes longer to open each screen
    print(f"CPU {throttle}x: first frame {s.first_frame_s:.2f} s after navigation; then "
          f"WebAssembly memory {s.loaded['wasm'] / 1e6:.1f} MB, the allocator's "
          f"{s.loaded['used'] / 1e6:.1f} MB in use of {s.loaded['taken'] / 1e6:.1f} MB taken", flush=True)
    s.phase("menu opening", 3 * slow, opening=True)
    s.phase("menu at rest", rest)
    menu = s.region(MENU_PLAY)
    s.tap(*STORE)
    s.phase("store opening", 3 * slow, opening=True)
    s.changed(MENU_PLAY, menu, "the store")
    s.phase("store at rest (its countdown)", rest)
    s.tap(*STORE_BACK)
    s.phase("menu again", 2 * slow, opening=True)
    s.tap(*PLAY)
    s.phase("table opening", 3 * slow, opening=True)
    s.changed(MENU_PLAY, menu, "the table")
    s.phase("table at rest", rest)
    at = s.spin()
    s.phase("spinning into bonus 1", until=s.logged("^Playing Bonuses$", at))
    s.phase("bonus 1 opening", 3 * slow, opening=True)
    s.phase("bonus 1 waiting for a pick", rest)
    picks = 0

    def pick():
        nonlocal picks
        if s.logged("^Paying Bonus Amount$", at)():
            return True
        s.tap(*(SUNS[picks % len(SUNS)] if picks < len(SUNS) else TITLE))
        picks += 1
        time.sleep(0.8 * slow)
        return False
    s.phase("bonus 1 playing (picks)", until=pick, poll=0.05)
    s.phase("table after the bonus", rest)
    for _ in range(20):  # until a spin wins
        at = s.spin()
        s.phase("spinning", until=s.logged("^Playing Paid Animation$", at))
        prize = next(line for line in s.tab.console[at:] if line.startswith("PRIZE: "))
        if int(prize.split()[1]) > 0 and " BONUS 0 " in prize:
            break
        s.phase("table at rest after a spin", 2 * slow)
    else:
        raise RuntimeError("twenty spins and none won")
    s.phase("wins counting up", 3 * slow)
    s.phase("table at rest, wins flashing", rest)
    end = s.reading()
    return {"throttle": throttle, "first_frame_s": s.first_frame_s, "phases": s.phases,
            "renderer_hwm_mb": end["renderer"].get("VmHWM", 0) / 1e6,
            "gpu_hwm_mb": end["gpu"].get("VmHWM", 0) / 1e6,
            "wasm_end_mb": end["page"]["wasm"] / 1e6}


def main():
    # Stopped from outside (a timeout), the browsers and servers still close on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--throttle", type=float, nargs="+", default=[1, 4])
    parser.add_argument("--rest", type=float, default=5.0, help="seconds of each phase at rest")
    parser.add_argument("--json")
    args = parser.parse_args()
    if why := cannot_run(args.site):
        print("bench_web_screens: " + why)
        return 1
    results = []
    print(f"load average {os.getloadavg()[0]:.1f}", flush=True)
    with browser.SiteServer(args.site) as server:
        for throttle in args.throttle:
            with browser.Chromium() as b:
                try:
                    result = play(b, server, throttle, args.rest)
                except (RuntimeError, AssertionError) as e:
                    print(f"bench_web_screens: the session at CPU {throttle}x stopped: {e}")
                    return 1
            results.append(result)
            print(f"  peak: renderer {result['renderer_hwm_mb']:.1f} MB resident, GPU process "
                  f"{result['gpu_hwm_mb']:.1f} MB, WebAssembly memory {result['wasm_end_mb']:.1f} MB; "
                  f"load average {os.getloadavg()[0]:.1f}", flush=True)
    if args.json:  # every phase's figures, for comparing runs
        pathlib.Path(args.json).write_text(json.dumps(results, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
