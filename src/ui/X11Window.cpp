// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/X11Window.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace lumetick::x11 {

namespace {
// Null off the xcb platform, so every function below returns its fallback there.
xcb_connection_t* connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// A widget not yet created has no X window; XCB_WINDOW_NONE makes the callers return early.
xcb_window_t windowId(const QWidget& w) {
    if (!w.testAttribute(Qt::WA_WState_Created))
        return XCB_WINDOW_NONE;
    return static_cast<xcb_window_t>(w.internalWinId());
}

// Here a missing atom is created, so only a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The first 32-bit value of a window's property, if it has one.
bool cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, std::uint32_t& value) {
    // A length of one asks for a single 32-bit unit, of any property type.
    const auto cookie = xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    // Format 32 and at least four bytes make the copy sound; on failure `value` keeps what the
    // caller put in it, which the callers use as their default.
    const bool found = reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    if (found)
        std::memcpy(&value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return found;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t w) {
    const auto cookie = xcb_get_geometry(c, w);
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, cookie, nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return root;
}
} // namespace

// The first value of WM_STATE is 1 for a normal and 3 for an iconic window; a missing property or
// another value reads as withdrawn, and Unknown means only that there is no X connection or X
// window.
WmState wmState(const QWidget& window) {
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(window);
    if (c == nullptr || id == XCB_WINDOW_NONE)
        return WmState::Unknown;
    std::uint32_t state = 0;
    if (!cardinal(c, id, atom(c, "WM_STATE"), state))
        return WmState::Withdrawn;
    switch (state) {
    case 1: return WmState::Normal;
    case 3: return WmState::Iconic;
    default: return WmState::Withdrawn;
    }
}

bool clientMapped(const QWidget& window) {
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(window);
    if (c == nullptr || id == XCB_WINDOW_NONE)
        return false;
    const auto cookie = xcb_get_window_attributes(c, id);
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, cookie, nullptr);
    // Both viewable and unviewable (a mapped window under an unmapped parent) count as mapped.
    const bool mapped = a != nullptr && a->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(a);
    return mapped;
}

// The time of the user's last input in the program: Qt keeps it in
// _NET_WM_USER_TIME, on a small window of its own that the top-level
// window names (_NET_WM_USER_TIME_WINDOW), or on the window itself. Zero
// (no input yet) leaves the decision to the window manager.
void requestActivation(const QWidget& window, ActivationSource source) {
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(window);
    if (c == nullptr || id == XCB_WINDOW_NONE)
        return;
    // With no _NET_WM_USER_TIME_WINDOW the window itself is read for the time, and with no time it
    // stays zero.
    std::uint32_t timeWindow = id;
    cardinal(c, id, atom(c, "_NET_WM_USER_TIME_WINDOW"), timeWindow);
    std::uint32_t userTime = 0;
    cardinal(c, timeWindow, atom(c, "_NET_WM_USER_TIME"), userTime);
    const xcb_window_t root = rootOf(c, id);
    if (root == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t event;
    // Zeroed so that the message's unused data values go out as zero.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = atom(c, "_NET_ACTIVE_WINDOW");
    // As the activation message is laid out: the source of the request, the user's last input
    // time, and the window active now, here none.
    event.data.data32[0] = static_cast<std::uint32_t>(source);
    event.data.data32[1] = userTime;
    event.data.data32[2] = XCB_WINDOW_NONE;
    // Sent to the root window with the substructure masks so that the window manager, not the
    // window, receives it.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    // Flushed at once, since nothing else may send the queued request soon.
    xcb_flush(c);
}

bool pointerButtonDown(const QWidget& window) {
    xcb_connection_t* c = connection();
    const xcb_window_t id = windowId(window);
    // Without X the program falls back on Qt's own button state, which knows only the presses it
    // has seen itself.
    if (c == nullptr || id == XCB_WINDOW_NONE)
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    const auto cookie = xcb_query_pointer(c, id);
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    // Only the first three buttons count; a button held on the frame shows in the pointer's mask
    // though the press went to the window manager.
    const std::uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    const bool down = reply != nullptr && (reply->mask & buttons) != 0;
    std::free(reply);
    return down;
}

// Does nothing off X11.
void flush() {
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

} // namespace lumetick::x11
