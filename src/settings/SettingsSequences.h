#pragma once

#include <QString>

namespace lumetick {

class Form1;
class SettingsStore;
struct AppState;

// Every read and write of the program goes to this application and section.
inline const QString kSettingsApp = QStringLiteral("Lumetick");
inline const QString kSettingsSection = QStringLiteral("Options");

// Reads and applies the thirteen saved settings, each with the current value
// as its default, in their fixed order.
void LoadSettings(Form1& form);
// Writes "IDAlarm", then "WWVAlarm". False when a write did not take effect.
bool SaveAlarmFiles(SettingsStore& store, const AppState& state);
// Writes the position, the five colours, the zone and the three option ticks.
// False when a write did not take effect.
bool SaveMainSettings(Form1& form);

} // namespace lumetick
