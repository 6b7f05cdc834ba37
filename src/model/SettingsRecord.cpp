// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsRecord.h"

#include "model/SettingsText.h"
#include "sound/SoundHelperProtocol.h"
#include "system/Say.h"
#include "system/SettingsStore.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>

namespace lumetick {

namespace {
// Every read and write of the program goes to this application and section.
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");
// The longest host name there is.
constexpr int kMaxHostLength = 253;

// How the stored text of each kind of setting reads into the record and is
// written from it. A read gets the stored text, or nothing when the key is
// not stored, and answers false when a stored text names no value it can
// use (the value then stays as it was); a write answers the text to store,
// or nothing: the key is not written.
using Read = bool (*)(const QString* stored, SettingsRecord& r);
using Write = std::optional<QString> (*)(const SettingsRecord& r);

// A text kept raw: what was stored is written back exactly as it was read.
template <QString SettingsRecord::*field>
bool readRaw(const QString* stored, SettingsRecord& r) {
    if (stored != nullptr)
        r.*field = *stored;
    return true;
}
template <QString SettingsRecord::*field>
std::optional<QString> writeRaw(const SettingsRecord& r) {
    return r.*field;
}

// A position in twips: the number at the start of its text (0 when there is
// none); nothing when not stored, and then not written.
template <std::optional<double> SettingsRecord::*field>
bool readPosition(const QString* stored, SettingsRecord& r) {
    r.*field = stored == nullptr ? std::nullopt : std::optional(numericValue(*stored));
    return true;
}
template <std::optional<double> SettingsRecord::*field>
std::optional<QString> writePosition(const SettingsRecord& r) {
    if (!(r.*field))
        return std::nullopt;
    return positionText(*(r.*field));
}

template <OleColor SettingsRecord::*field>
bool readColor(const QString* stored, SettingsRecord& r) {
    if (stored == nullptr)
        return true;
    const auto c = colorOfText(*stored);
    if (c)
        r.*field = *c;
    return c.has_value();
}
template <OleColor SettingsRecord::*field>
std::optional<QString> writeColor(const SettingsRecord& r) {
    return colorText(r.*field);
}

template <bool SettingsRecord::*field>
bool readTick(const QString* stored, SettingsRecord& r) {
    if (stored == nullptr)
        return true;
    const auto on = booleanOfText(*stored);
    if (on)
        r.*field = *on;
    return on.has_value();
}
template <bool SettingsRecord::*field>
std::optional<QString> writeTick(const SettingsRecord& r) {
    return tickText(r.*field);
}

// mnuItemLargeClock: nothing while it is not stored (or names no tick), and
// then not written.
bool readLargeClock(const QString* stored, SettingsRecord& r) {
    r.largeClock = stored == nullptr ? std::nullopt : booleanOfText(*stored);
    return stored == nullptr || r.largeClock.has_value();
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
bool readTransmitNumber(const QString* stored, SettingsRecord& r) {
    if (!r.transmit || stored == nullptr)
        return true;
    bool ok = false;
    const int v = stored->trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    (*r.transmit).*field = v;
    return true;
}
// A host name or address: a text that is not blank, trimmed, and holds no
// control character (which no name or address has, and which would reach
// the title and the terminal).
template <QString TransmitSettings::*field>
bool readTransmitText(const QString* stored, SettingsRecord& r) {
    if (!r.transmit || stored == nullptr)
        return true;
    const QString v = stored->trimmed();
    if (v.isEmpty() || v.size() > kMaxHostLength || printableText(v) != v)
        return false;
    (*r.transmit).*field = v;
    return true;
}
bool readTransmitDetect(const QString* stored, SettingsRecord& r) {
    if (!r.transmit || stored == nullptr)
        return true;
    const auto on = booleanOfText(*stored);
    if (on)
        r.transmit->enabled = *on;
    return on.has_value();
}
bool readTransmitSource(const QString* stored, SettingsRecord& r) {
    return !r.transmit || stored == nullptr || transmitSourceOfText(*stored, r.transmit->source);
}

// The alarms' output and volumes: each read when stored with a valid value
// (nothing otherwise), written once it holds one.
// A device name read from bytes that are not UTF-8 holds U+FFFD: it names
// no device, and writing it back would lose the user's bytes.
bool readAlarmDevice(const QString* stored, SettingsRecord& r) {
    r.alarmOutput.device.reset();
    if (stored == nullptr)
        return true;
    if (!soundhelper::validDeviceName(stored->trimmed()) || stored->contains(QChar::ReplacementCharacter))
        return false;
    r.alarmOutput.device = stored->trimmed();
    return true;
}
std::optional<QString> writeAlarmDevice(const SettingsRecord& r) { return r.alarmOutput.device; }
template <std::optional<int> SoundOutput::*field>
bool readPercent(const QString* stored, SettingsRecord& r) {
    r.alarmOutput.*field = std::nullopt;
    if (stored == nullptr)
        return true;
    bool ok = false;
    const int v = stored->trimmed().toInt(&ok);
    if (!ok || v < 0 || v > SoundOutput::kFullVolume)
        return false;
    r.alarmOutput.*field = v;
    return true;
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
    {"BackColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::Background>, readColor<&R::backColor>,
     writeColor<&R::backColor>},
    {"LocalTimeColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::LocalTime>,
     readColor<&R::localTimeColor>, writeColor<&R::localTimeColor>},
    {"LocalLabelColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::LocalLabel>,
     readColor<&R::localLabelColor>, writeColor<&R::localLabelColor>},
    {"UTCTimeColor", SavePoint::Main, Group::None, defaultColor<Appearance::Part::UtcTime>, readColor<&R::utcTimeColor>,
     writeColor<&R::utcTimeColor>},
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

// The table's first rows: the thirteen keys of old, which a save writes
// from the value in effect, whatever was stored.
constexpr std::ptrdiff_t kClassicKeys = 13;

// The writes of the save points named, in one write of the store.
bool write(SettingsStore& st, std::initializer_list<SavePoint> points, const SettingsRecord& r) {
    QList<std::pair<QString, QString>> values;
    for (const Setting& s : kSettings) {
        if (std::find(points.begin(), points.end(), s.savePoint) == points.end())
            continue;
        const std::optional<QString> text = s.write(r);
        // A stored text that was set aside stays in the file as the user
        // wrote it, until the setting is changed in the program.
        const QString key = QString::fromLatin1(s.key);
        if (const auto aside = r.setAside.constFind(key); aside != r.setAside.cend() && *aside == text)
            continue;
        if (text)
            values.append({key, *text});
    }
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
    r.setAside.clear();
    for (const Setting& s : kSettings) {
        const QString key = QString::fromLatin1(s.key);
        const auto stored = st.constFind(key);
        if (s.read(stored == st.cend() ? nullptr : &*stored, r))
            continue;
        const QString what = QStringLiteral("the setting %1 holds \"%2\", which is not understood: the default is used")
                                 .arg(key, shownText(*stored, kShownTextLimit));
        // The thirteen keys of old are written back from the value in
        // effect at the next save, as they always were.
        if (&s - kSettings < kClassicKeys) {
            say(QStringLiteral("setting ") + key, what);
            continue;
        }
        r.setAside.insert(key, s.write(r));
        say(QStringLiteral("setting ") + key,
            what + QStringLiteral(", and the file keeps the text until the setting is changed in the program"));
    }
}

bool writeAlarmFiles(SettingsStore& st, const SettingsRecord& r) { return write(st, {SavePoint::AlarmFiles}, r); }

bool writeMainSettings(SettingsStore& st, const SettingsRecord& r) { return write(st, {SavePoint::Main}, r); }

bool writeAllSettings(SettingsStore& st, const SettingsRecord& r) {
    return write(st, {SavePoint::AlarmFiles, SavePoint::Main}, r);
}

QStringList settingsKeys() {
    QStringList keys;
    for (const Setting& s : kSettings)
        keys << QString::fromLatin1(s.key);
    return keys;
}

} // namespace lumetick
