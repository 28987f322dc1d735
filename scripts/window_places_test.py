#!/usr/bin/env python3
"""Real-window test of where the windows open at first start: the program started
on a virtual X screen managed by a real window manager (openbox), at 1366x768 and
1920x1080, and at 1920x1080 with Qt's scale factors 1.5 and 2. Every window's
frame, title bar included, must lie on the screen, as the X server reports it
(the client's place from xwininfo, the frame around it from the window manager's
_NET_FRAME_EXTENTS), and no two frames may overlap where the screen has room for
them side by side.

It then presses Ctrl+O in the table window and Ctrl+S in it, and checks that the
file dialogs that open are titled in Russian ("Открыть", "Сохранить как"), as Qt's
own texts are to read like the rest of the program.

    scripts/window_places_test.py PROGRAM

Exit status 0: passed; 1: failed; 77: skipped because no X server could be started.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from smoke_test import SKIP, Failure, check_sanitizers, start_xvfb  # noqa: E402

WINDOWS = ("Derovar 2.01", "объекты", "установки монитора", "настройки")
SCREENS = (  # width, height, QT_SCALE_FACTOR
    (1366, 768, "1"),
    (1920, 1080, "1"),
    (1920, 1080, "1.5"),
    (1920, 1080, "2"),
)


def run(cmd, env, check=True):
    r = subprocess.run(cmd, env=env, capture_output=True, text=True)
    if check and r.returncode != 0:
        raise Failure(f"{' '.join(map(str, cmd))} failed ({r.returncode}): {r.stderr.strip()}")
    return r.stdout


def wait_for(what, test, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    raise Failure(f"{what} within {timeout} s")


def window_named(env, title):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}"], env=env,
                       capture_output=True, text=True)
    ids = r.stdout.split()
    return ids[0] if ids else None


def frame(env, window):
    """The window's frame on the screen as (x, y, width, height), from the X server:
    the client's absolute place and size, grown by the frame extents the window
    manager set; None while the window manager has not framed it yet."""
    extents = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env, check=False)
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
    values = {}
    for line in run(["xwininfo", "-id", window], env).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    w, h = int(values["Width"]), int(values["Height"])
    return (x - left, y - top, w + left + right, h + top + bottom)


def stacking(env, ids):
    """Each window's place in the window manager's stacking order, bottom first."""
    out = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], env)
    order = [int(v, 16) for v in out.split("#")[1].split(",")]
    return [order.index(int(i)) for i in ids]


def title_bar(env, window, box):
    """The band of a frame above its client: the title bar."""
    top = int(run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env).split("=")[1].split(",")[2])
    return (box[0], box[1], box[2], top)


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def settled_frames(env, ids):
    """The frames once they have stopped moving for a second."""
    last, since = None, time.monotonic()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        now = [frame(env, i) for i in ids]
        if None not in now and now == last:
            if time.monotonic() - since >= 1.0:
                return now
        else:
            last, since = now, time.monotonic()
        time.sleep(0.2)
    raise Failure(f"the windows did not settle: {last}")


def check_screen(program, work, width, height, scale, check_dialogs):
    started = start_xvfb(width, height)
    if started is None:
        return False
    xvfb, display = started
    home = work / f"home-{width}x{height}-{scale}"
    home.mkdir()
    env = dict(os.environ, DISPLAY=display, HOME=str(home), QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale,
               ASAN_OPTIONS="detect_leaks=0")
    for v in ("QT_QPA_PLATFORMTHEME", "XDG_CONFIG_HOME", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"):
        env.pop(v, None)
    wm = app = None
    log = work / f"derovar-{width}x{height}-{scale}.log"
    try:
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        wait_for("openbox did not take the screen",
                 lambda: "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env, check=False))
        with open(log, "w") as out:
            app = subprocess.Popen([str(program)], env=env, stdout=out, stderr=subprocess.STDOUT, cwd=str(work))
        ids = [wait_for(f'no window titled "{t}" appeared', lambda t=t: window_named(env, t)) for t in WINDOWS]
        frames = settled_frames(env, ids)
        where = f"{width}x{height} at scale {scale}"
        print(f"{where}: " + ", ".join(f"{t} {f}" for t, f in zip(WINDOWS, frames)))
        for t, (x, y, w, h) in zip(WINDOWS, frames):
            if x < 0 or y < 0 or x + w > width or y + h > height:
                raise Failure(f"{where}: the frame of \"{t}\" ({x}, {y}, {w} x {h}) is not on the screen")
        # Room for all side by side: then none may cover another.
        room = sum(f[2] for f in frames) <= width or sum(f[3] for f in frames) <= height or \
            (max(frames[0][2], frames[1][2]) + frames[2][2] <= width and frames[0][3] + frames[1][3] <= height)
        if room:
            for i in range(len(frames)):
                for j in range(i + 1, len(frames)):
                    if overlap(frames[i], frames[j]):
                        raise Failure(f"{where}: \"{WINDOWS[i]}\" {frames[i]} overlaps \"{WINDOWS[j]}\" {frames[j]}")
        else:
            # Where they must overlap, no title bar is covered, and the table (its menu
            # and "next row" at its top) does not lie under the main window.
            order = stacking(env, ids)
            for i in range(len(frames)):
                bar = title_bar(env, ids[i], frames[i])
                for j in range(len(frames)):
                    if order[j] > order[i] and overlap(bar, frames[j]):
                        raise Failure(f"{where}: \"{WINDOWS[j]}\" {frames[j]} covers the title bar of "
                                      f"\"{WINDOWS[i]}\" {frames[i]}")
            if overlap(frames[0], frames[1]) and order[1] < order[0]:
                raise Failure(f"{where}: the table {frames[1]} lies under the main window {frames[0]}")
        if check_dialogs:
            table = ids[1]
            for keys, title in (("ctrl+o", "Открыть"), ("ctrl+s", "Сохранить как")):
                run(["xdotool", "windowactivate", "--sync", table], env, check=False)
                time.sleep(0.3)
                run(["xdotool", "key", "--clearmodifiers", keys], env)
                dialog = wait_for(f'{keys} in the table opened no dialog titled "{title}"',
                                  lambda title=title: window_named(env, title + "$"), timeout=15)
                run(["xdotool", "windowactivate", "--sync", dialog], env, check=False)
                time.sleep(0.3)
                run(["xdotool", "key", "--clearmodifiers", "Escape"], env)
                wait_for(f'the dialog "{title}" did not close', lambda: window_named(env, title + "$") is None,
                         timeout=15)
            print("file dialogs: Открыть, Сохранить как")
        if app.poll() is not None:
            raise Failure(f"the program ended (status {app.returncode}); its output is in {log}")
        return True
    finally:
        for p in (app, wm):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        xvfb.terminate()
        xvfb.wait()
        check_sanitizers(log)


def main(args):
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    program = Path(args[0]).resolve()
    if shutil.which("openbox") is None:
        print("FAIL: openbox is not installed (scripts/deps.sh installs it)", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory(prefix="derovar-places-") as tmp:
        try:
            for n, (w, h, scale) in enumerate(SCREENS):
                if not check_screen(program, Path(tmp), w, h, scale, check_dialogs=n == 0):
                    print("SKIP: Xvfb could not start a virtual screen here")
                    return SKIP
            return 0
        except Failure as e:
            print(f"FAIL: {e}", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
