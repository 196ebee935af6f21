#!/usr/bin/env python3
"""Times the headless cycle of the twelve effects on several builds side by
side: each build runs the same cycle in turn, round after round, so that the
machine's load and clock weigh on all of them alike.

Reports each build's polls per second (start-up included) in its fastest
round, the one least disturbed by the rest of the machine, and in its median
one; then each ratio asked for, A/B: A's speed against B's, the median of
the rounds' ratios (each from runs next to each other), on the clock and in
processor time (user and system, every thread of the process), which a
loaded machine disturbs less; and whether each goal is met.

    cross_speed.py native:build/bench-cross/native/vgademo \\
        'wasm:node build/bench-cross/wasm/vgademo.js' --goal wasm/native=0.6
"""
import argparse
import os
import shlex
import statistics
import subprocess
import time


def cycle(polls):
    """The cycle with the clock moving: a key every twelfth of the polls."""
    step = polls // 12
    keys = ",".join(f"{step * n}:a" for n in range(1, 12))
    return ["--headless", "--polls-per-hundredth", "50", "--max-polls", str(polls), "--keys", keys]


def timed(command):
    """Runs command; its seconds on the clock and of processor time."""
    start = time.perf_counter()
    with subprocess.Popen(command, stdout=subprocess.DEVNULL) as process:
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{shlex.join(command)} ended with status {process.returncode}")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+", metavar="NAME:COMMAND")
    parser.add_argument("--polls", type=int, default=1_200_000, help="polls in each run (default 1 200 000)")
    parser.add_argument("--rounds", type=int, default=7, help="runs of each build (default 7)")
    parser.add_argument("--ratio", action="append", default=[], metavar="A/B", help="A's speed against B's")
    parser.add_argument("--goal", action="append", default=[], metavar="A/B=RATIO",
                        help="a ratio, shown, that must be at least RATIO")
    args = parser.parse_args()
    builds = [(name, shlex.split(command)) for name, _, command in (b.partition(":") for b in args.builds)]
    goals = {pair: float(least) for pair, _, least in (g.partition("=") for g in args.goal)}
    pairs = list(dict.fromkeys(args.ratio + list(goals)))
    line = cycle(args.polls)
    clock = {name: [] for name, _ in builds}
    processor = {name: [] for name, _ in builds}
    for _ in range(args.rounds):
        for name, command in builds:
            seconds, used = timed(command + line)
            clock[name].append(seconds)
            processor[name].append(used)
    print(f"{args.polls / 1e6:g} M polls of the cycle, {args.rounds} rounds")
    for name, _ in builds:
        best, median = (args.polls / s / 1e6 for s in (min(clock[name]), statistics.median(clock[name])))
        print(f"  {name:<14} {best:5.2f} M polls/s in the fastest round, {median:5.2f} in the median one")
    for pair in pairs:
        a, _, b = pair.partition("/")
        on_clock = statistics.median(sb / sa for sa, sb in zip(clock[a], clock[b]))
        in_processor = statistics.median(sb / sa for sa, sb in zip(processor[a], processor[b]))
        verdict = ""
        if pair in goals:
            verdict = f"  goal {goals[pair]:g}x: {'met' if on_clock >= goals[pair] else 'missed'}"
        print(f"  {pair:<26} {on_clock:5.3f}x on the clock, {in_processor:5.3f}x in processor time{verdict}")


if __name__ == "__main__":
    main()
