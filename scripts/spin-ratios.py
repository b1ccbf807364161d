#!/usr/bin/env python3
"""The spin's speed as ratios, from one run of bench-engine.

The machine's speed drifts from minute to minute, so only figures taken together mean anything:
the spin, its floor, the simulator and the plain reading of the rules run in one process with
their repetitions interleaved in random order, and each is taken as the median of its
repetitions.

    scripts/spin-ratios.py [BENCH-ENGINE] [--rounds N] [--from-json FILE]

--rounds N runs the program N times and prints each run's ratios and their median.
--from-json reads a saved `--benchmark_format=json` output instead of running anything.
"""

import argparse
import json
import statistics
import subprocess
import sys

BENCHMARKS = ["BM_SpinFloor", "BM_SlotPlay", "BM_SimulatorOneThread", "BM_LiteralPlay"]
SPIN_TARGET = 1.3  # Slot::play at most this many floors
SIMULATOR_TARGET = 45.0  # the simulator at least this many times the plain reading


def run_benchmarks(program):
    pattern = "^(" + "|".join(BENCHMARKS) + ")/"
    result = subprocess.run(
        [program, "--benchmark_filter=" + pattern, "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def medians_ns(report):
    """Nanoseconds per spin of each benchmark's median; the simulator's from its spins per second."""
    found = {}
    for entry in report["benchmarks"]:
        if entry.get("aggregate_name") != "median":
            continue
        name = entry["run_name"].split("/")[0]
        if name == "BM_SimulatorOneThread":
            found[name] = 1e9 / entry["spins/s"]
        elif name in BENCHMARKS:
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
            found[name] = entry["real_time"] * scale
    missing = [name for name in BENCHMARKS if name not in found]
    if missing:
        raise ValueError("the report has no median for " + ", ".join(missing))
    return found


def ratios(ns):
    return {
        "spin / floor": ns["BM_SlotPlay"] / ns["BM_SpinFloor"],
        "simulator spin / floor": ns["BM_SimulatorOneThread"] / ns["BM_SpinFloor"],
        "plain reading / simulator spin": ns["BM_LiteralPlay"] / ns["BM_SimulatorOneThread"],
    }


def describe(ns, r):
    lines = [f"floor {ns['BM_SpinFloor']:.1f} ns, spin {ns['BM_SlotPlay']:.1f} ns, "
             f"simulator spin {ns['BM_SimulatorOneThread']:.1f} ns, "
             f"plain reading {ns['BM_LiteralPlay']:.0f} ns"]
    lines.append(f"  spin / floor                   {r['spin / floor']:6.2f}   (target {SPIN_TARGET} or less)")
    lines.append(f"  simulator spin / floor         {r['simulator spin / floor']:6.2f}")
    lines.append(f"  plain reading / simulator spin {r['plain reading / simulator spin']:6.1f}   "
                 f"(target {SIMULATOR_TARGET:.0f} or more)")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program", nargs="?", default="build/bench/bench-engine")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--from-json")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be 1 or more")

    try:
        if args.from_json:
            with open(args.from_json, encoding="utf-8") as file:
                reports = [json.load(file)]
        else:
            reports = [run_benchmarks(args.program) for _ in range(args.rounds)]
        runs = [medians_ns(report) for report in reports]
    except (OSError, ValueError, KeyError, subprocess.CalledProcessError) as error:
        print(f"spin-ratios: {error}", file=sys.stderr)
        return 1

    all_ratios = []
    for number, ns in enumerate(runs, 1):
        r = ratios(ns)
        all_ratios.append(r)
        print(f"run {number}: " + describe(ns, r))
    if len(runs) > 1:
        print("median of the runs:")
        for key in all_ratios[0]:
            print(f"  {key:30s} {statistics.median(r[key] for r in all_ratios):6.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
