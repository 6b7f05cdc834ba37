// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store as the real window uses it: what a start reads from the
// INI file, what each save point writes back, and starts from files that
// cannot be read.
#include "support/TestPlatform.h"

#include "model/SettingsText.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/ClickLabel.h"
#include "ui/ZoneDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
const QStringList kAllKeys = {
    "IDAlarm",      "WWVAlarm",      "PositionTop", "PositionLeft",  "BackColor", "LocalTimeColor", "LocalLabelColor",
    "UTCTimeColor", "UTCLabelColor", "TimeZone",    "mnuItemSilent", "mnuItemID", "mnuItemWWV",
};

void expectDefaults(MainWindow& f, Harness& h) {
    EXPECT_EQ(h.model().appearance().color(Appearance::Part::Background), kButtonFace);
    EXPECT_EQ(label(f, "lblLocalTime")->foreColor(), kButtonText);
    EXPECT_EQ(label(f, "lblUTCTime")->foreColor(), kButtonText);
    EXPECT_EQ(label(f, "lblLocal")->foreColor(), kRed);
    EXPECT_EQ(label(f, "lblUTC")->foreColor(), kBlue);
    EXPECT_TRUE(action(f, "mnuItemSilent")->isChecked());
    EXPECT_TRUE(action(f, "mnuItemID")->isChecked());
    EXPECT_TRUE(action(f, "mnuItemWWV")->isChecked());
    // The placement of creation: the client area at 855, 1125 twips.
    EXPECT_EQ(f.geometry().topLeft(), QPoint(855 / 15, 1125 / 15));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(Settings, FirstStartKeepsTheDefaultsAndClosingWritesAllThirteenKeys) {
    Harness h;
    MainWindow& f = h.start();
    expectDefaults(f, h);
    EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("default.wav"));
    EXPECT_EQ(h.model().announcementSoundFile(), QStringLiteral("default.wav"));
    EXPECT_TRUE(h.model().zone().timeZoneText().isEmpty());
    EXPECT_EQ(h.windows.modalShown, std::vector<QString>{QStringLiteral("frmTZone")});
    // The start-up reads; nothing is written until a save point.
    for (const QString& k : kAllKeys)
        EXPECT_FALSE(h.hasStored(k)) << k.toStdString();

    const QString top = positionText(f.outerGeometry().top());
    const QString left = positionText(f.outerGeometry().left());
    f.close();
    EXPECT_EQ(h.stored("PositionTop"), top);
    EXPECT_EQ(h.stored("PositionLeft"), left);
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"IDAlarm", "default.wav"},    {"WWVAlarm", "default.wav"},
        {"BackColor", "-2147483633"},  {"LocalTimeColor", "-2147483630"},
        {"LocalLabelColor", "255"},    {"UTCTimeColor", "-2147483630"},
        {"UTCLabelColor", "16711680"}, {"TimeZone", ""},
        {"mnuItemSilent", "True"},     {"mnuItemID", "True"},
        {"mnuItemWWV", "True"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(h.hasStored(QString::fromLatin1(c.key))) << c.key;
        EXPECT_EQ(h.stored(QString::fromLatin1(c.key)), QString::fromLatin1(c.text)) << c.key;
    }
    // Each key once, in the one section.
    QFile ini(h.iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Options]\n"))) << text.toStdString();
    for (const QString& k : kAllKeys)
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("^%1=").arg(k), QRegularExpression::MultilineOption)), 1)
            << k.toStdString();
}

TEST(Settings, AZoneChosenAtTheFirstStartIsWrittenAtClose) {
    Harness h;
    h.windows.scripts.push_back([](QWidget* w) {
        auto* d = static_cast<ZoneDialog*>(w);
        // A first start offers to follow the system zone, which leaves the
        // list disabled: unticked first.
        QTest::mouseClick(named<QCheckBox>(*d, "chkFollowSystemZone"), Qt::LeftButton);
        named<QComboBox>(*d, "Combo1")->setFocus();
        QTest::keyClick(named<QComboBox>(*d, "Combo1"), Qt::Key_Down); // the first entry
        QTest::keyClick(named<QComboBox>(*d, "Combo1"), Qt::Key_Down); // the second
        QTest::mouseClick(named<QPushButton>(*d, "cmdOK"), Qt::LeftButton);
    });
    MainWindow& f = h.start();
    EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("1"));
    f.close();
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("1"));
}

