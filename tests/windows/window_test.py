#!/usr/bin/env python3
"""The Windows program's window under wine, on a private X server (Xvfb, at
the display number it picks itself): the picture's colours and sharpness,
the keys as the program gets them, the title naming the effect, Alt+Enter,
PrintScreen, and every ending (Escape, a close, the fault screen, no
display); and the recordings it refuses.

    window_test.py build/windows

WINEPREFIX names a prefix made by wineboot --init whose X11 driver makes
unmanaged windows (scripts/windows.sh makes one), so that no window manager
is needed. Prints one "ok"/"not ok" line per test, then "# pass N" and
"# fail N".
"""
import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCREEN_WIDTH, SCREEN_HEIGHT = 640, 480
DISPLAY_WIDTH, DISPLAY_HEIGHT = 1280, 1024


class Display:
    """Xvfb on a display number of its own choosing."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                        f"{DISPLAY_WIDTH}x{DISPLAY_HEIGHT}x24", "-nolisten", "tcp"],
                                       pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()

    def close(self):
        self.server.terminate()
        self.server.wait()


def environment(display):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    if display:
        env["DISPLAY"] = display
    return env


class Run:
    """A Windows program of the build running under wine on the display."""

    def __init__(self, program, args, display):
        self.display = display
        self.process = subprocess.Popen(["wine", program] + args, env=environment(display),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def window(self, timeout=30):
        """The X id of the program's window once it shows."""
        found = subprocess.run(["timeout", str(timeout), "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^vgademo"], env=environment(self.display), capture_output=True, text=True)
        ids = found.stdout.split()
        assert ids, f"no window showed: {self.process.poll()=}"
        return ids[0]

    def title(self):
        named = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^vgademo", "getwindowname", "%@"],
                               env=environment(self.display), capture_output=True, text=True)
        return named.stdout.strip()

    def wait_for_title(self, title, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.title() == title:
                return True
            time.sleep(0.1)
        return False

    def keys(self, *names):
        # A pause between keys, as a typist leaves, so that each is its own poll's.
        for name in names:
            subprocess.run(["xdotool", "key", name], env=environment(self.display), check=True)
            time.sleep(0.3)

    def end(self, timeout=20):
        """(status, standard output, standard error) once it has ended."""
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            return None, out.decode(), err.decode()
        return self.process.returncode, out.decode(), err.decode()


def root_pixels(display):
    """The display's pixels as rows of (red, green, blue), read by xwd (at 24
    or 32 bits a pixel, as it chooses)."""
    data = subprocess.run(["xwd", "-root", "-silent"], env=environment(display), capture_output=True,
                          check=True).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height, byte_order = fields[0], fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line, colours = fields[11], fields[12], fields[19]
    assert bits_per_pixel in (24, 32), bits_per_pixel
    step = bits_per_pixel // 8
    image = data[header_size + 12 * colours:]
    rows = []
    for y in range(height):
        line = image[y * bytes_per_line:y * bytes_per_line + step * width]
        if byte_order == 0:  # least significant byte first: blue, green, red
            rows.append(list(zip(line[2::step], line[1::step], line[0::step])))
        else:
            rows.append(list(zip(line[step - 3::step], line[step - 2::step], line[step - 1::step])))
    return rows


def widen(level):
    return (level * 255 + 31) // 63


def wait_for_file(path, timeout=30):
    end = time.monotonic() + timeout
    while not path.exists() and time.monotonic() < end:
        time.sleep(0.1)
    return path.exists()


TESTS = []


def test(function):
    TESTS.append(function)
    return function


@test
def a_window_that_cannot_be_is_refused_in_one_line(build, display, scratch):
    # (arguments, on a display or not, the status, how the line starts and ends)
    cases = [([], None, 3, "vgademo: no display to open (", "; try --headless to run without one\n"),
             (["--window-id", "12345"], display, 2, "vgademo: no window to draw into", "\n"),
             (["--root"], display, 2, "vgademo: Windows has no root window", "\n")]
    for args, shown_on, want, start, end in cases:
        status, _, err = Run(build / "vgademo.exe", args, shown_on).end()
        assert status == want and err.startswith(start) and err.endswith(end) and err.count("\n") == 1, (
            args, status, err)


@test
def a_recording_is_refused_with_status_4_and_leaves_no_file(build, display, scratch):
    for name, reason in (("run.gif", "it has no GIF encoder"), ("run.mp4", "built without FFmpeg's libraries")):
        path = scratch / name
        status, _, err = Run(build / "vgademo.exe", ["--headless", "--keys", "1:esc", "--record", str(path)],
                             None).end()
        assert status == 4 and err.startswith(f"vgademo: cannot write recording {path}: ") and reason in err, (
            status, err)
        assert list(scratch.iterdir()) == [], list(scratch.iterdir())


@test
def an_output_file_takes_the_place_of_the_old_whole_or_leaves_it_as_it_was(build, display, scratch):
    old = b"old data"
    # (what stands at the path, the status, what standard error says)
    cases = [("file", 0, ""), ("read-only file", 4, "the file is not writable: Permission denied"),
             ("directory", 4, "is a directory")]
    for kind, want, said in cases:
        folder = scratch / kind.replace(" ", "-")
        folder.mkdir()
        path = folder / "shot.png"
        if kind == "directory":
            path.mkdir()
        else:
            path.write_bytes(old)
            path.chmod(0o444 if kind == "read-only file" else 0o644)
        status, _, err = Run(build / "vgademo.exe", ["--headless", "--keys", "1:esc", "--screenshot", str(path)],
                             None).end()
        assert status == want and said in err, (kind, status, err)
        if kind == "file":
            assert path.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", kind
        elif kind == "read-only file":
            assert path.read_bytes() == old, kind
        assert [p.name for p in folder.iterdir()] == ["shot.png"], (kind, list(folder.iterdir()))


@test
def the_picture_fills_the_screen_sharp_in_the_palette_colours(build, display, scratch):
    frozen = scratch / "frozen"
    run = Run(build / "vgademo_window_probe.exe", ["--freeze-at-poll", "3000", str(frozen)], display)
    run.window()
    assert wait_for_file(frozen), "the probe never froze its screen"
    time.sleep(1)  # the frozen screen presented
    rows = root_pixels(display)
    run.keys("alt+F4")  # the frozen probe polls no more keys
    status, _, err = run.end()
    assert status == 0, (status, err)
    data = frozen.read_bytes()
    pixels, palette = data[:SCREEN_WIDTH * SCREEN_HEIGHT], data[SCREEN_WIDTH * SCREEN_HEIGHT:]
    colours = [tuple(widen(palette[3 * a + c]) for c in range(3)) for a in range(16)]
    assert len(set(pixels)) >= 8, "too few colours on the frozen screen to tell them apart"
    # Full screen at 4:3: twice the picture across 1280 pixels, a black band above and below.
    scale, top = 2, (DISPLAY_HEIGHT - 2 * SCREEN_HEIGHT) // 2
    wrong = 0
    for y in range(SCREEN_HEIGHT):
        for x in range(SCREEN_WIDTH):
            want = colours[pixels[y * SCREEN_WIDTH + x]]
            for dy in range(scale):
                row = rows[top + scale * y + dy]
                wrong += (row[scale * x] != want) + (row[scale * x + 1] != want)
    assert wrong == 0, f"{wrong} display pixels are not their screen pixel's palette colour"
    for y in list(range(top)) + list(range(DISPLAY_HEIGHT - top, DISPLAY_HEIGHT)):
        assert set(rows[y]) == {(0, 0, 0)}, f"the border's row {y} is not black"


@test
def keys_reach_the_program_as_a_pc_keyboard_types_them(build, display, scratch):
    # (xdotool's key, what the program's poll gets); a modifier alone enters nothing.
    cases = [("a", "key 97"), ("shift+a", "key 65"), ("ctrl+a", "key 1"), ("F1", "key 0 59"),
             ("Home", "key 0 71"), ("KP_Home", "key 0 71"), ("shift+Tab", "key 0 15"), ("Shift_L", None),
             ("Control_L", None), ("alt+x", "key 0 45"), ("Return", "key 13"), ("Escape", "key 27")]
    run = Run(build / "vgademo_window_probe.exe", ["--window"], display)
    run.window()
    run.keys(*[key for key, _ in cases])
    status, out, err = run.end()
    assert status == 0, (status, err)
    assert out.splitlines() == [got for _, got in cases if got], out


@test
def keys_move_the_effects_on_and_escape_ends_with_the_outputs_written(build, display, scratch):
    shot, pictures = scratch / "end.png", scratch / "pictures"
    pictures.mkdir()
    run = Run(build / "vgademo.exe", ["--window", "--report", "--screenshot", str(shot), "--screenshot-dir",
                                      str(pictures)], display)
    run.window()
    assert run.wait_for_title("vgademo: 1 Bouncing shapes"), run.title()
    run.keys("a")
    assert run.wait_for_title("vgademo: 2 Centre fans"), run.title()
    run.keys("F1")
    assert run.wait_for_title("vgademo: 3 Four fans"), run.title()
    run.keys("Print")
    deadline = time.monotonic() + 10
    while not list(pictures.glob("vgademo_*_effect03.png")) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert list(pictures.glob("vgademo_*_effect03.png")), "PrintScreen saved no picture"
    run.keys("Escape")
    status, out, err = run.end()
    assert status == 0, (status, err)
    report = json.loads(out)
    assert (report["end"], report["effect"]) == ("escape", 3), report
    assert shot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


def geometry(display, window):
    """(width, height) of an X window, as xdotool reads it."""
    shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=environment(display),
                           capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in shown.split())
    return int(values["WIDTH"]), int(values["HEIGHT"])


