// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/WavLength.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace lumetick {

namespace {

quint32 le32(const unsigned char* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 le16(const unsigned char* p) { return quint16(p[0] | p[1] << 8); }

// Reads exactly `size` bytes at `offset`; false at the file's end or on an
// error.
bool readAt(int fd, qint64 offset, unsigned char* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, into + done, size - done, off_t(offset + qint64(done)));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// A header with more chunks before its samples than this is not one to
// believe.
constexpr int kMaxChunks = 64;

// Formats whose bytes per second follow from the rate and the frame size.
bool isFramed(quint16 tag) { return tag == 1 || tag == 3 || tag == 6 || tag == 7 || tag == 0xFFFE; }

std::optional<qint64> lengthOf(int fd, qint64 fileSize) {
    unsigned char riff[12];
    if (!readAt(fd, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    qint64 bytesPerSecond = 0;
    qint64 offset = 12;
    for (int i = 0; i < kMaxChunks && offset + 8 <= fileSize; ++i) {
        unsigned char chunk[8];
        if (!readAt(fd, offset, chunk, sizeof chunk))
            return std::nullopt;
        const qint64 size = le32(chunk + 4);
        const qint64 body = offset + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < qint64(sizeof fmt) || !readAt(fd, body, fmt, sizeof fmt))
                return std::nullopt;
            const quint16 tag = le16(fmt);
            const quint16 channels = le16(fmt + 2);
            const quint32 rate = le32(fmt + 4);
            const quint32 average = le32(fmt + 8);
            const quint16 blockAlign = le16(fmt + 12);
            const quint16 bits = le16(fmt + 14);
            const qint64 frame = blockAlign != 0 ? blockAlign : qint64(channels) * ((bits + 7) / 8);
            bytesPerSecond = isFramed(tag) ? qint64(rate) * frame : qint64(average);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (bytesPerSecond <= 0)
                return std::nullopt;
            // A size of 0 or 0xFFFFFFFF is left by writers that never went
            // back to fill it in: the samples run to the file's end.
            const qint64 left = fileSize - body;
            const qint64 bytes = size == 0 || size == 0xFFFFFFFFLL ? left : std::min(size, left);
            return (bytes * 1000 + bytesPerSecond - 1) / bytesPerSecond;
        }
        offset = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> wavLengthMs(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Only a regular file is opened: opening a device can act on it (a
    // serial port's control lines change as it is opened).
    struct stat before {};
    if (stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<qint64> length;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        length = lengthOf(fd, qint64(st.st_size));
    close(fd);
    return length;
}

} // namespace lumetick
