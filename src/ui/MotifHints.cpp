// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MotifHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lumetick {

namespace {
// _MOTIF_WM_HINTS: five 32-bit values, the first saying which of the others
// count; among the functions, "all" turns the meaning of the other bits
// round (all functions except those named).
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kFunctionAll = 1u << 0;
constexpr uint32_t kFunctionMaximize = 1u << 4;
constexpr uint32_t kHintsLength = 5;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!r)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = r->atom;
    std::free(r);
    return a;
}
} // namespace

void declareMaximizeFunction(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    const auto win = xcb_window_t(window.winId());
    const xcb_atom_t hintsAtom = internAtom(c, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, win, hintsAtom, hintsAtom, 0, kHintsLength), nullptr);
    if (!r)
        return;
    uint32_t hints[kHintsLength] = {};
    if (r->format == 32 && xcb_get_property_value_length(r) >= int(sizeof hints))
        std::memcpy(hints, xcb_get_property_value(r), sizeof hints);
    const bool present = r->format == 32;
    std::free(r);
    // No hints, or none about the functions: every function is allowed.
    if (!present || !(hints[0] & kHintsFunctions))
        return;
    uint32_t& functions = hints[1];
    const uint32_t wanted =
        (functions & kFunctionAll) ? (functions & ~kFunctionMaximize) : (functions | kFunctionMaximize);
    if (wanted == functions)
        return;
    functions = wanted;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, hintsAtom, hintsAtom, 32, kHintsLength, hints);
    xcb_flush(c);
}

} // namespace lumetick