// What a start makes of stored texts, key by key.
TEST(Settings, StoredTextsAreReadBackByTheirRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        std::function<void(MainWindow&, Harness&)> check;
    } cases[] = {
        {"top -15 goes to 0",
         {{"PositionTop", "-15"}, {"PositionLeft", "3000"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 0);
             EXPECT_EQ(f.outerGeometry().left(), 3000);
         }},
        {"top 10080 stays",
         {{"PositionTop", "10080"}, {"PositionLeft", "0"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 10080);
             EXPECT_EQ(f.outerGeometry().left(), 0);
         }},
        {"top 11325 goes to 0, left in range stays",
         {{"PositionTop", "11325"}, {"PositionLeft", "1500"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 0);
             EXPECT_EQ(f.outerGeometry().left(), 1500);
         }},
        {"left 11325 stays",
         {{"PositionTop", "2000"}, {"PositionLeft", "11325"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 2000);
             EXPECT_EQ(f.outerGeometry().left(), 11325);
         }},
        {"left twice 11325 goes to 0",
         {{"PositionTop", "2000"}, {"PositionLeft", "22650"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 2000);
             EXPECT_EQ(f.outerGeometry().left(), 0);
         }},
        {"left abc goes to 0",
         {{"PositionTop", "2000"}, {"PositionLeft", "abc"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 2000);
             EXPECT_EQ(f.outerGeometry().left(), 0);
         }},
        {"empty texts go to 0",
         {{"PositionTop", ""}, {"PositionLeft", ""}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 0);
             EXPECT_EQ(f.outerGeometry().left(), 0);
         }},
        {"absurd numbers go to 0",
         {{"PositionTop", "1e300"}, {"PositionLeft", "-1e300"}},
         [](MainWindow& f, Harness&) {
             EXPECT_EQ(f.outerGeometry().top(), 0);
             EXPECT_EQ(f.outerGeometry().left(), 0);
         }},
        {"colours",
         {{"BackColor", "255"},
          {"LocalTimeColor", "16711680"},
          {"LocalLabelColor", "-2147483633"},
          {"UTCTimeColor", "65280.4"},
          {"UTCLabelColor", "abc"}},
         [](MainWindow& f, Harness& h) {
             EXPECT_EQ(h.model().appearance().color(Appearance::Part::Background), kRed);
             EXPECT_EQ(label(f, "lblLocalTime")->foreColor(), kBlue);
             EXPECT_EQ(label(f, "lblLocal")->foreColor(), kButtonFace);
             EXPECT_EQ(label(f, "lblUTCTime")->foreColor(), 0x0000FF00u);
             EXPECT_EQ(label(f, "lblUTC")->foreColor(), 0u); // not a number: 0, black
         }},
        {"colours that are no colours leave the defaults",
         {{"BackColor", "4294967295"}, {"LocalTimeColor", "16777216"}, {"UTCLabelColor", "-1"}},
         [](MainWindow& f, Harness& h) {
             EXPECT_EQ(h.model().appearance().color(Appearance::Part::Background), kButtonFace);
             EXPECT_EQ(label(f, "lblLocalTime")->foreColor(), kButtonText);
             EXPECT_EQ(label(f, "lblUTC")->foreColor(), kBlue);
         }},
        {"tick marks",
         {{"mnuItemSilent", "False"}, {"mnuItemID", "0"}, {"mnuItemWWV", "fALSE"}},
         [](MainWindow& f, Harness&) {
             EXPECT_FALSE(action(f, "mnuItemSilent")->isChecked());
             EXPECT_FALSE(action(f, "mnuItemID")->isChecked());
             EXPECT_FALSE(action(f, "mnuItemWWV")->isChecked());
         }},
        {"tick marks set",
         {{"mnuItemSilent", "TRUE"}, {"mnuItemID", "1"}, {"mnuItemWWV", "-1"}},
         [](MainWindow& f, Harness&) {
             EXPECT_TRUE(action(f, "mnuItemSilent")->isChecked());
             EXPECT_TRUE(action(f, "mnuItemID")->isChecked());
             EXPECT_TRUE(action(f, "mnuItemWWV")->isChecked());
         }},
        {"tick texts that mean nothing leave the marks",
         {{"mnuItemSilent", "maybe"}, {"mnuItemID", ""}},
         [](MainWindow& f, Harness&) {
             EXPECT_TRUE(action(f, "mnuItemSilent")->isChecked());
             EXPECT_TRUE(action(f, "mnuItemID")->isChecked());
         }},
        {"alarm files",
         {{"IDAlarm", "/sounds/id beep.wav"}, {"WWVAlarm", ""}},
         [](MainWindow&, Harness& h) {
             EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("/sounds/id beep.wav"));
             EXPECT_EQ(h.model().announcementSoundFile(), QStringLiteral("default.wav")); // empty counts as missing
         }},
        {"zone text kept as text",
         {{"TimeZone", "28"}},
         [](MainWindow&, Harness& h) { EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("28")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.store("TimeZone", "13");
        for (const auto& [key, text] : c.stored)
            h.store(QString::fromLatin1(key), QString::fromLatin1(text));
        MainWindow& f = h.start();
        c.check(f, h);
        // Restoring the WWV tick never starts the WWV timer.
        EXPECT_FALSE(h.model().announcement().soundTimer().isEnabled());
    }
}

