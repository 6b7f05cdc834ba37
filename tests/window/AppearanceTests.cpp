// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's colours, background picture and the defaults command.
#include "support/TestPlatform.h"

#include "ui/ClickLabel.h"
#include "ui/Colors.h"

#include <QAction>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
// The five colour commands and the colour each one sets.
struct ColorCommand {
    // The label SCOPED_TRACE shows when a check inside the loop fails.
    const char* name;
    // The object name of the main window's QAction that the test triggers for this command.
    const char* item;
    // Reads back the colour this command's target now has: from the model for the background, and
    // from a label's foreground for the other four.
    OleColor (*read)(MainWindow&, ClockModel&);
};

// The order here matches kFirstStartColors and the expected vector's indexes, so entry i of each
// refers to the same target; reordering one without the others breaks every whole-vector
// comparison.
const ColorCommand kColorCommands[] = {
    {"mnuItemBackColor", "mnuItemBackColor",
     [](MainWindow&, ClockModel& m) { return m.appearance().color(Appearance::Part::Background); }},
    {"mnuItemLocalColor", "mnuItemLocalColor",
     [](MainWindow& f, ClockModel&) { return label(f, "lblLocalTime")->foreColor(); }},
    {"mnuLocalTimeLabel", "mnuLocalTimeLabel",
     [](MainWindow& f, ClockModel&) { return label(f, "lblLocal")->foreColor(); }},
    {"mnuItemUTCColor", "mnuItemUTCColor",
     [](MainWindow& f, ClockModel&) { return label(f, "lblUTCTime")->foreColor(); }},
    {"mnuUTCTimeLabel", "mnuUTCTimeLabel", [](MainWindow& f, ClockModel&) { return label(f, "lblUTC")->foreColor(); }},
};

// Collects the current colours in table order, so comparing whole vectors catches a command that
// changed any target other than its own.
std::vector<OleColor> allColors(MainWindow& f, ClockModel& m) {
    std::vector<OleColor> out;
    for (const ColorCommand& c : kColorCommands)
        out.push_back(c.read(f, m));
    return out;
}

// First-start colours in table order: background, local time, local label, UTC time and UTC label.
// The local label starts red and the UTC label blue.
const std::vector<OleColor> kFirstStartColors = {kButtonFace, kButtonText, kRed, kButtonText, kBlue};

// An accepted answer carries either a colour or a file name; the harness's dialogs take the queued
// answers one per dialog opened, in order.
DialogAnswer color(OleColor c) { return DialogAnswer{true, c, {}}; }
DialogAnswer file(const QString& name) { return DialogAnswer{true, 0, name}; }
// A declined dialog, as when the user presses Cancel.
DialogAnswer cancel() { return DialogAnswer{false, 0, {}}; }

// EXPECT_TRUE is used because gtest's ASSERT macros return void and cannot sit in a function that
// returns a value. Quality 100 keeps JPEG loss small, though the JPG case still needs a tolerance.
QString writePicture(const QString& path, QSize size, QColor fill, const char* format) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    EXPECT_TRUE(img.save(path, format, 100));
    return path;
}

// Compares red, green and blue separately and ignores alpha. With tolerance 12, (200,30,200)
// matches (190,40,212) but not (186,30,200).
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

