// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time of a window program, from exec until its first top-level
// window is mapped and viewable on the X display (with a reparenting window
// manager: until the frame that holds it is mapped too).
//
// Usage: bench_startup_time COMMAND [ARGS...]
// Prints the milliseconds on stdout, then ends the program with SIGTERM.
// A tray icon's window does not count: with the tray option on, the main
// window is the one waited for.
//
// It watches the display itself instead of polling with xwininfo or
// xdotool, whose own start-up would blur a measurement of a few hundred
// milliseconds on a small machine.
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
                                     &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A tray icon's window is a top-level window of the program too, marked as
// one the window manager leaves alone; it is not the window the start-up is
// waiting for.
bool isTrayIcon(xcb_connection_t* c, xcb_window_t w, xcb_atom_t typeAtom, xcb_atom_t overrideAtom) {
    Reply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 16), nullptr), &std::free);
    if (!p || overrideAtom == XCB_ATOM_NONE)
        return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
    const int n = xcb_get_property_value_length(p.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < n; ++i)
        if (types[i] == overrideAtom)
            return true;
    return false;
}

bool viewableWindowOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom, pid_t pid) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    Reply<xcb_get_property_reply_t> p(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr), &std::free);
    if (!p || xcb_get_property_value_length(p.get()) != 4)
        return false;
    return pid_t(*static_cast<const uint32_t*>(xcb_get_property_value(p.get()))) == pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t overrideAtom = atom(c, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
    // New top-level windows, and the maps of the frames that will hold them.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }

    std::set<xcb_window_t> candidates;
    const uint32_t windowMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (nowMs() - start < 60000) {
        bool check = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* ce = reinterpret_cast<xcb_create_notify_event_t*>(e);
                if (ce->parent == root) {
                    candidates.insert(ce->window);
                    xcb_change_window_attributes(c, ce->window, XCB_CW_EVENT_MASK, &windowMask);
                }
            }
            if (type == XCB_CREATE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY)
                check = true;
            std::free(e);
        }
        if (check) {
            for (xcb_window_t w : candidates) {
                if (viewableWindowOf(c, w, pidAtom, pid) && !isTrayIcon(c, w, typeAtom, overrideAtom)) {
                    std::printf("%.1f\n", nowMs() - start);
                    std::fflush(stdout);
                    stop(pid);
                    xcb_disconnect(c);
                    return 0;
                }
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before it showed a window\n", argv[1]);
            return 1;
        }
        poll(&pfd, 1, 100);
    }
    std::fprintf(stderr, "%s showed no window in 60 s\n", argv[1]);
    stop(pid);
    return 1;
}
