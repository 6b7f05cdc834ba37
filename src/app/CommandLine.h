// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumetick {

// What the command line asks for before any window opens: the help or the
// version (printed, status 0), or nothing the program knows (the usage on
// standard error, status 2). The options Qt itself reads (-platform,
// -display, -style and the like) are let through for it.
struct CommandLineOutcome {
    // The status to end with at once; none: go on and start the program.
    std::optional<int> exitStatus;
    QString standardOutput;
    QString standardError;
};

// `arguments` as the process got them, the program's name first; `name`
// and `version` as --version prints them ("Lumetick 1.22"). Needs no
// application object, so it works without a display.
CommandLineOutcome readCommandLine(const QStringList& arguments, const QString& name, const QString& version);

} // namespace lumetick
