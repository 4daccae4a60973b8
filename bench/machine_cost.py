#!/usr/bin/env python3
"""What the user's machine pays for the game, every case side by side in one run.

  bench/machine_cost.py BUILD [SECONDS] [--before OTHER_BUILD] [--only NAME,...]

Each case gets its own X server (Xvfb) and its own PulseAudio with a null sink, all started
together and measured over the same SECONDS (10 unless told), so that the machine's load
falls on all alike and each server's work is the game's: the game at 60 frames a second in
a 1280 x 960 window, silent and with sound; the screensaver, silent, on a 3840 x 2160 and a
1920 x 1080 root; and the floor under them, BUILD/bin/zapnik_wake_floor, which only wakes 60
times a second (and flushes an X connection, or puts nine small images). --before runs the
same cases for a second build beside them (main's, say), for before and after in one run. CPU is the time on a core of every thread (schedstat),
wake-ups are each thread's voluntary context switches, peak memory is VmHWM. The sound's delay is
measured afterwards, alone: BUILD/bin/zapnik_sound_latency through a private server. Prints
a table and the ratios; judges nothing. Needs Xvfb, xdotool, pulseaudio and pactl.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def start_xvfb(size):
    r, w = os.pipe()
    p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", size + "x24", "-nolisten", "tcp"],
                         pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        c = os.read(r, 1)
        if not c:
            raise RuntimeError("Xvfb did not start")
        number += c
    os.close(r)
    return p, ":" + number.decode().strip()


def start_pulse(root):
    """A PulseAudio of our own (as root too): its own HOME and runtime folder, one null sink."""
    home, run = os.path.join(root, "home"), os.path.join(root, "run")
    os.makedirs(home)
    os.makedirs(run, mode=0o700)
    socket = os.path.join(run, "native")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run, PULSE_RUNTIME_PATH=os.path.join(run, "pulse"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    p = subprocess.Popen(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                          "--log-target=stderr",
                          "-L", "module-null-sink sink_name=measure rate=48000",
                          "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket],
                         env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "unix:" + socket
    for _ in range(200):
        if subprocess.run(["pactl", "-s", server, "info"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return p, server
        time.sleep(0.05)
    raise RuntimeError("pulseaudio did not start")


def run_s(pid):
    """Time on a core of each live thread, in seconds, by thread name and id."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                out[f"{f.read().strip()}/{tid}"] = ns / 1e9
        except OSError:
            pass
    return out


