// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace lumetick {

// The ticks of the Options menu: flash the window at an alarm, sound the
// station ID reminder, sound the hourly announcement, tell the desktop of
// each alarm with a notification (all four on at a first start); keep the
// main window above others and show an icon in the desktop's system tray
// (both off). Setting an option changes only the option; the commands that also
// switch a timer live with the timer's owner.
class Options : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool silentAlarm() const { return silentAlarm_; }
    bool reminderSound() const { return reminderSound_; }
    bool announcementSound() const { return announcementSound_; }
    bool notify() const { return notify_; }
    bool alwaysOnTop() const { return alwaysOnTop_; }
    bool trayIcon() const { return trayIcon_; }

    void setSilentAlarm(bool on);
    void setReminderSound(bool on);
    void setAnnouncementSound(bool on);
    void setNotify(bool on);
    void setAlwaysOnTop(bool on);
    void setTrayIcon(bool on);
    void resetToDefaults();

signals:
    void changed();

private:
    void set(bool& option, bool on);

    bool silentAlarm_ = true;
    bool reminderSound_ = true;
    bool announcementSound_ = true;
    bool notify_ = true;
    bool alwaysOnTop_ = false;
    bool trayIcon_ = false;
};

} // namespace lumetick
