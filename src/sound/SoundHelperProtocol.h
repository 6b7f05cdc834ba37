// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundOutput.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <optional>

// What the program and its sound helper (lumetick-sound) say to each other
// over the helper's standard input and output, one line each way at a time.
// The program sends
//   stream NAME      the name the mixer shows for the sounds that follow
//   device NAME      the sound server's output (sink) for the sounds that
//                    follow; an empty NAME is the system's default output
//   volume PERCENT   their level, 0 to 100, as a linear gain on the samples
//   prepare PATH     warm up for a play of PATH (no answer)
//   at EPOCH_MS      the next play's first sample is to be heard at that
//                    moment (CLOCK_REALTIME, milliseconds since the epoch),
//                    placed from the stream's latency as the helper
//                    estimates it (a few milliseconds either way on a
//                    starved machine); the helper answers `at EPOCH_MS` when it
//                    takes it, and a play that comes after the moment has
//                    passed starts at once
//   play PATH        play PATH to its end
//   stop             end the sound being played at once
// and for every play the helper answers `length MS` once the file is decoded,
// just before the sound is heard (how long it plays, in milliseconds rounded
// up), `fallback NAME` before it when the chosen output is not there and
// the sound plays on the default one instead, `playing` every quarter of a
// second while the sound is heard, then one of
//   done                     played to its end, or stopped
//   problem CAUSE<TAB>WHY    not heard: CAUSE sorts the reason ("missing",
//                            "format", "device"...), WHY says it in words
// NAME, PATH and WHY are UTF-8, percent-encoded, so that a tab or a newline in
// a file's name cannot break a line. Closing the helper's standard input
// tells it to exit. A line the helper does not take (an unknown command, or
// a device or volume that is not valid) changes nothing.
//
// Started with the single argument --devices, the helper lists the sound
// server's outputs instead, one line each, and exits:
//   default NAME             the server's default output
//   output NAME<TAB>TEXT     an output: its stable name and its description
// with status 0, or status 1 and no line when no server answers.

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

// The longest output name taken: PulseAudio's names are at most 128 bytes,
// PipeWire's node names a little longer.
inline constexpr qsizetype kMaxDeviceNameBytes = 256;
inline constexpr int kMaxVolumePercent = 100;

// The percent of a `volume` line's argument: plain decimal digits, no sign,
// no space, 0 to kMaxVolumePercent. Nothing for anything else.
inline std::optional<int> volumeField(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > kMaxVolumePercent)
        return std::nullopt;
    return v;
}

// Whether `name` can name a sound server's output: empty (the default), or
// at most kMaxDeviceNameBytes of UTF-8 with no control character and no
// space (names of sinks never hold one; a description does).
inline bool validDeviceName(const QString& name) {
    if (name.toUtf8().size() > kMaxDeviceNameBytes)
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSpace()
            || c.isSurrogate() || c == QChar::ReplacementCharacter || c.isNonCharacter())
            return false;
    }
    return true;
}

// The output a `device` line's argument names, decoded, or nothing when it
// is not valid (see validDeviceName; bytes that are not UTF-8 are not).
inline std::optional<QString> deviceField(const QByteArray& text) {
    if (text.size() > 3 * kMaxDeviceNameBytes)
        return std::nullopt;
    const QByteArray raw = QByteArray::fromPercentEncoding(text);
    const QString name = QString::fromUtf8(raw);
    // Bytes that are not UTF-8 do not come back as they went.
    if (name.toUtf8() != raw || !validDeviceName(name))
        return std::nullopt;
    return name;
}

inline QByteArray deviceListLine(const SoundDevice& d) {
    if (d.isDefault)
        return "default " + encode(d.name);
    return "output " + encode(d.name) + '\t' + encode(d.description);
}

// A line of the --devices list, or nothing when it is not one: the name
// must be valid and not empty, the description is shortened to 200
// characters and loses its control characters.
inline std::optional<SoundDevice> deviceListEntry(const QByteArray& line) {
    SoundDevice d;
    QByteArray nameField;
    if (line.startsWith("default ")) {
        d.isDefault = true;
        nameField = line.mid(8);
    } else if (line.startsWith("output ")) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return std::nullopt;
        nameField = line.mid(7, tab - 7);
        QString text = decode(line.mid(tab + 1)).left(200);
        for (QChar& c : text)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char(' ');
        d.description = text.trimmed();
    } else {
        return std::nullopt;
    }
    const std::optional<QString> name = deviceField(nameField);
    if (!name || name->isEmpty())
        return std::nullopt;
    d.name = *name;
    return d;
}

// How often the helper says `playing` while a sound is heard.
inline constexpr int kHeartbeatMs = 250;
// The longest line either side accepts.
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

// Milliseconds since the epoch on the wall clock (CLOCK_REALTIME), the
// clock of an `at` line.
inline qint64 realtimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How far ahead an `at` moment may lie: a play is sent ahead only within
// the last seconds before its alarm.
inline constexpr qint64 kMaxAtLeadMs = 10000;

// The moment of an `at` line's argument: plain decimal digits (no sign, no
// space, at most 15 of them, which no overflow reaches), later than
// `nowEpochMs` and at most kMaxAtLeadMs after it. Nothing for anything else:
// a moment passed or far off is not one the program means.
inline std::optional<qint64> atField(const QByteArray& text, qint64 nowEpochMs) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 ms = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        ms = ms * 10 + (c - '0');
    }
    if (ms <= nowEpochMs || ms - nowEpochMs > kMaxAtLeadMs)
        return std::nullopt;
    return ms;
}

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
