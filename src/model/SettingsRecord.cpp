// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingsRecord.h"

#include "system/SettingsStore.h"
#include "model/SettingsText.h"
#include "sound/SoundHelperProtocol.h"

namespace lumetick {

namespace {
// Every read and write of the program goes to this application and section.
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");

// While settingsKeys() runs the reading code, every key it looks up is
// noted here.
thread_local QStringList* t_keysLookedUp = nullptr;

// The stored values, read once for all the keys.
class Stored {
public:
    Stored(QMap<QString, QString> values) : values_(std::move(values)) {}
    QString value(const QString& key, const QString& def) const {
        note(key);
        return values_.value(key, def);
    }
    bool contains(const QString& key) const {
        note(key);
        return values_.contains(key);
    }

private:
    static void note(const QString& key) {
        if (t_keysLookedUp != nullptr && !t_keysLookedUp->contains(key))
            t_keysLookedUp->append(key);
    }
    QMap<QString, QString> values_;
};

QString read(const Stored& st, const char* key, const QString& def) { return st.value(QString::fromLatin1(key), def); }

std::optional<double> readPosition(const Stored& st, const char* key) {
    const QString text = read(st, key, QString());
    if (text.isNull())
        return std::nullopt;
    return numericValue(text);
}

void readColor(const Stored& st, const char* key, OleColor& c) {
    if (const auto stored = colorOfText(read(st, key, colorText(c))))
        c = *stored;
}

void readTick(const Stored& st, const char* key, bool& on) {
    if (const auto stored = booleanOfText(read(st, key, tickText(on))))
        on = *stored;
}

// A whole number within [low, high]; anything else leaves `n` as it is.
void readNumber(const Stored& st, const char* key, int low, int high, int& n) {
    bool ok = false;
    const int v = read(st, key, QString()).trimmed().toInt(&ok);
    if (ok && v >= low && v <= high)
        n = v;
}

void readText(const Stored& st, const char* key, QString& text) {
    const QString v = read(st, key, QString()).trimmed();
    if (!v.isEmpty())
        text = v;
}

std::optional<int> readPercent(const Stored& st, const char* key) {
    bool ok = false;
    const int v = read(st, key, QString()).trimmed().toInt(&ok);
    if (ok && v >= 0 && v <= SoundOutput::kFullVolume)
        return v;
    return std::nullopt;
}

SoundOutput readAlarmOutput(const Stored& st) {
    SoundOutput o;
    const QString device = read(st, "AlarmDevice", QString());
    if (!device.isNull() && soundhelper::validDeviceName(device.trimmed()))
        o.device = device.trimmed();
    o.reminderVolume = readPercent(st, "IDAlarmVolume");
    o.announcementVolume = readPercent(st, "WWVAlarmVolume");
    return o;
}

const char* const kTransmitKeys[] = {"TransmitDetect",     "TransmitSource",  "TransmitRigHost",    "TransmitRigPort",
                                     "TransmitUdpAddress", "TransmitUdpPort", "TransmitIdleSeconds"};

std::optional<TransmitSettings> readTransmit(const Stored& st) {
    bool any = false;
    for (const char* key : kTransmitKeys)
        any = any || st.contains(QString::fromLatin1(key));
    if (!any)
        return std::nullopt;
    TransmitSettings t;
    readTick(st, "TransmitDetect", t.enabled);
    transmitSourceOfText(read(st, "TransmitSource", QString()), t.source);
    readText(st, "TransmitRigHost", t.rigHost);
    readNumber(st, "TransmitRigPort", 1, 65535, t.rigPort);
    readText(st, "TransmitUdpAddress", t.udpAddress);
    readNumber(st, "TransmitUdpPort", 1, 65535, t.udpPort);
    readNumber(st, "TransmitIdleSeconds", TransmitSettings::kMinIdleSeconds, TransmitSettings::kMaxIdleSeconds,
               t.idleSeconds);
    return t;
}
} // namespace

bool settingsStored(SettingsStore& st) { return st.holdsSettings(kApp); }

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
    if (!settingsStored(store))
        r.followSystemZone = true;
    readTick(st, "FollowSystemZone", r.followSystemZone);
    readTick(st, "mnuItemOnTop", r.alwaysOnTop);
    readTick(st, "mnuItemTray", r.trayIcon);
    r.largeClock.reset();
    if (st.contains(QStringLiteral("mnuItemLargeClock")))
        r.largeClock = booleanOfText(read(st, "mnuItemLargeClock", QString()));
    r.transmit = readTransmit(st);
    r.alarmOutput = readAlarmOutput(st);
}

bool writeAlarmFiles(SettingsStore& st, const SettingsRecord& r) {
    QList<std::pair<QString, QString>> values{{QStringLiteral("IDAlarm"), r.reminderSoundFile},
                                              {QStringLiteral("WWVAlarm"), r.announcementSoundFile}};
    const SoundOutput& o = r.alarmOutput;
    if (o.device)
        values.append({QStringLiteral("AlarmDevice"), *o.device});
    if (o.reminderVolume)
        values.append({QStringLiteral("IDAlarmVolume"), QString::number(*o.reminderVolume)});
    if (o.announcementVolume)
        values.append({QStringLiteral("WWVAlarmVolume"), QString::number(*o.announcementVolume)});
    return st.writeSettings(kApp, kSection, values);
}

bool writeMainSettings(SettingsStore& st, const SettingsRecord& r) {
    // A position the program does not know (a window system that does not
    // tell it) is left as it is stored, or not stored at all.
    QList<std::pair<QString, QString>> position;
    if (r.positionTop)
        position.append({QStringLiteral("PositionTop"), positionText(*r.positionTop)});
    if (r.positionLeft)
        position.append({QStringLiteral("PositionLeft"), positionText(*r.positionLeft)});
    QList<std::pair<QString, QString>> largeClock;
    if (r.largeClock)
        largeClock.append({QStringLiteral("mnuItemLargeClock"), tickText(*r.largeClock)});
    QList<std::pair<QString, QString>> transmit;
    if (const auto& t = r.transmit)
        transmit = {{QStringLiteral("TransmitDetect"), tickText(t->enabled)},
                    {QStringLiteral("TransmitSource"), transmitSourceText(t->source)},
                    {QStringLiteral("TransmitRigHost"), t->rigHost},
                    {QStringLiteral("TransmitRigPort"), QString::number(t->rigPort)},
                    {QStringLiteral("TransmitUdpAddress"), t->udpAddress},
                    {QStringLiteral("TransmitUdpPort"), QString::number(t->udpPort)},
                    {QStringLiteral("TransmitIdleSeconds"), QString::number(t->idleSeconds)}};
    return st.writeSettings(
        kApp, kSection,
        position + transmit + largeClock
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

QStringList settingsKeys() {
    // A store that holds nothing: the reading code looks up every key and
    // finds none.
    class Empty final : public SettingsStore {
    public:
        QMap<QString, QString> readSettings(const QString&, const QString&) override { return {}; }
        bool writeSettings(const QString&, const QString&, const QList<std::pair<QString, QString>>&) override {
            return false;
        }
        bool holdsSettings(const QString&) override { return false; }
    } store;
    QStringList keys;
    t_keysLookedUp = &keys;
    SettingsRecord r;
    readSettings(store, r);
    t_keysLookedUp = nullptr;
    return keys;
}

} // namespace lumetick