// Each command recolours its own target and nothing else; the dialog opens
// with option flag 1 on the colour it reported last, whichever command that was.
TEST(Appearance, EachColourCommandSetsOnlyItsTarget) {
    Harness h;
    MainWindow& f = h.startWithZone();
    // The colour the dialog is expected to open on; 0 before any colour has been reported.
    OleColor held = 0;
    std::vector<OleColor> expected = kFirstStartColors;
    // Checks the starting point, so any later mismatch comes from the commands rather than from
    // the start-up colours.
    ASSERT_EQ(allColors(f, h.model()), expected);
    for (size_t i = 0; i < std::size(kColorCommands); ++i) {
        const ColorCommand& c = kColorCommands[i];
        SCOPED_TRACE(c.name);
        // A distinct colour for each command: i = 0 gives (10, 200, 60) and i = 4 gives (170, 80,
        // 160), with every channel inside 0..255.
        const OleColor picked = rgbColor(int(10 + 40 * i), int(200 - 30 * i), int(60 + 25 * i));
        // Exactly one answer, taken by this command's colour dialog.
        h.dialogs.answers = {color(picked)};
        action(f, c.item)->trigger();
        // The dialog opens on the colour picked by the previous command, whichever target that
        // was, not on this target's current colour.
        EXPECT_EQ(h.dialogs.lastInitialColor, held);
        // Only slot i changes; the other four must still hold what they held.
        expected[i] = picked;
        EXPECT_EQ(allColors(f, h.model()), expected);
        held = picked;
    }
    // One dialog per command and no more.
    EXPECT_EQ(h.dialogs.log.size(), std::size(kColorCommands));
    // The colours are painted: the window's surface and the label texts.
    EXPECT_EQ(label(f, "lblLocal")->palette().color(QPalette::WindowText), toQColor(expected[2], QPalette()));
    // Nothing is written before a save point.
    for (const char* key : {"BackColor", "LocalTimeColor", "LocalLabelColor", "UTCTimeColor", "UTCLabelColor"})
        EXPECT_FALSE(h.hasStored(QString::fromLatin1(key))) << key;
}

// A cancelled colour dialog leaves every colour, and the colour the dialog
// holds, as they were.
TEST(Appearance, ACancelledColourDialogChangesNothing) {
    Harness h;
    MainWindow& f = h.startWithZone();
    // A first pick, so the dialog holds a known colour before the cancels.
    h.dialogs.answers = {color(0x00123456)};
    action(f, "mnuItemBackColor")->trigger();
    // Snapshot taken after that pick; every cancel must leave exactly this.
    const std::vector<OleColor> before = allColors(f, h.model());
    for (const ColorCommand& c : kColorCommands) {
        SCOPED_TRACE(c.name);
        h.dialogs.answers = {cancel()};
        action(f, c.item)->trigger();
        EXPECT_EQ(allColors(f, h.model()), before);
        // The held colour stays the one from the accepted pick through all five cancels.
        EXPECT_EQ(h.dialogs.lastInitialColor, 0x00123456u);
    }
}

