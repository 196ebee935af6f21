#!/usr/bin/env python3
"""Times the headless cycle of the twelve effects on several builds side by
side: each build runs the same cycle in turn, round after round, so that the
machine's load and clock weigh on all of them alike. Reports each build's
polls per second in its fastest round (the one least disturbed by the rest
of the machine; start-up included) and in its median round, its ratio to
the first build (the median of the rounds' ratios, each from runs next to
each other), and whether each goal is met; then the same ratio of the
processor time each run took (user and system, every thread of it), which a
loaded machine disturbs less than the time on the clock.

    cross_speed.py --goal wasm=0.6 'native:build/bench-cross/native/vgademo' \\
        'wasm:node build/bench-cross/wasm/vgademo.js'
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
    parser.add_argument("builds", nargs="+", metavar="NAME:COMMAND", help="the first is the one the others are set against")
    parser.add_argument("--polls", type=int, default=1_200_000, help="polls in each run (default 1 200 000)")
    parser.add_argument("--rounds", type=int, default=7, help="runs of each build (default 7)")
    parser.add_argument("--goal", action="append", default=[], metavar="NAME=RATIO",
                        help="the least ratio to the first build that NAME must reach")
    args = parser.parse_args()
    builds = [(name, shlex.split(command)) for name, _, command in (b.partition(":") for b in args.builds)]
    goals = {name: float(ratio) for name, _, ratio in (g.partition("=") for g in args.goal)}
    line = cycle(args.polls)
    seconds = {name: [] for name, _ in builds}
    processor = {name: [] for name, _ in builds}
    for _ in range(args.rounds):
        for name, command in builds:
            clock, used = timed(command + line)
            seconds[name].append(clock)
            processor[name].append(used)
    print(f"{args.polls / 1e6:g} M polls of the cycle in {args.rounds} rounds: the fastest round (the median one)")
    first = builds[0][0]
    for name, _ in builds:
        best, median = (args.polls / s / 1e6 for s in (min(seconds[name]), statistics.median(seconds[name])))
        ratio = statistics.median(r / s for r, s in zip(seconds[first], seconds[name]))
        verdict = ""
        if name in goals:
            verdict = f"  goal {goals[name]:g}x: {'met' if ratio >= goals[name] else 'missed'}"
        print(f"{name:<12} {best:5.2f} M polls/s ({median:.2f})  {ratio:5.3f}x {first}{verdict}")
    print("processor time:")
    for name, _ in builds:
        best = args.polls / min(processor[name]) / 1e6
        ratio = statistics.median(r / s for r, s in zip(processor[first], processor[name]))
        print(f"{name:<12} {best:5.2f} M polls per second of it  {ratio:5.3f}x {first}")


if __name__ == "__main__":
    main()
