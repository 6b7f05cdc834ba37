// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Options.h"

namespace lumetick {

void Options::set(bool& option, bool on) {
    // Only a real change is stored and signalled, so setting an option to its current value emits
    // no changed().
    if (option == on)
        return;
    option = on;
    emit changed();
}

void Options::setSilentAlarm(bool on) { set(silentAlarm_, on); }
void Options::setReminderSound(bool on) { set(reminderSound_, on); }
void Options::setAnnouncementSound(bool on) { set(announcementSound_, on); }
void Options::setNotify(bool on) { set(notify_, on); }
void Options::setAlwaysOnTop(bool on) { set(alwaysOnTop_, on); }
void Options::setTrayIcon(bool on) { set(trayIcon_, on); }

// Goes through the setters, so changed() is emitted once for each option that differed from its
// default, and not at all when all already match.
void Options::resetToDefaults() {
    setSilentAlarm(true);
    setReminderSound(true);
    setAnnouncementSound(true);
    setNotify(true);
    setAlwaysOnTop(false);
    setTrayIcon(false);
}

} // namespace lumetick