TEST(Settings, PositionsWrittenAtCloseReadBackTheSame) {
    Harness h;
    h.store("TimeZone", "13");
    h.store("PositionTop", "2010");
    h.store("PositionLeft", "4500");
    MainWindow& f = h.start();
    EXPECT_EQ(f.outerGeometry().top(), 2010);
    EXPECT_EQ(f.outerGeometry().left(), 4500);
    f.close();
    EXPECT_EQ(h.stored("PositionTop"), QStringLiteral("2010"));
    EXPECT_EQ(h.stored("PositionLeft"), QStringLiteral("4500"));
}

// File > Exit writes the main settings alone: with the alarm options window
// never shown in this run, the two alarm keys stay as the file had them
// (or missing), whatever the program holds in memory.
TEST(Settings, ExitLeavesTheAlarmKeysAsTheyWere) {
    struct Case {
        const char* id;
        const char* wwv;
    } cases[] = {{"old-id.wav", "old-wwv.wav"}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "missing");
        Harness h;
        h.store("TimeZone", "13");
        if (c.id) {
            h.store("IDAlarm", c.id);
            h.store("WWVAlarm", c.wwv);
        }
        MainWindow& f = h.start();
        h.model().appearance().setColor(Appearance::Part::UtcLabel, kRed);
        h.model().setReminderSoundFile(QStringLiteral("changed-id.wav"));
        h.model().setAnnouncementSoundFile(QStringLiteral("changed-wwv.wav"));
        action(f, "mnuItemExit")->trigger();
        EXPECT_EQ(h.windows.endCount, 1);
        if (c.id) {
            EXPECT_EQ(h.stored("IDAlarm"), QString::fromLatin1(c.id));
            EXPECT_EQ(h.stored("WWVAlarm"), QString::fromLatin1(c.wwv));
        } else {
            EXPECT_FALSE(h.hasStored("IDAlarm"));
            EXPECT_FALSE(h.hasStored("WWVAlarm"));
        }
        // The main settings were written.
        EXPECT_EQ(h.stored("UTCLabelColor"), QStringLiteral("255"));
        EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
        EXPECT_EQ(h.stored("mnuItemWWV"), QStringLiteral("True"));
    }
}

TEST(Settings, CloseWritesTheAlarmFilesAndTheChangedState) {
    Harness h;
    h.store("TimeZone", "13");
    h.store("IDAlarm", "old-id.wav");
    MainWindow& f = h.start();
    h.model().setReminderSoundFile(QStringLiteral("/home/op/sounds/näher.wav"));
    h.model().appearance().setColor(Appearance::Part::Background, kLightYellow);
    action(f, "mnuItemID")->trigger(); // unticks
    f.close();
    EXPECT_EQ(h.stored("IDAlarm"), QStringLiteral("/home/op/sounds/näher.wav"));
    EXPECT_EQ(h.stored("WWVAlarm"), QStringLiteral("default.wav"));
    EXPECT_EQ(h.stored("BackColor"), QStringLiteral("12648447"));
    EXPECT_EQ(h.stored("mnuItemID"), QStringLiteral("False"));
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
}

