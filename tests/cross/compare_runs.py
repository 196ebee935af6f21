#!/usr/bin/env python3
"""Runs the same headless command lines on the native build and on each cross
build and compares them: exit status, standard output (the report) and
standard error byte for byte, and the screenshot's pixels, palette and file
mode (its compressed bytes may differ between PNG encoders).

    compare_runs.py --native build/cross/native/vgademo \\
        --target arm64 'qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/vgademo' \\
        --target wasm 'node build/wasm/vgademo.js' --random 40 --seed 1

The command lines: every recorded replay (tests/replay/*.args), a batch of
random key scripts, the refusals (bad command lines, an unwritable
screenshot), and each of the recorded and random runs saved by the native
build with --save-run and played back with --play on every build; then a
report to a closed standard output, and runs that SIGINT and SIGTERM end.
A target named by --windows is a Windows program under wine: POSIX signals
do not reach it and Linux's kernel file systems (/proc) are not its own, so
the runs that rest on them are left out for it.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

REPLAY_DIR = Path(__file__).resolve().parent.parent / "replay"
KEY_NAMES = ([chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)] +
             ["space", "enter", "tab", "backspace"] + [f"f{n}" for n in range(1, 13)] +
             ["up", "down", "left", "right", "home", "end", "pgup", "pgdn", "ins", "del"])
REFUSALS = [
    ["--headless"],
    ["--headless", "--keys", "5:a"],
    ["--headless", "--keys", "0:esc"],
    ["--headless", "--keys", "1:a,7:nokey,9:esc"],
    ["--headless", "--keys", "x1:esc"],
    ["--headless", "--max-polls", "ten"],
    ["--headless", "--max-polls", "5", "--time", "24:00:00.00"],
    ["--headless", "--keys", ",".join(["1:a"] * 15 + ["1:esc"])],
    ["--headless", "--max-polls", "5", "--polls-per-hundredth", "-1"],
    ["--headless", "--max-polls", "5", "--frobnicate"],
    ["--max-polls", "5"],
    ["--headless", "--keys", "18446744073709551615:esc"],
    ["--headless", "--keys", "1:esc", "--frob\x1b[2Jnicate"],
    ["--headless", "--keys", "1:esc", "--report", "--screenshot", "/dev/stdout"],
    ["--headless", "--keys", "1:esc", "--record", "x.gif", "--record-limit", "0"],
    ["--headless", "--keys", "1:esc", "--screenshot", "/proc/version"],
    ["--help"],
    ["--version"],
]


def random_run(rng):
    """A random key script with a random clock, ended by Escape or --max-polls."""
    polls = rng.randint(2000, 120000)
    keys = sorted(rng.randint(1, polls) for _ in range(rng.randint(0, 30)))
    items = [f"{poll}:{rng.choice(KEY_NAMES)}" for poll in keys]
    args = ["--headless", "--time",
            f"{rng.randint(0, 23):02}:{rng.randint(0, 59):02}:{rng.randint(0, 59):02}.{rng.randint(0, 99):02}",
            "--polls-per-hundredth", str(rng.choice([0, 1, 7, 25, 50, 100, 1000]))]
    if rng.random() < 0.25:
        items.append(f"{polls}:esc")
    else:
        args += ["--max-polls", str(polls)]
    if items:
        args += ["--keys", ",".join(items)]
    return args


def picture(path):
    """(file mode, width, height, palette, pixels) of an 8-bit indexed PNG, or None when there is no file."""
    if not path.exists():
        return None
    mode = path.stat().st_mode
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return ("not a PNG",)
    offset, header, palette, compressed = 8, None, None, b""
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 3, 0):
        return ("not 8-bit indexed", header)
    raw = zlib.decompress(compressed)
    rows, previous = [], bytearray(width)
    for y in range(height):
        kind = raw[y * (width + 1)]
        row = bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width if kind else 0):  # filter 0 leaves the row as it is
            left = row[x - 1] if x else 0
            up = previous[x]
            corner = previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return (mode, width, height, palette, b"".join(rows))


def run(command, args, screenshot):
    full = shlex.split(command) + args + (["--report", "--screenshot", str(screenshot)] if screenshot else [])
    result = subprocess.run(full, capture_output=True, timeout=600)
    return result.returncode, result.stdout, result.stderr, picture(screenshot) if screenshot else None


def signalled(command, number, scratch):
    """(status, the report's end, a screenshot written) of a run that signal `number` ends."""
    shot = scratch / f"signal{number}.{abs(hash(command))}.png"
    process = subprocess.Popen(shlex.split(command) + ["--headless", "--max-polls", "4000000000", "--report",
                                                       "--screenshot", str(shot)], stdout=subprocess.PIPE)
    time.sleep(2)
    process.send_signal(number)
    out, _ = process.communicate(timeout=120)
    end = json.loads(out)["end"] if out else None
    return process.returncode, end, shot.exists() and picture(shot)[1:3] == (640, 480)


def closed_output(command):
    """A report to a standard output closed from the start, as a shell's >&- gives it."""
    result = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh"] + shlex.split(command) +
                            ["--headless", "--keys", "1:esc", "--report"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, timeout=600)
    return result.returncode, result.stderr


def save_run(native, run_, scratch):
    """The run saved as a replay by the native build: (name, path, its report)."""
    name, args, _ = run_
    path = scratch / f"{name}.replay"
    result = subprocess.run([native] + args + ["--report", "--save-run", str(path)], capture_output=True, timeout=600,
                            check=False)
    return name, path, result.stdout


def check_played(native, saved):
    """Lines for each replay whose native playback does not give the report of the run saved."""
    problems = []
    for name, path, report in saved:
        played = subprocess.run([native, "--headless", "--play", str(path), "--report"], capture_output=True, timeout=600,
                                check=False)
        if played.stdout != report or not report:
            problems.append(f"{name}: the native playback gives {played.stdout!r} where the run saved gave {report!r}")
    return problems


def compare(name, args, with_outputs, commands, scratch, windows):
    """The differences between the native run and each target's, as lines."""
    results = {}
    for target, command in commands.items():
        if target in windows and any(arg.startswith("/proc/") for arg in args):
            continue
        shot = scratch / f"{name}.{target}.png" if with_outputs else None
        results[target] = run(command, args, shot)
    native = results["native"]
    problems = []
    for target, (status, out, err, shot) in results.items():
        if target == "native":
            continue
        for what, want, got in (("exit status", native[0], status), ("standard output", native[1], out),
                                ("standard error", native[2], err), ("screenshot pixels and palette", native[3], shot)):
            if want != got:
                detail = "differ" if what.startswith("screenshot") else f"{got!r} where native gives {want!r}"
                problems.append(f"{name} on {target}: {what}: {detail}\n  args: {shlex.join(args)}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--target", nargs=2, action="append", metavar=("NAME", "COMMAND"), required=True)
    parser.add_argument("--random", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--windows", action="append", default=[], metavar="NAME")
    options = parser.parse_args()
    commands = {"native": shlex.quote(options.native)}
    commands.update({name: command for name, command in options.target})

    rng = random.Random(options.seed)
    runs = [(p.stem, p.read_text().split("\n"), True) for p in sorted(REPLAY_DIR.glob("*.args"))]
    runs = [(name, [a for a in args if a], outputs) for name, args, outputs in runs]
    runs += [(f"random{i:02}", random_run(rng), True) for i in range(options.random)]
    runs += [(f"refusal{i:02}", args, False) for i, args in enumerate(REFUSALS)]
    runs.append(("unwritable", ["--headless", "--keys", "1:esc", "--report", "--screenshot", "/nonexistent-dir/x.png"], False))
    runs.append(("long_name", ["--headless", "--keys", "1:esc", "--screenshot", "/nonexistent-dir/" + "n" * 251 + ".png"],
                 False))
    runs.append(("same_file", ["--headless", "--keys", "1:esc", "--record", "/tmp/x.gif", "--screenshot", "/tmp/./x.gif"],
                 False))

    with tempfile.TemporaryDirectory() as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            saved = list(pool.map(lambda run_: save_run(options.native, run_, Path(scratch)),
                                  [r for r in runs if r[2]]))
        runs += [(f"{name}.played", ["--headless", "--play", str(path)], True) for name, path, _ in saved]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            futures = [pool.submit(compare, name, args, outputs, commands, Path(scratch), options.windows)
                       for name, args, outputs in runs]
            results = [future.result() for future in futures]
        # The checks beyond the command lines: each counts once.
        results.append(check_played(options.native, saved))
    native_closed = closed_output(commands["native"])
    for name, command in options.target:
        closed = closed_output(command)
        results.append([] if closed == native_closed else
                       [f"a closed standard output on {name}: {closed!r} where native gives {native_closed!r}"])
    # Each build ends a run at a signal with its report and screenshot, and 128 + N.
    with tempfile.TemporaryDirectory() as scratch:
        for number in (signal.SIGINT, signal.SIGTERM):
            for name, command in commands.items():
                if name in options.windows:
                    continue
                got = signalled(command, number, Path(scratch))
                results.append([] if got == (128 + number, "signal", True) else
                               [f"signal {number} on {name}: status, end and screenshot {got!r}"])
    problems = [line for result in results for line in result]
    targets = ", ".join(name for name, _ in options.target)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        differing = sum(1 for result in results if result)
        print(f"{differing} of {len(results)} checks differ from the native build", file=sys.stderr)
        return 1
    print(f"{len(results)} checks: {targets} give what the native build gives")
    return 0


if __name__ == "__main__":
    sys.exit(main())
