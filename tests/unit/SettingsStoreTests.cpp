// SPDX-License-Identifier: GPL-3.0-or-later
// The real INI store: round trips, broken files, the lock beside the file
// and the leftovers of a killed writer.
#include "system/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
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
        return store.readSetting(kApp, kSection, QString::fromLatin1(key), QString::fromLatin1(def));
    }
    bool write(const char* key, const QString& value) {
        return store.writeSetting(kApp, kSection, QString::fromLatin1(key), value);
    }

    QTemporaryDir dir;
    IniSettingsStore store;
};
} // namespace

TEST_F(StoreFixture, ValuesRoundTripExactlyAndMissingKeysGiveTheDefault) {
    EXPECT_EQ(read("IDAlarm"), QStringLiteral("<default>")) << "no file yet";
    const QString values[] = {QStringLiteral("C:\\sounds\\id.wav"),
                              QStringLiteral("/home/op/Töne/id, 2.wav"),
                              QStringLiteral("-2147483633"),
                              QStringLiteral("True"),
                              QString(),
                              QStringLiteral(" leading and trailing ")};
    for (const QString& v : values) {
        ASSERT_TRUE(write("IDAlarm", v));
        EXPECT_EQ(read("IDAlarm"), v);
        IniSettingsStore fresh; // another process reading the file
        EXPECT_EQ(fresh.readSetting(kApp, kSection, QStringLiteral("IDAlarm"), QString()), v);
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
        {"NULs in a value",
         QByteArray("[Options]\nTimeZone=1\x00"
                    "3\n",
                    22),
         "mnuItemID", "<default>"},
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

// A save changes the lines of the keys it writes and no other byte: another
// program's section, comments, line ends, and a value the program left
// alone (here bytes that are not UTF-8) stay as the user wrote them.
TEST_F(StoreFixture, ASaveChangesOnlyTheLinesOfTheKeysItWrites) {
    struct Case {
        const char* name;
        QByteArray before;
        QList<std::pair<QString, QString>> values;
        QByteArray after;
    } cases[] = {
        {"keys that are there",
         "; kept\r\n[Logger]\r\nCall=DL1ABC\r\n\r\n[Options]\r\nAlarmDevice=alsa.\xff\xfe\r\nmnuItemID=True\r\n"
         "TimeZone=5\r\n\r\n[Zeta]\r\nx=1\r\n",
         {{"TimeZone", "13"}, {"mnuItemID", "False"}},
         "; kept\r\n[Logger]\r\nCall=DL1ABC\r\n\r\n[Options]\r\nAlarmDevice=alsa.\xff\xfe\r\nmnuItemID=False\r\n"
         "TimeZone=13\r\n\r\n[Zeta]\r\nx=1\r\n"},
        {"a new key: the section in QSettings' order, the user's lines kept",
         "[Logger]\nCall=DL1ABC\n\n[Options]\nTransmitRigHost=\x1b]2;owned\x07\nmnuItemID=True\n\n[Zeta]\nx=1\n",
         {{"mnuItemID", "False"}, {"BackColor", "255"}},
         "[Logger]\nCall=DL1ABC\n\n[Options]\nBackColor=255\nTransmitRigHost=\x1b]2;owned\x07\nmnuItemID=False\n"
         "\n[Zeta]\nx=1\n"},
        {"no section yet",
         "[Logger]\nCall=DL1ABC",
         {{"TimeZone", "13"}},
         "[Logger]\nCall=DL1ABC\n\n[Options]\nTimeZone=13\n"},
        {"a value that needs quotes",
         "[Options]\nIDAlarm=old.wav\n",
         {{"IDAlarm", "/snd/a,b;c.wav"}},
         "[Options]\nIDAlarm=\"/snd/a,b;c.wav\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.before);
        ASSERT_TRUE(store.writeSettings(kApp, kSection, c.values));
        EXPECT_EQ(contents(), c.after);
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(store.readSetting(kApp, kSection, key, QString()), value);
    }
}

// A path with a comma, written by hand without quotes, reads as written;
// QSettings alone would read it as a list.
TEST_F(StoreFixture, AnUnquotedCommaReadsAsTheUserWroteIt) {
    for (const char* path : {"/snd/a,b.wav", "/snd/a , b,c.wav", "/snd/a, b.wav"}) {
        writeRaw(QByteArray("[Options]\nIDAlarm=") + path + "\n");
        EXPECT_EQ(read("IDAlarm"), QString::fromLatin1(path));
    }
}

// Other programs' sections of tens of megabytes are copied, not parsed: the
// program's own keys read and save as in a small file.
TEST_F(StoreFixture, ALargeFileKeepsWhatIsNotTheProgramsAndSavesItsOwnKeys) {
    QByteArray big = "[Options]\nTimeZone=5\n\n[Other]\n";
    for (int i = 0; i < 400000; ++i)
        big += "key" + QByteArray::number(i) + "=some value of another program's, " + QByteArray::number(i) + "\n";
    writeRaw(big);
    EXPECT_EQ(read("TimeZone"), QStringLiteral("5"));
    ASSERT_TRUE(write("TimeZone", QStringLiteral("13")));
    QByteArray expected = big;
    expected.replace("TimeZone=5", "TimeZone=13");
    EXPECT_EQ(contents(), expected);
}

// A folder where QSettings keeps its lock beside the file: read and saved
// as ever, and nothing waits on it.
TEST_F(StoreFixture, AFolderAtTheLocksPathNeitherStopsTheReadNorTheSave) {
    writeRaw("[Options]\nTimeZone=5\n");
    ASSERT_TRUE(QDir().mkpath(ini() + QStringLiteral(".lock")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("5"));
    ASSERT_TRUE(write("TimeZone", QStringLiteral("13")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("13"));
}

TEST_F(StoreFixture, AHeldLockMakesTheSavePointGiveUpAndTheNextOneWrites) {
    ASSERT_TRUE(write("TimeZone", QStringLiteral("5")));
    const QByteArray before = contents();
    {
        // Another writer, busy this moment, holds the folder's lock.
        const int fd = ::open(QFile::encodeName(dir.path() + QStringLiteral("/Lumetick")).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_FALSE(write("TimeZone", QStringLiteral("6")));
        EXPECT_FALSE(write("mnuItemID", QStringLiteral("False"))) << "the rest of the save point gives up";
        EXPECT_FALSE(store.lastWriteProblem().has_value()) << "a passing cause, not one to show";
        EXPECT_EQ(contents(), before) << "the file stays whole and unchanged";
        ::close(fd);
    }
    IniSettingsStore later; // the next save point (here: a fresh store)
    EXPECT_TRUE(later.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("6")));
    EXPECT_EQ(read("TimeZone"), QStringLiteral("6"));
}

// Whatever lock file a killed writer left beside the settings file (an
// earlier version's, or QSettings' own), however fresh, never stops a save.
TEST_F(StoreFixture, ALockFileLeftByAKilledWriterNeverStopsASave) {
    const QString lock = ini() + QStringLiteral(".lock");
    struct Case {
        const char* name;
        QByteArray contents;
        int ageSeconds;
    } cases[] = {
        {"empty and old", "", 3600},
        {"empty and fresh: killed while making it", "", 0},
        {"of a process that no longer runs", "999999\nlumetick\n" + QSysInfo::machineHostName().toUtf8() + "\n", 0},
        {"of this very process, which is not writing",
         QByteArray::number(qint64(getpid())) + "\nLumetick\n" + QSysInfo::machineHostName().toUtf8() + "\n", 0},
    };
    int zone = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(lock);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contents);
        }
        if (c.ageSeconds)
            age(lock, c.ageSeconds);
        IniSettingsStore fresh;
        ++zone;
        EXPECT_TRUE(fresh.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QString::number(zone)));
        EXPECT_EQ(read("TimeZone"), QString::number(zone));
        EXPECT_FALSE(QFile::exists(lock));
    }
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
    ASSERT_TRUE(fresh.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("2")));
    for (const File& f : files)
        EXPECT_EQ(QFile::exists(folder + QString::fromLatin1(f.name)), f.remains) << f.name;
}

