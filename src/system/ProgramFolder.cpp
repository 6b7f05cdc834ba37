// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ProgramFolder.h"

#include <QCoreApplication>

namespace lumetick {

// Asks Qt's application object for the folder, so one must already exist.
QString executableFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace lumetick
