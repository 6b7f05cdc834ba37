// SPDX-License-Identifier: GPL-3.0-or-later
// Text that reads in every window, in a light and a dark theme: contrast
// ratios (WCAG relative luminance) computed from the palette and measured in
// pictures of the windows; the program's own colours drawn in a readable
// shade while the stored values stay as they are; the keys of the dialogs.
#include "support/TestPlatform.h"

#include "model/Appearance.h"
#include "model/OnAir.h"
#include "ui/AboutDialog.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/Colors.h"
#include "ui/HelpViewer.h"
#include "ui/ReadMeViewer.h"
#include "ui/TransmitDialog.h"
#include "ui/ZoneDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextBrowser>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

using namespace lumetick;
using namespace lumetick::test;

namespace {

std::string name(const QColor& c) { return c.name().toStdString(); }

// The dark palette that goes with the Fusion style, as dark desktops set it.
QPalette darkPalette() {
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(240, 240, 240);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(25, 25, 25));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(90, 90, 90));
    p.setColor(QPalette::Midlight, QColor(70, 70, 70));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(30, 30, 30));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(90, 160, 240));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, base);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return p;
}

// A theme for the length of a test: the Fusion style with a palette, and
// text drawn without smoothing, so that every pixel of a glyph has the
// text's own colour and a picture of a window shows the colours drawn.
class Theme {
public:
    Theme(const char* name, const QPalette& palette) : name_(name) {
        oldStyle_ = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(palette);
        QFont f = oldFont_;
        f.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(f);
    }
    ~Theme() {
        QApplication::setFont(oldFont_);
        QApplication::setPalette(oldPalette_);
        QApplication::setStyle(QStyleFactory::create(oldStyle_));
    }
    const char* name() const { return name_; }

private:
    const char* name_;
    QString oldStyle_;
    QPalette oldPalette_ = QApplication::palette();
    QFont oldFont_ = QApplication::font();
};

// The platform's own palette, light here; read before any Theme changes it.
QPalette lightPalette() {
    static const QPalette p = QApplication::palette();
    return p;
}

struct ThemeCase {
    const char* name;
    QPalette palette;
};
std::vector<ThemeCase> themes() { return {{"light", lightPalette()}, {"dark", darkPalette()}}; }

// The colours of text drawn in `area` of a picture of its window, inside
// the control's frame or outline: the colour that most of the area has (a
// gradient's shades counted as one) is the background; the text's is the
// one that stands out most against it.
struct Drawn {
    QColor text;
    QColor background;
    double ratio = 0;
};
Drawn measure(const QImage& shot, QRect area) {
    if (area.width() > 12 && area.height() > 12)
        area.adjust(3, 3, -3, -3);
    QHash<QRgb, int> shades;
    QHash<QRgb, QRgb> example;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            const QRgb shade = c & 0xF0F0F0u;
            ++shades[shade];
            example.insert(shade, c);
        }
    Drawn d;
    int most = 0;
    QRgb common = 0;
    for (auto it = shades.cbegin(); it != shades.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    d.background = QColor::fromRgb(example.value(common));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = QColor::fromRgb(shot.pixel(x, y));
            const double r = contrastRatio(c, d.background);
            if (r > d.ratio) {
                d.ratio = r;
                d.text = c;
            }
        }
    return d;
}

// The controls of a window that show text to read (disabled ones aside: a
// greyed control is meant to stand back).
QList<QWidget*> textControls(QWidget& window) {
    QList<QWidget*> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || !w->isVisibleTo(&window) || !w->isEnabled() || w->width() < 4 || w->height() < 4)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
            out << w;
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
            out << w;
        else if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->text().isEmpty())
            out << w;
        else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextBrowser*>(w))
            out << static_cast<QAbstractScrollArea*>(w)->viewport();
    }
    return out;
}