namespace {
// Whether a store opens the named pipe `pipe` as it reads and writes its
// settings. That is tried in a child process, so that an open that blocks
// for good ends with the child instead of the test: as long as the child
// runs, a write end that opens without waiting tells that a reader has the
// pipe open.
bool storeOpensPipe(const QString& pipe) {
    const QByteArray name = QFile::encodeName(pipe);
    const pid_t pid = fork();
    if (pid == 0) {
        IniSettingsStore store;
        store.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QString());
        store.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("5"));
        _exit(0);
    }
    for (;;) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        usleep(200);
    }
}

mode_t typeAt(const QString& path, bool follow) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

// A named pipe, a device, a folder, or a link to one of them or to nothing:
// never opened (a pipe would block the program before its window shows),
// read as an empty store, never written, and told once on standard error.
TEST_F(StoreFixture, WhatIsNotARegularFileIsNeverOpenedNorWrittenAndIsToldOnce) {
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        const char* name;
        std::function<bool()> make; // false: this machine cannot make it
        const char* reason;
        QString pipe; // a pipe to watch
    } cases[] = {
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(ini()).constData(), 0600) == 0; },
         "it is a named pipe", ini()},
        {"a folder", [&] { return QDir().mkpath(ini()); }, "it is a folder", {}},
        {"a device",
         [&] { return ::mknod(QFile::encodeName(ini()).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         "it is a device",
         {}},
        {"a link to a named pipe",
         [&] {
             return ::mkfifo(QFile::encodeName(elsewhere + QStringLiteral("/pipe")).constData(), 0600) == 0
                    && QFile::link(elsewhere + QStringLiteral("/pipe"), ini());
         },
         "which is a named pipe", elsewhere + QStringLiteral("/pipe")},
        {"a link to a device",
         [&] {
             return ::mknod(QFile::encodeName(elsewhere + QStringLiteral("/dev")).constData(), S_IFCHR | 0600,
                            makedev(1, 3))
                        == 0
                    && QFile::link(elsewhere + QStringLiteral("/dev"), ini());
         },
         "which is a device",
         {}},
        {"a link to a folder", [&] { return QFile::link(elsewhere, ini()); }, "which is a folder", {}},
        {"a link to nothing",
         [&] { return QFile::link(elsewhere + QStringLiteral("/gone.ini"), ini()); },
         "which does not exist",
         {}},
    };
    // One case; the writes are tried only once the reads left the path alone.
    auto check = [&](const Case& c) {
        const mode_t before = typeAt(ini(), false), targetBefore = typeAt(ini(), true);
        if (!c.pipe.isEmpty()) {
            ASSERT_FALSE(storeOpensPipe(c.pipe)) << "the pipe was opened";
        }
        IniSettingsStore fresh;
        ::testing::internal::CaptureStderr();
        const QString first = fresh.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("<d>"));
        const QString second = fresh.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("<d>"));
        const bool wrote = fresh.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("5"));
        const bool wroteAgain = fresh.writeSetting(kApp, kSection, QStringLiteral("mnuItemID"), QStringLiteral("True"));
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(first, QStringLiteral("<d>"));
        EXPECT_EQ(second, QStringLiteral("<d>"));
        EXPECT_FALSE(wrote);
        EXPECT_FALSE(wroteAgain);
        EXPECT_EQ(typeAt(ini(), false), before) << "the path was replaced";
        EXPECT_EQ(typeAt(ini(), true), targetBefore) << "what the link leads to was replaced";
        const std::optional<SettingsProblem> problem = fresh.lastWriteProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->path, ini());
        EXPECT_TRUE(problem->reason.contains(QLatin1String(c.reason))) << problem->reason.toStdString();
        EXPECT_EQ(countOf(told, "\n"), 1) << told;
        EXPECT_EQ(countOf(told, ini().toStdString()), 1) << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini());
        QDir(ini()).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(elsewhere);
        if (!c.make()) {
            std::cerr << "cannot make " << c.name << " here: " << std::strerror(errno) << "\n";
            continue;
        }
        check(c);
    }
}

