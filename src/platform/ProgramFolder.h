#pragma once

#include <QString>

namespace lumetick {

// The folder that holds the program's executable, where default.wav,
// ReadMe.txt and Lumetick.hlp lie.
QString programFolder();
// Makes the program's folder the current folder; false if it cannot.
bool makeProgramFolderCurrent();
// Tests point the program folder elsewhere; an empty path restores the default.
void setProgramFolderForTesting(const QString& path);

} // namespace lumetick