// Every text control of `window`, measured in a picture of the window, reads
// at 4.5:1 at least. Returns how many were measured.
int expectReadable(QWidget& window) {
    window.repaint();
    const QImage shot = window.grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    int measured = 0;
    if (qEnvironmentVariableIsSet("LOOK_SHOTS"))
        shot.save(qEnvironmentVariable("LOOK_SHOTS") + QLatin1Char('/') + window.objectName() + QStringLiteral(".png"));
    for (QWidget* w : textControls(window)) {
        // The part of the control that shows in the window.
        const QRect seen = w->visibleRegion().boundingRect();
        if (seen.isEmpty())
            continue;
        const QRect r(w->mapTo(&window, seen.topLeft()) * ratio, seen.size() * ratio);
        const Drawn d = measure(shot, r.intersected(shot.rect()));
        EXPECT_GE(d.ratio, kTextContrast) << window.objectName().toStdString() << " " << w->objectName().toStdString()
                                         << " " << w->metaObject()->className() << ": " << name(d.text) << " on "
                                         << name(d.background);
        ++measured;
    }
    return measured;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `check` on each window of the program, shown as the user sees it.
void forEveryWindow(Harness& h, MainWindow& f, const std::function<void(QWidget&)>& check) {
    h.runFor(1000);
    check(f);
    for (const char* command : {"mnuItemAbout", "mnuItemAlarmSettings", "mnuItemTimeZone", "mnuItemTransmit"}) {
        SCOPED_TRACE(command);
        bool shown = false;
        h.windows.scripts.push_back([&](QWidget* d) {
            shown = true;
            QCoreApplication::processEvents();
            check(*d);
        });
        action(f, command)->trigger();
        EXPECT_TRUE(shown);
    }
    writeFile(h.dir.filePath(QStringLiteral("ReadMe.txt")), "Lumetick\r\nA clock for the shack.\r\n");
    action(f, "mnuReadMe")->trigger();
    if (auto* v = f.findChild<ReadMeViewer*>()) {
        check(*v);
        v->close();
    } else {
        ADD_FAILURE() << "no ReadMe viewer";
    }
    writeFile(h.dir.filePath(QStringLiteral("Lumetick.hlp")),
              "<html><body><h1>Lumetick</h1><p>Using the clock.</p></body></html>");
    if (HelpViewer* v = HelpViewer::showHelpFile(&f, h.dir.filePath(QStringLiteral("Lumetick.hlp")))) {
        check(*v);
        v->close();
    }
}

const QDateTime kWinterBerlin(QDate(2026, 12, 12), QTime(10, 0, 0), QTimeZone("Europe/Berlin"));

} // namespace

// Ratios as WCAG computes them, and the figures of the faults seen: the
// default red on the light grey window and the blue on a dark one.
TEST(Contrast, RatiosOfKnownColours) {
    struct Case {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::white, 1.0},
        {QColor(255, 0, 0), QColor(239, 239, 239), 3.48},
        {QColor(0, 0, 255), QColor(53, 53, 53), 1.43},
        {QColor(255, 0, 0), QColor(53, 53, 53), 3.07},
        {QColor(0, 0, 255), QColor(239, 239, 239), 7.47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.a) + " on " + name(c.b));
        EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_DOUBLE_EQ(contrastRatio(c.a, c.b), contrastRatio(c.b, c.a));
    }
}

// A shade that reads keeps the colour's hue and saturation and moves its
// lightness no further than needed; a colour that reads already is kept.
TEST(Contrast, ReadableShadeKeepsTheHue) {
    const QColor backgrounds[] = {QColor(239, 239, 239), QColor(53, 53, 53), Qt::black, Qt::white,
                                  QColor(119, 119, 119), QColor(0, 0, 128), QColor(255, 255, 0)};
    const QColor texts[] = {QColor(255, 0, 0), QColor(0, 0, 255), Qt::black, QColor(0, 128, 0)};
    for (const QColor& bg : backgrounds)
        for (const QColor& fg : texts) {
            SCOPED_TRACE(name(fg) + " on " + name(bg));
            const QColor shade = readableShade(fg, bg);
            EXPECT_GE(contrastRatio(shade, bg), kTextContrast) << name(shade);
            if (contrastRatio(fg, bg) >= kTextContrast) {
                EXPECT_EQ(shade, fg);
                continue;
            }
            if (shade != Qt::black && shade != Qt::white && fg.hslSaturation() > 0) {
                EXPECT_NEAR(shade.hslHue(), fg.hslHue(), 2) << name(shade);
                EXPECT_NEAR(shade.hslSaturation(), fg.hslSaturation(), 3) << name(shade);
            }
            // One step less in the same direction would not read.
            const QColor hsl = shade.toHsl();
            const int back = hsl.lightness() > fg.toHsl().lightness() ? -2 : 2;
            const QColor nearer = QColor::fromHsl(fg.toHsl().hslHue(), fg.toHsl().hslSaturation(),
                                                  std::clamp(hsl.lightness() + back, 0, 255));
            if (nearer.lightness() != fg.lightness()) {
                EXPECT_LT(contrastRatio(nearer, bg), kTextContrast) << "a nearer shade " << name(nearer) << " reads";
            }
        }
}