@test
def alt_enter_toggles_full_screen_and_a_window_and_enters_no_key(build, display, scratch):
    run = Run(build / "vgademo_window_probe.exe", [], display)
    window = run.window()
    assert geometry(display, window) == (DISPLAY_WIDTH, DISPLAY_HEIGHT)
    sizes = []
    for _ in range(2):
        run.keys("alt+Return")
        time.sleep(1)
        sizes.append(geometry(display, run.window()))
    run.keys("Escape")
    status, out, err = run.end()
    assert status == 0, (status, err)
    width, height = sizes[0]
    assert width < DISPLAY_WIDTH and height < DISPLAY_HEIGHT, f"still full screen as a window: {sizes[0]}"
    assert sizes[1] == (DISPLAY_WIDTH, DISPLAY_HEIGHT), f"not full screen again: {sizes[1]}"
    assert out.splitlines() == ["key 27"], out


@test
def closing_the_window_ends_with_zero_and_closing_the_fault_screen_with_one(build, display, scratch):
    for program, args, want in (("vgademo.exe", ["--report"], (0, "window-closed")),
                                ("vgademo_window_probe.exe", ["--fault-at-poll", "30"], (1, None))):
        run = Run(build / program, args, display)
        run.window()
        time.sleep(1)
        run.keys("alt+F4")
        status, out, err = run.end()
        assert status == want[0], (program, status, err)
        if want[1]:
            assert json.loads(out)["end"] == want[1], out


@test
def the_fault_screen_waits_for_a_key_that_types_and_ends_with_one(build, display, scratch):
    run = Run(build / "vgademo_window_probe.exe", ["--fault-at-poll", "30", "--window"], display)
    run.window()
    time.sleep(2)
    run.keys("Shift_L", "Control_L")
    time.sleep(1)
    assert run.process.poll() is None, "the fault screen ended on a modifier alone"
    run.keys("x")
    status, _, err = run.end()
    assert status == 1, (status, err)
    assert "Illegal function call" in err and "Hit any key to return to system" in err, err


def main():
    build = Path(sys.argv[1]).resolve()
    # A stopped run still takes its X server down (the finally below).
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    display = Display()
    passed = failed = 0
    try:
        for number, function in enumerate(TESTS, 1):
            with tempfile.TemporaryDirectory() as scratch:
                try:
                    function(build, display.name, Path(scratch))
                    print(f"ok {number} - {function.__name__}")
                    passed += 1
                except AssertionError as error:
                    print(f"not ok {number} - {function.__name__}\n  {error}")
                    failed += 1
    finally:
        display.close()
    print(f"# pass {passed}\n# fail {failed}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
