#!/usr/bin/env python3
"""Real-window smoke test: installs a build into a temporary prefix, starts the
installed program on a virtual X screen and drives it with real input events.

    scripts/smoke_test.py BUILD_DIR [--keep DIR]

It clicks "create picture", checks that the anaglyph on the screen holds the red,
aqua and black pixels of the demo scene, switches the 3D cursor on, moves the mouse
over the anaglyph and turns the wheel, checks that the cursor shows and moves in
depth, and that the program is still running and has written nothing to its output
(no sanitizer report, no stray Qt warning).

Exit status 0: passed; 1: failed; 77: skipped because no X server could be started.
--keep DIR keeps the screenshots there (the README's screenshot is made this way).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIP = 77
SCREEN = (1024, 768)
RED, AQUA, BLACK = (255, 0, 0), (0, 255, 255), (0, 0, 0)


class Failure(Exception):
    pass


def run(cmd, env=None, check=True):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if check and r.returncode != 0:
        raise Failure(f"{' '.join(map(str, cmd))} failed ({r.returncode}): {r.stderr.strip()}")
    return r.stdout


def start_xvfb(width=SCREEN[0], height=SCREEN[1]):
    """Starts Xvfb on a free display; returns (process, display) or None."""
    if shutil.which("Xvfb") is None:
        return None
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 15
    os.set_blocking(read_fd, False)
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        try:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        except BlockingIOError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    os.close(read_fd)
    if not number.strip().isdigit():
        proc.kill()
        proc.wait()
        return None
    return proc, ":" + number.decode().strip()


def check_sanitizers(log):
    """Fails, showing the program's output, where the sanitizers reported an error in it."""
    report = log.read_text(errors="replace") if log.exists() else ""
    if "ERROR: AddressSanitizer" in report or "runtime error:" in report:
        print(report, file=sys.stderr)
        raise Failure("the sanitizers reported an error in the program")


class Screen:
    def __init__(self, display, shots):
        self.env = dict(os.environ, DISPLAY=display)
        self.shots = shots
        self.count = 0

    def xdotool(self, *args):
        return run(["xdotool", *map(str, args)], env=self.env)

    def wait_window(self, title, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.env,
                               capture_output=True, text=True)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise Failure(f'no window titled "{title}" appeared within {timeout} s')

    def geometry(self, window):
        """Top-left corner and size of a window's client area on the screen."""
        info = run(["xwininfo", "-id", window], env=self.env)
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def shot(self, name):
        """Screenshot of the whole screen as rows of (r, g, b) tuples."""
        self.count += 1
        path = self.shots / f"{self.count:02d}-{name}.png"
        run(["import", "-window", "root", str(path)], env=self.env)
        raw = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        w, h = SCREEN
        if len(raw) != w * h * 3:
            raise Failure(f"screenshot {path} is not {w} x {h}")
        return [[tuple(raw[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)] for y in range(h)], path


def count(pixels, box, colour):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if pixels[y][x] == colour)


def differing(a, b, box):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if a[y][x] != b[y][x])


