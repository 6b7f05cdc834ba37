// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <functional>

namespace lumetick {

// Texts that come from outside (a peer on the network, a settings file, a
// file name) end up in the window title, a tooltip, a notification and on
// standard error. These keep them to what one line can carry.

// The text with every control character, line break, escape sequence
// introducer and bidirectional override shown as a visible escape ("\e",
// "\n", "\x07", "\u202e"), so that it can neither steer a terminal nor
// break or reorder a line. A backslash stays as it is.
QString printableText(QStringView text);

// A printable text of at most `limit` characters: longer ones are cut and
// end in "…". A surrogate pair is never split.
QString shownText(QStringView text, int limit);

// The limits of a text that the operator reads: in the title, a tooltip or
// a notification line, and on standard error.
constexpr int kShownTextLimit = 60;
constexpr int kSaidLineLimit = 300;

// One line on standard error for each cause of trouble. A cause is named by
// the program (never by a peer), so the set of causes is small. The first
// few lines of a cause are printed as they come; after that, the lines of
// that cause within a minute are counted and the count is printed with the
// next line that comes once the minute has passed. Every line is printable
// and at most kSaidLineLimit characters long.
class Say {
public:
    // The milliseconds of a monotonic clock; the line writer gets each
    // whole line, without its end.
    using Now = std::function<qint64()>;
    using Write = std::function<void(const QByteArray&)>;

    Say(Now now, Write write);

    // Prints "lumetick: <text>" (or counts it, as above).
    void line(const QString& cause, const QString& text);

    // The program's own: monotonic time, standard error.
    static Say& standardError();

    static constexpr int kBurst = 3;
    static constexpr qint64 kWindowMs = 60 * 1000;
    static constexpr int kMaxCauses = 64;

private:
    struct Cause {
        qint64 windowStartMs = 0;
        int printed = 0;
        int held = 0;
    };
    Now now_;
    Write write_;
    QHash<QString, Cause> causes_;
};

// Say::standardError().line(cause, text).
void say(const QString& cause, const QString& text);

} // namespace lumetick