// The picture lies at its own size in the top-left corner, over the
// background colour and under the controls; the colour shows to its right
// and below it.
TEST(Appearance, BackgroundPictureIsDrawnAtItsOwnSizeFromTheTopLeft) {
    struct Case {
        const char* format;
        int tolerance;
    } cases[] = {{"BMP", 0}, {"JPG", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A fresh harness for each format, so the second case does not start with the first case's
        // picture.
        Harness h;
        MainWindow& f = h.startWithZone();
        const OleColor background = rgbColor(0, 160, 0);
        // The background colour differs from the picture colour, so each probe shows which of the
        // two was painted there.
        h.model().appearance().setColor(Appearance::Part::Background, background);
        const QColor pictureColor(200, 30, 200);
        const QString path =
            writePicture(h.dir.filePath(QStringLiteral("pic.") + QString::fromLatin1(c.format).toLower()),
                         QSize(30, 34), pictureColor, c.format);
        h.dialogs.answers = {file(path)};
        action(f, "mnuBackPicture")->trigger();
        // The chooser is logged as "open:" followed by the filter text it was given.
        EXPECT_EQ(h.dialogs.log.back(), QStringLiteral("open:Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif"));
        // The loaded picture keeps the file's own size, so nothing scaled it.
        EXPECT_EQ(f.backgroundPicture().size(), QSize(30, 34));

        // The surface must be taller than 44 and wider than 60 pixels, or the outer probes at y =
        // 42 and x = 55 would fall outside the grab.
        ASSERT_GT(surfaceOf(f)->height(), 44);
        ASSERT_GT(surfaceOf(f)->width(), 60);
        // The grab renders the surface as painted, with picture, background and child controls
        // together.
        const QImage shot = surfaceOf(f)->grab().toImage();
        // Below the row of clock labels, which end at 17 pixels.
        struct Probe {
            QPoint at;
            QColor expected;
        } probes[] = {
            {{1, 20}, pictureColor},       {{29, 33}, pictureColor},      {{15, 25}, pictureColor},
            {{30, 25}, QColor(0, 160, 0)}, {{55, 25}, QColor(0, 160, 0)}, {{15, 34}, QColor(0, 160, 0)},
            {{15, 42}, QColor(0, 160, 0)},
        };
        // The picture covers x 0..29 and y 0..33. So (29, 33) is its last pixel, while (30, 25)
        // and (15, 34) are the first background pixels just past its right and bottom edges.
        for (const Probe& p : probes) {
            const QColor got = shot.pixelColor(p.at);
            // The failure message names the probe point and the colour found there.
            EXPECT_TRUE(near(got, p.expected, c.tolerance))
                << p.at.x() << "," << p.at.y() << " is " << got.name().toStdString();
        }
    }
}

TEST(Appearance, GifPicturesLoad) {
    // A 2 x 1 GIF: a red pixel, then a blue one.
    static const unsigned char gif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
        0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0A, 0x00, 0x3B,
    };
    Harness h;
    MainWindow& f = h.startWithZone();
    const QString path = h.dir.filePath(QStringLiteral("pic.gif"));
    // The raw bytes go to a file, so the picture command loads them through the same file route as
    // any other picture.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(gif), sizeof gif);
    out.close();
    h.dialogs.answers = {file(path)};
    action(f, "mnuBackPicture")->trigger();
    const QImage img = f.backgroundPicture().toImage();
    ASSERT_EQ(img.size(), QSize(2, 1));
    // GIF is palette-based and lossless, so colours are compared exactly rather than with near.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(1, 0), QColor(0, 0, 255));
}

