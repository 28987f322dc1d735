#!/usr/bin/env python3
"""The window under a file size limit: starts the built program as a process of
its own, with RLIMIT_FSIZE (ulimit -f) below the size of an anaglyph and SIGXFSZ
at its default action, as a shell with a limit starts it, on a virtual X screen.
It draws the demo scene, saves the anaglyph over an earlier file through
"file -> сохранить анаглиф" and the save dialog with real input events, and checks
that the program shows its error box, that the earlier file is unchanged, that
no temporary file is left beside it and that the program is still running.

    scripts/save_limit_test.py PROGRAM [--keep DIR]

PROGRAM is the built `derovar`, with its data files beside it; --keep DIR keeps
the screenshots there.
Exit status 0: passed; 1: failed; 77: skipped because no X server could be started.
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from smoke_test import (SKIP, Failure, Screen, check_sanitizers, click, find_buttons, find_menu_height,  # noqa: E402
                        start_xvfb)

LIMIT = 64 * 1024  # bytes; the demo's anaglyph is over 290 KB as a BMP
EARLIER = b"the earlier anaglyph\n" * 100
# "сохранить анаглиф" is the fifth item of the main window's "file" menu.
SAVE_ANAGLYPH_ITEM = 5


def limited_start():
    """In the child before exec: the limit on, and SIGXFSZ at its default action
    (Python ignores it for itself, and a caller may have set it otherwise)."""
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, hard))


def wait_for(what, test, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    raise Failure(f"{what} within {timeout} s")


# The main window's title, followed by the scene's file name once one is loaded.
MAIN_TITLE = "Derovar 2\\.01( — .*)?"


def windows_named(screen, title):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], env=screen.env,
                       capture_output=True, text=True)
    return r.stdout.split()


def visible_titles(screen):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=screen.env,
                       capture_output=True, text=True)
    names = []
    for w in r.stdout.split():
        n = subprocess.run(["xdotool", "getwindowname", w], env=screen.env, capture_output=True, text=True)
        names.append(n.stdout.strip())
    return names


def check_limit_applies(pid):
    """The program really runs under the limit, or the test proves nothing."""
    for line in Path(f"/proc/{pid}/limits").read_text().splitlines():
        if line.startswith("Max file size"):
            if str(LIMIT) not in line.split():
                raise Failure(f"the program's file size limit is not {LIMIT}: {line}")
            return
    raise Failure("no file size limit in /proc/PID/limits")


def run(program, work, shots):
    out = work / "out"
    out.mkdir()
    target = out / "anaglyph.bmp"
    target.write_bytes(EARLIER)

    started = start_xvfb()
    if started is None:
        print("SKIP: Xvfb could not start a virtual screen here")
        return SKIP
    xvfb, display = started
    app = None
    log = work / "derovar.log"
    try:
        screen = Screen(display, shots)
        env = dict(screen.env, QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=0:halt_on_error=1", HOME=str(work))
        env.pop("QT_QPA_PLATFORMTHEME", None)
        with open(log, "w") as stream:
            app = subprocess.Popen([str(program)], env=env, stdout=stream, stderr=subprocess.STDOUT, cwd=str(work),
                                   preexec_fn=limited_start)
        check_limit_applies(app.pid)

        def running():
            if app.poll() is not None:
                how = (f"by {signal.Signals(-app.returncode).name}" if app.returncode < 0
                       else f"with status {app.returncode}")
                raise Failure(f"the program ended {how}; its output is in {log}:\n"
                              f"{log.read_text(errors='replace')[-2000:]}")

        main = screen.wait_window(f"^{MAIN_TITLE}$")
        screen.xdotool("windowmove", main, 0, 0)
        screen.xdotool("windowraise", main)
        time.sleep(0.5)
        left, top, width, _ = screen.geometry(main)
        before, _ = screen.shot("start")
        menu = find_menu_height(before, left, top, width)
        buttons = find_buttons(before, left, top)
        if len(buttons) < 3:
            raise Failure(f"cannot find the command panel's buttons in the main window (found {buttons})")
        click(screen, left + 64, sum(buttons[2]) // 2)  # "create picture", the third button
        time.sleep(2)
        running()

        # file -> сохранить анаглиф, by the keyboard once the menu is open.
        click(screen, left + 16, top + menu // 2)
        for _ in range(SAVE_ANAGLYPH_ITEM):
            screen.xdotool("key", "Down")
        screen.xdotool("key", "Return")
        dialog = None
        try:
            dialog = wait_for("no save dialog \"сохраним анаглиф\"",
                              lambda: windows_named(screen, "сохраним анаглиф"), timeout=15)[0]
        except Failure as e:
            running()
            raise Failure(f"{e}; the windows shown are {visible_titles(screen)} (has the \"file\" menu changed?)")
        screen.xdotool("windowfocus", "--sync", dialog)
        screen.xdotool("type", "--delay", "10", str(target))
        # The name field's completer may take the first Return for itself.
        for _ in range(3):
            time.sleep(0.5)
            if not windows_named(screen, "сохраним анаглиф"):
                break
            screen.xdotool("key", "Return")

        def error_box():
            running()
            return windows_named(screen, "Derovar")
        box = wait_for("no error box (a window titled \"Derovar\") appeared", error_box)[0]
        shown, path = screen.shot("error-box")

        if target.read_bytes() != EARLIER:
            raise Failure("the earlier file was changed by the failed save")
        left_over = sorted(p.name for p in out.iterdir())
        if left_over != [target.name]:
            raise Failure(f"the failed save left files beside the target: {left_over}")
        running()

        # The box closes, and the program goes on.
        screen.xdotool("windowfocus", "--sync", box)
        screen.xdotool("key", "Return")
        wait_for("the error box did not close", lambda: not windows_named(screen, "Derovar"), timeout=10)
        time.sleep(1)
        running()
        if not windows_named(screen, MAIN_TITLE):
            raise Failure("the main window is gone after the error box")
        print(f"the save stopped at the limit with an error box (see {path}); the earlier file stands, "
              f"nothing is left beside it and the program runs on")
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


def main(args):
    if len(args) not in (1, 3) or (len(args) == 3 and args[1] != "--keep"):
        print(__doc__, file=sys.stderr)
        return 2
    program = Path(args[0]).resolve()
    with tempfile.TemporaryDirectory(prefix="derovar-limit-") as tmp:
        shots = Path(args[2]) if len(args) == 3 else Path(tmp)
        shots.mkdir(parents=True, exist_ok=True)
        try:
            return run(program, Path(tmp), shots)
        except Failure as e:
            print(f"FAIL: {e}", file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
