// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and ReadMe.txt made of random bytes, cut short, huge or wrongly
// named: the program never crashes, a picture that cannot be read leaves the
// previous one, and the ReadMe viewer always opens with something to read.
#include "support/TestPlatform.h"

#include "ui/ReadMeText.h"
#include "ui/HelpViewer.h"
#include "ui/ReadMeViewer.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
QByteArray encoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

QByteArray randomBytes(std::mt19937& rng, int n) {
    QByteArray out(n, '\0');
    for (char& c : out)
        c = char(rng() & 0xFF);
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A BMP header for a picture of w x h that holds no pixels.
QByteArray hugeBmpHeader(qint32 w, qint32 h) {
    QByteArray b("BM");
    auto le32 = [&b](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&b](quint16 v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    le32(54 + 16);
    le32(0);
    le32(54);
    le32(40);
    le32(quint32(w));
    le32(quint32(h));
    le16(1);
    le16(24);
    le32(0);
    le32(quint32(w) * 3u * quint32(h));
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    b += QByteArray(16, '\x7f');
    return b;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(quint32 v) {
    QByteArray b;
    for (int i = 3; i >= 0; --i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

// A valid, black, 8-bit RGB PNG of side x side pixels; a few hundred
// kilobytes on disk however large the picture.
QByteArray blackPng(int side) {
    QByteArray header = be32(quint32(side)) + be32(quint32(side));
    header += char(8); // bits per sample
    header += char(2); // RGB
    header += QByteArray(3, '\0');
    const QByteArray rows(qsizetype(side) * (1 + 3 * side), '\0');
    const QByteArray zlib = qCompress(rows, 1).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib)
           + pngChunk("IEND", {});
}

// Watches a named pipe while the program works: a reader that opens it is
// seen (and let go at once, by closing the writing end).
class PipeWatch {
public:
    explicit PipeWatch(const QString& path) : path_(QFile::encodeName(path)) {
        thread_ = std::thread([this] {
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PipeWatch() { stop(); }
    void stop() {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    std::atomic<bool> opened{false};

private:
    QByteArray path_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

QString makePipe(const QString& path) {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}
} // namespace

// The background picture comes only from a regular file, in a raster format,
// and within a bounded size; anything else is refused and the picture stays.
TEST(PictureLimits, OnlyBoundedRasterPicturesFromRegularFilesLoad) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QImage good(12, 8, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    const QString goodPath = h.dir.filePath(QStringLiteral("good.bmp"));
    good.save(goodPath, "BMP");

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    struct Case {
        const char* name;
        std::function<QString()> make; // the file the chooser reports
        QSize loads;                   // the new picture's size, or empty when refused
    } cases[] = {
        {"a PNG of 5600 x 5600 pixels",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("huge.png"));
             writeFile(p, blackPng(5600));
             return p;
         },
         {}},
        {"a PNG of 1000 x 1000 pixels",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("large.png"));
             writeFile(p, blackPng(1000));
             return p;
         },
         QSize(1000, 1000)},
        {"an icon named .bmp",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("icon.bmp"));
             icon.save(p, "ICO");
             return p;
         },
         {}},
        {"a drawing named .bmp",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("drawing.bmp"));
             writeFile(p, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                          "<rect width=\"20\" height=\"20\" fill=\"red\"/></svg>");
             return p;
         },
         {}},
        {"a folder",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("folder.bmp"));
             QDir().mkpath(p);
             return p;
         },
         {}},
        {"a link to /dev/zero",
         [&] {
             const QString p = h.dir.filePath(QStringLiteral("zero.bmp"));
             QFile::link(QStringLiteral("/dev/zero"), p);
             return p;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.answers.push_back({true, 0, goodPath});
        action(f, "mnuBackPicture")->trigger();
        ASSERT_EQ(f.backgroundPicture().size(), QSize(12, 8));
        h.dialogs.answers.push_back({true, 0, c.make()});
        action(f, "mnuBackPicture")->trigger();
        EXPECT_EQ(f.backgroundPicture().size(), c.loads.isEmpty() ? QSize(12, 8) : c.loads);
    }

    // A named pipe is never opened: it could hold the program for ever.
    const QString pipe = makePipe(h.dir.filePath(QStringLiteral("pipe.bmp")));
    PipeWatch watch(pipe);
    h.dialogs.answers.push_back({true, 0, pipe});
    action(f, "mnuBackPicture")->trigger();
    watch.stop();
    EXPECT_FALSE(watch.opened);
    EXPECT_EQ(f.backgroundPicture().size(), QSize(12, 8));
    EXPECT_EQ(h.windows.endCount, 0);
}