// A link to a regular file elsewhere: read and written there, atomically
// replaced, and the link stays a link.
TEST_F(StoreFixture, ALinkToARegularFileIsSavedWhereItLeadsAndStaysALink) {
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QStringLiteral("/real.ini");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nTimeZone=4\n");
    }
    for (const QString& linkText : {target, QStringLiteral("../elsewhere/real.ini")}) {
        SCOPED_TRACE(linkText.toStdString());
        QFile::remove(ini());
        ASSERT_EQ(::symlink(QFile::encodeName(linkText).constData(), QFile::encodeName(ini()).constData()), 0);
        IniSettingsStore fresh;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(fresh.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QString()), QStringLiteral("4"));
        ASSERT_TRUE(fresh.writeSetting(kApp, kSection, QStringLiteral("mnuItemID"), QStringLiteral("False")));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fresh.lastWriteProblem().has_value());
        EXPECT_TRUE(QFileInfo(ini()).isSymLink());
        EXPECT_EQ(QFileInfo(ini()).symLinkTarget(), target);
        QSettings t(target, QSettings::IniFormat);
        EXPECT_EQ(t.value(QStringLiteral("Options/TimeZone")).toString(), QStringLiteral("4"));
        EXPECT_EQ(t.value(QStringLiteral("Options/mnuItemID")).toString(), QStringLiteral("False"));
        EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Lumetick")).entryList(QDir::Files | QDir::System),
                  QStringList{QStringLiteral("Lumetick.ini")})
            << "nothing written beside the link";
    }
}

