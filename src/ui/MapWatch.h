// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>

class QSocketNotifier;
class QWidget;

namespace lumetick {

// Sees that a window shown on X11 is mapped, also when the window manager
// starts at the same moment as the program (a session's autostart). A map
// request that reaches the X server while a window manager is taking over
// the screen can be lost: the window manager never manages the window, the
// server never maps it, and the program waits for an exposure that never
// comes, with its window shown as far as it knows. Whenever a window
// manager announces itself on the root window, and for a while after the
// window is shown, the watch asks the server; a window that should be seen
// but is neither mapped nor managed is mapped again, which reaches the
// window manager now in charge. Does nothing on other window systems.
//
// The announcements are read on a connection of the watch's own, watched
// from the event loop: what the rest of the program receives from the
// server passes through no filter of the watch's.
class MapWatch : public QObject {
    Q_OBJECT
public:
    explicit MapWatch(QWidget& window);
    ~MapWatch() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void readAnnouncements();
    void scheduleChecks();
    void check();
    bool windowManagerReady(void* connection, std::uint32_t root) const;
    void closeOwnConnection();

    QWidget& window_;
    void* connection_ = nullptr;    // xcb_connection_t, the program's own
    void* ownConnection_ = nullptr; // xcb_connection_t, the watch's
    QSocketNotifier* announcements_ = nullptr;
    std::uint32_t wmState_ = 0;
    std::uint32_t supportingWmCheck_ = 0;
    std::uint32_t supported_ = 0;
    std::uint32_t clientList_ = 0;
    // A window manager's list of clients has been seen to change.
    bool clientListSeen_ = false;
    // A window manager announced itself after the window was shown.
    bool announcedAfterShow_ = false;
    // Since when the window has been seen neither mapped nor managed.
    QElapsedTimer unseen_;
};

} // namespace lumetick
