#!/usr/bin/env python3
"""Plays one scripted session through every screen and reports, per screen, the peak and
steady resident memory, the processor time, the redraws a second and the slowest frame.

    bench/session_memory.py build/app/selva                 # headless
    bench/session_memory.py build/app/selva --window opengl # a window on a private Xvfb
    bench/session_memory.py build/app/selva --window software --json out.json
    bench/session_memory.py build/app/selva --window auto   # the renderer the game picks

In a window the game's clock is the wall clock, so the screens are told apart by the times the
script gives them. Headless, a run takes far less than the script's game time and only its
whole processor time and peak memory are reported.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# (name, from, to) in game seconds: what the screen does in that span.
PHASES = [
    ("menu at rest", 1.0, 6.0),
    ("store, countdown", 8.0, 14.0),
    ("settings", 15.5, 19.0),
    ("about", 20.5, 23.0),
    ("table opening", 24.0, 26.0),
    ("table at rest", 26.0, 30.0),
    ("table spinning", 30.0, 45.0),
    ("table, wins flashing", 49.0, 54.5),  # after the sixth spin has counted up
    ("bonus 1 waiting", 58.5, 62.0),
    ("bonus 1 playing", 62.0, 69.0),
    ("bonus 2", 73.0, 84.0),
    ("bonus 4", 88.0, 97.0),
    ("bonus 5", 101.0, 106.0),
    ("bonus 6", 110.0, 116.0),
    ("table after bonuses", 118.0, 124.0),
]

# The first frame of each screen opening: (name, from, to) in game seconds.
OPENINGS = [
    ("menu", 0.0, 1.0), ("store", 6.0, 7.0), ("settings", 14.5, 15.5), ("about", 19.5, 20.5),
    ("table", 23.5, 25.0), ("bonus 1", 56.0, 58.5), ("bonus 2", 71.0, 73.0),
    ("bonus 4", 86.5, 88.0), ("bonus 5", 100.0, 102.0), ("bonus 6", 108.5, 110.0),
]

SCRIPT = """\
6 click StoreButton
7 click DailyRewardButton
14 key Escape
15 click SettingsButton
19 key Escape
20 click AboutButton
23 key Escape
24 click PlayButton
30 click BetObjects/SpinButton
33 click BetObjects/SpinButton
36 click BetObjects/SpinButton
39 click BetObjects/SpinButton
42 click BetObjects/SpinButton
45.5 click BetObjects/SpinButton
55 force BONUS1
55.2 click BetObjects/SpinButton
{suns}
69 tap
70 force BONUS2
70.2 click BetObjects/SpinButton
72 click Bonus2/Panel/3
77 click Bonus2/Panel/2
82 tap
84 tap
85 force BONUS4
85.2 click BetObjects/SpinButton
96 tap
98 tap
99 force BONUS5
99.2 click BetObjects/SpinButton
104 tap
106 tap
107 force BONUS6
107.2 click BetObjects/SpinButton
111 click Bonus6/Die
111.1 click Bonus6/Die
115 tap
117 tap
125 quit
"""


def script_text():
    suns = "\n".join(f"{62 + 0.4 * k:.1f} click Bonus1/Panel/{k + 1}" for k in range(12))
    return SCRIPT.format(suns=suns)


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def start_xvfb(work):
    display_file = os.path.join(work, "display")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x720x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = os.read(read_end, 64).decode().strip()
    os.close(read_end)
    with open(display_file, "w") as f:
        f.write(number)
    return xvfb, ":" + number


def run(game, window, work, extra_env):
    script = os.path.join(work, "session.txt")
    with open(script, "w") as f:
        f.write(script_text())
    frames = os.path.join(work, "frames.txt")
    env = dict(os.environ, SELVA_FRAME_LOG=frames, **extra_env)
    # Seed 19: each of the six spins pays and none opens a bonus or an award of its own, so
    # the phases above show the screens they are named after (with seed 3 the fourth spin
    # opened the frog pond, which then stayed open through the phases of the table and bonus 1).
    args = [game, "--data-dir", os.path.join(work, "data"), "--seed", "19", "--script", script,
            "--no-ads"]
    xvfb = None
    if window:
        xvfb, env["DISPLAY"] = start_xvfb(work)
        if window != "auto":  # auto: the renderer the game picks itself
            env["SDL_RENDER_DRIVER"] = window
        env.setdefault("SDL_AUDIODRIVER", "dummy")
    else:
        args.append("--headless")
    samples = []  # (seconds, rss kB, cpu seconds)
    try:
        began = time.monotonic()
        game_process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        while game_process.poll() is None:
            rss, cpu = rss_kb(game_process.pid), cpu_seconds(game_process.pid)
            if rss is not None and cpu is not None:
                samples.append((time.monotonic() - began, rss, cpu))
            time.sleep(0.05)
        wall = time.monotonic() - began
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    frame_lines = []
    if os.path.exists(frames):
        with open(frames) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 3:
                    cached = int(parts[3]) if len(parts) > 3 else 0
                    in_parts = len(parts) > 4 and parts[4] == "1"
                    work = (int(parts[5]), int(parts[6])) if len(parts) > 6 else (0, 0)
                    first = len(parts) > 7 and parts[7] == "1"  # a screen's or overlay's first
                    frame_lines.append((float(parts[0]), float(parts[1]), parts[2] == "1", cached,
                                        in_parts, work, first))
    return samples, frame_lines, wall, game_process.returncode


def summarise(samples, frames, window):
    report = {"peak_rss_mb": max((s[1] for s in samples), default=0) / 1024}
    if not window:
        report["cpu_seconds"] = samples[-1][2] if samples else 0
        return report
    screens = []
    for name, start, end in PHASES:
        inside = [s for s in samples if start <= s[0] < end]
        if len(inside) < 2:
            continue
        rss = sorted(s[1] for s in inside[len(inside) // 2:])
        drawn = [f for f in frames if start <= f[0] < end and f[2]]
        screens.append({
            "screen": name,
            "peak_rss_mb": round(max(s[1] for s in inside) / 1024, 1),
            "steady_rss_mb": round(rss[len(rss) // 2] / 1024, 1),
            "cpu_percent": round(100 * (inside[-1][2] - inside[0][2]) /
                                 max(1e-9, inside[-1][0] - inside[0][0]), 1),
            "redraws_per_second": round(len(drawn) / (end - start), 1),
            # of those, the redraws of only the parts that changed (software renderer)
            "partial_per_second": round(sum(1 for f in drawn if f[4]) / (end - start), 1),
            "worst_frame_ms": round(max((f[1] for f in frames if start <= f[0] < end),
                                        default=0), 1),
            "cached_mb": round(max((f[3] for f in frames if start <= f[0] < end), default=0)
                               / 2**20, 1),
        })
    openings = []
    for name, start, end in OPENINGS:
        inside = [f for f in frames if start <= f[0] < end]
        worst = max(inside, key=lambda f: f[1], default=None)
        # The frame the screen or the overlay first showed in (a game that marks it); the worst
        # of the window may be the screen before it (the table lighting a spin's lines).
        first = next((f for f in reversed(inside) if f[6]), None)
        openings.append({"screen": name, "worst_frame_ms": round(worst[1], 1) if worst else 0,
                         # pictures rasterised and texts rendered in that frame
                         "worst_frame_work": list(worst[5]) if worst else [0, 0],
                         "first_frame_ms": round(first[1], 1) if first else None,
                         "first_frame_work": list(first[5]) if first else None})
    report["screens"] = screens
    report["openings"] = openings
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--window", choices=["opengl", "software", "auto"],
                        help="play in a window with this SDL renderer, or the one the game "
                             "picks (needs Xvfb)")
    parser.add_argument("--json", help="also write the report to this file")
    options = parser.parse_args()
    if options.window and not shutil.which("Xvfb"):
        print("skipped: Xvfb is not installed")
        return 77
    with tempfile.TemporaryDirectory() as work:
        samples, frames, wall, status = run(os.path.abspath(options.game), options.window, work, {})
    report = summarise(samples, frames, options.window)
    report["wall_seconds"] = round(wall, 2)
    report["exit_status"] = status
    if options.window:
        print(f"{'screen':<24}{'peak MB':>9}{'steady MB':>11}{'CPU %':>8}{'redraws/s':>11}"
              f"{'in parts':>10}{'worst ms':>10}{'cache MB':>10}")
        for s in report["screens"]:
            print(f"{s['screen']:<24}{s['peak_rss_mb']:>9}{s['steady_rss_mb']:>11}"
                  f"{s['cpu_percent']:>8}{s['redraws_per_second']:>11}{s['partial_per_second']:>10}"
                  f"{s['worst_frame_ms']:>10}{s['cached_mb']:>10}")
        print("worst frame while opening (ms, pictures + texts made in it): " +
              ", ".join(f"{o['screen']} {o['worst_frame_ms']} "
                        f"({o['worst_frame_work'][0]}+{o['worst_frame_work'][1]})"
                        for o in report["openings"]))
        print("first frame shown (ms, pictures + texts made in it): " +
              ", ".join(f"{o['screen']} {o['first_frame_ms']} "
                        f"({o['first_frame_work'][0]}+{o['first_frame_work'][1]})"
                        if o["first_frame_ms"] is not None else f"{o['screen']} -"
                        for o in report["openings"]))
    else:
        print(f"headless: {report['cpu_seconds']:.2f} s of processor time in {wall:.2f} s, "
              f"peak {report['peak_rss_mb']:.1f} MB")
    print(f"peak resident memory {report['peak_rss_mb']:.1f} MB, exit status {status}")
    if options.json:
        with open(options.json, "w") as f:
            json.dump(report, f, indent=1)
    return 0 if status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
