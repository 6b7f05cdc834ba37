// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MapWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace lumetick {

namespace {
// After a show, and after a window manager's announcement (its check
// window, its list of supported hints, its list of clients). A map request
// lost while a window manager takes over the screen shows as a window that
// is neither mapped nor managed once the window manager has finished its
// start, which it tells by publishing its list of clients: from then on it
// handles requests in order, and one it was holding has been answered a
// moment later. So once that list is there, a window seen unmapped and
// unmanaged twice, kLostOnceReadyMs apart, is mapped again: within a second
// of the window manager's readiness. Before it is there (a window manager
// still starting, or none that publishes the list), and with a window
// manager that was there before the window (a busy one may answer a request
// seconds late, and a lost request needs a window manager that arrives
// after it), a request may still be
// on its way for seconds, and a second request for a window it has taken
// in meanwhile can read as a request to activate it: there the two
// sightings must be kLostAfterMs apart. The times are measured, not taken
// from the timers' intervals, which a timer may shorten.
constexpr int kCheckAfterShowMs[] = {500, 1000, 2000, 4500, 10000, 20000};
constexpr int kCheckAfterAnnouncementMs[] = {150, 400, 650, 1000, 2500, 5000, 10000};
constexpr qint64 kLostOnceReadyMs = 200;
constexpr qint64 kLostAfterMs = 3000;

xcb_connection_t* xcb(void* c) { return static_cast<xcb_connection_t*>(c); }

std::uint32_t atom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const std::uint32_t a = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

xcb_intern_atom_cookie_t internAtom(xcb_connection_t* c, const char* name) {
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}
} // namespace

MapWatch::MapWatch(QWidget& window) : QObject(&window), window_(window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t* c = x11->connection();
    connection_ = c;
    const auto wmState = internAtom(c, "WM_STATE");
    const auto check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto supported = internAtom(c, "_NET_SUPPORTED");
    const auto clientList = internAtom(c, "_NET_CLIENT_LIST");
    wmState_ = atom(c, wmState);
    supportingWmCheck_ = atom(c, check);
    supported_ = atom(c, supported);
    clientList_ = atom(c, clientList);
    window_.installEventFilter(this);

    // The root window's property changes, asked for on the watch's own
    // connection (each client has its own event mask on a window). Without
    // that connection the checks after each show still run.
    int screenNumber = 0;
    xcb_connection_t* own = xcb_connect(qgetenv("DISPLAY").constData(), &screenNumber);
    if (own == nullptr || xcb_connection_has_error(own)) {
        if (own != nullptr)
            xcb_disconnect(own);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(own));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(own);
        return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(own, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(own);
    ownConnection_ = own;
    announcements_ = new QSocketNotifier(qintptr(xcb_get_file_descriptor(own)), QSocketNotifier::Read, this);
    connect(announcements_, &QSocketNotifier::activated, this, &MapWatch::readAnnouncements);
}

MapWatch::~MapWatch() { closeOwnConnection(); }

void MapWatch::closeOwnConnection() {
    if (announcements_ != nullptr) {
        announcements_->setEnabled(false);
        delete announcements_;
        announcements_ = nullptr;
    }
    if (ownConnection_ != nullptr)
        xcb_disconnect(xcb(ownConnection_));
    ownConnection_ = nullptr;
}

// Only the root window's changes come on this connection. A broken
// connection (the server has gone) is closed, so that its socket does not
// wake the loop again: the program's own connection deals with the loss.
void MapWatch::readAnnouncements() {
    xcb_connection_t* own = xcb(ownConnection_);
    if (own == nullptr)
        return;
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(own)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const bool clientListNew = property->atom == clientList_ && !clientListSeen_;
            if (property->atom == clientList_)
                clientListSeen_ = true;
            announced = announced || property->atom == supportingWmCheck_ || property->atom == supported_
                        || clientListNew;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(own))
        closeOwnConnection();
    if (announced) {
        // A window manager that takes the screen after the window was shown
        // may have been handed its map request while it was starting.
        if (window_.isVisible())
            announcedAfterShow_ = true;
        scheduleChecks();
    }
}

bool MapWatch::eventFilter(QObject* o, QEvent* e) {
    if (o == &window_ && e->type() == QEvent::Show)
        for (int ms : kCheckAfterShowMs)
            QTimer::singleShot(ms, Qt::PreciseTimer, this, &MapWatch::check);
    return QObject::eventFilter(o, e);
}

void MapWatch::scheduleChecks() {
    for (int ms : kCheckAfterAnnouncementMs)
        QTimer::singleShot(ms, Qt::PreciseTimer, this, &MapWatch::check);
}

// Whether a window manager has finished its start: its list of clients is
// on the root window.
bool MapWatch::windowManagerReady(void* connection, std::uint32_t root) const {
    xcb_connection_t* c = xcb(connection);
    const auto cookie = xcb_get_property(c, 0, root, clientList_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const bool ready = reply != nullptr && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return ready;
}

// A window that the program shows, not minimized, that the server has not
// mapped and no window manager has taken in (no WM_STATE): its map request
// was lost. Mapping it again sends the request anew.
void MapWatch::check() {
    if (!window_.isVisible() || (window_.windowState() & Qt::WindowMinimized)
        || !window_.testAttribute(Qt::WA_WState_Created))
        return;
    xcb_connection_t* c = xcb(connection_);
    const auto id = static_cast<xcb_window_t>(window_.internalWinId());
    if (c == nullptr || id == 0)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto tree = xcb_query_tree(c, id);
    const auto attributes = xcb_get_window_attributes(c, id);
    const auto state = xcb_get_property(c, 0, id, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, tree, nullptr);
    const std::uint32_t root = t != nullptr ? t->root : (screen != nullptr ? screen->root : 0);
    std::free(t);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, attributes, nullptr);
    xcb_get_property_reply_t* s = xcb_get_property_reply(c, state, nullptr);
    const bool unmapped = a != nullptr && a->map_state == XCB_MAP_STATE_UNMAPPED;
    const bool managed = s != nullptr && s->type != XCB_ATOM_NONE;
    std::free(a);
    std::free(s);
    if (!unmapped || managed) {
        unseen_.invalidate();
        return;
    }
    if (!unseen_.isValid()) {
        unseen_.start();
        return;
    }
    const bool ready = announcedAfterShow_ && root != 0 && windowManagerReady(c, root);
    if (unseen_.elapsed() < (ready ? kLostOnceReadyMs : kLostAfterMs))
        return;
    unseen_.invalidate();
    xcb_map_window(c, id);
    xcb_flush(c);
}

} // namespace lumetick
