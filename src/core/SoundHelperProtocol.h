// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>

// What the program and its sound helper (lumetick-sound) say to each other
// over the helper's standard input and output, one line each way at a time.
// The program sends
//   stream NAME      the name the mixer shows for the sounds that follow
//   prepare PATH     warm up for a play of PATH (no answer)
//   release          let a warm-up go (no answer)
//   play PATH        play PATH to its end
//   stop             end the sound being played at once
// and for every play the helper answers `length MS` once the file is decoded,
// just before the sound is heard (how long it plays, in milliseconds rounded
// up), `playing` every quarter of a second while the sound is heard, then
// one of
//   done                     played to its end, or stopped
//   problem CAUSE<TAB>WHY    not heard: CAUSE sorts the reason ("missing",
//                            "format", "device"...), WHY says it in words
// NAME, PATH and WHY are UTF-8, percent-encoded, so that a tab or a newline in
// a file's name cannot break a line. Closing the helper's standard input
// tells it to exit.

namespace lumetick::soundhelper {

inline QByteArray encode(const QString& text) { return text.toUtf8().toPercentEncoding("/ "); }

inline QString decode(const QByteArray& text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text)); }

// The longest sound a `length` answer is taken for: a day.
inline constexpr qint64 kMaxLengthMs = 24LL * 3600 * 1000;

// The `length` answer's milliseconds (no more than kMaxLengthMs), or nothing
// when `line` is not one.
inline std::optional<qint64> lengthAnswer(const QByteArray& line) {
    if (!line.startsWith("length "))
        return std::nullopt;
    bool ok = false;
    const qint64 ms = line.mid(7).toLongLong(&ok);
    if (!ok || ms < 0)
        return std::nullopt;
    return std::min(ms, kMaxLengthMs);
}

// How often the helper says `playing` while a sound is heard.
inline constexpr int kHeartbeatMs = 250;
// The longest line either side accepts.
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

// Milliseconds on the steady clock, for both sides' timeouts.
inline qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sends `line` and its end through `writeSome(data, size)`, a call like
// write(2) that may take only part of what it is given; an interrupted call
// is made again. False as soon as a call writes nothing.
template <typename WriteSome>
bool writeLine(const QByteArray& line, WriteSome writeSome) {
    const QByteArray all = line + '\n';
    qsizetype done = 0;
    while (done < all.size()) {
        const ssize_t n = writeSome(all.constData() + done, std::size_t(all.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// What one side has read so far: bytes go in as they arrive, whole lines
// come out without their end.
class LineBuffer {
public:
    void append(const char* data, qsizetype n) { buffer_.append(data, n); }
    std::optional<QByteArray> take() {
        const qsizetype end = buffer_.indexOf('\n');
        if (end < 0)
            return std::nullopt;
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return line;
    }
    // More than the longest line and still no end: the other side does not
    // speak this protocol.
    bool overlong() const { return buffer_.size() > kMaxLineBytes && !buffer_.contains('\n'); }
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

} // namespace lumetick::soundhelper
