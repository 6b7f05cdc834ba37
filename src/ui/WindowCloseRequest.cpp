// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowCloseRequest.h"

#include <QGuiApplication>

#ifdef LUMETICK_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace lumetick {

#ifdef LUMETICK_HAVE_XCB
namespace {
// The atom is looked up with only_if_exists set, so a name the server does not know yet gives
// XCB_ATOM_NONE instead of being created; a failed request gives XCB_ATOM_NONE as well, and
// std::free takes the null reply too.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}
} // namespace
#endif

bool isWindowCloseRequest(const QByteArray& eventType, void* message) {
#ifdef LUMETICK_HAVE_XCB
    // Qt's xcb platform hands its native events over under this name; events of any other platform
    // stop here.
    if (eventType != "xcb_generic_event_t" || message == nullptr)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client, as the window manager
    // sends this request, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // Only a format of 32 makes data32 the right view of the message's data.
    if (client->format != 32)
        return false;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr)
        return false;
    // Asked once; the answers stay the same for the display's life.
    static const xcb_atom_t protocols = atomNamed(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = atomNamed(x11->connection(), "WM_DELETE_WINDOW");
    // In a WM_PROTOCOLS message the first 32-bit value names the protocol; with WM_PROTOCOLS
    // unknown to the server nothing counts as a close request.
    return protocols != XCB_ATOM_NONE && client->type == protocols && client->data.data32[0] == deleteWindow;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}

} // namespace lumetick
