// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace lumetick {

QImage readPictureFile(const QString& path, const QByteArrayList& formats) {
    if (path.isEmpty())
        return {};
    const QFileInfo fi(path);
    if (!fi.isFile())
        return {};
    QFile file(fi.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPicture(file, formats);
}

QImage readPicture(QIODevice& device, const QByteArrayList& formats) {
    // Qt's decoders refuse a picture larger than this, for every reader.
    QImageReader::setAllocationLimit(kPictureLimitMB);
    QImageReader reader(&device);
    if (!formats.contains(reader.format()))
        return {};
    // A size in the header that could never fit is refused before decoding.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > qint64(kPictureLimitMB) * 1024 * 1024)
        return {};
    return reader.read();
}

} // namespace lumetick
