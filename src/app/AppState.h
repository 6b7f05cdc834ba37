#pragma once

#include <QDateTime>
#include <QString>

namespace lumetick {

// The program's shared variables, owned by the application and handed to the
// windows. All empty at program start.
struct AppState {
    QString IDAlarm;          // path of the ID reminder sound
    QString WWVAlarm;         // path of the WWV announcement sound
    QString TimeZone;         // empty, the stored text, or the chosen zone index as text
    QDateTime IDStartTime;    // when the current ID cycle began
    int IDMinutesElapsed = 0; // minute boundaries from IDStartTime to now
    QString TitleText;        // the title shown while the window is not minimized
};

} // namespace lumetick
