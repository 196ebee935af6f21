#!/usr/bin/env python3
"""The CPU share of the window at classic speed: the native Linux program
(its SDL window) and the Windows program under wine (its Win32 window), one
after the other in the same run, each full screen on an Xvfb of its own for
the same seconds through the cycle of effects (--cycle 3), after a few
seconds to settle. The share counts the program's own process, and for
wine the wineserver too (the process every Windows call that waits goes
through); the X server's is given beside it.

    windows_share.py NATIVE_PROGRAM WINDOWS_PROGRAM [SECONDS]

WINEPREFIX names a prefix made by wineboot --init (scripts/windows.sh makes one).
"""
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SETTLE = 5
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a process, in seconds; 0 when it is gone."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICKS


def processes_with(text, where="cmdline"):
    """The processes whose command line (or environment) holds `text`."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if text in (entry / where).read_bytes().decode(errors="replace"):
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


def measure(command, seconds, wine):
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        display = ":" + numbers.readline().strip()
    env = dict(os.environ, DISPLAY=display)
    with tempfile.TemporaryDirectory() as mark:
        # The scratch folder's name marks the program's own processes.
        program = subprocess.Popen(command + ["--cycle", "3", "--screenshot-dir", mark], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(SETTLE)
        pids = processes_with(mark)
        if wine:
            # This prefix's server only: other prefixes may have theirs.
            prefix = "WINEPREFIX=" + os.environ["WINEPREFIX"] + "\0"
            pids += [p for p in processes_with("wineserver") if p in processes_with(prefix, "environ")]
        before = sum(cpu_seconds(p) for p in pids), cpu_seconds(server.pid)
        start = time.monotonic()
        time.sleep(seconds)
        after = sum(cpu_seconds(p) for p in pids), cpu_seconds(server.pid)
        wall = time.monotonic() - start
        subprocess.run(["xdotool", "key", "Escape"], env=env)
        program.wait(timeout=30)
    server.terminate()
    server.wait()
    return 100 * (after[0] - before[0]) / wall, 100 * (after[1] - before[1]) / wall


def main():
    native, windows = sys.argv[1], sys.argv[2]
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    own, server = measure([native], seconds, False)
    wine_own, wine_server = measure(["wine", windows], seconds, True)
    print(f"classic speed, full screen 1280x1024, {seconds} s through the cycle (--cycle 3):")
    print(f"  Linux (SDL window)   {own:6.2f} % of a core, X server {server:6.2f} %")
    print(f"  Windows under wine   {wine_own:6.2f} % of a core, X server {wine_server:6.2f} %")
    print(f"  wine against Linux   {wine_own / own:6.2f}x, X server {wine_server / server:6.2f}x")


if __name__ == "__main__":
    main()
