// SPDX-License-Identifier: GPL-3.0-or-later
// Help, ReadMe and the files shipped beside the program: the ReadMe text
// rules, the ReadMe viewer, the help command and the help viewer, and the
// guide, ReadMe and default sound of the repository.
#include "support/TestPlatform.h"

#include "ui/ReadMeText.h"
#include "ui/Twips.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/HelpViewer.h"
#include "ui/ReadMeViewer.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
int px(int twips) { return twipsToPixels(twips, 96.0); }

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString assetPath(const char* name) { return QStringLiteral(LUMETICK_ASSETS_DIR "/") + QString::fromLatin1(name); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

// ---- the ReadMe text ----

TEST(ReadMeText, LinesEndAtCrCrLfOrLfAndEachIsFollowedByCrLf) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"three lines with CR LF", "one\r\ntwo\r\nthree\r\n", QStringLiteral("one\r\ntwo\r\nthree\r\n")},
        {"bare CR", "one\rtwo\rthree\r", QStringLiteral("one\r\ntwo\r\nthree\r\n")},
        {"bare LF", "one\ntwo\n", QStringLiteral("one\r\ntwo\r\n")},
        {"last line without an end", "one\r\ntwo", QStringLiteral("one\r\ntwo\r\n")},
        {"empty file", "", QString()},
        {"empty lines", "\r\n\r\n", QStringLiteral("\r\n\r\n")},
        {"CR then CR LF", "a\r\r\nb", QStringLiteral("a\r\n\r\nb\r\n")},
        {"LF then CR", "a\n\rb", QStringLiteral("a\r\n\r\nb\r\n")},
        {"Windows-1252 letters",
         "caf\xe9 \x93quoted\x94 \x80 5\x96"
         "6",
         QStringLiteral(u"caf\u00e9 \u201cquoted\u201d \u20ac 5\u20136\r\n")},
        {"undefined 1252 bytes", "\x81\x9d", QStringLiteral(u"\u0081\u009d\r\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readMeText(c.bytes), c.text) << c.name;
}

TEST(ReadMeText, MissingUnreadableAndHugeFiles) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("ReadMe.txt"));
    const QString m = loadReadMe(missing);
    EXPECT_TRUE(m.contains(QStringLiteral("ReadMe.txt")));
    EXPECT_TRUE(m.contains(QStringLiteral("not found")));
    EXPECT_FALSE(m.contains(u'\n'));

    // A folder of that name cannot be read as a file.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    const QString f = loadReadMe(dir.filePath(QStringLiteral("folder")));
    EXPECT_TRUE(f.contains(QStringLiteral("could not be read")));
    EXPECT_FALSE(f.contains(u'\n'));

    // A file larger than the limit shows its start and says the rest is left out.
    QByteArray big(kReadMeLimitBytes + 100, 'x');
    for (qsizetype i = 99; i < big.size(); i += 100)
        big[i] = '\n';
    const QString bigPath = dir.filePath(QStringLiteral("big.txt"));
    writeFile(bigPath, big);
    const QString b = loadReadMe(bigPath);
    EXPECT_TRUE(b.endsWith(QStringLiteral("[Only the first 4 MB of big.txt are shown.]\r\n")));
    EXPECT_LT(b.size(), kReadMeLimitBytes + kReadMeLimitBytes / 50 + 100);
}

// ---- the ReadMe viewer ----

namespace {
// The viewer "View ReadMe.txt" shows: the one loaded in the main window.
ReadMeViewer* viewReadMe(Harness& h) {
    action(*h.form, "mnuReadMe")->trigger();
    const QList<ReadMeViewer*> loaded = h.form->findChildren<ReadMeViewer*>();
    EXPECT_EQ(loaded.size(), 1);
    return loaded.value(0);
}
} // namespace

