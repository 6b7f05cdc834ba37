// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramFolder.h"

#include <QCoreApplication>

namespace lumetick {

// Qt's folder of the running executable; needs a QCoreApplication to exist.
QString executableFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace lumetick