def smoke(build, work, keep):
    shots = Path(keep) if keep else work / "shots"
    shots.mkdir(parents=True, exist_ok=True)
    prefix = work / "prefix"
    run(["cmake", "--install", str(build), "--prefix", str(prefix)])
    program = prefix / "bin" / "derovar"
    if not program.exists():
        raise Failure(f"the install made no launcher {program}")

    started = start_xvfb()
    if started is None:
        print("SKIP: Xvfb could not start a virtual screen here")
        return SKIP
    xvfb, display = started
    app = None
    log = work / "derovar.log"
    try:
        screen = Screen(display, shots)
        env = dict(screen.env, QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=0:halt_on_error=1",
                   HOME=str(work))
        env.pop("QT_QPA_PLATFORMTHEME", None)
        with open(log, "w") as out:
            app = subprocess.Popen([str(program)], env=env, stdout=out, stderr=subprocess.STDOUT, cwd=str(work))
        main = screen.wait_window("^Derovar 2.01")
        # The side windows open on top of the main window; without a window manager
        # the last raised window is on top, so bring the main one forward.
        screen.xdotool("windowmove", main, 0, 0)
        screen.xdotool("windowraise", main)
        time.sleep(0.5)
        left, top, width, height = screen.geometry(main)

        # Places inside the main window, from its layout: the command panel is 129
        # pixels wide at the left, the tabs start 136 pixels in; the menu bar takes
        # the first rows, measured here as the window's height minus the design's
        # 336 rows and the status bar's.
        before, _ = screen.shot("start")
        menu = find_menu_height(before, left, top, width)
        view = (left + 140, top + menu + 34, left + 136 + 345, top + menu + 300)  # inside the anaglyph tab
        view_centre = ((view[0] + view[2]) // 2, (view[1] + view[3]) // 2)

        buttons = find_buttons(before, left, top)
        if len(buttons) < 3:
            raise Failure(f"cannot find the command panel's buttons in the main window (found {buttons})")
        click(screen, left + 64, sum(buttons[2]) // 2)  # "create picture", the third button
        time.sleep(3)
        rendered, path = screen.shot("created")
        found = {name: count(rendered, view, c) - count(before, view, c)
                 for name, c in (("red", RED), ("aqua", AQUA), ("black", BLACK))}
        missing = [name for name, n in found.items() if n < 20]
        if missing:
            raise Failure(f"after create picture the anaglyph lacks {', '.join(missing)} pixels "
                          f"(new pixels per colour: {found}); see {path}")
        print(f"anaglyph on screen: {found}")

        click(screen, *find_check_boxes(rendered, left, top, buttons[2][1])[1])  # "объёмный курсор", the second
        screen.xdotool("mousemove", *view_centre)
        time.sleep(0.3)
        screen.xdotool("mousemove", view_centre[0] + 5, view_centre[1] + 5)
        time.sleep(0.8)
        with_cursor, path = screen.shot("cursor")
        near = (view_centre[0], view_centre[1], min(view[2], view_centre[0] + 70), min(view[3], view_centre[1] + 70))
        if differing(rendered, with_cursor, near) < 20:
            raise Failure(f"the 3D cursor does not show under the pointer; see {path}")
        for _ in range(40):
            screen.xdotool("click", 5)  # the wheel towards the user: the cursor comes nearer
        time.sleep(0.8)
        nearer, path = screen.shot("cursor-nearer")
        if differing(with_cursor, nearer, near) < 10:
            raise Failure(f"turning the wheel does not move the 3D cursor in depth; see {path}")

        if app.poll() is not None:
            raise Failure(f"the program ended (status {app.returncode}); its output is in {log}")
        # A normal run is quiet: no warnings of Qt or of the program on its output.
        said = log.read_text(errors="replace").strip()
        if said:
            raise Failure(f"the program wrote to its output in a normal run:\n{said}")
        return 0
    finally:
        if app is not None and app.poll() is None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
        xvfb.terminate()
        xvfb.wait()
        check_sanitizers(log)


def find_menu_height(pixels, left, top, width):
    """Rows taken by the menu bar. The first button of the command panel ("установки")
    sits 8 rows below the bar and 8 columns in, 113 wide: its top frame is the first
    row under the window's top whose span across the button is one even, dark grey."""
    for y in range(top + 1, top + 80):
        span = pixels[y][left + 14:left + 116]
        if len(set(span)) == 1 and max(span[0]) < 190:
            return y - top - 8
    raise Failure("cannot find the command panel's first button in the main window")


def find_buttons(pixels, left, top):
    """The vertical spans (first row, last row) of the command panel's buttons, top down.
    A button's top and bottom frames are rows whose span across it is one even, dark grey;
    the rows of a frame that follow one another are one frame."""
    frames = []
    for y in range(top + 1, min(len(pixels), top + 400)):
        span = pixels[y][left + 14:left + 116]
        if len(set(span)) == 1 and max(span[0]) < 190:
            if frames and frames[-1][1] == y - 1:
                frames[-1][1] = y
            else:
                frames.append([y, y])
    return [(frames[i][0], frames[i + 1][1]) for i in range(0, len(frames) - 1, 2)]


def find_check_boxes(pixels, left, top, below):
    """The centres of the command panel's check box indicators under row `below`, top
    down: white squares in a column of the panel's grey, 8 to 16 rows tall. Their place
    follows the fonts' heights, so it is looked for, not assumed."""
    for x in range(left + 4, left + 24):
        runs, start = [], None
        for y in range(below, min(len(pixels), top + 500)):
            white = pixels[y][x] == (255, 255, 255)
            if white and start is None:
                start = y
            elif not white and start is not None:
                if 8 <= y - start <= 16:
                    runs.append((x + 2, (start + y - 1) // 2))
                start = None
        if len(runs) >= 3:
            return runs[:3]
    raise Failure("cannot find the command panel's three check boxes in the main window")


def click(screen, x, y):
    screen.xdotool("mousemove", x, y)
    time.sleep(0.2)
    screen.xdotool("click", 1)
    time.sleep(0.3)


def main(args):
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(args[0]).resolve()
    keep = args[2] if len(args) >= 3 and args[1] == "--keep" else None
    with tempfile.TemporaryDirectory(prefix="derovar-smoke-") as tmp:
        try:
            return smoke(build, Path(tmp), keep)
        except Failure as e:
            print(f"FAIL: {e}", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
