// SPDX-License-Identifier: GPL-3.0-or-later
// Random and mangled settings files: the program always starts, every value
// it takes from the file is one the rules allow, and the next close writes
// all thirteen keys in clean lines, leaving the lines that are not its own.
#include "support/TestPlatform.h"

#include "ui/ClickLabel.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

using namespace lumetick;
using namespace lumetick::test;

namespace {
const char* const kKeys[] = {"IDAlarm",        "WWVAlarm",        "PositionTop",  "PositionLeft",  "BackColor",
                             "LocalTimeColor", "LocalLabelColor", "UTCTimeColor", "UTCLabelColor", "TimeZone",
                             "mnuItemSilent",  "mnuItemID",       "mnuItemWWV"};

// Builds a settings file from valid lines, near misses and junk.
QByteArray randomFile(std::mt19937& rng) {
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    static const char* const values[] = {
        "True",  "false",  "0",    "-1",          "1e300",   "-2147483649",  "2147483648", "abc",
        "",      "  12  ", "0x80", "-2147483633", "255,255", "C:\\a\\b.wav", "\"quoted\"", "11325",
        "10081", "-0.4",   "28",   "29",          "nan",     "inf",          "\xff\xfe",   "1.5e3"};
    QByteArray out;
    const int lines = pick(30);
    for (int i = 0; i < lines; ++i) {
        switch (pick(8)) {
        case 0: out += "[Options]\n"; break;
        case 1: out += "[" + QByteArray::number(pick(1000)) + "]\n"; break;
        case 2: { // random bytes, NULs included
            const int n = pick(64);
            for (int j = 0; j < n; ++j)
                out += char(pick(256));
            out += '\n';
            break;
        }
        case 3: out += QByteArray(kKeys[pick(13)]).toLower() + "=" + values[pick(24)] + "\n"; break;
        default: out += QByteArray(kKeys[pick(13)]) + "=" + values[pick(24)] + "\n"; break;
        }
    }
    return out;
}
} // namespace

TEST(SettingsFuzz, RandomFilesAlwaysStartWithAllowedValuesAndCloseCleanly) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Harness h;
        const QByteArray bytes = randomFile(rng);
        {
            QDir().mkpath(QFileInfo(h.iniPath()).path());
            QFile f(h.iniPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        MainWindow& f = h.start();
        EXPECT_GE(f.outerGeometry().top(), 0);
        EXPECT_LE(f.outerGeometry().top(), 10080);
        EXPECT_GE(f.outerGeometry().left(), 0);
        EXPECT_LE(f.outerGeometry().left(), 11325);
        for (OleColor c :
             {h.model().appearance().color(Appearance::Part::Background), label(f, "lblLocalTime")->foreColor(),
              label(f, "lblLocal")->foreColor(), label(f, "lblUTCTime")->foreColor(), label(f, "lblUTC")->foreColor()})
            EXPECT_TRUE(isValidOleColor(c)) << std::hex << c;
        EXPECT_FALSE(h.model().reminderSoundFile().isEmpty());
        EXPECT_FALSE(h.model().announcementSoundFile().isEmpty());
        EXPECT_LE(h.windows.modalShown.size(), 1u);
        f.close();
        // What the close wrote is clean: each line it added or changed is a
        // section's header or one key with its value, escaped; the lines that
        // were not the program's stay as they were, junk included.
        QFile written(h.iniPath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> before = bytes.split('\n');
        static const QRegularExpression clean(QStringLiteral("^(\\[[^\\]]*\\]|[^=\\x00-\\x1f]*=[^\\x00-\\x1f]*)?$"));
        for (const QByteArray& line : written.readAll().split('\n'))
            if (!before.contains(line))
                EXPECT_TRUE(clean.match(QString::fromUtf8(line)).hasMatch())
                    << "a line the close wrote: " << line.toHex().toStdString() << " in "
                    << bytes.toHex().toStdString();
        QSettings s(h.iniPath(), QSettings::IniFormat);
        for (const char* key : kKeys)
            EXPECT_TRUE(s.contains(QStringLiteral("Options/") + QLatin1String(key))) << key;
        EXPECT_EQ(s.value(QStringLiteral("Options/mnuItemID")).toString(),
                  action(f, "mnuItemID")->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    }
}
