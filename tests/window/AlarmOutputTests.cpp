// SPDX-License-Identifier: GPL-3.0-or-later
// Alarm Options as it says what plays and where: the file each alarm plays,
// the default one included; the output the alarms play on and the volume of
// each, shown from the settings and kept in them only once the operator
// changed them; buttons that hold their captions on one line. ctest runs
// this binary at scale 1 and again with QT_SCALE_FACTOR=2.
#include "support/TestPlatform.h"

#include "ui/AlarmOptionsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

void alarmSettings(Harness& h, std::function<void(AlarmOptionsDialog&)> script) {
    h.windows.scripts.push_back([script](QWidget* w) {
        auto* d = qobject_cast<AlarmOptionsDialog*>(w);
        ASSERT_NE(d, nullptr);
        script(*d);
    });
    action(*h.form, "mnuItemAlarmSettings")->trigger();
}

QStringList comboTexts(const QComboBox* c) {
    QStringList texts;
    for (int i = 0; i < c->count(); ++i)
        texts << c->itemText(i);
    return texts;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QList<SoundDevice> kOutputs = {
    {QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"), QStringLiteral("Built-in Audio Analog Stereo"),
     true},
    {QStringLiteral("alsa_output.usb-Burr-Brown_USB_Audio_CODEC-00.analog-stereo"),
     QStringLiteral("PCM2903B Audio CODEC Analog Stereo"), false},
};

} // namespace

// Each label names the file its alarm plays; the whole path is its tooltip.
TEST(AlarmOutput, TheLabelsNameTheFileEachAlarmPlays) {
    Harness h;
    const QString beside = h.dir.filePath(QStringLiteral("bell.ogg"));
    QFile(beside).open(QIODevice::WriteOnly);
    QTemporaryDir user;
    const QString elsewhere = user.filePath(QStringLiteral("CQ call.flac"));
    QFile(elsewhere).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        QString file;
        QString shown;
        QString tip;
    } cases[] = {
        {"the default sound", QStringLiteral("default.wav"), QStringLiteral("default.wav (built in)"),
         h.dir.filePath(QStringLiteral("default.wav"))},
        {"a bare name in the program's folder", QStringLiteral("bell.ogg"), QStringLiteral("bell.ogg"), beside},
        {"a file of the user's", elsewhere, QStringLiteral("CQ call.flac"), elsewhere},
        {"a file that is gone", user.filePath(QStringLiteral("gone.wav")), QStringLiteral("gone.wav (not found)"),
         user.filePath(QStringLiteral("gone.wav"))},
    };
    h.startWithZone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.model().setReminderSoundFile(c.file);
        h.model().setAnnouncementSoundFile(QStringLiteral("default.wav"));
        // Closed by its close box, so that each case shows a new dialog.
        alarmSettings(h, [&](AlarmOptionsDialog& d) {
            EXPECT_EQ(named<QLabel>(d, "lblID")->text(), c.shown);
            EXPECT_EQ(named<QLabel>(d, "lblID")->toolTip(), c.tip);
            EXPECT_EQ(named<QLabel>(d, "lblWWV")->text(), QStringLiteral("default.wav (built in)"));
            d.close();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every button is at least as large as its caption asks, so none wraps
// ("Test WWV" did, in a button 41 pixels wide), and the labels' texts fit
// their width.
TEST(AlarmOutput, ButtonsHoldTheirCaptionsOnOneLine) {
    Harness h;
    h.startWithZone();
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        const QList<QPushButton*> buttons = d.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 5);
        for (QPushButton* b : buttons) {
            SCOPED_TRACE(b->objectName().toStdString());
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
            const int caption = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
            EXPECT_GE(contents.width(), caption) << "the caption wraps";
            EXPECT_GE(b->width(), b->sizeHint().width());
            EXPECT_GE(b->height(), b->sizeHint().height());
        }
        auto* l = named<QLabel>(d, "Label1");
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
        // The window fits its contents and cannot be resized.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_GE(d.width(), d.sizeHint().width());
    });
}

// The outputs come from the sound server, the system's default first; with
// nothing changed, closing writes the file back byte for byte.
TEST(AlarmOutput, TheOutputsAreListedAndNothingChangedWritesNothingNew) {
    Harness h;
    h.sound.devices = kOutputs;
    h.store(QStringLiteral("IDAlarm"), QStringLiteral("default.wav"));
    h.store(QStringLiteral("WWVAlarm"), QStringLiteral("default.wav"));
    h.store(QStringLiteral("TimeZone"), QStringLiteral("13"));
    const QByteArray before = fileBytes(h.iniPath());
    ASSERT_FALSE(before.isEmpty());
    h.start();
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        auto* devices = named<QComboBox>(d, "cboDevice");
        EXPECT_EQ(comboTexts(devices),
                  (QStringList{QStringLiteral("system default"), kOutputs[0].description, kOutputs[1].description}));
        EXPECT_EQ(devices->currentIndex(), 0);
        EXPECT_EQ(devices->itemData(2, Qt::ToolTipRole).toString(), kOutputs[1].name);
        EXPECT_EQ(named<QSpinBox>(d, "spnIDVolume")->value(), 100);
        EXPECT_EQ(named<QSpinBox>(d, "spnWWVVolume")->value(), 100);
        EXPECT_EQ(named<QSpinBox>(d, "spnIDVolume")->suffix(), QStringLiteral(" %"));
        named<QAction>(d, "mnuExit")->trigger();
    });
    EXPECT_EQ(h.sound.listCalls, 1);
    EXPECT_EQ(fileBytes(h.iniPath()), before);
    for (const char* key : {"AlarmDevice", "IDAlarmVolume", "WWVAlarmVolume"})
        EXPECT_FALSE(h.hasStored(QString::fromLatin1(key))) << key;
}

