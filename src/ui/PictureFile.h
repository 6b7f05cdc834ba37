// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QIODevice>
#include <QImage>
#include <QString>

namespace lumetick {

// The most memory one decoded picture may take.
constexpr int kPictureLimitMB = 64;

// Reads the picture in the file at `path`, or gives a null image. Only a
// regular file is opened (a pipe or a device could hold the thread for ever
// or never end), only a picture whose content is in one of `formats` (as
// Qt names them: "bmp", "jpeg", ...) is decoded, and only when the decoded
// picture fits within kPictureLimitMB.
QImage readPictureFile(const QString& path, const QByteArrayList& formats);

// The same for a picture already open in `device`.
QImage readPicture(QIODevice& device, const QByteArrayList& formats);

} // namespace lumetick