// A cancel, or a file that is not a picture, keeps the picture as it was.
TEST(Appearance, ThePictureStaysWhenNoNewOneCanBeLoaded) {
    struct Case {
        const char* name;
        // The answer takes the harness because two cases create or name files in that harness's
        // temporary folder.
        std::function<DialogAnswer(Harness&)> answer;
    } cases[] = {
        {"cancel", [](Harness&) { return cancel(); }},
        {"not a picture",
         [](Harness& h) {
             // A file with a picture extension whose content no picture decoder accepts.
             const QString p = h.dir.filePath(QStringLiteral("fake.bmp"));
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("BM this is no bitmap at all");
             return file(p);
         }},
        {"missing file", [](Harness& h) { return file(h.dir.filePath(QStringLiteral("gone.jpg"))); }},
        {"empty name", [](Harness&) { return file(QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own harness and first loads a real 8 x 8 picture, so there is a
        // picture to keep.
        Harness h;
        MainWindow& f = h.startWithZone();
        const QString path = writePicture(h.dir.filePath(QStringLiteral("pic.bmp")), QSize(8, 8), Qt::red, "BMP");
        h.dialogs.answers = {file(path)};
        action(f, "mnuBackPicture")->trigger();
        ASSERT_FALSE(f.backgroundPicture().isNull());
        // An unchanged cache key after the second command means the same pixmap is still held.
        const qint64 key = f.backgroundPicture().cacheKey();
        h.dialogs.answers = {c.answer(h)};
        action(f, "mnuBackPicture")->trigger();
        EXPECT_EQ(f.backgroundPicture().cacheKey(), key);
        // No failed load ends the program.
        EXPECT_EQ(h.windows.endCount, 0);
    }
}

// The defaults command brings back the first-start look and alarms, ticks
// the three options without running their commands (tmrWWV keeps its
// state), and writes nothing.
TEST(Appearance, DefaultsRestoreTheFirstStartLook) {
    struct Case {
        const char* name;
        // Whether the WWV timer runs when the defaults command is given; the command must leave it
        // that way in both cases.
        bool wwvTimerRunning;
    } cases[] = {{"tmrWWV off", false}, {"tmrWWV on", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone(6);
        // Five answers, taken in order by the five colour commands in the next loop.
        h.dialogs.answers = {color(0x00010203), color(0x00040506), color(0x00070809), color(0x000A0B0C),
                             color(0x000D0E0F)};
        for (const ColorCommand& cc : kColorCommands)
            action(f, cc.item)->trigger();
        const QString pic = writePicture(h.dir.filePath(QStringLiteral("p.bmp")), QSize(5, 5), Qt::red, "BMP");
        h.dialogs.answers = {file(pic)};
        action(f, "mnuBackPicture")->trigger();
        ASSERT_FALSE(f.backgroundPicture().isNull());
        // Triggering toggles each option; after the defaults command all three must be ticked
        // again.
        action(f, "mnuItemSilent")->trigger();
        action(f, "mnuItemID")->trigger();
        action(f, "mnuItemWWV")->trigger(); // unticked: tmrWWV off
        if (c.wwvTimerRunning)
            action(f, "mnuItemWWV")->trigger(); // ticked again: tmrWWV on
        // Confirms the setup: the timer's state follows the last mnuItemWWV trigger.
        ASSERT_EQ(h.model().announcement().soundTimer().isEnabled(), c.wwvTimerRunning);
        h.model().setReminderSoundFile(QStringLiteral("/s/id.wav"));
        h.model().setAnnouncementSoundFile(QStringLiteral("/s/wwv.wav"));
        // Toggling the reminder starts its timer and sets the status label; both are expected to
        // survive the defaults command.
        h.model().reminder().toggle();
        action(f, "mnuItemHideMenus")->trigger();
        // These values are taken before the command, to show that it leaves the zone and the
        // window's left edge alone.
        const QString zone = h.model().zone().timeZoneText();
        const double left = f.outerGeometry().left();

        action(f, "mnuItemDefaults")->trigger();

        EXPECT_EQ(allColors(f, h.model()), kFirstStartColors);
        EXPECT_TRUE(f.backgroundPicture().isNull());
        EXPECT_TRUE(action(f, "mnuItemSilent")->isChecked());
        EXPECT_TRUE(action(f, "mnuItemID")->isChecked());
        EXPECT_TRUE(action(f, "mnuItemWWV")->isChecked());
        // The defaults command ticks mnuItemWWV directly, so the timer keeps whatever state it had
        // before in either case.
        EXPECT_EQ(h.model().announcement().soundTimer().isEnabled(), c.wwvTimerRunning);
        // Both alarm files go back to the default sound.
        EXPECT_EQ(h.model().reminderSoundFile(), QStringLiteral("default.wav"));
        EXPECT_EQ(h.model().announcementSoundFile(), QStringLiteral("default.wav"));
        // What the command leaves alone.
        EXPECT_EQ(h.model().zone().timeZoneText(), zone);
        EXPECT_EQ(f.outerGeometry().left(), left);
        EXPECT_EQ(f.outerGeometry().height(), 800);
        EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
        EXPECT_TRUE(h.model().reminder().timer().isEnabled());
        // Nothing written: only the zone stored before the start is there.
        for (const char* key : {"BackColor", "IDAlarm", "WWVAlarm", "mnuItemSilent", "mnuItemWWV"})
            EXPECT_FALSE(h.hasStored(QString::fromLatin1(key))) << key;
        // The surface paints the button-face colour again, with no picture.
        const QImage shot = surfaceOf(f)->grab().toImage();
        // Pixel (2, 2) lies where the 5 x 5 picture was drawn, so finding the button-face colour
        // there shows the picture is gone.
        EXPECT_EQ(shot.pixelColor(2, 2), toQColor(kButtonFace, f.palette()));
    }
}