// An output and a volume chosen are kept, each on its own key and only
// those changed; the next run shows them, and the test buttons and the
// alarms themselves play there, each alarm at its own volume.
TEST(AlarmOutput, AChosenOutputAndVolumeAreKeptAndUsed) {
    Harness h;
    h.sound.devices = kOutputs;
    h.startWithZone();
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        auto* devices = named<QComboBox>(d, "cboDevice");
        devices->setFocus();
        // The operator picks the USB output from the list.
        QTest::keyClick(devices, Qt::Key_End);
        EXPECT_EQ(devices->currentIndex(), 2);
        // And sets the ID reminder to half its level by the spin box; the
        // slider follows.
        auto* spin = named<QSpinBox>(d, "spnIDVolume");
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("50"));
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_EQ(named<QSlider>(d, "sldIDVolume")->value(), 50);
        named<QAction>(d, "mnuExit")->trigger();
    });
    EXPECT_EQ(h.stored(QStringLiteral("AlarmDevice")), kOutputs[1].name);
    EXPECT_EQ(h.stored(QStringLiteral("IDAlarmVolume")), QStringLiteral("50"));
    EXPECT_FALSE(h.hasStored(QStringLiteral("WWVAlarmVolume")));

    h.restartProgram();
    h.start();
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        EXPECT_EQ(named<QComboBox>(d, "cboDevice")->currentText(), kOutputs[1].description);
        EXPECT_EQ(named<QSpinBox>(d, "spnIDVolume")->value(), 50);
        EXPECT_EQ(named<QSlider>(d, "sldWWVVolume")->value(), 100);
        QTest::mouseClick(named<QPushButton>(d, "cmdTestID"), Qt::LeftButton);
        h.runFor(h.sound.lengthMs + 10);
        QTest::mouseClick(named<QPushButton>(d, "cmdTestWWV"), Qt::LeftButton);
        h.runFor(h.sound.lengthMs + 10);
    });
    // The hourly announcement at 10:16:59.
    h.runUntil(QTime(10, 17, 5));
    ASSERT_EQ(h.sound.played.size(), 3u);
    const struct {
        const char* what;
        int volume;
    } expected[] = {{"Test ID", 50}, {"Test WWV", 100}, {"the announcement", 100}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(h.sound.played[i].device, kOutputs[1].name);
        EXPECT_EQ(h.sound.played[i].volume, expected[i].volume);
    }
}

// A chosen output that is not plugged in stays chosen and is shown as
// such; the list filled while the dialog opens is no change of the
// operator's.
TEST(AlarmOutput, AnOutputNotConnectedStaysChosen) {
    Harness h;
    h.sound.devices = {kOutputs[0]};
    h.store(QStringLiteral("AlarmDevice"), kOutputs[1].name);
    h.startWithZone();
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        auto* devices = named<QComboBox>(d, "cboDevice");
        EXPECT_EQ(comboTexts(devices), (QStringList{QStringLiteral("system default"), kOutputs[0].description,
                                                    kOutputs[1].name + QStringLiteral(" (not connected)")}));
        EXPECT_EQ(devices->currentIndex(), 2);
    });
    EXPECT_EQ(h.model().soundOutput().deviceName(), kOutputs[1].name);
    // Back to the default by the operator's choice: kept as such.
    alarmSettings(h, [&](AlarmOptionsDialog& d) {
        auto* devices = named<QComboBox>(d, "cboDevice");
        devices->setFocus();
        QTest::keyClick(devices, Qt::Key_Home);
        named<QAction>(d, "mnuExit")->trigger();
    });
    EXPECT_EQ(h.stored(QStringLiteral("AlarmDevice")), QString());
    EXPECT_TRUE(h.hasStored(QStringLiteral("AlarmDevice")));
}

// What a start makes of the stored output and volumes: a value that is not
// one is left aside (the default holds) and is not written back.
TEST(AlarmOutput, StoredValuesAreReadByTheirRules) {
    struct Case {
        const char* key;
        const char* text;
        QString device;
        int reminder;
        int announcement;
        // What the close writes back: the value read, or the text as it was.
        const char* written;
    } cases[] = {
        {"IDAlarmVolume", "50", {}, 50, 100, "50"},
        {"IDAlarmVolume", " 7 ", {}, 7, 100, "7"},
        {"IDAlarmVolume", "0", {}, 0, 100, "0"},
        {"WWVAlarmVolume", "100", {}, 100, 100, "100"},
        {"WWVAlarmVolume", "101", {}, 100, 100, "101"},
        {"WWVAlarmVolume", "-1", {}, 100, 100, "-1"},
        {"WWVAlarmVolume", "loud", {}, 100, 100, "loud"},
        {"WWVAlarmVolume", "25", {}, 100, 25, "25"},
        {"AlarmDevice", "alsa_output.usb", QStringLiteral("alsa_output.usb"), 100, 100, "alsa_output.usb"},
        {"AlarmDevice", "two words", {}, 100, 100, "two words"},
        {"AlarmDevice", "", {}, 100, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        Harness h;
        h.store(QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        MainWindow& f = h.startWithZone();
        EXPECT_EQ(h.model().soundOutput().deviceName(), c.device);
        EXPECT_EQ(h.model().alarmVolume(AlarmKind::Reminder), c.reminder);
        EXPECT_EQ(h.model().alarmVolume(AlarmKind::Announcement), c.announcement);
        f.close();
        EXPECT_EQ(h.stored(QString::fromLatin1(c.key)), QString::fromLatin1(c.written));
    }
}
