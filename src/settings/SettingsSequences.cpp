#include "settings/SettingsSequences.h"

#include "app/ClickLabel.h"
#include "app/Form1.h"
#include "platform/SettingsStore.h"
#include "settings/Conversions.h"

#include <QAction>

#include <functional>

namespace lumetick {

namespace {
QString read(SettingsStore& st, const char* key, const QString& def) {
    return st.ReadSetting(kSettingsApp, kSettingsSection, QString::fromLatin1(key), def);
}
bool write(SettingsStore& st, const char* key, const QString& value) {
    return st.WriteSetting(kSettingsApp, kSettingsSection, QString::fromLatin1(key), value);
}

void loadColor(SettingsStore& st, const char* key, OleColor current, const std::function<void(OleColor)>& apply) {
    // A text that names no valid colour leaves the colour as it stands.
    if (const auto c = colorOfText(read(st, key, colorText(current))))
        apply(*c);
}

void loadTick(SettingsStore& st, const char* key, QAction* item) {
    if (const auto b = booleanOfText(read(st, key, tickText(item->isChecked()))))
        item->setChecked(*b); // the mark only: no command runs
}
} // namespace

void LoadSettings(Form1& f) {
    SettingsStore& st = f.platform().settings;
    AppState& s = f.state();
    s.IDAlarm = read(st, "IDAlarm", s.IDAlarm);
    s.WWVAlarm = read(st, "WWVAlarm", s.WWVAlarm);

    // A position out of range ends at 0 on its own axis. It goes there
    // straight, so that an absurd stored number ("1e300") never reaches the
    // window system; the window is then read back, as it has the last word.
    // With no position stored the window keeps its placement at creation,
    // which puts the client area, not the frame, at its corner. Setting the
    // window to its own current position would move the frame there instead:
    // until the window manager has framed the window its frame and client
    // area start at the same point.
    const QString topText = read(st, "PositionTop", QString());
    if (!topText.isNull())
        f.setOuterTopTwips(clampPosition(numericValue(topText), kMaxTopTwips));
    if (f.outerTopTwips() < 0)
        f.setOuterTopTwips(0);
    if (f.outerTopTwips() > kMaxTopTwips)
        f.setOuterTopTwips(0);
    const QString leftText = read(st, "PositionLeft", QString());
    if (!leftText.isNull())
        f.setOuterLeftTwips(clampPosition(numericValue(leftText), kMaxLeftTwips));
    if (f.outerLeftTwips() < 0)
        f.setOuterLeftTwips(0);
    if (f.outerLeftTwips() > kMaxLeftTwips)
        f.setOuterLeftTwips(0);

    loadColor(st, "BackColor", f.backColor(), [&](OleColor c) { f.setBackColor(c); });
    loadColor(st, "LocalTimeColor", f.lblLocalTime->foreColor(), [&](OleColor c) { f.lblLocalTime->setForeColor(c); });
    loadColor(st, "LocalLabelColor", f.lblLocal->foreColor(), [&](OleColor c) { f.lblLocal->setForeColor(c); });
    loadColor(st, "UTCTimeColor", f.lblUTCTime->foreColor(), [&](OleColor c) { f.lblUTCTime->setForeColor(c); });
    loadColor(st, "UTCLabelColor", f.lblUTC->foreColor(), [&](OleColor c) { f.lblUTC->setForeColor(c); });

    s.TimeZone = read(st, "TimeZone", s.TimeZone);

    loadTick(st, "mnuItemSilent", f.mnuItemSilent);
    loadTick(st, "mnuItemID", f.mnuItemID);
    loadTick(st, "mnuItemWWV", f.mnuItemWWV);
}

bool SaveAlarmFiles(SettingsStore& st, const AppState& s) {
    bool saved = write(st, "IDAlarm", s.IDAlarm);
    saved &= write(st, "WWVAlarm", s.WWVAlarm);
    return saved;
}

bool SaveMainSettings(Form1& f) {
    SettingsStore& st = f.platform().settings;
    bool saved = write(st, "PositionTop", positionText(f.outerTopTwips()));
    saved &= write(st, "PositionLeft", positionText(f.outerLeftTwips()));
    saved &= write(st, "BackColor", colorText(f.backColor()));
    saved &= write(st, "LocalTimeColor", colorText(f.lblLocalTime->foreColor()));
    saved &= write(st, "LocalLabelColor", colorText(f.lblLocal->foreColor()));
    saved &= write(st, "UTCTimeColor", colorText(f.lblUTCTime->foreColor()));
    saved &= write(st, "UTCLabelColor", colorText(f.lblUTC->foreColor()));
    saved &= write(st, "TimeZone", f.state().TimeZone);
    saved &= write(st, "mnuItemSilent", tickText(f.mnuItemSilent->isChecked()));
    saved &= write(st, "mnuItemID", tickText(f.mnuItemID->isChecked()));
    saved &= write(st, "mnuItemWWV", tickText(f.mnuItemWWV->isChecked()));
    return saved;
}

} // namespace lumetick
