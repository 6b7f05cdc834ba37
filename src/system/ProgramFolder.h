// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumetick {

// The folder that holds the program's executable (symbolic links followed),
// where default.wav, ReadMe.txt and Lumetick.hlp lie.
QString executableFolder();

} // namespace lumetick
