# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the end-to-end tests of the real binary. Sourced by each test,
# which runs under scripts/with-x11 (a private Xvfb display with openbox).

fail() { echo "FAIL: $*" >&2; exit 1; }

# poll SECONDS COMMAND...: runs COMMAND until it succeeds or time runs out.
poll() {
    limit=$1; shift
    end=$(( $(date +%s%N) / 1000000 + limit * 1000 ))
    while ! "$@" >/dev/null 2>&1; do
        [ $(( $(date +%s%N) / 1000000 )) -ge $end ] && return 1
        sleep 0.05
    done
    return 0
}

# ms_of SECONDS: SECONDS (a whole or decimal number) in milliseconds.
ms_of() { awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# observe_for SECONDS COMMAND...: a window of time in which something must
# NOT happen. COMMAND succeeds when the unwanted thing is seen; it is looked
# for until SECONDS have passed, and the window fails (status 1) as soon as
# it is seen. A time window is the tool only where the test is about an
# absence, which no condition can show; start it once a condition has shown
# that the program is in the state to observe, and say why at each use.
observe_for() {
    end=$(($(now_ms) + $(ms_of "$1"))); shift
    while [ "$(now_ms)" -lt $end ]; do
        "$@" >/dev/null 2>&1 && return 1
        sleep 0.05
    done
    ! "$@" >/dev/null 2>&1
}

# hold_for SECONDS: lets SECONDS pass on purpose, a gap that is itself the
# test's subject (a window manager kept paused, clicks further apart than a
# double click); never a wait for something to have happened.
hold_for() { sleep "$1"; }

# wait_out_flash_watch: after the silent flash the program checks the window
# manager's answers against the flash's end state for a while of its own
# (two seconds of the program's monotonic clock, which is the real one, from
# the flash's end and again from each answer of the window manager, ten at
# most); a later answer is no longer corrected. The watch starts before the
# end shows on the window, so ten seconds from the moment the test has seen
# the end, the watch is over whatever the load: a bound the test cannot see
# from outside, not a guess at how long something takes.
FLASH_WATCH_S=10
wait_out_flash_watch() { hold_for "$FLASH_WATCH_S"; }

# A private settings folder for the run.
new_config() {
    E2E_TMP=$(mktemp -d)
    export XDG_CONFIG_HOME="$E2E_TMP/config"
    export XDG_RUNTIME_DIR="$E2E_TMP/run"
    mkdir -p "$XDG_CONFIG_HOME/Lumetick" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    INI="$XDG_CONFIG_HOME/Lumetick/Lumetick.ini"
    trap 'cleanup' EXIT
}

cleanup() {
    stop_spy
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        poll 10 app_ended || kill -9 "$APP_PID" 2>/dev/null
    fi
    # libfaketime's shared memory outlives a program that was killed, named
    # after its process id; another user's program given that id later could
    # not open it and would end at its start.
    for pid in $APP_PIDS; do
        kill -0 "$pid" 2>/dev/null || rm -f "/dev/shm/faketime_shm_$pid" "/dev/shm/sem.faketime_sem_$pid"
    done
    [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# spy_titles: records every title the main window ($WID) takes from now on in
# $E2E_TMP/titles, and returns once the recorder has written the first.
spy_titles() {
    xprop -spy -id "$WID" WM_NAME >"$E2E_TMP/titles" 2>/dev/null &
    TITLE_SPY=$!
    poll 30 test -s "$E2E_TMP/titles" || fail "xprop -spy did not start"
}
stop_spy() {
    [ -n "$TITLE_SPY" ] && kill "$TITLE_SPY" 2>/dev/null
    TITLE_SPY=
}
# in_time SINCE_MS LIMIT_MS WHAT: fails when more than LIMIT_MS went by since
# SINCE_MS, so that an alarm due later may already have come unwatched.
in_time() {
    [ $(($(now_ms) - $1)) -lt "$2" ] || fail "the start took too long to watch the titles before $3"
}

# start_notification_service STANDIN BUSDIR: a private session bus in
# BUSDIR (exported as the session bus) with the notification stand-in on it,
# recording the calls it hears in $RECORD. Sets BUS_PID and STANDIN_PID.
start_notification_service() {
    dbus-daemon --config-file="$(dirname "$0")/../notify/private-session.conf" --address="unix:path=$2/bus" \
        --nofork --nopidfile >"$2/bus.log" 2>&1 &
    BUS_PID=$!
    DBUS_SESSION_BUS_ADDRESS="unix:path=$2/bus"
    export DBUS_SESSION_BUS_ADDRESS
    poll 20 test -S "$2/bus" || fail "the private bus did not start: $(cat "$2/bus.log")"
    RECORD=$2/calls
    : >"$RECORD"
    "$1" "$RECORD" >"$2/standin.out" 2>&1 &
    STANDIN_PID=$!
    poll 20 grep -q ready "$2/standin.out" || fail "the notification stand-in did not start: $(cat "$2/standin.out")"
}

# start_app BINARY [ARGS]: starts the program and waits for its main window.
# With FAKE_TIME='YYYY-MM-DD hh:mm:ss' the program's wall clock starts at that
# moment (libfaketime preloaded into the program itself, so that APP_PID is
# the program and not a wrapper that would outlive a kill).
# Without it the clock starts at QUIET_TIME, far from the hourly announcement:
# at hh:16:59 the alarm flashes the window (minimized and shown again up to
# four times in that second), and a test that is not about it would find its
# clicks landing on no window and its titles and states taken for a moment.
# On the real clock that happens to whichever test runs across that second
# (a click after F7 fell on the minimized window: the view did not switch).
# FAKE_TIME=none leaves the clock alone, for a test that preloads libfaketime
# with a clock of its own.
# RUN_AS='COMMAND [ARGS]' runs the program through a command that becomes
# another user (setpriv): the clock is set after the change of user, since
# libfaketime's shared memory, made by the first process that loads it, is
# open to its owner alone.
QUIET_TIME='2026-12-12 10:30:00'
start_app() {
    app_clock=${FAKE_TIME:-$QUIET_TIME}
    if [ "$app_clock" != none ]; then
        lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
        [ -n "$lib" ] || fail "libfaketime is missing (package faketime)"
        set -- env LD_PRELOAD="$lib" FAKETIME="@$app_clock" "$@"
    fi
    [ -n "$RUN_AS" ] && set -- $RUN_AS "$@"
    # A test that starts the program again keeps the last run's words.
    [ -s "$E2E_TMP/app.log" ] && mv "$E2E_TMP/app.log" "$E2E_TMP/app.log.before"
    "$@" >"$E2E_TMP/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS="$APP_PIDS $APP_PID"
    # A start takes a tenth of a second of CPU, but on a machine whose two
    # cores are shared by a dozen runnable processes it waits seconds for
    # its turn (measured: 1 to 9 s at a load average of 11).
    if ! poll 60 main_window; then
        cat "$E2E_TMP/app.log" >&2
        if kill -0 "$APP_PID" 2>/dev/null; then
            echo "the program runs: state $(awk '{print $3}' /proc/"$APP_PID"/stat 2>/dev/null), waiting in $(cat /proc/"$APP_PID"/wchan 2>/dev/null)" >&2
            cat /proc/"$APP_PID"/task/*/stack 2>/dev/null | sort | uniq -c | sort -rn | head -n 8 >&2
        else
            echo "the program has ended" >&2
        fi
        [ -s "$E2E_TMP/app.log.before" ] && { echo "the run before said:" >&2; tail -n 20 "$E2E_TMP/app.log.before" >&2; }
        for w in $(xdotool search --name '.*' 2>/dev/null); do
            echo "window $w [$(xdotool getwindowname "$w")] $(xprop -id "$w" WM_CLASS _NET_WM_WINDOW_TYPE _NET_WM_STATE | tr '\n' ' ') $(xwininfo -id "$w" | grep 'Map State')" >&2
        done | grep -v 'not found.*not found' >&2
        fail "the main window did not appear"
    fi
    WID=$(main_window)
}

main_window() {
    # The title changes (countdown, " Zulu"), so find the window by its class.
    # The tray icon's window has the class too, and is marked as one the
    # window manager leaves alone.
    for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
        if xprop -id "$w" WM_CLASS 2>/dev/null | grep -q lumetick && \
           xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep NORMAL | grep -qv OVERRIDE; then
            echo "$w"; return 0
        fi
    done
    return 1
}

# The tray icon's window: the program's class, embedded in a tray.
tray_icon_window() {
    for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q OVERRIDE; then
            echo "$w"; return 0
        fi
    done
    return 1
}

title() { xdotool getwindowname "$1"; }
# The outer height in pixels: the client area and the frame that the
# window manager reports.
outer_height() {
    h=$(client_height "$1")
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    echo $((h + ${3:-0} + ${4:-0}))
}
# The frame's top-left corner: the client's place less the frame extents.
frame_pos() {
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}')
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    echo "$((x - ${1:-0})) $((y - ${3:-0}))"
}
frame_at() { [ "$(frame_pos "$1")" = "$2 $3" ]; }
outer_height_is() { [ "$(outer_height "$1")" -eq "$2" ]; }
is_minimized() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
minimize() {
    # Ask until the window manager has taken it (a request sent while the
    # window is still being managed can be lost).
    for i in 1 2 3 4 5; do
        xdotool windowminimize "$1"
        poll 2 is_minimized "$1" && return 0
    done
    return 1
}
title_is() { [ "$(title "$1")" = "$2" ]; }
client_height() { xwininfo -id "$1" | awk '/Height:/ {print $2}'; }

# Asks the window manager to close a window, the way a task bar or pager
# does: a _NET_CLOSE_WINDOW message to the root window. The window manager
# then sends the program WM_DELETE_WINDOW, as its own close box would.
net_close_window() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]

dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
ev = XEvent()
ev.xclient.type = 33  # ClientMessage
ev.xclient.send_event = 1
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(dpy, b"_NET_CLOSE_WINDOW", 0)
ev.xclient.format = 32
ev.xclient.data[0] = 0  # CurrentTime
ev.xclient.data[1] = 2  # sent on behalf of a pager or task bar
substructure = (1 << 19) | (1 << 20)  # SubstructureNotifyMask | SubstructureRedirectMask
x.XSendEvent(dpy, x.XDefaultRootWindow(dpy), 0, substructure, ctypes.byref(ev))
x.XFlush(dpy)
x.XCloseDisplay(dpy)
PY
}

# pixels_hash WINDOW: a digest of the window's pixels as the X server holds
# them; it changes when the program paints something new.
pixels_hash() {
    python3 - "$1" <<'PY'
import ctypes, hashlib, sys
x = ctypes.CDLL("libX11.so.6")
class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]
class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_char * 256)]
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("no display")
attr = XWindowAttributes()
if not x.XGetWindowAttributes(dpy, int(sys.argv[1]), ctypes.byref(attr)):
    sys.exit("no window")
img = x.XGetImage(dpy, int(sys.argv[1]), 0, 0, attr.width, attr.height, 0xFFFFFFFF, 2)  # ZPixmap
if not img:
    sys.exit("no image")
data = ctypes.string_at(img.contents.data, img.contents.bytes_per_line * img.contents.height)
print(hashlib.md5(data).hexdigest())
PY
}

app_ended() { ! kill -0 "$APP_PID" 2>/dev/null; }

close_by_wm() {
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers alt+F4
}

# On a busy machine the window manager can take longer to start than
# with-x11 waits; without it no window gets the keyboard focus.
# Its check window comes early in its start, its list of clients at the end
# (Xfwm4 publishes the list only once it has a client).
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
        { case ${LUMETICK_WM:-openbox} in xfwm4 | mutter*) true ;; *) false ;; esac ||
            xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q '('; }
}

# A menu of the program is open: a visible window of its own that it places
# itself (override-redirect), other than a tooltip and the tray icon. Its
# window type does not tell: a menu shown again after a modal dialog comes
# in a new window typed as a normal one (seen with Qt 6 on X11). Keys for
# the menu's items wait for it, as a busy machine opens it late.
menu_open() {
    for w in $(xdotool search --onlyvisible --classname '^lumetick$' 2>/dev/null); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q -e TOOLTIP -e OVERRIDE || return 0
    done
    return 1
}

# The visible windows whose title is exactly NAME, and the first of them.
named_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
named_window() { named_windows "$1" | head -n 1 | grep .; }

# press_until KEY NAME: activates the main window and presses KEY until a
# window titled NAME is shown. The first press can come before the program
# has seen that it has the focus, and a shortcut then does nothing.
press_until() {
    n=0
    while [ $n -lt 10 ]; do
        xdotool windowactivate --sync "$WID" 2>/dev/null
        xdotool key --window "$WID" "$1"
        poll 1 named_window "$2" && return 0
        n=$((n + 1))
    done
    echo "windows on the display:" >&2
    for w in $(xdotool search --name . 2>/dev/null); do
        echo "  $w '$(xdotool getwindowname "$w")' $(xwininfo -id "$w" | grep 'Map State')" >&2
    done
    echo "active: $(xdotool getactivewindow 2>&1), main: $WID" >&2
    cat "$E2E_TMP/app.log" >&2
    return 1
}

# le32 N: N as four little-endian bytes.
le32() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}

# wav_header RATE DATA_BYTES: the header of an 8-bit mono PCM WAV file.
wav_header() {
    printf 'RIFF'; le32 $((36 + $2)); printf 'WAVEfmt '; le32 16
    printf '\001\000\001\000'; le32 "$1"; le32 "$1"; printf '\001\000\010\000'
    printf 'data'; le32 "$2"
}

# write_wav FILE RATE SECONDS: a WAV file of silence, 8-bit mono.
write_wav() {
    bytes=$(($2 * $3))
    { wav_header "$2" "$bytes"; head -c "$bytes" /dev/zero | tr '\000' '\200'; } >"$1"
}

# start_reminder_by_key [WHAT]: F5 until the title counts down, once the
# window has the keyboard. Keys reach the program in order with the window
# system's other events, so the program has also seen every change to its
# window made before.
start_reminder_by_key() {
    what=${1:+$1: }
    n=0
    until title_is "$WID" "( 10 ) Lumetick"; do
        [ $n -lt 10 ] || fail "${what}F5 did not start the reminder: [$(title "$WID")]"
        xdotool windowactivate --sync "$WID" 2>/dev/null
        xdotool key --window "$WID" F5
        poll 2 title_is "$WID" "( 10 ) Lumetick"
        n=$((n + 1))
    done
}

# untick_id_sound [WHAT]: a change of the settings made by keys, for a test
# that then looks for it in the settings file. F5 starts the reminder (the
# title counts down) once the window has the keyboard; then F3 unticks
# "Sound ID Reminder" and F5 stops the reminder again: the title back to
# "Lumetick" shows that F3 was handled before. WHAT names the case in a
# failure.
untick_id_sound() {
    start_reminder_by_key "$1"
    xdotool key --window "$WID" F3 F5
    poll 30 title_is "$WID" Lumetick || fail "${what}F3 F5 were not handled: [$(title "$WID")]"
}

# send KIND [ARGS]: one datagram to the program, at DEST (127.0.0.1 unless
# set) and PORT; to a multicast group out of the interface whose address is
# IFACE, where set, as WSJT-X sends it out of the interfaces it is told.
send() {
    python3 - "${DEST:-127.0.0.1}" "$PORT" "${IFACE:-}" "$@" <<'PY'
import socket, struct, sys
dest, port, iface, kind, args = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]

def utf8(s):
    b = s.encode()
    return struct.pack(">I", len(b)) + b

def head(schema, kind, ident):
    return struct.pack(">III", 0xadbccbda, schema, kind) + utf8(ident)

def status(schema, ident, transmitting):
    return (head(schema, 1, ident) + struct.pack(">Q", 7074000) + utf8("FT8") + utf8("DL1ABC") + utf8("-10")
            + utf8("FT8") + struct.pack(">??", True, transmitting) + struct.pack(">?II", False, 1500, 1200)
            + utf8("K1XYZ") + utf8("FN42") + utf8("JO62"))

if kind == "status":
    data = status(int(args[0]), args[1], args[2] == "1")
elif kind == "heartbeat":
    data = head(int(args[0]), 0, args[1]) + struct.pack(">I", 3) + utf8("2.6.1") + utf8("")
elif kind == "close":
    data = head(int(args[0]), 6, args[1])
elif kind == "garbage":
    data = b"GET / HTTP/1.0\r\n\r\n"
elif kind == "truncated":
    data = status(2, "WSJT-X", True)[:40]
elif kind == "schema":
    data = status(9, "WSJT-X", True)
elif kind == "oversized":
    data = status(3, "WSJT-X", True) + bytes(20000)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
if iface:
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(iface))
s.sendto(data, (dest, port))
PY
}