TEST(ReadMeViewer, WindowLayoutAndNonModalShowing) {
    Harness h;
    writeFile(h.dir.filePath(QStringLiteral("ReadMe.txt")), "Hello\r\n");
    MainWindow& f = h.startWithZone();
    ReadMeViewer* v = viewReadMe(h);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isModal());
    EXPECT_TRUE(h.windows.modalShown.empty());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Lumetick ReadMe.txt"));
    EXPECT_EQ(v->parentWidget(), &f);
    EXPECT_EQ(named<QWidget>(*v, "clientArea")->size(), QSize(px(6285), px(3810)));
    EXPECT_EQ(v->minimumSize(), v->maximumSize());
    EXPECT_EQ(v->pos(), QPoint(px(4905), px(3420)));
    EXPECT_FALSE(v->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(v->windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}))
        << "16 and 32 pixels, each also drawn at 1.5 and 2 times for scaled screens";
    EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->geometry(), QRect(px(120), px(120), px(6015), px(2895)));
    EXPECT_EQ(named<QPushButton>(*v, "cmdOK")->geometry(), QRect(px(2640), px(3240), px(855), px(375)));
    EXPECT_EQ(named<QPushButton>(*v, "cmdOK")->text(), QStringLiteral("OK"));
    EXPECT_FALSE(named<QPushButton>(*v, "cmdOK")->autoDefault());
    EXPECT_FALSE(named<QPlainTextEdit>(*v, "txtHelp")->isReadOnly());
    EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    // Tab leaves the text box for the button, and comes back to it.
    QApplication::setActiveWindow(v);
    named<QPlainTextEdit>(*v, "txtHelp")->setFocus();
    ASSERT_TRUE(named<QPlainTextEdit>(*v, "txtHelp")->hasFocus());
    QTest::keyClick(named<QPlainTextEdit>(*v, "txtHelp"), Qt::Key_Tab);
    EXPECT_TRUE(named<QPushButton>(*v, "cmdOK")->hasFocus());
    QTest::keyClick(named<QPushButton>(*v, "cmdOK"), Qt::Key_Tab);
    EXPECT_TRUE(named<QPlainTextEdit>(*v, "txtHelp")->hasFocus());
    EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->toPlainText(), QStringLiteral("Hello\n"));
}

// What the viewer shows for each kind of file, as the text box holds it:
// every line followed by a line break.
TEST(ReadMeViewer, ShowsTheFileLineByLine) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        QString shown;
        int lines; // text blocks, the empty one after the last break included
    } cases[] = {
        {"three lines with CR LF", QByteArray("one\r\ntwo\r\nthree\r\n"), QStringLiteral("one\ntwo\nthree\n"), 4},
        {"lines ended by a bare CR", QByteArray("one\rtwo\rthree"), QStringLiteral("one\ntwo\nthree\n"), 4},
        {"empty file", QByteArray(), QString(), 1},
        {"missing file", std::nullopt, QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const QString path = h.dir.filePath(QStringLiteral("ReadMe.txt"));
        if (c.file)
            writeFile(path, *c.file);
        h.startWithZone();
        ReadMeViewer* v = viewReadMe(h);
        ASSERT_NE(v, nullptr);
        const QString text = named<QPlainTextEdit>(*v, "txtHelp")->toPlainText();
        if (c.file) {
            EXPECT_EQ(text, c.shown);
            EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->document()->blockCount(), c.lines);
        } else {
            // One line saying what is missing, in place of the text.
            EXPECT_TRUE(text.contains(QStringLiteral("ReadMe.txt")));
            EXPECT_TRUE(text.contains(QStringLiteral("not found")));
            EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->document()->blockCount(), 1);
        }
    }
}