namespace {
// True when a resource of the help viewer holds nothing: no picture, no bytes.
// Nothing, or for a picture the blank pixel that the viewer gives for a
// refused one (a null picture would make the document open the name itself).
bool holdsNothing(const QVariant& v) {
    if (!v.isValid())
        return true;
    if (v.canConvert<QImage>() && v.userType() == QMetaType::QImage) {
        const QImage image = v.value<QImage>();
        return image.isNull() || (image.size() == QSize(1, 1) && qAlpha(image.pixel(0, 0)) == 0);
    }
    if (v.userType() == QMetaType::QPixmap)
        return v.value<QPixmap>().isNull();
    return v.toByteArray().isEmpty();
}

struct GuideFolder {
    QTemporaryDir dir;
    QWidget owner;
    QString guideDir = dir.filePath(QStringLiteral("guide"));
    QString guide = guideDir + QStringLiteral("/Lumetick.hlp");

    GuideFolder() { QDir().mkpath(guideDir + QStringLiteral("/sub")); }
    // Shows a guide whose body holds `body`.
    HelpViewer* show(const QByteArray& body) {
        writeFile(guide, "<html><head><title>Guide</title></head><body>" + body + "</body></html>");
        HelpViewer* v = HelpViewer::showHelpFile(&owner, guide);
        EXPECT_EQ(v->shownFile(), QFileInfo(guide).canonicalFilePath());
        return v;
    }
    QVariant image(HelpViewer* v, const QString& src) {
        return v->browser()->document()->resource(QTextDocument::ImageResource, QUrl(src));
    }
};
} // namespace

// The help viewer reads what its guide refers to only from regular files
// inside the guide's own folder, within a size limit.
TEST(HelpLimits, PicturesComeOnlyFromRegularFilesInsideTheGuideFolder) {
    GuideFolder g;
    QImage pic(6, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    pic.save(g.guideDir + QStringLiteral("/pic.png"), "PNG");
    pic.save(g.dir.filePath(QStringLiteral("outside.png")), "PNG");
    writeFile(g.dir.filePath(QStringLiteral("secret.txt")), "not for the help viewer");
    // A real picture made larger than any guide file by bytes after its end.
    QByteArray big;
    {
        QBuffer buf(&big);
        buf.open(QIODevice::WriteOnly);
        pic.save(&buf, "PNG");
    }
    big += QByteArray(9 * 1024 * 1024, '\0');
    writeFile(g.guideDir + QStringLiteral("/big.png"), big);
    const QString pipe = makePipe(g.guideDir + QStringLiteral("/pipe.png"));

    struct Case {
        const char* src;
        bool loads;
    } cases[] = {
        {"pic.png", true},  {"./sub/../pic.png", true}, {"../outside.png", false}, {"../secret.txt", false},
        {"big.png", false}, {"pipe.png", false},        {"missing.png", false},
    };
    QByteArray body;
    for (const Case& c : cases)
        body += "<p><img src=\"" + QByteArray(c.src) + "\"></p>";
    PipeWatch watch(pipe);
    HelpViewer* v = g.show(body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        const QVariant r = g.image(v, QString::fromLatin1(c.src));
        EXPECT_EQ(!holdsNothing(r), c.loads);
    }
    v->browser()->grab(); // lays the document out and paints its pictures
    watch.stop();
    EXPECT_FALSE(watch.opened) << "the pipe was opened";
    // A style sheet from outside is not read either.
    EXPECT_TRUE(holdsNothing(
        v->browser()->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("../secret.txt")))));
}

// Devices are never read: /dev/zero would never end.
TEST(HelpLimits, DevicesAreNeverRead) {
    GuideFolder g;
    const char* const srcs[] = {"file:///dev/zero", "../../../../../../../../dev/zero"};
    QByteArray body;
    for (const char* src : srcs)
        body += "<p><img src=\"" + QByteArray(src) + "\"></p>";
    HelpViewer* v = g.show(body);
    for (const char* src : srcs) {
        SCOPED_TRACE(src);
        EXPECT_TRUE(holdsNothing(g.image(v, QString::fromLatin1(src))));
    }
}

