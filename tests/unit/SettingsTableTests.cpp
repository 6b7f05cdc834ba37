// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table: a record's defaults, and a whole stored file read and
// written back through both save points byte for byte.
#include "model/Appearance.h"
#include "model/SettingsRecord.h"
#include "model/SettingsText.h"
#include "system/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace lumetick;

namespace {
// Application and section names handed to store.writeSettings; the file that contents() reads is
// named after the same application, as Lumetick/Lumetick.ini under the temporary directory.
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");

// Each test gets its own temporary directory, and QSettings is pointed at it before the test body
// runs, so the INI file the tests inspect lies under that directory.
struct SettingsTableFile : ::testing::Test {
    void SetUp() override {
        // QSettings::setPath is process-wide; setting it again in each SetUp makes every test see
        // its own directory rather than one left by an earlier test.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        // The application folder is made in advance because a QFile opened for writing does not
        // create missing folders, and one test writes the file directly with QFile.
        QDir().mkpath(dir.path() + QStringLiteral("/Lumetick"));
    }
    // Returns the whole file, or an empty array if it cannot be opened, so a missing file and an
    // empty one look the same to a caller.
    QByteArray contents() const {
        QFile f(dir.path() + QStringLiteral("/Lumetick/Lumetick.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    IniSettingsStore store;
};

// Records what each save point writes.
class Recording final : public SettingsStore {
public:
    // Reads see nothing stored, and the app and section arguments are ignored.
    QMap<QString, QString> readSettings(const QString&, const QString&) override { return {}; }
    // Keeps the pairs of every call in call order and always reports success, so a test can check
    // which keys each save point wrote and in what order.
    bool writeSettings(const QString&, const QString&, const QList<std::pair<QString, QString>>& v) override {
        writes.push_back(v);
        return true;
    }
    // One entry per writeSettings call, the first call at index 0.
    std::vector<QList<std::pair<QString, QString>>> writes;
};
} // namespace

// A new record holds the defaults of a first start, and the save points
// write, of the newer keys, only those that hold a value.
TEST(SettingsTable, ANewRecordHoldsTheDefaults) {
    const SettingsRecord r;
    EXPECT_EQ(r.backColor, Appearance::defaultColor(Appearance::Part::Background));
    EXPECT_EQ(r.localTimeColor, Appearance::defaultColor(Appearance::Part::LocalTime));
    EXPECT_EQ(r.localLabelColor, Appearance::defaultColor(Appearance::Part::LocalLabel));
    EXPECT_EQ(r.utcTimeColor, Appearance::defaultColor(Appearance::Part::UtcTime));
    EXPECT_EQ(r.utcLabelColor, Appearance::defaultColor(Appearance::Part::UtcLabel));
    EXPECT_TRUE(r.silentAlarm);
    EXPECT_TRUE(r.reminderSound);
    EXPECT_TRUE(r.announcementSound);
    EXPECT_TRUE(r.notify);
    EXPECT_FALSE(r.followSystemZone);
    EXPECT_FALSE(r.alwaysOnTop);
    EXPECT_FALSE(r.trayIcon);
    EXPECT_TRUE(r.reminderSoundFile.isNull());
    EXPECT_TRUE(r.timeZone.isNull());
    // Window positions, the large clock and the transmit settings all test false here, so on a
    // first start they hold nothing.
    EXPECT_FALSE(r.positionTop || r.positionLeft || r.largeClock || r.transmit);
    EXPECT_EQ(r.alarmOutput, SoundOutput{});

    Recording st;
    // Alarm files are saved first, so writes[0] holds their keys and writes[1] the main settings;
    // the size check shows each save point made exactly one call.
    ASSERT_TRUE(writeAlarmFiles(st, r));
    ASSERT_TRUE(writeMainSettings(st, r));
    ASSERT_EQ(st.writes.size(), 2u);
    QStringList alarmKeys;
    for (const auto& [key, text] : st.writes[0])
        alarmKeys << key;
    // Both file keys are written even though the default record holds null paths.
    EXPECT_EQ(alarmKeys, (QStringList{QStringLiteral("IDAlarm"), QStringLiteral("WWVAlarm")}));
    QStringList mainKeys;
    for (const auto& [key, text] : st.writes[1])
        mainKeys << key;
    // The thirteen main keys come in this fixed order, while the position, large-clock, transmit
    // and sound-output keys hold no value and are left out; joining with spaces shows the whole
    // list in one failure message.
    EXPECT_EQ(mainKeys.join(QLatin1Char(' ')),
              QStringLiteral("BackColor LocalTimeColor LocalLabelColor UTCTimeColor UTCLabelColor TimeZone "
                             "mnuItemSilent mnuItemID mnuItemWWV mnuItemNotify FollowSystemZone mnuItemOnTop "
                             "mnuItemTray"));
}

// Every key the program knows, stored with values other than the defaults:
// read through the table and written back by both save points, the file is
// the same to the byte.
TEST_F(SettingsTableFile, AWholeFileReadAndSavedStaysTheSame) {
    // One line per key the program reads, in the order settingsKeys() gives them, each with a
    // value other than its default; the edges include a path with a space, a negative position,
    // colour 0 and volume 0. TransmitSource is built with transmitSourceText so it is the text the
    // program itself writes for Wsjtx.
    const QList<std::pair<QString, QString>> stored = {
        {QStringLiteral("IDAlarm"), QStringLiteral("sounds/my id.wav")},
        {QStringLiteral("WWVAlarm"), QStringLiteral("/home/op/wwv.flac")},
        {QStringLiteral("PositionTop"), QStringLiteral("1245")},
        {QStringLiteral("PositionLeft"), QStringLiteral("-60")},
        {QStringLiteral("BackColor"), QStringLiteral("255")},
        {QStringLiteral("LocalTimeColor"), QStringLiteral("65280")},
        {QStringLiteral("LocalLabelColor"), QStringLiteral("16711680")},
        {QStringLiteral("UTCTimeColor"), QStringLiteral("-2147483643")},
        {QStringLiteral("UTCLabelColor"), QStringLiteral("0")},
        {QStringLiteral("TimeZone"), QStringLiteral("13")},
        {QStringLiteral("mnuItemSilent"), QStringLiteral("False")},
        {QStringLiteral("mnuItemID"), QStringLiteral("False")},
        {QStringLiteral("mnuItemWWV"), QStringLiteral("False")},
        {QStringLiteral("mnuItemNotify"), QStringLiteral("False")},
        {QStringLiteral("FollowSystemZone"), QStringLiteral("True")},
        {QStringLiteral("mnuItemOnTop"), QStringLiteral("True")},
        {QStringLiteral("mnuItemTray"), QStringLiteral("True")},
        {QStringLiteral("mnuItemLargeClock"), QStringLiteral("True")},
        {QStringLiteral("TransmitDetect"), QStringLiteral("True")},
        {QStringLiteral("TransmitSource"), transmitSourceText(TransmitSettings::Source::Wsjtx)},
        {QStringLiteral("TransmitRigHost"), QStringLiteral("shack.local")},
        {QStringLiteral("TransmitRigPort"), QStringLiteral("4533")},
        {QStringLiteral("TransmitUdpAddress"), QStringLiteral("239.255.0.1")},
        {QStringLiteral("TransmitUdpPort"), QStringLiteral("2238")},
        {QStringLiteral("TransmitIdleSeconds"), QStringLiteral("90")},
        {QStringLiteral("AlarmDevice"), QStringLiteral("alsa_output.usb-rig")},
        {QStringLiteral("IDAlarmVolume"), QStringLiteral("35")},
        {QStringLiteral("WWVAlarmVolume"), QStringLiteral("0")},
    };
    QStringList storedKeys;
    for (const auto& [key, text] : stored)
        storedKeys << key;
    // Comparing whole lists, order included, makes a key added to the program's table without a
    // line here fail this check.
    EXPECT_EQ(storedKeys, settingsKeys()) << "the file holds every key the program reads";
    // Written straight through the store rather than the save points, so before is the file as a
    // user would have it.
    ASSERT_TRUE(store.writeSettings(kApp, kSection, stored));
    const QByteArray before = contents();
    // Without this, a file that failed to open on both reads would compare equal as two empty
    // arrays and the test would pass.
    ASSERT_FALSE(before.isEmpty());

    SettingsRecord r;
    // Fills r from the file just written; the checks after it sample one value of each kind.
    readSettings(store, r);
    EXPECT_EQ(r.reminderSoundFile, QStringLiteral("sounds/my id.wav"));
    // The text -60 is read as a real number.
    EXPECT_EQ(r.positionLeft, std::optional(-60.0));
    EXPECT_FALSE(r.silentAlarm);
    EXPECT_TRUE(r.followSystemZone);
    EXPECT_EQ(r.largeClock, std::optional(true));
    ASSERT_TRUE(r.transmit);
    EXPECT_EQ(r.transmit->idleSeconds, 90);
    // A stored volume of 0 is a value, not an absent one, so it has to come back as
    // WWVAlarmVolume=0.
    EXPECT_EQ(r.alarmOutput.announcementVolume, std::optional(0));
    // Written afresh, so that a key the save points left out would show.
    ASSERT_TRUE(QFile::remove(dir.path() + QStringLiteral("/Lumetick/Lumetick.ini")));
    ASSERT_TRUE(writeAlarmFiles(store, r));
    ASSERT_TRUE(writeMainSettings(store, r));
    // Byte equality also covers the keys' order and each value's text, so a value written back in
    // another form, such as 1245 as a real number or False in another case, fails here.
    EXPECT_EQ(contents(), before);
}

// A stored text of a newer key that the program cannot use: the default
// stands in for it, and the saves leave the user's text in the file until
// the setting is changed in the program. (The thirteen keys of old are
// written back from the value in effect, as they always were.)
TEST_F(SettingsTableFile, ATextNotUnderstoodIsSetAsideAndKeptUntilChanged) {
    // key and text make the stored line; usesDefault checks that the record holds the default
    // instead; change sets a new value as the program would; changedLine is the line expected once
    // that value is saved.
    struct Case {
        const char* key;
        QByteArray text;
        std::function<bool(const SettingsRecord&)> usesDefault;
        std::function<void(SettingsRecord&)> change;
        const char* changedLine;
    };
    // Each text is one the program cannot use: a number out of range such as volume 101 or port
    // 70000, an eleven-digit idle count, raw bytes, or a word the key does not take.
    const Case cases[] = {
        {"IDAlarmVolume", "abc", [](const SettingsRecord& r) { return !r.alarmOutput.reminderVolume; },
         [](SettingsRecord& r) { r.alarmOutput.reminderVolume = 40; }, "IDAlarmVolume=40"},
        {"WWVAlarmVolume", "101", [](const SettingsRecord& r) { return !r.alarmOutput.announcementVolume; },
         [](SettingsRecord& r) { r.alarmOutput.announcementVolume = 5; }, "WWVAlarmVolume=5"},
        {"AlarmDevice", "alsa_output.\xff\xfe", [](const SettingsRecord& r) { return !r.alarmOutput.device; },
         [](SettingsRecord& r) { r.alarmOutput.device = QStringLiteral("rig"); }, "AlarmDevice=rig"},
        {"TransmitRigPort", "70000", [](const SettingsRecord& r) { return r.transmit->rigPort == 4532; },
         [](SettingsRecord& r) { r.transmit->rigPort = 4533; }, "TransmitRigPort=4533"},
        {"TransmitIdleSeconds", "99999999999",
         [](const SettingsRecord& r) { return r.transmit->idleSeconds == TransmitSettings::kDefaultIdleSeconds; },
         [](SettingsRecord& r) { r.transmit->idleSeconds = 90; }, "TransmitIdleSeconds=90"},
        {"TransmitRigHost", "\x1b]2;title\x07",
         [](const SettingsRecord& r) { return r.transmit->rigHost == "localhost"; },
         [](SettingsRecord& r) { r.transmit->rigHost = QStringLiteral("shack"); }, "TransmitRigHost=shack"},
        {"TransmitSource", "hamlib",
         [](const SettingsRecord& r) { return r.transmit->source == TransmitSettings::Source::Rigctld; },
         [](SettingsRecord& r) { r.transmit->source = TransmitSettings::Source::Flrig; }, "TransmitSource=flrig"},
        {"mnuItemOnTop", "maybe", [](const SettingsRecord& r) { return !r.alwaysOnTop; },
         [](SettingsRecord& r) { r.alwaysOnTop = true; }, "mnuItemOnTop=True"},
    };
    const QString path = dir.path() + QStringLiteral("/Lumetick/Lumetick.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The file is written raw, not through the store, so the text reaches it byte for byte.
        // TransmitDetect=True gives the record transmit settings, which several usesDefault checks
        // dereference, and the line sits between two others so a search for it framed by newlines
        // matches only a whole line.
        const QByteArray line = QByteArray(c.key) + '=' + c.text;
        const QByteArray file = "[Options]\nTransmitDetect=True\n" + line + "\nmnuItemID=True\n";
        {
            // Its own scope closes and flushes the file before readSettings opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        // A fresh record per case, so nothing set aside by an earlier case is carried along.
        SettingsRecord r;
        readSettings(store, r);
        EXPECT_TRUE(c.usesDefault(r));
        // The key name marks what was set aside.
        EXPECT_TRUE(r.setAside.contains(QString::fromLatin1(c.key)));
        ASSERT_TRUE(writeAlarmFiles(store, r));
        ASSERT_TRUE(writeMainSettings(store, r));
        // Saving an unchanged record leaves the user's line as it was.
        EXPECT_TRUE(contents().contains("\n" + line + "\n")) << contents().toStdString();
        // Once the setting is changed, saving drops the set-aside text and writes the new value.
        c.change(r);
        ASSERT_TRUE(writeAlarmFiles(store, r));
        ASSERT_TRUE(writeMainSettings(store, r));
        EXPECT_FALSE(contents().contains(line)) << contents().toStdString();
        EXPECT_TRUE(contents().contains(QByteArray("\n") + c.changedLine + "\n")) << contents().toStdString();
    }
}
