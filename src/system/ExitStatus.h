// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace lumetick {

// The statuses the program ends with. The manual page and the user guide
// name each of them.
enum ExitStatus : int {
    // Ended through its window, File > Exit or a termination signal (the
    // settings saved), handed over to the running program at a second
    // start, or printed the help or the version.
    kExitOk = 0,
    // No display could be opened, the display went away under the program
    // (Qt ends the process with this status; the settings are saved first),
    // or the help or the version could not be written.
    kExitFailure = 1,
    // An option or argument the program does not know.
    kExitUsage = 2,
};

inline constexpr ExitStatus kExitStatuses[] = {kExitOk, kExitFailure, kExitUsage};

} // namespace lumetick
