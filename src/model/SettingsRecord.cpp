// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsRecord.h"

#include "system/SettingsStore.h"
#include "model/SettingsText.h"
#include "sound/SoundHelperProtocol.h"

#include <type_traits>

namespace lumetick {

namespace {
// Every read and write of the program goes to this application and section.
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");

// How the stored text of each kind of setting reads into the record and is
// written from it. A read gets the stored text, or nothing when the key is
// not stored; a write answers the text to store, or nothing: the key is not
// written.
using Read = void (*)(const QString* stored, SettingsRecord& r);
using Write = std::optional<QString> (*)(const SettingsRecord& r);

// A text kept raw: what was stored is written back exactly as it was read.
template <QString SettingsRecord::*field>
void readRaw(const QString* stored, SettingsRecord& r) {
    if (stored != nullptr)
        r.*field = *stored;
}
template <QString SettingsRecord::*field>
std::optional<QString> writeRaw(const SettingsRecord& r) {
    return r.*field;
}

// A position in twips: the number at the start of its text (0 when there is
// none); nothing when not stored, and then not written.
template <std::optional<double> SettingsRecord::*field>
void readPosition(const QString* stored, SettingsRecord& r) {
    r.*field = stored == nullptr ? std::nullopt : std::optional(numericValue(*stored));
}
template <std::optional<double> SettingsRecord::*field>
std::optional<QString> writePosition(const SettingsRecord& r) {
    if (!(r.*field))
        return std::nullopt;
    return positionText(*(r.*field));
}

template <OleColor SettingsRecord::*field>
void readColor(const QString* stored, SettingsRecord& r) {
    if (stored != nullptr)
        if (const auto c = colorOfText(*stored))
            r.*field = *c;
}
template <OleColor SettingsRecord::*field>
std::optional<QString> writeColor(const SettingsRecord& r) {
    return colorText(r.*field);
}

template <bool SettingsRecord::*field>
void readTick(const QString* stored, SettingsRecord& r) {
    if (stored != nullptr)
        if (const auto on = booleanOfText(*stored))
            r.*field = *on;
}
template <bool SettingsRecord::*field>
std::optional<QString> writeTick(const SettingsRecord& r) {
    return tickText(r.*field);
}

// mnuItemLargeClock: nothing while it is not stored (or names no tick), and
// then not written.
void readLargeClock(const QString* stored, SettingsRecord& r) {
    r.largeClock = stored == nullptr ? std::nullopt : booleanOfText(*stored);
}
std::optional<QString> writeLargeClock(const SettingsRecord& r) {
    if (!r.largeClock)
        return std::nullopt;
    return tickText(*r.largeClock);
}

// Transmit detection's keys: read over its defaults when any of them is
// stored (readSettings makes the group), written all together once it is.
template <class T, T TransmitSettings::*field>
std::optional<QString> writeTransmit(const SettingsRecord& r) {
    if (!r.transmit)
        return std::nullopt;
    const T& v = (*r.transmit).*field;
    if constexpr (std::is_same_v<T, bool>)
        return tickText(v);
    else if constexpr (std::is_same_v<T, int>)
        return QString::number(v);
    else if constexpr (std::is_same_v<T, QString>)
        return v;
    else
        return transmitSourceText(v);
}
// A whole number within [low, high]; anything else leaves the value.
template <int TransmitSettings::*field, int low, int high>
void readTransmitNumber(const QString* stored, SettingsRecord& r) {
    if (!r.transmit || stored == nullptr)
        return;
    bool ok = false;
    const int v = stored->trimmed().toInt(&ok);
    if (ok && v >= low && v <= high)
        (*r.transmit).*field = v;
}
// A text that is not blank, trimmed.
template <QString TransmitSettings::*field>
void readTransmitText(const QString* stored, SettingsRecord& r) {
    if (!r.transmit || stored == nullptr)
        return;
    const QString v = stored->trimmed();
    if (!v.isEmpty())
        (*r.transmit).*field = v;
}
void readTransmitDetect(const QString* stored, SettingsRecord& r) {
    if (r.transmit && stored != nullptr)
        if (const auto on = booleanOfText(*stored))
            r.transmit->enabled = *on;
}
void readTransmitSource(const QString* stored, SettingsRecord& r) {
    if (r.transmit && stored != nullptr)
        transmitSourceOfText(*stored, r.transmit->source);
}

// The alarms' output and volumes: each read when stored with a valid value
// (nothing otherwise), written once it holds one.
void readAlarmDevice(const QString* stored, SettingsRecord& r) {
    r.alarmOutput.device.reset();
    if (stored != nullptr && soundhelper::validDeviceName(stored->trimmed()))
        r.alarmOutput.device = stored->trimmed();
}
std::optional<QString> writeAlarmDevice(const SettingsRecord& r) { return r.alarmOutput.device; }
template <std::optional<int> SoundOutput::*field>
void readPercent(const QString* stored, SettingsRecord& r) {
    r.alarmOutput.*field = std::nullopt;
    if (stored == nullptr)
        return;
    bool ok = false;
    const int v = stored->trimmed().toInt(&ok);
    if (ok && v >= 0 && v <= SoundOutput::kFullVolume)
        r.alarmOutput.*field = v;
}
template <std::optional<int> SoundOutput::*field>
std::optional<QString> writePercent(const SettingsRecord& r) {
    if (!(r.alarmOutput.*field))
        return std::nullopt;
    return QString::number(*(r.alarmOutput.*field));
}

// Where a setting is written: with the alarm files (Alarm Options' File >
// Exit and the close) or with the main settings (File > Exit and the
// close).
enum class SavePoint { AlarmFiles, Main };
// Settings read and written as a group.
enum class Group { None, Transmit };

// One stored setting: its key, its save point and group, its default (the
// text it reads from when nothing is stored; none: the record's value stays
// empty and, for the newer keys, nothing is written until it holds one),
// and how it is read and written.
struct Setting {
    const char* key;
    SavePoint savePoint;
    Group group;
    QString (*defaultText)();
    Read read;
    Write write;
};

QString noDefault() { return QString(); }
template <Appearance::Part part>
QString defaultColor() {
    return colorText(Appearance::defaultColor(part));
}
QString ticked() { return tickText(true); }
QString unticked() { return tickText(false); }

using R = SettingsRecord;
using T = TransmitSettings;

// Every setting of the program, in the order it is read: the stored file's
// keys, their kinds and defaults, and which save point writes each.
const Setting kSettings[] = {
    {"IDAlarm", SavePoint::AlarmFiles, Group::None, nullptr, readRaw<&R::reminderSoundFile>,
     writeRaw<&R::reminderSoundFile>},
    {"WWVAlarm", SavePoint::AlarmFiles, Group::None, nullptr, readRaw<&R::announcementSoundFile>,
     writeRaw<&R::announcementSoundFile>},
    {"PositionTop", SavePoint::Main, Group::None, nullptr, readPosition<&R::positionTop>,
     writePosition<&R::positionTop>},
    {"PositionLeft", SavePoint::Main, Group::None, nullptr, readPosition<&R::positionLeft>,
     writePosition<&R::positionLeft>},
    {"BackColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::Background>,
     readColor<&R::backColor>, writeColor<&R::backColor>},
    {"LocalTimeColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::LocalTime>,
     readColor<&R::localTimeColor>, writeColor<&R::localTimeColor>},
    {"LocalLabelColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::LocalLabel>,
     readColor<&R::localLabelColor>, writeColor<&R::localLabelColor>},
    {"UTCTimeColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::UtcTime>,
     readColor<&R::utcTimeColor>, writeColor<&R::utcTimeColor>},
    {"UTCLabelColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::UtcLabel>,
     readColor<&R::utcLabelColor>, writeColor<&R::utcLabelColor>},
    {"TimeZone", SavePoint::Main, Group::None, nullptr, readRaw<&R::timeZone>, writeRaw<&R::timeZone>},
    {"mnuItemSilent", SavePoint::Main, Group::None, ticked, readTick<&R::silentAlarm>, writeTick<&R::silentAlarm>},
    {"mnuItemID", SavePoint::Main, Group::None, ticked, readTick<&R::reminderSound>, writeTick<&R::reminderSound>},
    {"mnuItemWWV", SavePoint::Main, Group::None, ticked, readTick<&R::announcementSound>,
     writeTick<&R::announcementSound>},
    {"mnuItemNotify", SavePoint::Main, Group::None, ticked, readTick<&R::notify>, writeTick<&R::notify>},
    // A store that holds nothing at all (a first start) reads it as on.
    {"FollowSystemZone", SavePoint::Main, Group::None, unticked, readTick<&R::followSystemZone>,
     writeTick<&R::followSystemZone>},
    {"mnuItemOnTop", SavePoint::Main, Group::None, unticked, readTick<&R::alwaysOnTop>, writeTick<&R::alwaysOnTop>},
    {"mnuItemTray", SavePoint::Main, Group::None, unticked, readTick<&R::trayIcon>, writeTick<&R::trayIcon>},
    {"mnuItemLargeClock", SavePoint::Main, Group::None, nullptr, readLargeClock, writeLargeClock},
    // The group's defaults are those of TransmitSettings.
    {"TransmitDetect", SavePoint::Main, Group::Transmit, nullptr, readTransmitDetect, writeTransmit<bool, &T::enabled>},
    {"TransmitSource", SavePoint::Main, Group::Transmit, nullptr, readTransmitSource,
     writeTransmit<T::Source, &T::source>},
    {"TransmitRigHost", SavePoint::Main, Group::Transmit, nullptr, readTransmitText<&T::rigHost>,
     writeTransmit<QString, &T::rigHost>},
    {"TransmitRigPort", SavePoint::Main, Group::Transmit, nullptr, readTransmitNumber<&T::rigPort, 1, 65535>,
     writeTransmit<int, &T::rigPort>},
    {"TransmitUdpAddress", SavePoint::Main, Group::Transmit, nullptr, readTransmitText<&T::udpAddress>,
     writeTransmit<QString, &T::udpAddress>},
    {"TransmitUdpPort", SavePoint::Main, Group::Transmit, nullptr, readTransmitNumber<&T::udpPort, 1, 65535>,
     writeTransmit<int, &T::udpPort>},
    {"TransmitIdleSeconds", SavePoint::Main, Group::Transmit, nullptr,
     readTransmitNumber<&T::idleSeconds, TransmitSettings::kMinIdleSeconds, TransmitSettings::kMaxIdleSeconds>,
     writeTransmit<int, &T::idleSeconds>},
    {"AlarmDevice", SavePoint::AlarmFiles, Group::None, nullptr, readAlarmDevice, writeAlarmDevice},
    {"IDAlarmVolume", SavePoint::AlarmFiles, Group::None, nullptr, readPercent<&SoundOutput::reminderVolume>,
     writePercent<&SoundOutput::reminderVolume>},
    {"WWVAlarmVolume", SavePoint::AlarmFiles, Group::None, nullptr, readPercent<&SoundOutput::announcementVolume>,
     writePercent<&SoundOutput::announcementVolume>},
};

bool write(SettingsStore& st, SavePoint point, const SettingsRecord& r) {
    QList<std::pair<QString, QString>> values;
    for (const Setting& s : kSettings)
        if (s.savePoint == point)
            if (const std::optional<QString> text = s.write(r))
                values.append({QString::fromLatin1(s.key), *text});
    return st.writeSettings(kApp, kSection, values);
}
} // namespace

SettingsRecord::SettingsRecord() {
    for (const Setting& s : kSettings)
        if (s.defaultText != nullptr) {
            const QString text = s.defaultText();
            s.read(&text, *this);
        }
}

bool settingsStored(SettingsStore& st) { return st.holdsSettings(kApp); }

void readSettings(SettingsStore& store, SettingsRecord& r) {
    const QMap<QString, QString> st = store.readSettings(kApp, kSection);
    if (!settingsStored(store))
        r.followSystemZone = true;
    bool transmitStored = false;
    for (const Setting& s : kSettings)
        if (s.group == Group::Transmit)
            transmitStored = st.contains(QString::fromLatin1(s.key)) || transmitStored;
    r.transmit = transmitStored ? std::optional(TransmitSettings{}) : std::nullopt;
    for (const Setting& s : kSettings) {
        const auto stored = st.constFind(QString::fromLatin1(s.key));
        s.read(stored == st.cend() ? nullptr : &*stored, r);
    }
}

bool writeAlarmFiles(SettingsStore& st, const SettingsRecord& r) { return write(st, SavePoint::AlarmFiles, r); }

bool writeMainSettings(SettingsStore& st, const SettingsRecord& r) { return write(st, SavePoint::Main, r); }

QStringList settingsKeys() {
    QStringList keys;
    for (const Setting& s : kSettings)
        keys << QString::fromLatin1(s.key);
    return keys;
}

} // namespace lumetick