// A window closed while minimized records where it stood before.
TEST(Settings, AWindowClosedWhileMinimizedRecordsItsLastNormalPosition) {
    Harness h;
    h.store("TimeZone", "13");
    h.store("PositionTop", "1500");
    h.store("PositionLeft", "3000");
    MainWindow& f = h.start();
    f.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(f.windowState() & Qt::WindowMinimized);
    f.close();
    EXPECT_EQ(h.stored("PositionTop"), QStringLiteral("1500"));
    EXPECT_EQ(h.stored("PositionLeft"), QStringLiteral("3000"));
}

// A settings file that cannot be read gives the defaults, the program starts
// (and, with no zone, asks for one), and closing does not crash.
TEST(Settings, AnUnreadableFileStartsWithTheDefaults) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919 + 13) % 256));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool directory;
    } cases[] = {
        {"binary", binary, false},
        {"garbage text", "[[Options\n=====\nBackColor\n\\\\\\\n[Options]]\n", false},
        {"empty", "", false},
        {"a folder in its place", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.directory)
            QDir().mkpath(h.iniPath());
        else
            writeFile(h.iniPath(), c.bytes);
        MainWindow& f = h.start();
        expectDefaults(f, h);
        EXPECT_EQ(h.windows.modalShown, std::vector<QString>{QStringLiteral("frmTZone")});
        f.close();
        // Nothing could be saved in place of a folder: the operator is told
        // first, and the program ends once the box is closed.
        if (c.directory)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("settingsNotSavedBox") && w->isVisible())
                    w->close();
        EXPECT_EQ(h.windows.endCount, 1);
        if (!c.directory) {
            // The file now holds what was written.
            EXPECT_EQ(h.stored("BackColor"), QStringLiteral("-2147483633"));
            EXPECT_EQ(h.stored("mnuItemWWV"), QStringLiteral("True"));
        } else {
            EXPECT_TRUE(QFileInfo(h.iniPath()).isDir());
        }
    }
}

// Texts the program writes come back unchanged at the next start, whatever
// characters a path holds.
TEST(Settings, AlarmPathsSurviveARestart) {
    const QString paths[] = {
        QStringLiteral("C:\\Radio\\Sounds\\id, beep.wav"),
        QStringLiteral("/home/op/näher;=[x]#1.wav"),
        QStringLiteral(" leading and trailing blanks.wav "),
        QStringLiteral("\"quoted\" 'path'.wav"),
        QStringLiteral("@Variant(bad).wav"),
    };
    for (const QString& p : paths) {
        SCOPED_TRACE(p.toStdString());
        Harness h;
        h.store("TimeZone", "13");
        MainWindow& f = h.start();
        h.model().setReminderSoundFile(p);
        h.model().setAnnouncementSoundFile(p + QStringLiteral("2"));
        f.close();
        h.restartProgram();
        h.start();
        EXPECT_EQ(h.model().reminderSoundFile(), p);
        EXPECT_EQ(h.model().announcementSoundFile(), p + QStringLiteral("2"));
    }
}