// The main window in its first-start colours: the captions and clocks read in
// either theme, and the stored colours are still the program's numbers; a
// colour the user picked is drawn exactly as picked.
TEST(Contrast, MainWindowColoursAreDrawnReadableAndStoredAsTheyAre) {
    for (const ThemeCase& t : themes()) {
        SCOPED_TRACE(t.name);
        const Theme theme(t.name, t.palette);
        Harness h;
        MainWindow& f = h.startWithZone();
        h.runFor(1000);
        const QColor background = toQColor(kButtonFace, QApplication::palette());
        for (const char* caption : {"lblLocal", "lblUTC", "lblLocalTime", "lblUTCTime"}) {
            SCOPED_TRACE(caption);
            const QColor drawn = label(f, caption)->palette().color(QPalette::WindowText);
            EXPECT_GE(contrastRatio(drawn, background), kTextContrast) << name(drawn) << " on " << name(background);
        }
        EXPECT_EQ(label(f, "lblLocal")->foreColor(), kRed);
        EXPECT_EQ(label(f, "lblUTC")->foreColor(), kBlue);
        EXPECT_GE(expectReadable(f), 4) << "the two clocks and their captions";
        f.close();
        EXPECT_EQ(h.stored("LocalLabelColor"), QStringLiteral("255"));
        EXPECT_EQ(h.stored("UTCLabelColor"), QStringLiteral("16711680"));

        // Yellow picked for "Local", on the grey window: drawn as picked.
        h.restartProgram();
        h.store("LocalLabelColor", QString::number(rgbColor(255, 255, 0)));
        MainWindow& g = h.startWithZone();
        EXPECT_EQ(label(g, "lblLocal")->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    }
}

// The program's red caption on a background the user picked: a shade of red
// that reads against that background.
TEST(Contrast, DefaultCaptionOnAPickedBackground) {
    const Theme theme("light", lightPalette());
    Harness h;
    h.store("BackColor", QString::number(rgbColor(0, 0, 0)));
    MainWindow& f = h.startWithZone();
    h.runFor(1000);
    const QColor drawn = label(f, "lblLocal")->palette().color(QPalette::WindowText);
    EXPECT_GE(contrastRatio(drawn, Qt::black), kTextContrast) << name(drawn);
    EXPECT_EQ(drawn.hslHue(), 0) << name(drawn);
    EXPECT_GE(expectReadable(f), 4);
}

// Every window, light and dark, measured in pictures of the windows, and the
// zone dialog both with a zone of the list and following the system zone.
TEST(Contrast, EveryWindowReadsInLightAndDarkThemes) {
    for (const ThemeCase& t : themes()) {
        SCOPED_TRACE(t.name);
        const Theme theme(t.name, t.palette);
        {
            Harness h(kWinterBerlin);
            MainWindow& f = h.startWithZone(14);
            QStringList seen;
            forEveryWindow(h, f, [&](QWidget& w) {
                seen << w.objectName();
                EXPECT_GT(expectReadable(w), 0) << w.objectName().toStdString();
            });
            EXPECT_EQ(seen, (QStringList{"Form1", "FormAbout", "frmAlarmOpts", "frmTZone", "frmTransmit", "frmHelp",
                                         "HelpViewer"}));
        }
        {
            Harness h(kWinterBerlin);
            h.store("FollowSystemZone", "True");
            MainWindow& f = h.start();
            h.windows.scripts.push_back([&](QWidget* d) {
                QCoreApplication::processEvents();
                EXPECT_GE(expectReadable(*d), 4);
            });
            action(f, "mnuItemTimeZone")->trigger();
        }
    }
}

// The desktop switches from a light to a dark theme while the program runs:
// the windows that are open redraw their text in shades that read on the new
// background.
TEST(Contrast, TheThemeChangesWhileRunning) {
    Harness h(kWinterBerlin);
    MainWindow& f = h.startWithZone(14);
    h.runFor(1000);
    EXPECT_GE(expectReadable(f), 4);
    h.windows.scripts.push_back([&](QWidget* d) {
        QCoreApplication::processEvents();
        EXPECT_GE(expectReadable(*d), 3);
        const Theme dark("dark", darkPalette());
        QCoreApplication::processEvents();
        EXPECT_GE(expectReadable(*d), 3) << "in the dark theme";
        EXPECT_GE(expectReadable(f), 4) << "in the dark theme";
        const QColor drawn = label(f, "lblUTC")->palette().color(QPalette::WindowText);
        EXPECT_GE(contrastRatio(drawn, QApplication::palette().color(QPalette::Button)), kTextContrast) << name(drawn);
    });
    action(f, "mnuItemTimeZone")->trigger();
    EXPECT_EQ(h.windows.modalShown.size(), 1u);
}

// ---- the zone dialog says what is ----

// Following the system zone: the list is disabled and says so, and the
// description box names the followed zone and its offset, and nothing else.
TEST(ZoneDialogLook, FollowingShowsTheFollowedZoneOnly) {
    Harness h(kWinterBerlin);
    h.store("FollowSystemZone", "True");
    h.store("TimeZone", "13");
    MainWindow& f = h.start();
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        checked = true;
        auto& d = *static_cast<ZoneDialog*>(w);
        auto* combo = named<QComboBox>(d, "Combo1");
        auto* box = named<QLabel>(d, "lblTimeCalc");
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_EQ(combo->currentText(), QStringLiteral("Following the system time zone"));
        EXPECT_EQ(box->text(), QStringLiteral("Europe/Berlin\nUTC+1:00 (CET)"));
        EXPECT_FALSE(box->text().contains(QStringLiteral("Hours"))) << "one thing said, not two";
        EXPECT_EQ(box->frameShape(), QFrame::Box);
        const QFontMetrics fm(box->font());
        EXPECT_GE(box->contentsRect().height(), 2 * fm.height()) << "both lines fit the box";
        EXPECT_GE(box->contentsRect().width(), fm.horizontalAdvance(QStringLiteral("Europe/Berlin")));
        EXPECT_TRUE(d.findChildren<QLabel*>(QStringLiteral("lblSystemZone")).isEmpty());

        // Unticked: the list is back with its zone and the box describes it.
        QTest::mouseClick(named<QCheckBox>(d, "chkFollowSystemZone"), Qt::LeftButton);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentText(), QStringLiteral("Select a time zone..."));
        EXPECT_EQ(box->text(), QStringLiteral("00 Hours To UTC Time"));
        EXPECT_EQ(box->palette().color(QPalette::WindowText), readableShade(Qt::red, d.palette().color(QPalette::Window)));
    });
    action(f, "mnuItemTimeZone")->trigger();
    EXPECT_TRUE(checked);
}

