/*
 * Resolves the program folder: a path set for testing wins while it is non-empty, otherwise the
 * executable's folder as QCoreApplication reports it.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace lumetick {

namespace {
// A function-local static, so the override starts empty.
QString& overrideFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

bool makeProgramFolderCurrent() { return QDir::setCurrent(programFolder()); }

void setProgramFolderForTesting(const QString& path) { overrideFolder() = path; }

} // namespace lumetick
