#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmarks of the real binary against the bare Qt window, side by side.

Runs on an X display with a window manager (bench/run-bench starts one with
scripts/with-x11) and prints the figures with their ratios and goals:

  start-up     exec until the first window is mapped and viewable, median
  memory       VmRSS 10 s after start, before any sound
  idle         wake-ups per second (context switches of all threads) and CPU
               over a quiet stretch, first with Timer1 and the zone timer,
               then with tmrWWV and tmrID running too (F4 twice, F5)
  clock        how late the displayed local second changes after the true one
  sound        how long after play() the first sample reaches the audio server

Usage: bench.py BUILD_DIR [--quick] [--only=startup,idle,clock,sound]
"""

import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class Bench:
    def __init__(self, build, quick):
        self.build = os.path.abspath(build)
        self.quick = quick
        self.lumetick = os.path.join(self.build, "bin", "lumetick")
        self.bare = os.path.join(self.build, "bench", "bench_bare_window")
        self.tool = lambda name: os.path.join(self.build, "bench", name)
        self.tmp = tempfile.mkdtemp(prefix="lumetick-bench-")
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env["LC_ALL"] = "C.UTF-8"
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp, "run")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.rows = []  # (measure, lumetick, bare, ratio or None, goal text, met or None)
        self.procs = []

    # ---- helpers ----

    def store_zone(self):
        """A stored zone (13: UTC itself) so that no first-start dialog opens;
        written again before every start, as each run saves on its close."""
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "Lumetick")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Lumetick.ini"), "w") as f:
            f.write("[Options]\nTimeZone=13\n")

    def avoid_announcement(self, seconds):
        """Waits, if need be, so that the next `seconds` do not include the
        hourly announcement at hh:16:59, whose sound would load SDL and block
        the program in the middle of a measurement."""
        now = time.time()
        lt = time.localtime(now)
        hour_start = now - lt.tm_min * 60 - lt.tm_sec - (now % 1)
        for h in (hour_start - 3600, hour_start, hour_start + 3600):
            lo, hi = h + 16 * 60 + 50, h + 17 * 60 + 10
            if now < hi and now + seconds > lo:
                log(f"waiting {hi - now:.0f} s until the hourly announcement has passed")
                time.sleep(hi - now)
                return

    def start(self, path):
        p = subprocess.Popen([path], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        return p

    def stop(self, p):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def stop_all(self):
        for p in self.procs:
            self.stop(p)

    @staticmethod
    def tasks(pid):
        return [os.path.join(f"/proc/{pid}/task", t) for t in os.listdir(f"/proc/{pid}/task")]

    @staticmethod
    def status_field(path, name):
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        return 0

    def counters(self, pid):
        """Context switches of every thread (by thread name), CPU ticks of the
        process (utime + stime) and its CPU time in ns from schedstat."""
        switches = {}
        sched_ns = 0
        for t in self.tasks(pid):
            try:
                with open(os.path.join(t, "comm")) as f:
                    name = f"{f.read().strip()}/{os.path.basename(t)}"
                n = (self.status_field(os.path.join(t, "status"), "voluntary_ctxt_switches"),
                     self.status_field(os.path.join(t, "status"), "nonvoluntary_ctxt_switches"))
                with open(os.path.join(t, "schedstat")) as f:
                    sched_ns += int(f.read().split()[0])
            except FileNotFoundError:
                continue  # a thread that ended meanwhile
            switches[name] = n
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime (fields 14, 15)
        return switches, ticks, sched_ns

    def row(self, measure, a, b, unit, goal=None, fmt="{:.1f}"):
        ratio = a / b if b else None
        met = None
        goal_text = ""
        if goal is not None:
            kind, limit = goal
            if kind == "ratio":
                met = ratio is not None and ratio <= limit
                goal_text = f"ratio <= {limit}"
            else:
                met = a <= limit
                goal_text = f"<= {limit} {unit}"
        self.rows.append((measure, fmt.format(a) + f" {unit}", "" if b is None else fmt.format(b) + f" {unit}",
                          "" if ratio is None else f"{ratio:.2f}", goal_text, met))

    def window_of(self, pid):
        """The program's main window (a normal top-level window of its pid)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True).stdout.split()
        for w in out:
            t = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True).stdout
            if "NORMAL" in t:
                return w
        return None

    def wait_window(self, pid, limit=30):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            w = self.window_of(pid)
            if w:
                return w
            time.sleep(0.1)
        raise RuntimeError(f"no window of process {pid}")

    # ---- measurements ----

    def startup(self):
        runs = 3 if self.quick else 21
        tool = self.tool("bench_startup_time")
        times = {"lumetick": [], "bare": []}
        self.avoid_announcement(runs * 2 * 3 + 10)
        # One run of each first, not counted: it fills the font and file caches.
        order = [("lumetick", self.lumetick), ("bare", self.bare)]
        for i in range(runs + 1):
            for name, path in (order if i % 2 == 0 else order[::-1]):
                self.store_zone()
                out = subprocess.run([tool, path], env=self.env, capture_output=True, text=True, timeout=90)
                if out.returncode != 0:
                    raise RuntimeError(f"start-up of {path}: {out.stderr}")
                if i > 0:
                    times[name].append(float(out.stdout.strip()))
        for name in times:
            log(f"start-up {name}: " + " ".join(f"{t:.0f}" for t in times[name]) + " ms")
        a, b = statistics.median(times["lumetick"]), statistics.median(times["bare"])
        self.row(f"start-up to mapped window, median of {runs}", a, b, "ms", ("ratio", 1.3), "{:.0f}")
        self.details.append(f"start-up runs (ms): lumetick {sorted(round(t) for t in times['lumetick'])}, "
                            f"bare {sorted(round(t) for t in times['bare'])}")

    def idle(self):
        span = 20 if self.quick else 60
        self.avoid_announcement(10 + 2 * span + 30)
        self.store_zone()
        lt = self.start(self.lumetick)
        bare = self.start(self.bare)
        wid = self.wait_window(lt.pid)
        self.wait_window(bare.pid)
        time.sleep(10)
        rss = {n: self.status_field(f"/proc/{p.pid}/status", "VmRSS") for n, p in (("lumetick", lt), ("bare", bare))}
        self.row("resident memory (VmRSS) 10 s after start", rss["lumetick"] / 1024, rss["bare"] / 1024, "MiB",
                 ("ratio", 1.25))

        self.idle_span(lt, bare, span, "Timer1 + zone timer")

        # F5 starts the station ID timer tmrID, which the title shows; then
        # F4 twice: the WWV item off, and on again, which starts tmrWWV. The
        # settings saved at the end show the item ticked, so F4 came an even
        # number of times, and F5 proved that the keys reach the window.
        self.press_until_title(wid, "F5", "( 10 )")
        for key in ("F4", "F4"):
            subprocess.run(["xdotool", "key", "--window", wid, key], check=True)
            time.sleep(0.3)
        time.sleep(2)
        self.idle_span(lt, bare, span, "+ tmrWWV and tmrID")
        self.stop(lt)
        self.stop(bare)
        ini = os.path.join(self.env["XDG_CONFIG_HOME"], "Lumetick", "Lumetick.ini")
        with open(ini) as f:
            if "mnuItemWWV=True" not in f.read():
                raise RuntimeError("the WWV item was not ticked at the end: F4 was not seen twice")

    def press_until_title(self, wid, key, prefix):
        """Gives the window the focus and presses `key` until its title starts
        with `prefix` (a key pressed before the program has seen its focus
        does nothing)."""
        title = ""
        for _ in range(10):
            subprocess.run(["xdotool", "windowactivate", "--sync", wid], check=False)
            subprocess.run(["xdotool", "key", "--window", wid, key], check=True)
            # The title follows on the next ticks of tmrID and Timer1.
            end = time.monotonic() + 3
            while time.monotonic() < end:
                title = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout
                if title.startswith(prefix):
                    return
                time.sleep(0.1)
        raise RuntimeError(f"{key} did not give the title '{prefix}...' (title '{title.strip()}')")

    def idle_span(self, lt, bare, span, label):
        before = {n: self.counters(p.pid) for n, p in (("lumetick", lt), ("bare", bare))}
        t0 = time.monotonic()
        time.sleep(span)
        after = {n: self.counters(p.pid) for n, p in (("lumetick", lt), ("bare", bare))}
        dt = time.monotonic() - t0
        wake, cpu, cpu_ns = {}, {}, {}
        for n in before:
            sw0, ticks0, ns0 = before[n]
            sw1, ticks1, ns1 = after[n]
            # Threads that ended in the span are gone from the second sample;
            # a thread born in it counts from zero.
            vol = {t: sw1[t][0] - sw0.get(t, (0, 0))[0] for t in sw1}
            invol = {t: sw1[t][1] - sw0.get(t, (0, 0))[1] for t in sw1}
            per_thread = {t: vol[t] + invol[t] for t in sw1}
            wake[n] = sum(per_thread.values()) / dt
            cpu[n] = 100.0 * (ticks1 - ticks0) / CLK_TCK / dt
            cpu_ns[n] = 100.0 * (ns1 - ns0) / 1e9 / dt
            busy = ", ".join(f"{t} {v / dt:.2f} ({vol[t] / dt:.2f} voluntary)"
                             for t, v in sorted(per_thread.items(), key=lambda x: -x[1]) if v)
            self.details.append(f"{label}, {n}: wake-ups/s by thread: {busy}")
        self.row(f"wake-ups/s idle, {label} ({span} s)", wake["lumetick"], wake["bare"], "/s", ("ratio", 1.1), "{:.2f}")
        self.row(f"CPU idle (utime+stime), {label}", cpu["lumetick"], cpu["bare"], "%", ("ratio", 1.3), "{:.3f}")
        self.row(f"CPU idle (schedstat), {label}", cpu_ns["lumetick"], cpu_ns["bare"], "%", None, "{:.3f}")

    def clock(self):
        span = 20 if self.quick else 60
        self.avoid_announcement(span + 15)
        self.store_zone()
        out = subprocess.run([self.tool("bench_clock_latency"), str(span)], env=self.env, capture_output=True,
                             text=True, timeout=span + 60)
        if out.returncode != 0:
            raise RuntimeError(f"bench_clock_latency: {out.stderr}")
        figures = {}
        for line in out.stdout.splitlines():
            name, rest = line.split(" ", 1)
            figures[name] = {k: int(v) for k, v in re.findall(r"(\w+)=(-?\d+)", rest)}
            self.details.append(f"clock lateness {line}")
        a, b = figures["lumetick"], figures["bare"]
        for k in ("p50", "p99", "max"):
            goal = ("abs", 10) if k == "p99" else None
            self.row(f"displayed second late by, {k} over {span} s", a[k], b[k], "ms", goal, "{:.0f}")

    def sound(self):
        tool = self.tool("bench_sound_latency")
        if not os.path.exists(tool):
            self.details.append("sound: bench_sound_latency not built (no SDL sound player yet); skipped")
            return
        plays = 5 if self.quick else 20
        out = subprocess.run([tool, str(plays)], env=self.env, capture_output=True, text=True, timeout=300)
        if out.returncode == 77:
            self.details.append(f"sound: skipped: {out.stdout.strip()} {out.stderr.strip()}")
            return
        if out.returncode != 0:
            raise RuntimeError(f"bench_sound_latency: {out.stdout}\n{out.stderr}")
        figures = {}
        for line in out.stdout.splitlines():
            if "=" in line:
                name, rest = line.split(" ", 1)
                figures[name] = {k: float(v) for k, v in re.findall(r"(\w+)=(-?[\d.]+)", rest)}
                self.details.append(f"sound {line}")
        first, warm = figures["first"], figures["warm"]
        self.row("sound: play() to first sample at the server, first play", first["ms"], None, "ms", ("abs", 50))
        self.row(f"sound: same, later plays, median of {int(warm['n'])}", warm["p50"], None, "ms", ("abs", 50))
        self.row(f"sound: same, later plays, max of {int(warm['n'])}", warm["max"], None, "ms", ("abs", 50))

    # ---- report ----

    def report(self):
        print("| measure | lumetick | bare Qt window | ratio | goal | met |")
        print("|---|---|---|---|---|---|")
        for measure, a, b, ratio, goal, met in self.rows:
            print(f"| {measure} | {a} | {b} | {ratio} | {goal} | {'' if met is None else ('yes' if met else 'NO')} |")
        print()
        for d in self.details:
            print(f"- {d}")

    def run(self, only):
        self.details = []
        steps = {"startup": self.startup, "idle": self.idle, "clock": self.clock, "sound": self.sound}
        try:
            for name, step in steps.items():
                if only and name not in only:
                    continue
                log(f"== {name}")
                step()
        finally:
            self.stop_all()
            shutil.rmtree(self.tmp, ignore_errors=True)
        self.report()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    only = [n for a in sys.argv[1:] if a.startswith("--only=") for n in a[len("--only="):].split(",")]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    Bench(args[0], quick).run(only)
    return 0


if __name__ == "__main__":
    sys.exit(main())
