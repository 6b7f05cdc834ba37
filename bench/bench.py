#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmarks of the real binary against the bare Qt window, side by side.

Runs on an X display with a window manager (bench/run-bench starts one with
scripts/with-x11) and prints the figures with their ratios and goals:

  startup      exec until the first window is mapped and viewable, median
  desktop      the same, and memory, with the tray icon and notifications on
               (a tray host, a private session bus with a notification
               stand-in)
  idle         memory 10 s after start, before any sound; wake-ups per
               second (context switches of all threads) and CPU over a quiet
               stretch: with the defaults, with the reminder (F5), with
               every timer on (F5, F4 twice)
  on_air       transmit detection on, PTT polled from a real rigctld
               (Hamlib's dummy rig): wake-ups and CPU over a quiet stretch
  after_alarm  every timer on, after a real hh:16:59 alarm with its sound
               (the program under libfaketime): memory, wake-ups and CPU,
               without a sound server and with a private PulseAudio server
  alarm        the real program's hh:16:59 alarm: from the second boundary
               to the first sample at the private server, several processes,
               on PulseAudio and on PipeWire's pulse server
  reminder     the same for the reminder's alarm, one process on each server
               (nine minutes; skipped with --quick)
  clock        how late the displayed local second changes after the true one
  sound        how long after play() the first sample reaches the audio
               server, the first play of several processes and later plays

Usage: bench.py BUILD_DIR [--quick]
               [--only=startup,desktop,idle,on_air,after_alarm,alarm,reminder,sound_clock,clock,sound]
"""

import glob
import math
import os
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

CLK_TCK = os.sysconf("SC_CLK_TCK")

# The private sound server's null sink, in the format of the alarm sound.
SINK = "lumetick_bench"
RATE = 44100
CHANNELS = 2


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def pct(values, p):
    """The nearest-rank percentile: p99 of fewer than 100 values is the largest."""
    v = sorted(values)
    return v[min(len(v) - 1, max(0, math.ceil(p / 100 * len(v)) - 1))]


def wait_until(cond, limit, step=0.05):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if cond():
            return True
        time.sleep(step)
    return cond()


class PulseServer:
    """A private PulseAudio server with one null sink, as the sound tests
    start it: everything it looks up lies in its folder."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "native")
        self.address = "unix:" + self.socket
        self.proc = None

    def start(self):
        env = dict(os.environ)
        for key, sub in (("XDG_RUNTIME_DIR", "run"), ("PULSE_RUNTIME_PATH", "run"), ("PULSE_STATE_PATH", "state"),
                         ("XDG_CONFIG_HOME", "config"), ("HOME", "home")):
            env[key] = os.path.join(self.folder, sub)
            os.makedirs(env[key], exist_ok=True)
        env["PULSE_SERVER"] = self.address
        args = ["pulseaudio", "-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1", "--disallow-exit",
                "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr",
                "-L", f"module-native-protocol-unix auth-anonymous=1 socket={self.socket}",
                "-L", f"module-null-sink sink_name={SINK} rate={RATE} channels={CHANNELS} format=s16le norewinds=1"]
        self.log = open(os.path.join(self.folder, "server.log"), "w")
        self.proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)

        def up():
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.connect(self.socket)
                return True
            except OSError:
                return False
            finally:
                s.close()
        if not wait_until(lambda: up() or self.proc.poll() is not None, 10) or self.proc.poll() is not None:
            raise RuntimeError("the PulseAudio server did not come up: "
                               + open(os.path.join(self.folder, "server.log")).read())

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class PipeWireServer:
    """A private PipeWire with its session manager (WirePlumber) and its
    PulseAudio server (pipewire-pulse), one null sink made the default, all
    in a folder of their own, on a private session bus (WirePlumber does
    not run without one). Clients reach it as a PulseAudio server."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "run", "pulse", "native")
        self.address = "unix:" + self.socket
        self.procs = []

    def env(self):
        env = dict(os.environ)
        for key, sub in (("XDG_RUNTIME_DIR", "run"), ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state"),
                         ("HOME", "home")):
            env[key] = os.path.join(self.folder, sub)
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.folder, "run", "bus")
        env["PULSE_SERVER"] = self.address
        env.pop("DISPLAY", None)
        return env

    def start(self):
        for tool in ("pipewire", "pipewire-pulse", "wireplumber", "dbus-daemon", "pactl"):
            if not shutil.which(tool):
                raise RuntimeError(f"PipeWire's {tool} is not installed (scripts/install-deps bench installs it)")
        env = self.env()
        self.log = open(os.path.join(self.folder, "server.log"), "w")
        bus = os.path.join(self.folder, "run", "bus")

        def spawn(args):
            self.procs.append(subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                               stderr=self.log))
        spawn(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus])
        if not wait_until(lambda: os.path.exists(bus), 10):
            raise RuntimeError("the session bus for PipeWire did not come up")
        spawn(["pipewire"])
        if not wait_until(lambda: os.path.exists(os.path.join(self.folder, "run", "pipewire-0")), 10):
            raise RuntimeError("PipeWire did not come up: " + open(self.log.name).read()[-2000:])
        spawn(["wireplumber"])
        spawn(["pipewire-pulse"])

        def pactl(*args):
            return subprocess.run(["pactl", *args], env=env, capture_output=True, text=True, timeout=10)
        if not wait_until(lambda: pactl("info").returncode == 0, 10):
            raise RuntimeError("pipewire-pulse did not come up: " + open(self.log.name).read()[-2000:])
        r = pactl("load-module", "module-null-sink", f"sink_name={SINK}", f"rate={RATE}", f"channels={CHANNELS}",
                  "format=s16le")
        if r.returncode != 0:
            raise RuntimeError("pipewire-pulse made no null sink: " + r.stderr)
        pactl("set-default-sink", SINK)
        if not wait_until(lambda: f"Default Sink: {SINK}" in pactl("info").stdout, 10):
            raise RuntimeError("the null sink did not become PipeWire's default: " + pactl("info").stdout)

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []


class Recorder:
    """bench_alarm_recorder on the sink's monitor: the wall-clock times at
    which sounds began to arrive from the server."""

    def __init__(self, tool, env):
        self.proc = subprocess.Popen([tool, SINK + ".monitor"], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.onsets = []
        self.ready = threading.Event()
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()
        if not self.ready.wait(10):
            self.stop()
            raise RuntimeError("the recorder of the sound server records nothing: " + self.proc.stderr.read())

    def read(self):
        for line in self.proc.stdout:
            if line.startswith("ready"):
                self.ready.set()
            elif line.startswith("onset "):
                self.onsets.append(float(line.split()[1]))

    def onsets_between(self, a, b):
        return [t for t in list(self.onsets) if a <= t < b]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class Bench:
    def __init__(self, build, quick):
        self.build = os.path.abspath(build)
        self.quick = quick
        self.lumetick = os.path.join(self.build, "bin", "lumetick")
        self.bare = os.path.join(self.build, "bench", "bench_bare_window")
        self.standin = os.path.join(self.build, "bin", "notification_standin")
        self.tool = lambda name: os.path.join(self.build, "bench", name)
        self.tmp = tempfile.mkdtemp(prefix="lumetick-bench-")
        self.env = dict(os.environ)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env["LC_ALL"] = "C.UTF-8"
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        self.env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp, "run")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        # No sound server is ever started on the program's behalf: where the
        # bench gives it none, it has none.
        os.makedirs(os.path.join(self.env["XDG_CONFIG_HOME"], "pulse"))
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "pulse", "client.conf"), "w") as f:
            f.write("autospawn = no\n")
        self.ini = os.path.join(self.env["XDG_CONFIG_HOME"], "Lumetick", "Lumetick.ini")
        self.rows = []  # (measure, lumetick, bare, ratio or None, goal text, met or None)
        self.procs = []
        self.pulse = None
        self.recorder = None
        self.pipewire = None
        self.pipewire_recorder = None
        self.starts = 0

    # ---- helpers ----

    def store_zone(self, extra=""):
        """A stored zone (13: UTC itself) so that no first-start dialog opens,
        and `extra` lines; written again before every start, as each run
        saves on its close."""
        os.makedirs(os.path.dirname(self.ini), exist_ok=True)
        with open(self.ini, "w") as f:
            f.write("[Options]\nTimeZone=13\n" + extra)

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

    def faked(self, env, seconds_before):
        """`env` with libfaketime preloaded and set so that the wall clock of
        the processes started with it reads hh:16:59.000 exactly
        `seconds_before` seconds after the next whole second of the real
        clock, and the real time of that moment. The offset is a whole number
        of seconds given to libfaketime as such ("+N"), so fake time = real
        time + N at every instant, in every process started with it."""
        libs = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
        if not libs:
            raise RuntimeError("libfaketime is missing (package faketime)")
        real = math.floor(time.time()) + 1
        lt = time.localtime(real)
        hour_start = real - lt.tm_min * 60 - lt.tm_sec
        offset = hour_start + 16 * 60 + 59 - seconds_before - real
        env = dict(env)
        env["LD_PRELOAD"] = libs[0] + (" " + env["LD_PRELOAD"] if env.get("LD_PRELOAD") else "")
        env["FAKETIME"] = f"{offset:+d}"
        return env, real + seconds_before

    def faked_at(self, env, minute, second, seconds_before):
        """As faked(), for the moment hh:MINUTE:SECOND.000 of the program's
        clock, which falls `seconds_before` seconds after the next whole
        second of the real clock; returns its real time too."""
        env, at = self.faked(env, seconds_before)
        shift = (minute * 60 + second) - (16 * 60 + 59)
        offset = int(env["FAKETIME"]) + shift
        env["FAKETIME"] = f"{offset:+d}"
        return env, at

    def start(self, path, env=None):
        self.starts += 1
        p = subprocess.Popen([path], env=env or self.env, stdout=subprocess.DEVNULL,
                             stderr=open(os.path.join(self.tmp, f"run{self.starts}.log"), "w"))
        p.log = os.path.join(self.tmp, f"run{self.starts}.log")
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

    def rss_mib(self, p):
        return self.status_field(f"/proc/{p.pid}/status", "VmRSS") / 1024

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

    def sound_state(self, p):
        """What the process holds of sound: the sound libraries mapped, open
        sound devices and sockets of a sound server, its threads."""
        libs = set()
        with open(f"/proc/{p.pid}/maps") as f:
            for line in f:
                name = os.path.basename(line.split()[-1]) if "/" in line else ""
                if re.match(r"lib(SDL2|pulse|asound|pipewire|jack|sndio)", name):
                    libs.add(name)
        devices = []
        for fd in os.listdir(f"/proc/{p.pid}/fd"):
            try:
                target = os.readlink(f"/proc/{p.pid}/fd/{fd}")
            except OSError:
                continue
            if target.startswith("/dev/snd") or target.startswith("/dev/dsp"):
                devices.append(target)
        threads = []
        for t in self.tasks(p.pid):
            try:
                with open(os.path.join(t, "comm")) as f:
                    threads.append(f.read().strip())
            except FileNotFoundError:
                pass
        return (f"libraries {', '.join(sorted(libs)) or 'none'}; sound devices open: {', '.join(devices) or 'none'}; "
                f"threads: {', '.join(threads)}")

    def program_said(self, p):
        """The program's own lines on stderr, and how many lines the sound
        libraries wrote there."""
        with open(p.log) as f:
            lines = [l.strip() for l in f if l.strip()]
        own = [l for l in lines if l.startswith("lumetick")]
        alsa = sum(1 for l in lines if l.startswith("ALSA lib"))
        other = len(lines) - len(own) - alsa
        said = "; ".join(own) if own else "nothing of its own"
        if alsa:
            said += f" (and {alsa} lines from ALSA lib, e.g. '{next(l for l in lines if l.startswith('ALSA lib'))}')"
        if other:
            said += f" (and {other} other lines)"
        return said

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

    def windows_of_class(self):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "^lumetick$"],
                              capture_output=True, text=True).stdout.split()

    def window_of(self, pid):
        """The program's main window (a normal top-level window of its pid,
        not the tray icon's, which is marked for the window manager to leave
        alone)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True).stdout.split()
        for w in out:
            t = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True).stdout
            if "NORMAL" in t and "OVERRIDE" not in t:
                return w
        return None

    def tray_icon_of(self, pid):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True).stdout.split()
        for w in out:
            t = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True).stdout
            if "OVERRIDE" in t:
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

    def title(self, wid):
        return subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True).stdout.strip()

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
                title = self.title(wid)
                if title.startswith(prefix):
                    return
                time.sleep(0.1)
        raise RuntimeError(f"{key} did not give the title '{prefix}...' (title '{title.strip()}')")

    def press_f4_twice(self, wid):
        """F4 twice: the WWV item off, and on again, which starts tmrWWV. It
        comes after F5 has proved that the keys reach the window; the
        settings saved at the end show the item ticked (check_wwv_ticked), so
        F4 came an even number of times."""
        for key in ("F4", "F4"):
            subprocess.run(["xdotool", "key", "--window", wid, key], check=True)
            time.sleep(0.3)

    def check_wwv_ticked(self):
        with open(self.ini) as f:
            if "mnuItemWWV=True" not in f.read():
                raise RuntimeError("the WWV item was not ticked at the end: F4 was not seen twice")

    def alarm_wav(self):
        """Half a second of a square wave at full swing from the first sample,
        16-bit stereo at the sink's rate, so that the server passes it
        through untouched."""
        path = os.path.join(self.tmp, "alarm.wav")
        if not os.path.exists(path):
            frames = RATE // 2
            data = b"".join(struct.pack("<hh", v, v)
                            for v in (20000 if (i // 50) % 2 == 0 else -20000 for i in range(frames)))
            with wave.open(path, "wb") as w:
                w.setnchannels(CHANNELS)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(data)
        return path

    def pulse_env(self):
        """The environment with the private PulseAudio server, started (with
        its recorder) on first use."""
        if self.pulse is None:
            if not shutil.which("pulseaudio") or not shutil.which("parec"):
                raise RuntimeError("PulseAudio (pulseaudio, parec) is not installed")
            # A short folder: the socket path must fit in a sockaddr_un.
            self.pulse = PulseServer(tempfile.mkdtemp(prefix="ltb-pulse-"))
            self.pulse.start()
            env = dict(self.env)
            env["PULSE_SERVER"] = self.pulse.address
            self.recorder = Recorder(self.tool("bench_alarm_recorder"), env)
        env = dict(self.env)
        env["PULSE_SERVER"] = self.pulse.address
        return env

    def pipewire_env(self):
        """The environment with the private PipeWire and its pulse server,
        started (with a recorder of its null sink) on first use."""
        if self.pipewire is None:
            self.pipewire = PipeWireServer(tempfile.mkdtemp(prefix="ltb-pw-"))
            self.pipewire.start()
            env = dict(self.env)
            env["PULSE_SERVER"] = self.pipewire.address
            self.pipewire_recorder = Recorder(self.tool("bench_alarm_recorder"), env)
        env = dict(self.env)
        env["PULSE_SERVER"] = self.pipewire.address
        return env

    def sound_server(self, name):
        """The environment and the recorder of the sound server `name`."""
        if name == "PipeWire":
            env = self.pipewire_env()
            return env, self.pipewire_recorder
        env = self.pulse_env()
        return env, self.recorder

    def no_server_env(self):
        env = dict(self.env)
        env["PULSE_SERVER"] = "unix:" + os.path.join(self.tmp, "no-server", "native")
        return env

    # ---- measurements ----

    def startup_runs(self, runs, extra="", env=None):
        tool = self.tool("bench_startup_time")
        times = {"lumetick": [], "bare": []}
        # One run of each first, not counted: it fills the font and file caches.
        order = [("lumetick", self.lumetick), ("bare", self.bare)]
        for i in range(runs + 1):
            for name, path in (order if i % 2 == 0 else order[::-1]):
                self.store_zone(extra)
                out = subprocess.run([tool, path], env=env or self.env, capture_output=True, text=True, timeout=90)
                if out.returncode != 0:
                    raise RuntimeError(f"start-up of {path}: {out.stderr}")
                if i > 0:
                    times[name].append(float(out.stdout.strip()))
        return times

    def startup(self):
        runs = 3 if self.quick else 21
        self.avoid_announcement(runs * 2 * 3 + 10)
        times = self.startup_runs(runs)
        for name in times:
            log(f"start-up {name}: " + " ".join(f"{t:.0f}" for t in times[name]) + " ms")
        a, b = statistics.median(times["lumetick"]), statistics.median(times["bare"])
        self.row(f"start-up to mapped window, median of {runs}", a, b, "ms", ("ratio", 1.1), "{:.0f}")
        self.details.append(f"start-up runs (ms): lumetick {sorted(round(t) for t in times['lumetick'])}, "
                            f"bare {sorted(round(t) for t in times['bare'])}")

    def desktop(self):
        """Start-up and memory with the tray icon and the notifications on: a
        tray host (trayer) on the display, and a private session bus with the
        notification stand-in of the tests on it."""
        for tool in ("trayer", "dbus-daemon"):
            if not shutil.which(tool):
                raise RuntimeError(f"{tool} is missing (scripts/install-deps test)")
        runs = 3 if self.quick else 11
        self.avoid_announcement(runs * 2 * 3 + 40)
        busdir = tempfile.mkdtemp(prefix="ltb-bus-")
        helpers = []
        try:
            config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "notify",
                                  "private-session.conf")
            helpers.append(subprocess.Popen(["dbus-daemon", f"--config-file={config}", f"--address=unix:path={busdir}/bus",
                                             "--nofork", "--nopidfile"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            if not wait_until(lambda: os.path.exists(os.path.join(busdir, "bus")), 10):
                raise RuntimeError("the private session bus did not start")
            env = dict(self.env)
            env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={busdir}/bus"
            out = os.path.join(busdir, "standin.out")
            helpers.append(subprocess.Popen([self.standin, os.path.join(busdir, "calls")], env=env,
                                            stdout=open(out, "w"), stderr=subprocess.STDOUT))
            if not wait_until(lambda: "ready" in open(out).read(), 10):
                raise RuntimeError("the notification stand-in did not start: " + open(out).read())
            helpers.append(subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                                             "pixel", "--width", "120", "--height", "24"], env=env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            if not wait_until(lambda: subprocess.run(["xdotool", "search", "--class", "^trayer$"],
                                                     capture_output=True).stdout.strip() != b"", 10):
                raise RuntimeError("the tray host did not start")
            extra = "mnuItemTray=True\nmnuItemNotify=True\n"

            times = self.startup_runs(runs, extra, env)
            a, b = statistics.median(times["lumetick"]), statistics.median(times["bare"])
            self.row(f"start-up, tray icon and notifications on, median of {runs}", a, b, "ms", ("ratio", 1.3),
                     "{:.0f}")
            self.details.append(f"start-up runs with tray and notifications (ms): lumetick "
                                f"{sorted(round(t) for t in times['lumetick'])}, "
                                f"bare {sorted(round(t) for t in times['bare'])}")

            self.store_zone(extra)
            lt = self.start(self.lumetick, env)
            bare = self.start(self.bare, env)
            self.wait_window(lt.pid)
            self.wait_window(bare.pid)
            if not wait_until(lambda: self.tray_icon_of(lt.pid) is not None, 10, 0.2):
                raise RuntimeError("the program's icon did not come into the tray: " + self.program_said(lt))
            time.sleep(10)
            self.row("resident memory 10 s after start, tray icon and notifications on", self.rss_mib(lt),
                     self.rss_mib(bare), "MiB", ("ratio", 1.3))
            self.stop(lt)
            self.stop(bare)
        finally:
            for h in reversed(helpers):
                h.terminate()
                h.wait()
            shutil.rmtree(busdir, ignore_errors=True)

    def idle(self):
        span = 20 if self.quick else 60
        self.avoid_announcement(10 + 3 * span + 30)
        self.store_zone()
        lt = self.start(self.lumetick)
        bare = self.start(self.bare)
        wid = self.wait_window(lt.pid)
        self.wait_window(bare.pid)
        time.sleep(10)
        self.row("resident memory (VmRSS) 10 s after start, before any sound", self.rss_mib(lt), self.rss_mib(bare),
                 "MiB", ("ratio", 1.08))

        self.idle_span(lt, bare, span, "defaults (Timer1 + zone timer)")

        # F5 starts the station ID timer tmrID, which the title shows.
        self.press_until_title(wid, "F5", "( 10 )")
        time.sleep(2)
        self.idle_span(lt, bare, span, "reminder on (F5: + tmrID)")
        self.press_f4_twice(wid)
        time.sleep(2)
        self.idle_span(lt, bare, span, "every timer on (F5, F4 twice: + tmrWWV)")
        self.stop(lt)
        self.stop(bare)
        self.check_wwv_ticked()

    def on_air(self):
        """Transmit detection on, its source a real rigctld (the dummy rig)
        on a free port: the program asks it for PTT every 1.5 s from its
        worker thread. With PTT type RIG the rig tells PTT; without, it
        answers "Feature not available", and the program keeps the
        connection and asks at the same pace. Started once the title says
        how the source is; the goal is 1.2 times the bare window's wake-ups
        (the worker's question and its answer each wake it)."""
        if shutil.which("rigctld") is None or shutil.which("rigctl") is None:
            self.details.append("on_air: skipped, rigctld or rigctl is not installed (libhamlib-utils)")
            return
        span = 20 if self.quick else 60
        for rig_args, shown, label in (
                (["-P", "RIG"], ": connected", "transmit detection on (rigctld polled)"),
                ([], ": this rig cannot report PTT: choose another source",
                 "transmit detection on (rigctld that cannot report PTT)")):
            self.avoid_announcement(10 + span + 30)
            with socket.socket() as s:
                s.bind(("127.0.0.1", 0))
                port = s.getsockname()[1]
            rig = subprocess.Popen(["rigctld", "-m", "1", *rig_args, "-t", str(port)],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                def rig_up():
                    return subprocess.run(["rigctl", "-m", "2", "-r", f"localhost:{port}", "f"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
                if not wait_until(rig_up, 20):
                    raise RuntimeError("rigctld did not start")
                self.store_zone(f"TransmitDetect=True\nTransmitSource=rigctld\nTransmitRigHost=localhost\n"
                                f"TransmitRigPort={port}\n")
                lt = self.start(self.lumetick)
                bare = self.start(self.bare)
                wid = self.wait_window(lt.pid)
                self.wait_window(bare.pid)
                if not wait_until(lambda: self.title(wid).endswith(shown), 30):
                    raise RuntimeError(f"transmit detection did not say '{shown}': [{self.title(wid)}] "
                                       + self.program_said(lt))
                time.sleep(5)
                self.idle_span(lt, bare, span, label, goal=1.2)
                self.stop(lt)
                self.stop(bare)
            finally:
                rig.terminate()
                rig.wait()

    def idle_span(self, lt, bare, span, label, goal=1.0):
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
            self.details.append(f"{label}, {n}: wake-ups/s by thread: {busy or 'none'}")
        self.row(f"wake-ups/s idle, {label} ({span} s)", wake["lumetick"], wake["bare"], "/s", ("ratio", goal),
                 "{:.2f}")
        self.row(f"CPU idle (utime+stime), {label}", cpu["lumetick"], cpu["bare"], "%", ("ratio", goal), "{:.3f}")
        self.row(f"CPU idle (schedstat), {label}", cpu_ns["lumetick"], cpu_ns["bare"], "%", ("ratio", goal), "{:.3f}")

    def after_alarm(self):
        """Every timer on, after a real hh:16:59 alarm with its sound: the
        program and the bare window started under the same libfaketime a few
        seconds before hh:16:59, F5 and F4 twice, the alarm, a few seconds for
        the sound (played twice: the second tmrWWV tick of the second still
        reads 16:59) and the silent alarm after it to end, then memory and a
        quiet span. First without any sound server (PULSE_SERVER names a
        socket that does not exist; SDL tries what else it finds), then with
        the private PulseAudio server."""
        span = 20 if self.quick else 60
        wav = self.alarm_wav()
        for with_server in (False, True):
            what = "PulseAudio server" if with_server else "no sound server"
            env = self.pulse_env() if with_server else self.no_server_env()
            self.store_zone(f"WWVAlarm={wav}\n")
            env, alarm = self.faked(env, 10)
            lt = self.start(self.lumetick, env)
            bare = self.start(self.bare, env)
            wid = self.wait_window(lt.pid)
            self.wait_window(bare.pid)
            self.press_until_title(wid, "F5", "( 10 )")
            self.press_f4_twice(wid)
            if time.time() > alarm - 1:
                raise RuntimeError("the keys took until the alarm; start earlier before it")
            # The title during the sound, to see that the alarm came.
            titles = set()
            while time.time() < alarm + 5:
                if time.time() > alarm - 0.5:
                    titles.add(self.title(wid))
                time.sleep(0.05)
            if self.title(wid) == "WWV Announcement":
                raise RuntimeError(f"{what}: the alarm's title is still up 5 s after hh:16:59")
            came = "WWV Announcement" in titles
            if with_server:
                onsets = self.recorder.onsets_between(alarm - 1, alarm + 5)
                if not onsets:
                    raise RuntimeError("the alarm sound did not reach the PulseAudio server: " + self.program_said(lt))
                heard = (f"the sound reached the server {len(onsets)} time(s), first "
                         f"{(onsets[0] - alarm) * 1000:.1f} ms after hh:16:59")
            else:
                heard = "no server to hear it"
            self.details.append(f"after the alarm, {what}: title \"WWV Announcement\" "
                                f"{'seen' if came else 'not seen'} by polling; {heard}; the program said: "
                                f"{self.program_said(lt)}; it holds: {self.sound_state(lt)}")
            self.row(f"resident memory after the first alarm sound, {what}", self.rss_mib(lt), self.rss_mib(bare),
                     "MiB", ("ratio", 1.15))
            self.idle_span(lt, bare, span, f"every timer on, after the alarm, {what}")
            self.stop(lt)
            self.stop(bare)
            self.check_wwv_ticked()

    def alarm(self):
        """The real program's alarms: from the start of the alarm's second to
        the arrival of the first loud sample at the private server's monitor,
        on PulseAudio and on PipeWire's pulse server.

        The announcement: each run is a new process whose first sound this
        is: started a few seconds before hh:16:59 with the defaults (the
        hourly trigger switches tmrWWV on in that second), and with every
        timer on (F5, F4 twice before it; tmrWWV already polls). The goal is
        on the time from hh:16:59.000, p99 over the runs of both.

        The reminder: a process started under a clock a few seconds before
        hh:05:56, F5 pressed then, so that its alarm falls due at hh:15:01.000
        some nine minutes later (the `reminder` part)."""
        runs = 2 if self.quick else 10
        wav = self.alarm_wav()
        for server in ("PulseAudio", "PipeWire"):
            try:
                self.sound_server(server)
            except RuntimeError as e:
                self.details.append(f"alarm on {server}: not measured: {e}")
                log(f"alarm on {server}: not measured: {e}")
                continue
            pooled = []
            for variant, before in (("defaults", 5), ("every timer on", 10)):
                late = []
                for i in range(runs):
                    env, recorder = self.sound_server(server)
                    self.store_zone(f"WWVAlarm={wav}\n")
                    env, alarm = self.faked(env, before)
                    lt = self.start(self.lumetick, env)
                    wid = self.wait_window(lt.pid)
                    if variant != "defaults":
                        self.press_until_title(wid, "F5", "( 10 )")
                        self.press_f4_twice(wid)
                    if time.time() > alarm - 1:
                        raise RuntimeError(f"alarm, {variant}: the start took until the alarm; start earlier before it")
                    time.sleep(max(0.0, alarm + 3 - time.time()))
                    onsets = recorder.onsets_between(alarm - 1, alarm + 3)
                    self.stop(lt)
                    if variant != "defaults":
                        self.check_wwv_ticked()
                    if not onsets:
                        raise RuntimeError(f"alarm on {server}, {variant}: the sound did not reach the server: "
                                           + self.program_said(lt))
                    late.append((onsets[0] - alarm) * 1000)
                    log(f"alarm on {server}, {variant}, run {i + 1}: first sample {late[-1]:.1f} ms after hh:16:59")
                self.details.append(f"alarm on {server}, {variant}: first sample after hh:16:59.000 (ms), run by run: "
                                    + ", ".join(f"{v:.1f}" for v in late))
                self.row(f"{server}: hh:16:59.000 to the announcement's first sample, {variant}, p50 of {runs}",
                         statistics.median(late), None, "ms")
                pooled += late
            self.row(f"{server}: hh:16:59.000 to the announcement's first sample, p50 of {len(pooled)}",
                     statistics.median(pooled), None, "ms")
            self.row(f"{server}: hh:16:59.000 to the announcement's first sample, p99 (= max) of {len(pooled)}",
                     pct(pooled, 99), None, "ms", ("abs", 20))

    def reminder(self):
        """The reminder's alarm at the start of its second, one process on
        each server, side by side (each with a runtime folder of its own, so
        that the second is not taken for a second start of the first): see
        alarm()."""
        if self.quick:
            return
        wav = self.alarm_wav()
        started = []
        for server in ("PulseAudio", "PipeWire"):
            try:
                env, recorder = self.sound_server(server)
            except RuntimeError:
                continue
            self.store_zone(f"IDAlarm={wav}\nmnuItemWWV=False\n")
            env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp, "run-" + server)
            os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
            # F5 at about hh:05:56 of the program's clock: its alarm is due at
            # hh:15:01.000, ten minute numbers on.
            env, press = self.faked_at(env, 5, 56, 12)
            lt = self.start(self.lumetick, env)
            wid = self.wait_window(lt.pid)
            time.sleep(max(0.0, press - time.time()))
            self.press_until_title(wid, "F5", "( 10 )")
            if time.time() >= press + 4:
                raise RuntimeError("reminder: F5 came too late to be counted from hh:05")
            started.append((server, lt, recorder, press + (15 * 60 + 1) - (5 * 60 + 56)))
        for server, lt, recorder, due in started:
            log(f"reminder on {server}: its alarm is due in {due - time.time():.0f} s")
        for server, lt, recorder, due in started:
            time.sleep(max(0.0, due + 3 - time.time()))
            onsets = recorder.onsets_between(due - 1, due + 3)
            self.stop(lt)
            if not onsets:
                raise RuntimeError(f"reminder on {server}: the sound did not reach the server: " + self.program_said(lt))
            late = (onsets[0] - due) * 1000
            log(f"reminder on {server}: first sample {late:.1f} ms after hh:15:01")
            self.row(f"{server}: the reminder's second (hh:15:01.000) to its first sample, one run", late, None, "ms",
                     ("abs", 20))

    def sound_clock(self):
        """The clock while an alarm sound plays: bench_clock_latency with the
        program's real sound, under a clock faked to reach hh:16:59 4 s after
        its start, with a 5 s announcement sound through the private
        PulseAudio server. Every displayed second of the span (before, during
        and after the sound) and the program's wake-ups (context switches of
        all its threads) from 0.5 s to 4.5 s into the sound."""
        path = os.path.join(self.tmp, "five-seconds.wav")
        if not os.path.exists(path):
            frames = RATE * 5
            data = b"".join(struct.pack("<hh", v, v)
                            for v in (8000 if (i // 50) % 2 == 0 else -8000 for i in range(frames)))
            with wave.open(path, "wb") as w:
                w.setnchannels(CHANNELS)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(data)
        self.store_zone(f"WWVAlarm={path}\nmnuItemSilent=False\n")
        env, alarm = self.faked(self.pulse_env(), 4)
        span = 14
        helper = os.path.join(self.build, "libexec", "lumetick", "lumetick-sound")
        p = subprocess.Popen([self.tool("bench_clock_latency"), str(span), "--real-sound", helper], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        time.sleep(max(0.0, alarm + 0.5 - time.time()))
        before, _, _ = self.counters(p.pid)
        t0 = time.time()
        time.sleep(max(0.0, alarm + 4.5 - time.time()))
        after, _, _ = self.counters(p.pid)
        t1 = time.time()
        out, err = p.communicate(timeout=span + 60)
        if p.returncode != 0:
            raise RuntimeError(f"bench_clock_latency --real-sound: {err}")
        onsets = self.recorder.onsets_between(alarm - 1, alarm + 3)
        if not onsets:
            raise RuntimeError("the 5 s sound did not reach the server: " + err)
        wakes = sum(sum(after[k]) - sum(before.get(k, (0, 0))) for k in after)
        figures = {}
        for line in out.splitlines():
            name, rest = line.split(" ", 1)
            figures[name] = {k: int(v) for k, v in re.findall(r"(\w+)=(-?\d+)", rest)}
            self.details.append(f"clock lateness across a 5 s alarm sound: {line}")
        self.details.append(f"during the 5 s sound (first sample {(onsets[0] - alarm) * 1000:.1f} ms after "
                            f"hh:16:59): context switches by thread "
                            + ", ".join(f"{k} {sum(after[k]) - sum(before.get(k, (0, 0)))}" for k in sorted(after)))
        a, b = figures["lumetick"], figures["bare"]
        self.row(f"displayed second late by, p99 over {span} s across a 5 s alarm sound", a["p99"], b["p99"], "ms",
                 ("abs", 20), "{:.0f}")
        self.row(f"displayed second late by, max over {span} s across a 5 s alarm sound", a["max"], b["max"], "ms",
                 None, "{:.0f}")
        self.row("wake-ups of the program per second while the sound plays", wakes / (t1 - t0), None, "/s",
                 ("abs", 10), "{:.1f}")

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
        """bench_sound_latency as several processes, each with its own
        server: the first play of each process (which starts SDL's audio and
        connects to the server), and the later plays pooled."""
        tool = self.tool("bench_sound_latency")
        if not os.path.exists(tool):
            self.details.append("sound: bench_sound_latency not built (no SDL sound player yet); skipped")
            return
        runs, plays = (3, 3) if self.quick else (5, 5)
        first, warm = [], []
        for _ in range(runs):
            out = subprocess.run([tool, str(plays)], env=self.env, capture_output=True, text=True, timeout=300)
            if out.returncode == 77:
                self.details.append(f"sound: skipped: {out.stdout.strip()} {out.stderr.strip()}")
                return
            if out.returncode != 0:
                raise RuntimeError(f"bench_sound_latency: {out.stdout}\n{out.stderr}")
            m = re.search(r"^plays ms=([-\d.,]+)$", out.stdout, re.M)
            if not m:
                raise RuntimeError(f"bench_sound_latency gave no figures: {out.stdout}")
            ms = [float(v) for v in m.group(1).split(",")]
            first.append(ms[0])
            warm += ms[1:]
        self.details.append("sound: first play of each process (ms): " + ", ".join(f"{v:.1f}" for v in first))
        self.details.append(f"sound: later plays (ms): min {min(warm):.1f}, p50 {statistics.median(warm):.1f}, "
                            f"p90 {pct(warm, 90):.1f}, max {max(warm):.1f}")
        self.row(f"sound: play() to first sample at the server, first play, median of {runs} processes",
                 statistics.median(first), None, "ms", ("abs", 50))
        self.row(f"sound: the same, first play, max of {runs} processes", max(first), None, "ms", ("abs", 50))
        self.row(f"sound: the same, later plays, median of {len(warm)}", statistics.median(warm), None, "ms",
                 ("abs", 50))
        self.row(f"sound: the same, later plays, max of {len(warm)}", max(warm), None, "ms", ("abs", 50))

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
        steps = {"startup": self.startup, "desktop": self.desktop, "idle": self.idle, "on_air": self.on_air,
                 "after_alarm": self.after_alarm, "alarm": self.alarm, "reminder": self.reminder,
                 "sound_clock": self.sound_clock,
                 "clock": self.clock, "sound": self.sound}
        unknown = [n for n in only if n not in steps]
        if unknown:
            raise SystemExit(f"unknown part(s): {', '.join(unknown)}; the parts are {', '.join(steps)}")
        try:
            for name, step in steps.items():
                if only and name not in only:
                    continue
                log(f"== {name}")
                step()
        finally:
            self.stop_all()
            if self.recorder:
                self.recorder.stop()
            if self.pulse:
                self.pulse.stop()
                shutil.rmtree(self.pulse.folder, ignore_errors=True)
            if self.pipewire_recorder:
                self.pipewire_recorder.stop()
            if self.pipewire:
                self.pipewire.stop()
                shutil.rmtree(self.pipewire.folder, ignore_errors=True)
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