// The title "Select Time Zone" fits beside a window manager's icon and
// three buttons of 24 pixels each and their padding, in a title font as
// large as IceWM's (12 point bold).
TEST(ZoneDialogLook, TheTitleHasRoomUnderAWindowManagersFrame) {
    Harness h;
    MainWindow& f = h.startWithZone();
    h.windows.scripts.push_back([&](QWidget* d) {
        QFont title(QStringLiteral("Liberation Sans"));
        title.setPointSizeF(12);
        title.setBold(true);
        const int needed = QFontMetrics(title).horizontalAdvance(d->windowTitle()) + 4 * 24 + 24;
        EXPECT_GE(d->width(), needed) << "the title would be cut";
    });
    action(f, "mnuItemTimeZone")->trigger();
}

// Nothing looks like a fault: no bordered box stands empty, at a first start
// (which offers to follow the system zone) or with a stored text that
// selects no zone.
TEST(ZoneDialogLook, NoEmptyBox) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> store;
    } cases[] = {
        {"first start", [](Harness&) {}},
        {"a stored text that selects no zone", [](Harness& h) { h.store("TimeZone", "junk"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(kWinterBerlin);
        c.store(h);
        h.windows.scripts.push_back([&](QWidget* w) {
            QCoreApplication::processEvents();
            auto* box = named<QLabel>(*w, "lblTimeCalc");
            EXPECT_TRUE(box->frameShape() == QFrame::NoFrame || !box->text().isEmpty()) << box->text().toStdString();
        });
        MainWindow& f = h.start();
        if (h.windows.modalShown.empty()) {
            h.windows.scripts.push_back([&](QWidget* w) {
                auto* box = named<QLabel>(*w, "lblTimeCalc");
                EXPECT_TRUE(box->frameShape() == QFrame::NoFrame || !box->text().isEmpty())
                    << box->text().toStdString();
            });
            action(f, "mnuItemTimeZone")->trigger();
        }
    }
}

// ---- keys of the dialogs ----

namespace {
struct KeyCase {
    const char* window;
    const char* command;
    // The button Enter presses, by name.
    const char* defaultButton;
};
const KeyCase kKeyCases[] = {
    {"FormAbout", "mnuItemAbout", "cmdOK"},
    {"frmAlarmOpts", "mnuItemAlarmSettings", "cmdOK"},
    {"frmTZone", "mnuItemTimeZone", "cmdOK"},
    {"frmTransmit", "mnuItemTransmit", "cmdOK"},
};
} // namespace

// Escape leaves every dialog; Enter presses its default button, wherever the
// focus is among the buttons.
TEST(DialogKeys, EscapeLeavesAndEnterPressesTheDefaultButton) {
    for (const KeyCase& c : kKeyCases)
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
            SCOPED_TRACE(std::string(c.window) + " key " + std::to_string(key));
            Harness h;
            MainWindow& f = h.startWithZone();
            bool pressed = false;
            bool stillShown = true;
            h.windows.scripts.push_back([&](QWidget* d) {
                EXPECT_EQ(d->objectName(), QString::fromLatin1(c.window));
                auto* button = named<QPushButton>(*d, c.defaultButton);
                EXPECT_TRUE(button->isDefault());
                // The focus starts on the first control of the focus order,
                // not on the default button.
                if (QString::fromLatin1(c.window) == QLatin1String("frmAlarmOpts")) {
                    EXPECT_EQ(d->focusWidget(), named<QWidget>(*d, "cmdSelectID"));
                }
                QObject::connect(button, &QPushButton::clicked, [&] { pressed = true; });
                // The focus on another control than the default button.
                for (QWidget* w : d->findChildren<QWidget*>())
                    if (w != button && w->isVisible() && w->focusPolicy() != Qt::NoFocus
                        && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)
                        && !qobject_cast<QAbstractSpinBox*>(w)) {
                        w->setFocus();
                        break;
                    }
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key(key));
                stillShown = d->isVisible();
            });
            action(f, c.command)->trigger();
            EXPECT_FALSE(stillShown) << "the dialog is left";
            EXPECT_EQ(pressed, key != Qt::Key_Escape);
        }
}

