#!/usr/bin/env python3
"""What the window costs on Wayland against X11, every case side by side in one run.

  bench/wayland_cost.py BUILD [SECONDS] [--painter] [--size WxH]

The game itself (BUILD/bin/zapnik) in play, 9 bugs at 60 frames a second in a window of
1280 x 960 real pixels (ZAPNIK_SCALE=2, ZAPNIK_TIME=4, silent, play started by a key
script), every case started together and measured over the same SECONDS (10 unless told):

  x11            the X11 painter on an X server of its own (Xvfb): the game and the server
  wayland        native on weston (X11 back end, pixman renderer, in an Xvfb of its own):
                 the game and weston; weston's Xvfb, which stands for the screen, beside it
  xwayland       the X11 painter through XWayland on the same kind of weston (where Xwayland
                 is installed), the alternative on a Wayland desktop: the game, Xwayland and
                 weston, the Xvfb beside it
  wayland-title  the native window at the title, where nothing changes

With --painter, BUILD/bin/zapnik_painter_window instead: its test picture with nine 48 x 32
blocks moving every frame (as the game's bugs do) in a window of WxH (1280 x 960 unless
told), the same cases, and a still picture for the last.

CPU is the time on a core of every thread (schedstat), wake-ups each thread's voluntary
context switches (bench/machine_cost.py's measures). Prints a table and the ratios of the
Wayland window to the X11 painter, the compositor counted, on its own X server and through
XWayland; judges nothing. Needs Xvfb and weston (scripts/install-deps installs them),
Xwayland for the third case.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from machine_cost import Sample, measure, start_xvfb  # noqa: E402


def start_weston(root, name, width, height, xwayland=False):
    """weston on its X11 back end in an Xvfb of its own; gives both and the environment of
    its clients (its DISPLAY for XWayland when asked for)."""
    folder = os.path.join(root, name)
    runtime = tempfile.mkdtemp(prefix="zapnik-wl-")  # a socket's path has room for 107 bytes
    os.makedirs(folder)
    ini = os.path.join(folder, "weston.ini")
    with open(ini, "w") as f:
        f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n[input-method]\npath=\n"
                "[output]\nname=screen0\nscale=1\n")
    x, display = start_xvfb(f"{width + 64}x{height + 64}")
    log = open(os.path.join(folder, "weston.log"), "w")
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    env.pop("WAYLAND_DISPLAY", None)
    args = ["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={width}", f"--height={height}",
            f"--config={ini}", "--socket=wayland-measure"] + (["--xwayland"] if xwayland else [])
    w = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        client = wait_for_weston(log, runtime, xwayland)
    except BaseException:
        # Not yet the caller's to end: what was started goes with the failure.
        for p in (w, x):
            p.terminate()
            p.wait(timeout=10)
        shutil.rmtree(runtime, ignore_errors=True)
        raise
    return w, x, client, runtime


def wait_for_weston(log, runtime, xwayland):
    """The client's environment once weston's socket (and its XWayland) are there."""
    client = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-measure")
    client.pop("DISPLAY", None)
    for _ in range(300):
        if os.path.exists(os.path.join(runtime, "wayland-measure")):
            break
        time.sleep(0.05)
    else:
        raise RuntimeError("weston did not start: see " + log.name)
    if xwayland:
        # Weston starts Xwayland when the first X client comes; its display is in the log.
        for _ in range(300):
            with open(log.name) as f:
                text = f.read()
            if "xserver listening on display" in text:
                client["DISPLAY"] = text.split("xserver listening on display")[1].split()[0]
                break
            time.sleep(0.05)
        else:
            raise RuntimeError("weston's XWayland did not start: see " + log.name)
    return client


def xwayland_pid(weston):
    """Xwayland, once weston has started it for its first X client."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/comm") as f:
                comm = f.read().strip()
        except OSError:
            continue
        if comm == "Xwayland" and int(fields[1]) == weston.pid:
            return int(pid)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("seconds", nargs="?", type=float, default=10)
    ap.add_argument("--size", default="1280x960")
    ap.add_argument("--painter", action="store_true", help="the painter window's test picture, not the game")
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    tool = os.path.join(a.build, "bin", "zapnik_painter_window")
    w, h = (int(v) for v in a.size.split("x"))
    if not a.painter:
        w, h = 1280, 960  # the game at ZAPNIK_SCALE=2
    root = tempfile.mkdtemp(prefix="zapnik-wayland-cost-")
    data = os.path.join(root, "data")
    os.makedirs(data)
    for name in ("znk.001", "znk.002", "znk.003"):
        shutil.copy(os.path.join(a.build, "data", name), data)
    procs, pids, extra = [], {}, {}
    try:
        def window(name, env, *args):
            if a.painter:
                cmd = [tool, f"--size={w}x{h}", *args]
            else:
                # --driver=x11 and --play as the painter window takes them, for the game.
                env = dict(env, ZAPNIK_SCALE="2", ZAPNIK_FPS="60", ZAPNIK_TIME="4", ZAPNIK_SOUND="off",
                           ZAPNIK_KEYS="0:32" if "--play" in args else "", HOME=os.path.join(root, "home"))
                if "--driver=x11" in args:
                    env["SDL_VIDEODRIVER"] = "x11"
                cmd = [os.path.join(a.build, "bin", "zapnik"), "--no-config"]
            p = subprocess.Popen(cmd, env=env, cwd=data, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            procs.append(p)
            pids[name] = p.pid

        x, display = start_xvfb(f"{w + 64}x{h + 64}")
        procs.append(x)
        pids["x11: X server"] = x.pid
        window("x11: program", dict(os.environ, DISPLAY=display), "--driver=x11", "--play")

        westons = {}
        for case, xw in (("wayland", False), ("xwayland", True), ("wayland-still", False)):
            if xw and shutil.which("Xwayland") is None:
                continue
            weston, wx, env, runtime = start_weston(root, case, w + 64, h + 64, xwayland=xw)
            procs += [weston, wx]
            extra[case] = runtime
            westons[case] = weston
            pids[f"{case}: weston"] = weston.pid
            pids[f"{case}: its Xvfb"] = wx.pid
            window(f"{case}: program", env, *(("--driver=x11",) if xw else ()),
                   *(() if case == "wayland-still" else ("--play",)))
        time.sleep(2)  # every window open and drawing
        if "xwayland" in westons:
            xp = xwayland_pid(westons["xwayland"])
            if xp is not None:
                pids["xwayland: Xwayland"] = xp
        r = measure(pids, a.seconds)
    finally:
        for p in procs:
            p.send_signal(signal.SIGTERM)
        for p in procs:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(root, ignore_errors=True)
        for runtime in extra.values():
            shutil.rmtree(runtime, ignore_errors=True)

    what = "nine moving blocks" if a.painter else "the game in play, 9 bugs"
    print(f"{w} x {h} real pixels, {what} at 60 frames a second, {a.seconds:g} s side by side")
    print(f"{'what':28} {'CPU % of a core':>16} {'wake-ups/s':>11}")
    for name, s in r.items():
        print(f"{name:28} {s['cpu']:16.2f} {s['wake']:11.0f}")

    def total(case, *parts):
        return sum(r[f"{case}: {p}"]["cpu"] for p in parts if f"{case}: {p}" in r)

    x11 = total("x11", "program", "X server")
    wl = total("wayland", "program", "weston")
    print(f"\nthe X11 painter and its X server: {x11:.2f} %")
    print(f"the Wayland painter and weston:   {wl:.2f} % ({wl / x11:.2f} times the X11 painter's)")
    wl_screen = wl + total("wayland", "its Xvfb")
    print(f"  with weston's Xvfb (the screen): {wl_screen:.2f} %")
    if "xwayland: program" in r:
        xw = total("xwayland", "program", "Xwayland", "weston", "its Xvfb")
        print(f"the X11 painter through XWayland, with weston and its Xvfb: {xw:.2f} % "
              f"(the Wayland window with its Xvfb: {wl_screen / xw:.2f} times that)")
    still = r["wayland-still: program"]
    print(f"{'a still picture' if a.painter else 'the title'} on Wayland: the program {still['cpu']:.3f} %, "
          f"{still['wake']:.1f} wake-ups/s")


if __name__ == "__main__":
    main()