def wakeups(pid):
    """Times each thread went to sleep (and so was woken), by thread name and id: its voluntary
    context switches (the involuntary ones are the machine's other load taking the core)."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                fields = dict(line.split(":", 1) for line in f)
        except OSError:
            continue
        n = int(fields["voluntary_ctxt_switches"])
        out[f"{fields['Name'].strip()}/{tid}"] = n
    return out


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


class Sample:
    def __init__(self, pid):
        self.pid, self.run, self.wake = pid, run_s(pid), wakeups(pid)

    def since(self, before, wall):
        wake = {k: (v - before.wake.get(k, 0)) / wall for k, v in self.wake.items()}
        cpu = {k: 100 * (v - before.run.get(k, 0)) / wall for k, v in self.run.items()}
        return {"cpu": sum(cpu.values()), "peak": peak_mb(self.pid), "wake": sum(wake.values()),
                "threads": {k: (round(v), cpu.get(k, 0)) for k, v in wake.items() if v >= 1 or cpu.get(k, 0) >= 0.01}}


def game(binary, data, display, sound, server, args=(), extra=None):
    env = dict(os.environ, DISPLAY=display, PULSE_SERVER=server, ZAPNIK_SCALE="2", ZAPNIK_FPS="60",
               ZAPNIK_SOUND=sound)
    env.update(extra or {})
    env.pop("SDL_AUDIODRIVER", None)
    return subprocess.Popen([binary, "--no-config", *args], cwd=data, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def into_play(display, pid):
    env = dict(os.environ, DISPLAY=display)
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--name", "^Zapnik$"], env=env,
                               capture_output=True, text=True).stdout.split()
        if found:
            break
        time.sleep(0.05)
    else:
        raise RuntimeError("no window")
    time.sleep(0.3)
    subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env)
    subprocess.run(["xdotool", "key", "space"], env=env)


def measure(pids, seconds):
    before = {n: Sample(p) for n, p in pids.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - t0
    return {n: Sample(p).since(before[n], wall) for n, p in pids.items()}


def latency(build, root, name):
    tool = os.path.join(build, "bin", "zapnik_sound_latency")
    if not os.path.exists(tool):
        return None
    server_p, server = start_pulse(os.path.join(root, name))
    try:
        env = dict(os.environ, PULSE_SERVER=server)
        env.pop("SDL_AUDIODRIVER", None)
        out = subprocess.run([tool, "20"], env=env, capture_output=True, text=True, timeout=120)
        return out.stdout.strip().splitlines()[-1] if out.stdout.strip() else out.stderr.strip()
    finally:
        server_p.send_signal(signal.SIGTERM)
        server_p.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("seconds", nargs="?", type=float, default=10)
    ap.add_argument("--before", help="a second build measured beside it")
    ap.add_argument("--only", help="cases to run, by name: silent,sound,saver,floor")
    ap.add_argument("--seed", default="4", help="ZAPNIK_TIME for every game (4: three bugs fried in 10 s)")
    a = ap.parse_args()
    a.build = os.path.abspath(a.build)
    a.before = a.before and os.path.abspath(a.before)
    builds = [("", a.build)] + ([("before: ", a.before)] if a.before else [])
    only = set(a.only.split(",")) if a.only else {"silent", "sound", "saver", "floor"}
    root = tempfile.mkdtemp(prefix="zapnik-cost-")
    procs = []
    try:
        data = os.path.join(root, "data")
        os.makedirs(data)
        for name in ("znk.001", "znk.002", "znk.003"):
            shutil.copy(os.path.join(a.build, "data", name), data)
        games, pids, savers = [], {}, {}
        for tag, build in builds:
            binary = os.path.join(build, "bin", "zapnik")
            for case, sound in (("silent", "off"), ("sound", "on")):
                if case not in only:
                    continue
                server_p, server = start_pulse(os.path.join(root, f"{tag}{case}".replace(": ", "-")))
                x, display = start_xvfb("1280x960")
                g = game(binary, data, display, sound, server, extra={"ZAPNIK_TIME": a.seed})
                procs += [g, x, server_p]
                games.append((display, g))
                pids[f"{tag}game, {case}"] = g.pid
                pids[f"{tag}server, {case}"] = server_p.pid
            if "saver" in only:
                for size in ("3840x2160", "1920x1080"):
                    x, display = start_xvfb(size)
                    s = game(binary, data, display, "off", "unix:/nonexistent", args=["--screensaver", "-root"],
                             extra={"ZAPNIK_SCALE": "0"})
                    procs += [s, x]
                    savers[f"{tag}screensaver {size}"] = s.pid
        floor = os.path.join(a.build, "bin", "zapnik_wake_floor")
        if "floor" in only and os.path.exists(floor):
            for mode, what in (("sleep", "a wake-up a frame"), ("flush", "and an X flush"),
                               ("puts", "and nine 48x32 puts")):
                env = dict(os.environ)
                if mode != "sleep":
                    x, env["DISPLAY"] = start_xvfb("1280x960")
                    procs.append(x)
                f = subprocess.Popen([floor, mode], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
                procs.append(f)
                savers[f"floor: {what}"] = f.pid
        for display, g in games:
            into_play(display, g.pid)
        time.sleep(2)  # play and the screensavers under way
        results = measure({**pids, **savers}, a.seconds)
        for p in procs:
            if p.poll() is not None and p.pid in pids.values():
                print(f"warning: process {p.pid} ended early", file=sys.stderr)

        print(f"{'what':34s} {'CPU %':>7s} {'wake-ups/s':>11s} {'peak MB':>8s}  busiest threads: wake-ups/s, CPU %")
        for name, r in results.items():
            busiest = sorted(r["threads"].items(), key=lambda kv: -kv[1][1])[:3]
            print(f"{name:34s} {r['cpu']:7.2f} {r['wake']:11.0f} {r['peak']:8.1f}  "
                  + ", ".join(f"{k.split('/')[0]} {w} {c:.2f}" for k, (w, c) in busiest))
        print()
        for tag, _ in builds:
            def whole(case):
                return results[f"{tag}game, {case}"]["cpu"] + results[f"{tag}server, {case}"]["cpu"]
            if {"silent", "sound"} <= only:
                print(f"{tag}whole system with sound: {whole('sound'):.2f} % = {whole('sound') / whole('silent'):.2f}x "
                      f"the silent game's {whole('silent'):.2f} %")
        for n, (tag, build) in enumerate(builds):
            line = latency(build, root, f"latency-{n}") if "sound" in only else None
            if line:
                print(f"{tag}sound delay: {line}")
    finally:
        for p in procs:
            p.send_signal(signal.SIGTERM)
        for p in procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