// A save point that cannot save says so once per run, in a box that blocks
// nothing (the clock goes on); the final close still ends the program, with
// no box.
TEST(Settings, ASavePointThatCannotSaveIsShownOnceInABoxThatBlocksNothing) {
    struct Case {
        const char* name;
        std::function<void(const QString& ini)> spoil;
        const char* reason;
    } cases[] = {
        {"a folder in its place",
         [](const QString& ini) {
             QFile::remove(ini);
             QDir().mkpath(ini);
         },
         "it is a folder"},
        {"a link to nothing",
         [](const QString& ini) {
             QFile::remove(ini);
             QFile::link(ini + QStringLiteral(".gone"), ini);
         },
         "which does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        c.spoil(h.iniPath());
        auto leaveAlarmSettings = [&] {
            h.windows.scripts.push_back([](QWidget* w) { named<QAction>(*w, "mnuExit")->trigger(); });
            action(f, "mnuItemAlarmSettings")->trigger();
        };
        leaveAlarmSettings();
        QList<QMessageBox*> boxes = f.findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1);
        QMessageBox* box = boxes.front();
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("Lumetick could not save its settings to ") + h.iniPath()
                                           + QStringLiteral(": ")));
        EXPECT_TRUE(box->text().contains(QLatin1String(c.reason))) << box->text().toStdString();
        const QString clockBefore = label(f, "lblLocalTime")->text();
        h.runFor(2000);
        EXPECT_NE(label(f, "lblLocalTime")->text(), clockBefore) << "the clock stood still";
        // Once per run: not again while it is open, nor after it was closed.
        leaveAlarmSettings();
        EXPECT_EQ(f.findChildren<QMessageBox*>().size(), 1);
        box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.findChildren<QMessageBox*>().isEmpty());
        leaveAlarmSettings();
        EXPECT_TRUE(f.findChildren<QMessageBox*>().isEmpty());
    }
}

namespace {
// The box that tells, at a close, that the file at `path` was not saved.
QMessageBox* unsavedBox(const QString& path) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->objectName() == QLatin1String("settingsNotSavedBox") && box->isVisible()
            && box->text().contains(path))
            return box;
    return nullptr;
}
} // namespace

// The close that saves nothing: the operator who closed the program is told
// what was not saved and where, and the program ends once the box is closed;
// a close by the system (a signal, the end of the session) says it on
// standard error only, and also ends a box left open.
TEST(Settings, ACloseThatCannotSaveTellsTheOperatorButNeverHoldsTheSystemsClose) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> close;
        bool box;
    } cases[] = {
        {"the close box", [](MainWindow& f) { f.close(); }, true},
        {"File > Exit", [](MainWindow& f) { action(f, "mnuItemExit")->trigger(); }, true},
        {"the system", [](MainWindow& f) { f.closeAtSessionEnd(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        QFile::remove(h.iniPath());
        QDir().mkpath(h.iniPath());
        c.close(f);
        QMessageBox* box = unsavedBox(h.iniPath());
        if (!c.box) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(h.windows.endCount, 1);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("Lumetick could not save its settings to ") + h.iniPath()
                                           + QStringLiteral(": it is a folder")))
            << box->text().toStdString();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(h.windows.endCount, 0) << "ended before the operator read the box";
        box->close();
        EXPECT_EQ(h.windows.endCount, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(unsavedBox(h.iniPath()), nullptr);
    }
    // The system ends the program while the box is still open.
    Harness h;
    MainWindow& f = h.startWithZone();
    QFile::remove(h.iniPath());
    QDir().mkpath(h.iniPath());
    f.close();
    ASSERT_NE(unsavedBox(h.iniPath()), nullptr);
    f.closeAtSessionEnd();
    EXPECT_EQ(h.windows.endCount, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(unsavedBox(h.iniPath()), nullptr);
}

// A Wayland compositor tells a window nothing of where it stands: a run
// there saves the position as it was stored (or none at all), whatever the
// window reads; elsewhere the window's own place is saved.
TEST(Settings, AWaylandSessionKeepsTheStoredPosition) {
    struct Case {
        const char* name;
        bool wayland;
        const char* storedTop;
        const char* storedLeft;
        const char* savedTop;
        const char* savedLeft;
    } cases[] = {
        {"Wayland, position stored", true, "1500", "2250", "1500", "2250"},
        {"Wayland, none stored", true, nullptr, nullptr, "<missing>", "<missing>"},
        {"X11, position stored", false, "1500", "2250", "4500", "3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.windows.wayland = c.wayland;
        h.store("TimeZone", "13");
        if (c.storedTop) {
            h.store("PositionTop", QString::fromLatin1(c.storedTop));
            h.store("PositionLeft", QString::fromLatin1(c.storedLeft));
        }
        MainWindow& f = h.start();
        // Where the window reads itself to be: 200, 300 pixels.
        f.move(200, 300);
        f.close();
        EXPECT_EQ(h.stored("PositionTop"), QString::fromLatin1(c.savedTop));
        EXPECT_EQ(h.stored("PositionLeft"), QString::fromLatin1(c.savedLeft));
        EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
    }
}
