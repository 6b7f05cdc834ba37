// SPDX-License-Identifier: GPL-3.0-or-later
// What the end-to-end tests ask of a window on the X display, as the window
// manager and the X server would:
//   x11-probe ping WINDOW MS    sends _NET_WM_PING and waits MS milliseconds
//                               for the answer on the root window
//   x11-probe expose WINDOW MS  covers the window with a magenta window,
//                               uncovers it and waits MS milliseconds for the
//                               window to paint over the magenta again
//   x11-probe close WINDOW 0    asks the window manager to close the window,
//                               as a task bar's Close does (_NET_CLOSE_WINDOW)
//   x11-probe pixels WINDOW 0   prints a checksum of what the window shows
//                               now (its pixels as the X server holds them)
// Status 0 when the window did, 1 when it did not, 2 on a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool answeredPing(Display* d, Window w, int ms) {
    const Window root = DefaultRootWindow(d);
    // The answer goes to the root window for the window manager's
    // masks (Qt sends it with the structure-notify and substructure-redirect
    // ones); another client may listen with a notify one.
    XSelectInput(d, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    const long stamp = 424242;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        while (XPending(d) > 0) {
            XEvent r;
            XNextEvent(d, &r);
            if (r.type == ClientMessage && r.xclient.window == root && r.xclient.message_type == protocols
                && static_cast<Atom>(r.xclient.data.l[0]) == ping && r.xclient.data.l[1] == stamp
                && static_cast<Window>(r.xclient.data.l[2]) == w)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool hasMagenta(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return true;
    XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (img == nullptr)
        return true;
    bool found = false;
    for (int y = 0; y < a.height && !found; ++y)
        for (int x = 0; x < a.width && !found; ++x)
            found = (XGetPixel(img, x, y) & 0xffffff) == 0xff00ff;
    XDestroyImage(img);
    return found;
}

bool repaintedAfterExpose(Display* d, Window w, int ms) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return false;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    XSetWindowAttributes cover{};
    cover.override_redirect = True;
    cover.background_pixel = 0xff00ff;
    const Window c = XCreateWindow(d, DefaultRootWindow(d), x, y, a.width, a.height, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &cover);
    XMapRaised(d, c);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XDestroyWindow(d, c);
    XSync(d, False);
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!hasMagenta(d, w))
            return true;
    } while (Clock::now() < end);
    return false;
}

bool askedToClose(Display* d, Window w) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; // from a pager or task bar
    const Status sent = XSendEvent(d, DefaultRootWindow(d), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
    return sent != 0;
}

int ignoreError(Display*, XErrorEvent*) { return 0; }

// FNV-1a over the window's pixels; false when they cannot be read (the
// window is not viewable).
bool printedPixels(Display* d, Window w) {
    XSetErrorHandler(ignoreError);
    XWindowAttributes a{};
    if (XGetWindowAttributes(d, w, &a) == 0 || a.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    unsigned long long hash = 1469598103934665603ULL;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            hash ^= XGetPixel(image, x, y);
            hash *= 1099511628211ULL;
        }
    XDestroyImage(image);
    std::printf("%016llx\n", hash);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11-probe ping|expose|close|pixels WINDOW MS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "x11-probe: cannot open the display\n");
        return 2;
    }
    const Window w = std::strtoul(argv[2], nullptr, 0);
    const int ms = std::atoi(argv[3]);
    bool ok = false;
    if (std::strcmp(argv[1], "ping") == 0)
        ok = answeredPing(d, w, ms);
    else if (std::strcmp(argv[1], "expose") == 0)
        ok = repaintedAfterExpose(d, w, ms);
    else if (std::strcmp(argv[1], "close") == 0)
        ok = askedToClose(d, w);
    else if (std::strcmp(argv[1], "pixels") == 0)
        ok = printedPixels(d, w);
    else
        return 2;
    XCloseDisplay(d);
    return ok ? 0 : 1;
}
