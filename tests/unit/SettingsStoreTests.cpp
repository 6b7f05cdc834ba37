// The real INI store: round trips, broken files, the lock beside the file
// and the leftovers of a killed writer.
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

using namespace lumetick;

namespace {
const QString kApp = QStringLiteral("Lumetick");
const QString kSection = QStringLiteral("Options");

struct StoreFixture : ::testing::Test {
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QDir().mkpath(dir.path() + QStringLiteral("/Lumetick"));
    }
    QString ini() const { return dir.path() + QStringLiteral("/Lumetick/Lumetick.ini"); }
    QByteArray contents() const {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRaw(const QByteArray& bytes) {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void age(const QString& path, int seconds) {
        const time_t t = time(nullptr) - seconds;
        struct utimbuf times = {t, t};
        ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
    }
    QString read(const char* key, const char* def = "<default>") {
        return store.ReadSetting(kApp, kSection, QString::fromLatin1(key), QString::fromLatin1(def));
    }
    bool write(const char* key, const QString& value) {
        return store.WriteSetting(kApp, kSection, QString::fromLatin1(key), value);
    }

    QTemporaryDir dir;
    IniSettingsStore store;
};
} // namespace

TEST_F(StoreFixture, ValuesRoundTripExactlyAndMissingKeysGiveTheDefault) {
    EXPECT_EQ(read("IDAlarm"), QStringLiteral("<default>")) << "no file yet";
    const QString values[] = {QStringLiteral("C:\\sounds\\id.wav"), QStringLiteral("/home/op/Töne/id, 2.wav"),
                              QStringLiteral("-2147483633"), QStringLiteral("True"), QString(),
                              QStringLiteral(" leading and trailing ")};
    for (const QString& v : values) {
        ASSERT_TRUE(write("IDAlarm", v));
        EXPECT_EQ(read("IDAlarm"), v);
        IniSettingsStore fresh; // another process reading the file
        EXPECT_EQ(fresh.ReadSetting(kApp, kSection, QStringLiteral("IDAlarm"), QString()), v);
    }
    EXPECT_TRUE(contents().contains("[Options]"));
    EXPECT_EQ(read("idalarm"), QStringLiteral("<default>")) << "keys are case-sensitive";
}

TEST_F(StoreFixture, BrokenFilesReadAsWhatCanBeReadAndNeverCrash) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* key;
        const char* expected;
    } cases[] = {
        {"binary junk", QByteArray("\x00\xff\xfe\x01[Options]\x00\x02", 14), "TimeZone", "<default>"},
        {"NULs in a value", QByteArray("[Options]\nTimeZone=1\x00" "3\n", 22), "mnuItemID", "<default>"},
        {"unquoted comma", "[Options]\nIDAlarm=/a/b, c.wav\n", "IDAlarm", "/a/b, c.wav"},
        {"single backslashes", "[Options]\nIDAlarm=C:\\snd\\a.wav\n", "mnuItemID", "<default>"},
        {"unknown keys and wrong case", "[Options]\nFoo=1\nmnuitemid=False\nmnuItemID=True\n", "mnuItemID", "True"},
        {"no section", "TimeZone=5\n", "TimeZone", "<default>"},
        {"garbage lines", "[Options\n=\n==\n[]\nTimeZone=7\n", "TimeZone", "<default>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.bytes);
        EXPECT_EQ(read(c.key), QString::fromUtf8(c.expected));
        // A write on top of it leaves a readable file with the new value.
        ASSERT_TRUE(write("mnuItemWWV", QStringLiteral("False")));
        EXPECT_EQ(read("mnuItemWWV"), QStringLiteral("False"));
    }
}

TEST_F(StoreFixture, AHugeLineIsReadWithoutTrouble) {
    QByteArray big = "[Options]\nIDAlarm=";
    big += QByteArray(50 * 1024 * 1024, 'x');
    big += "\nTimeZone=5\n";
    writeRaw(big);
    EXPECT_EQ(read("TimeZone"), QStringLiteral("5"));
    EXPECT_EQ(read("IDAlarm").size(), 50 * 1024 * 1024);
}

TEST_F(StoreFixture, AHeldLockMakesTheSavePointGiveUpAndTheNextOneWrites) {
    ASSERT_TRUE(write("TimeZone", QStringLiteral("5")));
    const QByteArray before = contents();
    {
        QLockFile held(ini() + QStringLiteral(".lock"));
        ASSERT_TRUE(held.tryLock(0)); // a live process (this one) holds it
        EXPECT_FALSE(write("TimeZone", QStringLiteral("6")));
        EXPECT_FALSE(write("mnuItemID", QStringLiteral("False"))) << "the rest of the save point gives up";
        EXPECT_EQ(contents(), before) << "the file stays whole and unchanged";
    }
    IniSettingsStore later; // the next save point (here: a fresh store)
    EXPECT_TRUE(later.WriteSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("6")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("6"));
}

TEST_F(StoreFixture, StaleLocksAreClearedAndAFreshEmptyOneIsWaitedOutBriefly) {
    const QString lock = ini() + QStringLiteral(".lock");
    {
        // Empty and old: left by a writer that died long ago.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    age(lock, 3600);
    EXPECT_TRUE(write("TimeZone", QStringLiteral("3")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("3"));
    {
        // The lock of a process that no longer runs.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("999999\nlumetick\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    IniSettingsStore s2;
    EXPECT_TRUE(s2.WriteSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("4")));
    {
        // Empty and new: it might be a writer that has just begun.
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    IniSettingsStore s3;
    EXPECT_FALSE(s3.WriteSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("5")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("4"));
}

TEST_F(StoreFixture, LeftoversOfAKilledWriterAreRemovedButNotFreshOnesOrOtherFiles) {
    ASSERT_TRUE(write("TimeZone", QStringLiteral("1")));
    const QString folder = dir.path() + QStringLiteral("/Lumetick/");
    struct File {
        const char* name;
        int ageSeconds;
        bool remains;
    } files[] = {
        {"Lumetick.ini.aB3dE9", 3600, false}, // a killed writer's temporary file
        {"Lumetick.ini.Zz0000", 5, true},     // maybe a live writer's
        {"Lumetick.ini.bak", 3600, true},     // the user's own
        {"notes.txt", 3600, true},
    };
    for (const File& f : files) {
        QFile out(folder + QString::fromLatin1(f.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        age(out.fileName(), f.ageSeconds);
    }
    IniSettingsStore fresh;
    ASSERT_TRUE(fresh.WriteSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("2")));
    for (const File& f : files)
        EXPECT_EQ(QFile::exists(folder + QString::fromLatin1(f.name)), f.remains) << f.name;
}
