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
// After a show, or a window manager's announcement. A window manager that
// is still starting, or slow on a busy machine, may hold a map request for
// seconds before it answers; a second request for a window it has taken in
// meanwhile reads as a request to activate it, which it may answer by
// marking the window as asking for attention. So a window is mapped again
// only when it was seen neither mapped nor managed twice, this far apart.
constexpr int kCheckAfterMs[] = {1500, 4500, 10000, 20000};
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
    wmState_ = atom(c, wmState);
    supportingWmCheck_ = atom(c, check);
    supported_ = atom(c, supported);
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
            announced = announced || property->atom == supportingWmCheck_ || property->atom == supported_;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(own))
        closeOwnConnection();
    if (announced)
        scheduleChecks();
}

bool MapWatch::eventFilter(QObject* o, QEvent* e) {
    if (o == &window_ && e->type() == QEvent::Show)
        scheduleChecks();
    return QObject::eventFilter(o, e);
}

void MapWatch::scheduleChecks() {
    for (int ms : kCheckAfterMs)
        QTimer::singleShot(ms, this, &MapWatch::check);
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
    const auto attributes = xcb_get_window_attributes(c, id);
    const auto state = xcb_get_property(c, 0, id, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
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
    if (unseen_.elapsed() < kLostAfterMs)
        return;
    unseen_.invalidate();
    xcb_map_window(c, id);
    xcb_flush(c);
}

} // namespace lumetick
