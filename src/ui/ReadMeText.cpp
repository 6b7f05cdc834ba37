// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReadMeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumetick {

namespace {
// Windows-1252 at 0x80..0x9F. The five bytes the code page leaves undefined
// keep their own value, as Windows itself decodes them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar decode1252(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kCp1252High[b - 0x80]);
    return QChar(b);
}
} // namespace

QString readMeText(QByteArrayView bytes) {
    static const QString kLineEnd = QStringLiteral("\r\n");
    QString text;
    text.reserve(bytes.size() + bytes.size() / 16);
    QString line;
    bool open = false; // a line has begun and not yet ended
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' || b == '\n') {
            if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            text += line;
            text += kLineEnd;
            line.clear();
            open = false;
            continue;
        }
        line += decode1252(b);
        open = true;
        if (line.size() == kReadMeLineLimit) {
            text += line;
            text += kLineEnd;
            line.clear();
            open = false;
        }
    }
    if (open) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

QString loadReadMe(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    // Only a regular file is opened: a pipe of that name would block the
    // program until something wrote to it.
    if (!info.exists())
        return QStringLiteral("The file %1 was not found.").arg(shown);
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return QStringLiteral("The file %1 could not be read.").arg(shown);
    const QByteArray bytes = f.read(kReadMeLimitBytes);
    if (f.error() != QFileDevice::NoError)
        return QStringLiteral("The file %1 could not be read.").arg(shown);
    QString text = readMeText(bytes);
    if (!f.atEnd())
        text += QStringLiteral("[Only the first %1 MB of %2 are shown.]\r\n")
                    .arg(kReadMeLimitBytes / (1024 * 1024))
                    .arg(info.fileName());
    return text;
}

} // namespace lumetick