namespace {
// What a store in a child process did, as an unprivileged user (root reads
// and writes past any file mode): its results and its standard error.
struct ChildRun {
    QString read;
    bool wrote = false;
    QString reason; // of lastWriteProblem, or "<none>"
    QString told;
};

ChildRun runAsUser(const QString& folder, const std::function<void()>& prepare) {
    const QString out = folder + QStringLiteral("/child.out");
    const QString err = folder + QStringLiteral("/child.err");
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (!freopen(QFile::encodeName(err).constData(), "w", stderr))
            _exit(4);
        prepare();
        IniSettingsStore store;
        const QString read = store.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("<d>"));
        store.readSetting(kApp, kSection, QStringLiteral("mnuItemID"), QStringLiteral("<d>"));
        const bool wrote = store.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("5"));
        store.writeSetting(kApp, kSection, QStringLiteral("mnuItemID"), QStringLiteral("True"));
        const auto problem = store.lastWriteProblem();
        QFile o(out);
        if (!o.open(QIODevice::WriteOnly))
            _exit(5);
        o.write((read + QLatin1Char('\n') + (wrote ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char('\n')
                 + (problem ? problem->reason : QStringLiteral("<none>")))
                    .toUtf8());
        o.close();
        fflush(stderr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    ChildRun r;
    QFile o(out), e(err);
    if (o.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(o.readAll()).split(QLatin1Char('\n'));
        if (lines.size() == 3)
            r = {lines[0], lines[1] == QLatin1String("1"), lines[2], {}};
    }
    if (e.open(QIODevice::ReadOnly))
        r.told = QString::fromUtf8(e.readAll());
    return r;
}
} // namespace

