// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace lumetick {

// At most this much of "ReadMe.txt" is read; a larger file shows its start
// and a line that says the rest was left out.
constexpr qint64 kReadMeLimitBytes = 4 * 1024 * 1024;

// A longer line is shown in pieces of this many characters, each on a line
// of its own: the text box lays out one line in a time that grows with the
// square of its length, and a line of a megabyte would hold the program for
// minutes.
constexpr qsizetype kReadMeLineLimit = 8192;

// The text the ReadMe viewer shows for the bytes of a file: 8-bit text in the
// Windows-1252 code page (Latin-1 with the printable characters of
// 0x80..0x9F), read line by line. A line ends at CR, CR LF or a bare LF, none
// of which belongs to the line, and every line, the last one included, is
// followed by CR LF. An empty file gives an empty text.
QString readMeText(QByteArrayView bytes);

// The text for the file at `path`: readMeText of its contents, or a single
// line saying that the file could not be read.
QString loadReadMe(const QString& path);

} // namespace lumetick
