// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lumetick {

class AboutDialog;
class AlarmOptionsDialog;
class ClockModel;
class ReadMeViewer;
class TransmitDialog;
class ZoneDialog;
struct Platform;

// The windows the main window opens: the zone dialog, which lives hidden
// between showings from its first showing to the end of the run; the alarm options and the About box,
// modal, kept loaded after "&OK" hides them; the ReadMe viewer beside the
// main window; and the help viewer. At the end they are unloaded in a fixed
// order, each running its own close handling.
class OtherWindows : public QObject {
    Q_OBJECT
public:
    OtherWindows(ClockModel& model, Platform& platform, QWidget& owner);

    // The zone dialog, made on first use; null once the shut-down has
    // unloaded the windows.
    ZoneDialog* zoneDialog();
    void openAlarmOptions();
    void openZoneDialog();
    void openTransmitDialog();
    void openAbout();
    void openReadMe();
    void openHelp();
    // With no zone stored, start-up ends by asking for one, unless the UTC
    // clock follows the system zone; a first start always offers the dialog
    // (with following the system zone ticked).
    void promptForZone(bool firstStart);
    void unloadAll();

signals:
    // A save point of the alarm options did not save.
    void settingsNotSaved();

private:
    ClockModel& model_;
    Platform& platform_;
    QWidget& owner_;
    QPointer<ZoneDialog> zoneDialog_;
    QPointer<AlarmOptionsDialog> alarmOptions_;
    QPointer<AboutDialog> aboutBox_;
    QPointer<ReadMeViewer> readMeViewer_;
    QPointer<TransmitDialog> transmitDialog_;
    bool unloaded_ = false;
};

} // namespace lumetick