// The file is read when the viewer is created: "OK" and a new "View
// ReadMe.txt" show the old text with the user's edits; only after the close
// box does the viewer read the file again.
TEST(ReadMeViewer, AChangeOnDiskShowsOnlyAfterAClose) {
    Harness h;
    const QString path = h.dir.filePath(QStringLiteral("ReadMe.txt"));
    writeFile(path, "old\r\n");
    h.startWithZone();
    QPointer<ReadMeViewer> v = viewReadMe(h);
    ASSERT_TRUE(v);
    EXPECT_EQ(named<QPlainTextEdit>(*v, "txtHelp")->toPlainText(), QStringLiteral("old\n"));
    writeFile(path, "new\r\n");
    named<QPlainTextEdit>(*v, "txtHelp")->moveCursor(QTextCursor::End);
    QTest::keyClicks(named<QPlainTextEdit>(*v, "txtHelp"), QStringLiteral("typed"));

    QTest::mouseClick(named<QPushButton>(*v, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(v->isVisible());
    ReadMeViewer* again = viewReadMe(h);
    EXPECT_EQ(again, v.data());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(named<QPlainTextEdit>(*again, "txtHelp")->toPlainText(), QStringLiteral("old\ntyped"));
    // Viewing again while it is visible does not read the file either.
    viewReadMe(h);
    EXPECT_EQ(named<QPlainTextEdit>(*again, "txtHelp")->toPlainText(), QStringLiteral("old\ntyped"));

    bool unloaded = false;
    QObject::connect(v.data(), &FixedDialog::unloaded, [&unloaded] { unloaded = true; });
    v->close();
    EXPECT_TRUE(unloaded);
    flushDeletes();
    EXPECT_TRUE(v.isNull());
    ReadMeViewer* fresh = viewReadMe(h);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(named<QPlainTextEdit>(*fresh, "txtHelp")->toPlainText(), QStringLiteral("new\n"));
    // Nothing typed was ever written back.
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
}

// ---- the help command and the help viewer ----

TEST(HelpCommand, AsksTheCommonDialogToShowTheGuideFromTheProgramFolder) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QDir::setCurrent(QDir::tempPath());
    action(f, "mnuHelpFile")->trigger();
    EXPECT_EQ(h.dialogs.log, (std::vector<QString>{QStringLiteral("help:Lumetick.hlp")}));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(h.dir.path()).canonicalPath());
    // The help shown is the guide's file in the program's folder.
    const QFileInfo shown(h.dialogs.lastHelpPath);
    EXPECT_TRUE(shown.isAbsolute()) << h.dialogs.lastHelpPath.toStdString();
    EXPECT_EQ(shown.fileName(), QStringLiteral("Lumetick.hlp"));
    EXPECT_EQ(QDir(shown.absolutePath()).canonicalPath(), QDir(h.dir.path()).canonicalPath());
    // F1 reaches the command from the main window.
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(h.dialogs.log.size(), 2u);
}

namespace {
// The real standard dialogs showing help for an owner window, with the
// current folder set to `dir` as the help command leaves it; showHelp() asks
// for the guide there, as the help command does.
struct HelpSetup {
    QTemporaryDir dir;
    QWidget owner;
    QtCommonDialogs dialogs;
    QString oldCurrent = QDir::currentPath();

    HelpSetup() { QDir::setCurrent(dir.path()); }
    ~HelpSetup() { QDir::setCurrent(oldCurrent); }
    bool showHelp() {
        return dialogs.showHelp(&owner, QDir::current().absoluteFilePath(QStringLiteral("Lumetick.hlp")));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    HelpViewer* viewer() const { return HelpViewer::of(&owner); }
};

const QByteArray kGuide = "<html><head><title>Test Guide</title></head><body>"
                          "<h1>Guide heading</h1><p><a name=\"far\"></a>Far away</p></body></html>";
} // namespace

TEST(HelpViewer, OpensTheGuideAndBringsItForwardWhenShownAgain) {
    HelpSetup s;
    writeFile(s.path("Lumetick.hlp"), kGuide);
    EXPECT_TRUE(s.showHelp());
    HelpViewer* v = s.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->isWindow());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Test Guide"));
    EXPECT_TRUE(v->browser()->toPlainText().contains(QStringLiteral("Guide heading")));
    EXPECT_FALSE(v->browser()->openExternalLinks());
    EXPECT_FALSE(v->browser()->openLinks());

    // Shown again while open, minimized: the same viewer comes forward, and
    // the document already shown is not opened again.
    v->browser()->setPlainText(QStringLiteral("still the same document"));
    v->showMinimized();
    EXPECT_TRUE(s.showHelp());
    EXPECT_EQ(s.viewer(), v);
    EXPECT_EQ(s.owner.findChildren<HelpViewer*>().size(), 1);
    EXPECT_FALSE(v->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->browser()->toPlainText(), QStringLiteral("still the same document"));

    // After its close box, the next help command opens a new viewer.
    QPointer<HelpViewer> old = v;
    v->close();
    EXPECT_EQ(s.viewer(), nullptr);
    EXPECT_TRUE(s.showHelp());
    EXPECT_NE(s.viewer(), nullptr);
    EXPECT_NE(s.viewer(), old.data());
    EXPECT_TRUE(s.viewer()->browser()->toPlainText().contains(QStringLiteral("Guide heading")));
    flushDeletes();
    EXPECT_TRUE(old.isNull());
}