TEST(PictureFuzz, UnreadablePicturesKeepThePreviousOne) {
    Harness h;
    MainWindow& f = h.startWithZone();
    QImage good(12, 8, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    const QString goodPath = h.dir.path() + QStringLiteral("/good.bmp");
    good.save(goodPath, "BMP");
    h.dialogs.answers.push_back({true, 0, goodPath});
    action(f, "mnuBackPicture")->trigger();
    ASSERT_EQ(f.backgroundPicture().size(), QSize(12, 8));

    std::mt19937 rng(7);
    struct Case {
        const char* name;
        const char* fileName;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"empty", "a.bmp", QByteArray()},
        {"text", "a.jpg", "this is not a picture\n"},
        {"BMP cut short", "a.bmp", encoded(good, "BMP").left(40)},
        {"JPEG cut in its header", "a.jpg", encoded(good, "JPG").left(20)},
        {"GIF header only", "a.gif", QByteArray("GIF89a\x10\x00\x10\x00", 10)},
        {"BMP claiming 60000 x 60000", "a.bmp", hugeBmpHeader(60000, 60000)},
        {"BMP with negative size", "a.bmp", hugeBmpHeader(-5, -2147483647)},
    };
    for (int i = 0; i < 40; ++i)
        cases.push_back({"random bytes",
                         i % 3 == 0   ? "r.bmp"
                         : i % 3 == 1 ? "r.jpg"
                                      : "r.gif",
                         randomBytes(rng, 1 + int(rng() % 4096))});
    for (int i = 0; i < 20; ++i) { // a real picture with bytes flipped
        QByteArray b = encoded(good, i % 2 ? "BMP" : "PNG");
        for (int k = 0; k < 4; ++k)
            b[int(rng() % b.size())] = char(rng() & 0xFF);
        cases.push_back({"flipped bytes", "m.bmp", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = h.dir.path() + QLatin1Char('/') + QLatin1String(c.fileName);
        writeFile(path, c.bytes);
        h.dialogs.answers.push_back({true, 0, path});
        action(f, "mnuBackPicture")->trigger();
        const QSize s = f.backgroundPicture().size();
        // Either the old picture stays or a damaged one still decoded, within
        // the reader's limit on memory.
        EXPECT_LE(qint64(s.width()) * s.height() * 4, 256LL * 1024 * 1024) << s.width() << "x" << s.height();
        f.setBackgroundPicture(QPixmap::fromImage(good));
    }
    // A wrong extension does not matter when the content is a picture.
    const QString png = h.dir.path() + QStringLiteral("/really-a-png.gif");
    QImage other(5, 6, QImage::Format_RGB32);
    other.fill(Qt::red);
    other.save(png, "PNG");
    h.dialogs.answers.push_back({true, 0, png});
    action(f, "mnuBackPicture")->trigger();
    EXPECT_EQ(f.backgroundPicture().size(), QSize(5, 6));
}

TEST(ReadMeFuzz, RandomAndHugeFilesAlwaysOpenTheViewer) {
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool wholeText; // the viewer holds the whole file
    };
    std::vector<Case> cases = {
        {"NULs", QByteArray(1000, '\0'), true},
        {"only line ends", QByteArray("\r\r\n\n\r", 5), true},
        {"10 MB on one line", QByteArray(10 * 1024 * 1024, 'x'), false},
        {"1 MB on one line", QByteArray(1024 * 1024, 'y'), true},
    };
    for (int i = 0; i < 20; ++i)
        cases.push_back({"random bytes", randomBytes(rng, 1 + int(rng() % 20000)), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        writeFile(h.dir.path() + QStringLiteral("/ReadMe.txt"), c.bytes);
        MainWindow& f = h.startWithZone();
        action(f, "mnuReadMe")->trigger();
        ASSERT_TRUE(f.findChild<ReadMeViewer*>());
        EXPECT_TRUE(f.findChild<ReadMeViewer*>()->isVisible());
        const QString text = named<QPlainTextEdit>(*f.findChild<ReadMeViewer*>(), "txtHelp")->toPlainText();
        if (c.wholeText)
            EXPECT_GE(text.size(), c.bytes.size() - c.bytes.count('\r') - c.bytes.count('\n'));
        else
            EXPECT_LT(text.size(), c.bytes.size()) << "a huge file is cut, with a line that says so";
        EXPECT_FALSE(text.isEmpty());
    }
}

TEST(ReadMeFuzz, AnOverlongLineIsShownInPieces) {
    const QString text = readMeText(QByteArray(20000, 'y') + "\r\nend\r\n");
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // three pieces, "end", and the empty rest
    EXPECT_EQ(lines[0].size(), kReadMeLineLimit);
    EXPECT_EQ(lines[1].size(), kReadMeLineLimit);
    EXPECT_EQ(lines[2].size(), 20000 - 2 * kReadMeLineLimit);
    EXPECT_EQ(lines[3], QStringLiteral("end"));
}
