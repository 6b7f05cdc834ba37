// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Appearance.h"
#include "model/OleColor.h"
#include "sound/SoundOutput.h"
#include "system/TransmitSettings.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetick {

class SettingsStore;

// The stored settings (the thirteen of old and the new options), as the program holds them between its save
// points. Paths and the zone are kept as their raw text, so a stored text the
// program never changed is written back exactly as it was read. Each field's
// key, kind, default and save point are declared once, in the settings table
// of SettingsRecord.cpp, which reads, writes and defaults them all; a new
// record holds the defaults.
struct SettingsRecord {
    SettingsRecord();

    QString reminderSoundFile;     // IDAlarm
    QString announcementSoundFile; // WWVAlarm
    // PositionTop and PositionLeft, twips; nothing when not stored.
    std::optional<double> positionTop;
    std::optional<double> positionLeft;
    OleColor backColor;
    OleColor localTimeColor;
    OleColor localLabelColor;
    OleColor utcTimeColor;
    OleColor utcLabelColor;
    QString timeZone;       // TimeZone
    bool silentAlarm;       // mnuItemSilent
    bool reminderSound;     // mnuItemID
    bool announcementSound; // mnuItemWWV
    bool notify;            // mnuItemNotify
    // FollowSystemZone. A store that holds nothing at all (a first start)
    // offers it on; a stored file without the key keeps the fixed zone.
    bool followSystemZone;
    bool alwaysOnTop; // mnuItemOnTop
    bool trayIcon;    // mnuItemTray
    // mnuItemLargeClock: whether the window shows the large clock view.
    // Nothing while it is not stored, and then nothing is written until the
    // operator has shown the large view.
    std::optional<bool> largeClock;
    // Transmit detection: TransmitDetect, TransmitSource, TransmitRigHost,
    // TransmitRigPort, TransmitUdpAddress, TransmitUdpPort,
    // TransmitIdleSeconds. Nothing while none of them is stored, and then
    // none is written: a file from before stays as it was until the
    // operator sets transmit detection.
    std::optional<TransmitSettings> transmit;
    // AlarmDevice, IDAlarmVolume, WWVAlarmVolume: where the alarms play and
    // how loud. Each is read when stored with a valid value, and written
    // with the alarm files once it holds one (once the operator set it).
    SoundOutput alarmOutput;

    // The keys whose stored text was not understood at the read, each with
    // the text that the value used instead writes as (nothing: not
    // written). A save leaves such a key's text in the file as it was while
    // the value is still the one used instead.
    QMap<QString, std::optional<QString>> setAside;
};

// What the main window keeps of itself in the settings, handed to the main
// save point: its place (nothing where it is not known) and whether it shows
// the large clock view (nothing: not written).
struct WindowSettings {
    std::optional<double> positionTop;
    std::optional<double> positionLeft;
    std::optional<bool> largeClock;
};

// Reads the stored settings over `r`: a key that is missing, or whose text
// names no valid value, leaves the record's value as it is. A stored position
// is the number at the start of its text (0 when there is none); a position
// not stored reads as nothing. With no settings stored at all, following the
// system zone is switched on before its key is read. Transmit detection is
// read when any of its keys is stored, over its defaults.
void readSettings(SettingsStore& store, SettingsRecord& r);
// Every key of the program's settings (in the section "Options" of the
// application "Lumetick"), in the order they are read.
QStringList settingsKeys();
// Whether the store holds any settings of the program (false on a first start).
bool settingsStored(SettingsStore& store);
// One save point's writes: the two alarm files (and the alarms' output and
// volumes that were set); the position (when the record
// holds one), the five
// colours, the zone, the options and whether the zone follows the system's.
// False when they could not be saved.
bool writeAlarmFiles(SettingsStore& store, const SettingsRecord& r);
bool writeMainSettings(SettingsStore& store, const SettingsRecord& r);
// Both save points' writes in one write of the store: what the close
// leaves is the same, and a large file is read and written once.
bool writeAllSettings(SettingsStore& store, const SettingsRecord& r);

} // namespace lumetick
