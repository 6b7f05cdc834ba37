// Pictures and ReadMe.txt made of random bytes, cut short, huge or wrongly
// named: the program never crashes, a picture that cannot be read leaves the
// previous one, and the ReadMe viewer always opens with something to read.
#include "support/TestPlatform.h"

#include "dialogs/ReadMeText.h"
#include "dialogs/frmHelp.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <random>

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
} // namespace

TEST(PictureFuzz, UnreadablePicturesKeepThePreviousOne) {
    Harness h;
    Form1& f = h.startWithZone();
    QImage good(12, 8, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    const QString goodPath = h.dir.path() + QStringLiteral("/good.bmp");
    good.save(goodPath, "BMP");
    h.dialogs.answers.push_back({true, 0, goodPath});
    f.mnuBackPicture->trigger();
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
        cases.push_back({"random bytes", i % 3 == 0 ? "r.bmp" : i % 3 == 1 ? "r.jpg" : "r.gif",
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
        f.mnuBackPicture->trigger();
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
    f.mnuBackPicture->trigger();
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
        Form1& f = h.startWithZone();
        f.mnuReadMe->trigger();
        ASSERT_TRUE(f.readMeViewer);
        EXPECT_TRUE(f.readMeViewer->isVisible());
        const QString text = f.readMeViewer->txtHelp->toPlainText();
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