TEST(HelpViewer, AMissingHelpFileIsReportedInTheWindow) {
    HelpSetup s;
    EXPECT_FALSE(s.showHelp());
    HelpViewer* v = s.viewer();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Lumetick Help"));
    const QString text = v->browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Lumetick.hlp")));
    EXPECT_TRUE(text.contains(QStringLiteral("not found")));
    EXPECT_TRUE(v->shownFile().isEmpty());
    // Once the file is there, the next help command shows it.
    writeFile(s.path("Lumetick.hlp"), kGuide);
    EXPECT_TRUE(s.showHelp());
    EXPECT_EQ(s.viewer(), v);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Test Guide"));
}

// Links stay inside the viewer: places in the guide and other help documents
// of its folder open; nothing else does.
TEST(HelpViewer, FollowsOnlyLinksToHelpDocumentsOfItsFolder) {
    HelpSetup s;
    writeFile(s.path("Lumetick.hlp"), kGuide);
    writeFile(s.path("more.html"), "<html><head><title>More</title></head><body>More help</body></html>");
    writeFile(s.path("notes.txt"), "plain notes");
    QDir(s.dir.path()).mkdir(QStringLiteral("sub"));
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("other.hlp")), "<html><body>Outside</body></html>");
    const QString outsideRelative = QDir(s.dir.path()).relativeFilePath(outside.filePath(QStringLiteral("other.hlp")));

    struct Case {
        QString link;
        const char* title; // the title afterwards: which document is shown
    } cases[] = {
        {QStringLiteral("#far"), "Test Guide"},
        {QStringLiteral("more.html"), "More"},
        {QStringLiteral("sub/../more.html#x"), "More"},
        {outsideRelative, "Test Guide"},
        {QUrl::fromLocalFile(outside.filePath(QStringLiteral("other.hlp"))).toString(), "Test Guide"},
        {QStringLiteral("notes.txt"), "Test Guide"},
        {QStringLiteral("missing.hlp"), "Test Guide"},
        {QStringLiteral("https://example.org/"), "Test Guide"},
        {QStringLiteral("mailto:someone@example.org"), "Test Guide"},
        {QStringLiteral("file:///etc/hostname"), "Test Guide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        s.showHelp();
        HelpViewer* v = s.viewer();
        ASSERT_NE(v, nullptr);
        v->showFile(s.path("Lumetick.hlp"));
        emit v->browser()->anchorClicked(QUrl(c.link));
        EXPECT_EQ(v->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_TRUE(v->shownFile().startsWith(QDir(s.dir.path()).canonicalPath()));
    }
}

namespace {
// Watches a named pipe from a thread while a document is shown: a write end
// that opens without waiting tells that a reader has the pipe open, and
// closing it again lets that reader's wait end (it reads the end of the
// file), so a viewer that opens the pipe is seen rather than left hanging.
class PipeWatch {
public:
    explicit PipeWatch(const QString& path) : name_(QFile::encodeName(path)) {
        EXPECT_EQ(::mkfifo(name_.constData(), 0600), 0) << path.toStdString();
        thread_ = std::thread([this] {
            while (!stop_) {
                const int fd = ::open(name_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened_ = true;
                    ::close(fd);
                }
                usleep(200);
            }
        });
    }
    ~PipeWatch() {
        stop_ = true;
        thread_.join();
    }
    bool opened() const { return opened_; }

private:
    QByteArray name_;
    std::atomic<bool> stop_{false}, opened_{false};
    std::thread thread_;
};

// The names of the files in a folder that were opened, or read, since the
// watch began.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS), 0);
    }
    ~OpenWatch() { ::close(fd_); }
    QStringList touched() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
                if (ev->len)
                    touched_ << QString::fromLocal8Bit(ev->name)
                                    + ((ev->mask & IN_ACCESS) ? QStringLiteral(" read") : QStringLiteral(" opened"));
                at += ssize_t(sizeof(inotify_event) + ev->len);
            }
        }
        touched_.removeDuplicates();
        return touched_;
    }

private:
    int fd_;
    QStringList touched_;
};