// The About box, Escape on its picture-free surface: hidden and kept, as by
// its "&OK"; the ReadMe viewer and the help window leave on Escape too.
TEST(DialogKeys, EscapeLeavesTheReadMeAndHelpWindows) {
    Harness h;
    MainWindow& f = h.startWithZone();
    writeFile(h.dir.filePath(QStringLiteral("ReadMe.txt")), "Lumetick\r\n");
    action(f, "mnuReadMe")->trigger();
    auto* v = f.findChild<ReadMeViewer*>();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->isVisible());
    QTest::keyClick(named<QPlainTextEdit>(*v, "txtHelp"), Qt::Key_Escape);
    EXPECT_FALSE(v->isVisible());

    action(f, "mnuReadMe")->trigger();
    named<QPushButton>(*v, "cmdOK")->setFocus();
    QTest::keyClick(named<QPushButton>(*v, "cmdOK"), Qt::Key_Return);
    EXPECT_FALSE(v->isVisible()) << "Enter presses OK";

    writeFile(h.dir.filePath(QStringLiteral("Lumetick.hlp")), "<html><body><p>Help</p></body></html>");
    QPointer<HelpViewer> help = HelpViewer::showHelpFile(&f, h.dir.filePath(QStringLiteral("Lumetick.hlp")));
    ASSERT_TRUE(help);
    QApplication::setActiveWindow(help);
    QTest::keyClick(named<QTextBrowser>(*help, "helpBrowser"), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!help || !help->isVisible()) << "Escape closes the help window";
}