// A file that cannot be read, a file and folder that cannot be written:
// the start goes on with the defaults and the save fails, but neither in
// silence. A file that cannot be replaced is written in place; one that
// cannot be written in place (root's, after one run with sudo) is replaced
// by the user's own.
TEST_F(StoreFixture, WhatCannotBeReplacedIsWrittenInPlaceAndWhatCannotBeWrittenIsTold) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to hand files to another user";
    // Written by hand: a file this process read or wrote through QSettings
    // stays in its cache, and the child would see that instead of the file.
    const QByteArray original = "[Options]\nTimeZone=4\nmnuItemID=False\n";
    const QString folder = dir.path() + QStringLiteral("/Lumetick");
    // The unprivileged child must reach the folder and write its reports.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString reports = dir.path() + QStringLiteral("/reports");
    ASSERT_TRUE(QDir().mkpath(reports));
    ASSERT_EQ(::chmod(QFile::encodeName(reports).constData(), 0777), 0);
    constexpr uid_t kRoot = 0, kUser = 65534;
    struct Case {
        const char* name;
        uid_t fileOwner, folderOwner;
        mode_t fileMode, folderMode;
        const char* read;
        bool wrote;
        int toldLines;         // the read's line (if any) and the save's
        const char* reasonHas; // in the reason the box would give
    } cases[] = {
        {"a file of mode 000", kUser, kUser, 0000, 0777, "<d>", false, 2, "the file cannot be read"},
        {"a read-only folder: written in place", kUser, kUser, 0644, 0555, "4", true, 0, ""},
        {"root's file in the user's folder: replaced", kRoot, kUser, 0644, 0755, "4", true, 0, ""},
        {"root's file in root's folder", kRoot, kRoot, 0644, 0755, "4", false, 1, "neither the folder"},
        {"the user's file in root's folder: written in place", kUser, kRoot, 0644, 0755, "4", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray folderName = QFile::encodeName(folder), fileName = QFile::encodeName(ini());
        ::chmod(folderName.constData(), 0777);
        writeRaw(original);
        ASSERT_EQ(::chown(fileName.constData(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(fileName.constData(), c.fileMode), 0);
        ASSERT_EQ(::chown(folderName.constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folderName.constData(), c.folderMode), 0);
        const ChildRun r = runAsUser(reports, [] {});
        ::chmod(folderName.constData(), 0777);
        ::chmod(fileName.constData(), 0666);
        EXPECT_EQ(r.read, QString::fromLatin1(c.read));
        EXPECT_EQ(r.wrote, c.wrote) << r.reason.toStdString();
        EXPECT_EQ(r.told.count(QLatin1Char('\n')), c.toldLines) << r.told.toStdString();
        EXPECT_EQ(r.told.count(ini()), c.toldLines) << r.told.toStdString();
        if (c.wrote) {
            EXPECT_EQ(r.reason, QStringLiteral("<none>"));
            EXPECT_EQ(contents(), QByteArray("[Options]\nTimeZone=5\nmnuItemID=True\n"));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Lumetick.ini")});
        } else {
            EXPECT_TRUE(r.reason.contains(QLatin1String(c.reasonHas))) << r.reason.toStdString();
            EXPECT_EQ(contents(), original) << "the file stays as it was";
        }
    }
}

// Root saving a user's settings (a run with sudo that kept HOME) leaves the
// file the user's, with its mode, so that the user's next run can save.
TEST_F(StoreFixture, RootLeavesTheUsersFileTheUsers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    writeRaw("[Options]\nTimeZone=4\n");
    const QByteArray name = QFile::encodeName(ini());
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_TRUE(write("TimeZone", QStringLiteral("9")));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(contents(), QByteArray("[Options]\nTimeZone=9\n"));
}

// With no HOME and no XDG_CONFIG_HOME, or a relative one, QSettings would put
// the file under "/.config" or under whatever folder is current (the
// program's own, after its start-up). The store says it cannot locate the
// settings instead, and writes nowhere. Run in a fresh process of this
// test alone, where QSettings::setPath was never called and the folder
// comes from the environment, as in the program.
namespace {
int storeWithEnvironment(const char* home, const char* configHome, const char* reasonHas) {
    QTemporaryDir work;
    if (!work.isValid() || chdir(QFile::encodeName(work.path()).constData()) != 0)
        return 2;
    home ? setenv("HOME", home, 1) : unsetenv("HOME");
    configHome ? setenv("XDG_CONFIG_HOME", configHome, 1) : unsetenv("XDG_CONFIG_HOME");
    IniSettingsStore store;
    const QString read = store.readSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("<d>"));
    const bool wrote = store.writeSetting(kApp, kSection, QStringLiteral("TimeZone"), QStringLiteral("5"));
    const auto problem = store.lastWriteProblem();
    const QStringList made = QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::fprintf(stderr, "read %s, wrote %d, reason %s, made [%s]\n", qPrintable(read), int(wrote),
                 problem ? qPrintable(problem->reason) : "none", qPrintable(made.join(QLatin1Char(' '))));
    if (read != QLatin1String("<d>"))
        return 3;
    if (wrote || !made.isEmpty())
        return 4;
    if (!problem || !problem->reason.contains(QLatin1String(reasonHas)))
        return 5;
    return 0;
}
} // namespace

TEST(StoreLocation, ASettingsFolderThatCannotBeLocatedIsNeitherReadNorWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(storeWithEnvironment(nullptr, "cfg", "XDG_CONFIG_HOME is not an absolute path")),
                ::testing::ExitedWithCode(0),
                "Lumetick: settings in .* are neither read nor saved: .*XDG_CONFIG_HOME is not an absolute path");
    EXPECT_EXIT(_exit(storeWithEnvironment("/nonexistent-home", "cfg", "XDG_CONFIG_HOME is not an absolute path")),
                ::testing::ExitedWithCode(0),
                "Lumetick: settings in .* are neither read nor saved: .*XDG_CONFIG_HOME is not an absolute path");
    EXPECT_EXIT(_exit(storeWithEnvironment("cfg", nullptr, "HOME is not an absolute path")),
                ::testing::ExitedWithCode(0),
                "Lumetick: settings in .* are neither read nor saved: .*HOME is not an absolute path");
}
