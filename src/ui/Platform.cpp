// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Platform.h"

#include <QDir>

namespace lumetick {

bool Platform::enterProgramFolder() const { return QDir::setCurrent(programFolder); }

} // namespace lumetick
