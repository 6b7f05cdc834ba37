// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace lumetick {

// How long the WAV file at `path` plays, in milliseconds (rounded up), as
// its header says: the data chunk's bytes (no more than the file holds)
// over the bytes of one second of its format. Nothing when the file is not
// a regular file or its header cannot be read as a WAV header. Only the
// chunk headers are read, never the samples, and anything but a regular
// file at the path (a FIFO, a device) is not opened.
std::optional<qint64> wavLengthMs(const QString& path);

} // namespace lumetick
