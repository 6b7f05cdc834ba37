// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SettingsRecord.h"

#include "core/SettingsStore.h"
#include "core/SettingsText.h"

namespace lumetick {

namespace {
// Every read and write of the program goes to this application and section.
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");

// The stored values, read once for all the keys.
using Stored = QMap<QString, QString>;

// A key missing from the stored values yields def, so each caller passes the field's current value
// and the field is left as it was.
QString read(const Stored& st, const char* key, const QString& def) { return st.value(QString::fromLatin1(key), def); }

// A missing key reads as a null text and gives no position at all; any stored text, even an empty
// one, is handed to numericValue and its answer kept as it is.
std::optional<double> readPosition(const Stored& st, const char* key) {
    const QString text = read(st, key, QString());
    if (text.isNull())
        return std::nullopt;
    return numericValue(text);
}

// The default is the colour's own text, so a missing key leaves c as it is; a stored text that
// colorOfText does not accept also leaves it unchanged.
void readColor(const Stored& st, const char* key, OleColor& c) {
    if (const auto stored = colorOfText(read(st, key, colorText(c))))
        c = *stored;
}

// Same pattern as readColor: a missing key, or a text booleanOfText does not accept, keeps the
// tick as it was.
void readTick(const Stored& st, const char* key, bool& on) {
    if (const auto stored = booleanOfText(read(st, key, tickText(on))))
        on = *stored;
}
} // namespace

// True when the store holds settings for the application at all, whether or not the section has
// any keys.
bool settingsStored(SettingsStore& st) { return st.holdsSettings(kApp); }

// Every field begins from what r already holds and is replaced only by a stored value that reads,
// so r must carry its defaults before the call.
void readSettings(SettingsStore& store, SettingsRecord& r) {
    const Stored st = store.readSettings(kApp, kSection);
    r.reminderSoundFile = read(st, "IDAlarm", r.reminderSoundFile);
    r.announcementSoundFile = read(st, "WWVAlarm", r.announcementSoundFile);
    r.positionTop = readPosition(st, "PositionTop");
    r.positionLeft = readPosition(st, "PositionLeft");
    readColor(st, "BackColor", r.backColor);
    readColor(st, "LocalTimeColor", r.localTimeColor);
    readColor(st, "LocalLabelColor", r.localLabelColor);
    readColor(st, "UTCTimeColor", r.utcTimeColor);
    readColor(st, "UTCLabelColor", r.utcLabelColor);
    r.timeZone = read(st, "TimeZone", r.timeZone);
    readTick(st, "mnuItemSilent", r.silentAlarm);
    readTick(st, "mnuItemID", r.reminderSound);
    readTick(st, "mnuItemWWV", r.announcementSound);
    readTick(st, "mnuItemNotify", r.notify);
    // On a first start, with nothing stored, following the system zone is switched on; a stored
    // FollowSystemZone read next still wins, and stored settings without that key keep r's value.
    if (!settingsStored(store))
        r.followSystemZone = true;
    readTick(st, "FollowSystemZone", r.followSystemZone);
    readTick(st, "mnuItemOnTop", r.alwaysOnTop);
    readTick(st, "mnuItemTray", r.trayIcon);
}

// Writes only the two sound file keys; the store sets them one by one, so every other stored key
// keeps its value.
bool writeAlarmFiles(SettingsStore& st, const SettingsRecord& r) {
    return st.writeSettings(
        kApp, kSection,
        {{QStringLiteral("IDAlarm"), r.reminderSoundFile}, {QStringLiteral("WWVAlarm"), r.announcementSoundFile}});
}

bool writeMainSettings(SettingsStore& st, const SettingsRecord& r) {
    // A position the program does not know (a window system that does not
    // tell it) is left as it is stored, or not stored at all.
    QList<std::pair<QString, QString>> position;
    if (r.positionTop)
        position.append({QStringLiteral("PositionTop"), positionText(*r.positionTop)});
    if (r.positionLeft)
        position.append({QStringLiteral("PositionLeft"), positionText(*r.positionLeft)});
    // The known position pairs come first, then the fixed list; the sound file keys are not in it
    // and stay as stored.
    return st.writeSettings(
        kApp, kSection,
        position
            + QList<std::pair<QString, QString>>{{QStringLiteral("BackColor"), colorText(r.backColor)},
                                                 {QStringLiteral("LocalTimeColor"), colorText(r.localTimeColor)},
                                                 {QStringLiteral("LocalLabelColor"), colorText(r.localLabelColor)},
                                                 {QStringLiteral("UTCTimeColor"), colorText(r.utcTimeColor)},
                                                 {QStringLiteral("UTCLabelColor"), colorText(r.utcLabelColor)},
                                                 {QStringLiteral("TimeZone"), r.timeZone},
                                                 {QStringLiteral("mnuItemSilent"), tickText(r.silentAlarm)},
                                                 {QStringLiteral("mnuItemID"), tickText(r.reminderSound)},
                                                 {QStringLiteral("mnuItemWWV"), tickText(r.announcementSound)},
                                                 {QStringLiteral("mnuItemNotify"), tickText(r.notify)},
                                                 {QStringLiteral("FollowSystemZone"), tickText(r.followSystemZone)},
                                                 {QStringLiteral("mnuItemOnTop"), tickText(r.alwaysOnTop)},
                                                 {QStringLiteral("mnuItemTray"), tickText(r.trayIcon)}});
}

} // namespace lumetick