QByteArray pngOf(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// A picture of the guide may come only from a regular file inside the
// guide's folder. Whatever else a picture names (a pipe, which would hold
// the window in its open for good; a device; a file elsewhere, reached
// directly, by "..", by a file: address or by a link) is never opened and
// shows as a blank; a picture too large to be the guide's is not read.
TEST(HelpViewer, APictureIsReadOnlyFromARegularFileOfTheGuidesFolder) {
    HelpSetup s;
    QTemporaryDir outsideDir;
    const QString outside = QDir(outsideDir.path()).canonicalPath();
    const QString guideFolder = QDir(s.dir.path()).canonicalPath();
    writeFile(s.path("ok.png"), pngOf(3, 2));
    writeFile(outside + QStringLiteral("/elsewhere.png"), pngOf(5, 4));
    PipeWatch outsidePipe(outside + QStringLiteral("/pipe"));
    PipeWatch insidePipe(s.path("inside-pipe"));
    QFile::link(outside + QStringLiteral("/pipe"), s.path("linked-pipe"));
    QFile::link(outside + QStringLiteral("/elsewhere.png"), s.path("linked.png"));
    {
        // Sparse: larger than any guide, yet taking no room on the disk.
        QFile huge(s.path("huge.png"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(pngOf(3, 2));
        ASSERT_TRUE(huge.resize(qint64(64) * 1024 * 1024));
    }
    // From the guide's folder, up to the root and down again.
    const QString up = QStringLiteral("../").repeated(guideFolder.count(QLatin1Char('/')) + 2);
    const QString upToOutside = up + outside.mid(1);

    struct Case {
        QString src;
        QSize shown; // the picture's size; 1 x 1 is the blank
    } cases[] = {
        {QStringLiteral("ok.png"), {3, 2}},
        {outside + QStringLiteral("/pipe"), {1, 1}},
        {QUrl::fromLocalFile(outside + QStringLiteral("/pipe")).toString(), {1, 1}},
        {upToOutside + QStringLiteral("/pipe"), {1, 1}},
        {QStringLiteral("linked-pipe"), {1, 1}},
        {QStringLiteral("inside-pipe"), {1, 1}},
        {outside + QStringLiteral("/elsewhere.png"), {1, 1}},
        {upToOutside + QStringLiteral("/elsewhere.png"), {1, 1}},
        {QStringLiteral("linked.png"), {1, 1}},
        {QStringLiteral("huge.png"), {1, 1}},
        {QStringLiteral("file:///dev/zero"), {1, 1}},
        {up + QStringLiteral("dev/zero"), {1, 1}},
        {QStringLiteral("/dev/zero"), {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        writeFile(s.path("Lumetick.hlp"), "<html><head><title>Pictures</title></head><body><p>Picture:"
                                          "<img src=\"" + c.src.toHtmlEscaped().toUtf8() + "\"></p></body></html>");
        OpenWatch outsideOpens(outside), insideOpens(guideFolder);
        s.showHelp();
        HelpViewer* v = s.viewer();
        ASSERT_NE(v, nullptr);
        v->showFile(s.path("Lumetick.hlp"));
        // Laid out and painted, as on the screen: the pictures are fetched.
        v->grab();
        const QTextFormat format = [&] {
            for (QTextBlock b = v->browser()->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat())
                        return QTextFormat(it.fragment().charFormat());
            return QTextFormat();
        }();
        ASSERT_TRUE(format.isImageFormat());
        const QVariant picture =
            v->browser()->document()->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        EXPECT_EQ(picture.value<QImage>().size(), c.shown);
        EXPECT_FALSE(outsidePipe.opened()) << "the pipe outside was opened";
        EXPECT_FALSE(insidePipe.opened()) << "the pipe inside was opened";
        EXPECT_TRUE(outsideOpens.touched().isEmpty()) << outsideOpens.touched().join(QLatin1String(", ")).toStdString();
        const QStringList touched = insideOpens.touched().filter(QStringLiteral("huge.png read"));
        EXPECT_TRUE(touched.isEmpty()) << "the huge picture was read";
        v->close();
        flushDeletes();
    }
}

// ---- the files shipped beside the program ----

namespace {
QStringList menuCaptions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        out << a->text().remove(u'&');
        if (a->menu())
            out << menuCaptions(a->menu()->actions());
    }
    return out;
}
} // namespace

TEST(ShippedFiles, TheGuideCoversEveryMenuCommandAndItsLinksResolve) {
    const QByteArray bytes = readAll(assetPath("Lumetick.hlp"));
    ASSERT_FALSE(bytes.isEmpty());
    const QString html = QString::fromUtf8(bytes);
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText().simplified();
    EXPECT_EQ(doc.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Using Lumetick"));

    Harness h;
    MainWindow& f = h.startWithZone();
    action(f, "mnuItemAlarmSettings")->trigger(); // creates the alarm options dialog
    QStringList captions = menuCaptions(f.menuBar()->actions());
    auto* options = f.findChild<AlarmOptionsDialog*>();
    ASSERT_NE(options, nullptr);
    captions << menuCaptions(named<QMenuBar>(*options, "menuBar")->actions());
    EXPECT_GE(captions.size(), 30);
    for (const QString& c : captions)
        EXPECT_TRUE(text.contains(c)) << c.toStdString();
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(text.contains(QStringLiteral("F%1").arg(k))) << k;
    for (const char* needle : {"hh:16:59", "( 10 ) Lumetick", "( 1 ) Lumetick", "Zulu", "Select Time Zone",
                               "$XDG_CONFIG_HOME/Lumetick/Lumetick.ini", "Testing ID Alarm!", "default.wav",
                               "Station ID Reminder", "WWV Announcement"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(needle))) << needle;

    // The guide's examples of the minimized title read as the program's own
    // title does: the UTC clock as hours and minutes, then " Zulu".
    h.runFor(1000);
    f.setWindowState(Qt::WindowMinimized);
    const QString shown = f.windowTitle();
    const QRegularExpression titleForm(QStringLiteral("^\\d\\d:\\d\\d Zulu$"));
    ASSERT_TRUE(titleForm.match(shown).hasMatch()) << shown.toStdString();
    int examples = 0;
    for (const auto& m : QRegularExpression(QStringLiteral("[0-9:]+ Zulu")).globalMatch(text)) {
        ++examples;
        EXPECT_TRUE(titleForm.match(m.captured(0)).hasMatch()) << "the guide shows \"" << m.captured(0).toStdString()
                                                               << "\", the program \"" << shown.toStdString() << '"';
    }
    EXPECT_GE(examples, 1);

    // Every link is to a place in the guide, and every place exists.
    QStringList anchors;
    for (const auto& m : QRegularExpression(QStringLiteral("<a name=\"([^\"]+)\"")).globalMatch(html))
        anchors << m.captured(1);
    int links = 0;
    for (const auto& m : QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).globalMatch(html)) {
        ++links;
        const QString target = m.captured(1);
        ASSERT_TRUE(target.startsWith(u'#')) << target.toStdString();
        EXPECT_TRUE(anchors.contains(target.mid(1))) << target.toStdString();
    }
    EXPECT_GT(links, 20);
}

TEST(ShippedFiles, ReadMeIsPlainTextAboutTheProgram) {
    const QByteArray bytes = readAll(assetPath("ReadMe.txt"));
    ASSERT_FALSE(bytes.isEmpty());
    for (char ch : bytes)
        EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << int(ch);
    const QString text = readMeText(bytes);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Lumetick 1.22\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("issue tracker")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lumetick.ini")));
}

TEST(ShippedFiles, DefaultSoundIsAShortWav) {
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    const QByteArray path = QFile::encodeName(assetPath("default.wav"));
    ASSERT_NE(SDL_LoadWAV(path.constData(), &spec, &buffer, &length), nullptr) << SDL_GetError();
    EXPECT_EQ(spec.freq, 22050);
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    EXPECT_EQ(spec.channels, 1);
    EXPECT_EQ(length, 22050u * 2u);
    // Not silence, and no sample at full scale.
    const auto* samples = reinterpret_cast<const qint16*>(buffer);
    int peak = 0;
    for (Uint32 i = 0; i < length / 2; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
    // It starts and ends quietly, without a click.
    EXPECT_LT(std::abs(int(samples[0])), 200);
    EXPECT_LT(std::abs(int(samples[length / 2 - 1])), 200);
    SDL_FreeWAV(buffer);
}
