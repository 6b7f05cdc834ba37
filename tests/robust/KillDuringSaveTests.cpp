// SPDX-License-Identifier: GPL-3.0-or-later
// Kill -9 at random moments while the store writes: the settings file is
// never torn or emptied, and the temporary files of killed writers do not
// pile up.
#include "system/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace lumetick;

namespace {
const char* const kKeys[] = {"IDAlarm",        "WWVAlarm",        "PositionTop",  "PositionLeft",  "BackColor",
                             "LocalTimeColor", "LocalLabelColor", "UTCTimeColor", "UTCLabelColor", "TimeZone",
                             "mnuItemSilent",  "mnuItemID",       "mnuItemWWV"};

// What a save point writes: the thirteen keys, each value tagged with the
// generation so a reader can tell old from new.
[[noreturn]] void saveForever(int generation) {
    IniSettingsStore store;
    for (int round = 0;; ++round)
        for (const char* key : kKeys)
            store.writeSetting(QStringLiteral("Lumetick"), QStringLiteral("Options"), QString::fromLatin1(key),
                               QStringLiteral("%1-%2-%3").arg(QLatin1String(key)).arg(generation).arg(round));
}
} // namespace

TEST(KillDuringSave, TheFileIsNeverTornAndLeftoversDoNotPileUp) {
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString folder = dir.path() + QStringLiteral("/Lumetick");
    const QString ini = folder + QStringLiteral("/Lumetick.ini");
    {
        IniSettingsStore store;
        for (const char* key : kKeys)
            ASSERT_TRUE(store.writeSetting(QStringLiteral("Lumetick"), QStringLiteral("Options"),
                                           QString::fromLatin1(key), QStringLiteral("%1-0-0").arg(QLatin1String(key))));
    }
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 15000);
    const int runs = 300;
    int maxLeftovers = 0;
    for (int run = 1; run <= runs; ++run) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            saveForever(run);
        usleep(useconds_t(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        // Every key is there, holding a value some writer wrote whole.
        QSettings s(ini, QSettings::IniFormat);
        ASSERT_EQ(s.status(), QSettings::NoError) << "run " << run;
        for (const char* key : kKeys) {
            const QString v = s.value(QStringLiteral("Options/") + QLatin1String(key)).toString();
            ASSERT_TRUE(v.startsWith(QLatin1String(key) + QLatin1Char('-')))
                << "run " << run << " " << key << "=" << v.toStdString();
        }
        // Age what the killed writer left, as if a minute had passed; the
        // next writer removes it.
        const QStringList left = QDir(folder).entryList({QStringLiteral("Lumetick.ini.??????")},
                                                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        maxLeftovers = std::max(maxLeftovers, int(left.size()));
        for (const QString& name : left) {
            const time_t t = time(nullptr) - 120;
            struct utimbuf times = {t, t};
            utime(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &times);
        }
    }
    EXPECT_LE(maxLeftovers, 1) << "leftovers never pile up";
    // Whatever the last killed writer left, fresh as it is, does not stop
    // the next save.
    IniSettingsStore store;
    EXPECT_TRUE(store.writeSetting(QStringLiteral("Lumetick"), QStringLiteral("Options"), QStringLiteral("TimeZone"),
                                   QStringLiteral("13")))
        << QDir(folder).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString() << " lock: " << [&] {
               QFile f(ini + QStringLiteral(".lock"));
               return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("none");
           }();
    const QStringList left = QDir(folder).entryList({QStringLiteral("*.lock*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
}
