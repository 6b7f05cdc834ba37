#include "platform/SettingsStore.h"

#include <QSettings>

namespace lumetick {

namespace {
QSettings open(const QString& app) {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, app, app);
}
} // namespace

QString IniSettingsStore::filePath(const QString& app) { return open(app).fileName(); }

QString IniSettingsStore::ReadSetting(const QString& app, const QString& section, const QString& key,
                                      const QString& def) {
    QSettings s = open(app);
    s.beginGroup(section);
    const QVariant v = s.value(key);
    if (!v.isValid())
        return def;
    // A value with an unquoted comma reads back as a list; keep its text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

bool IniSettingsStore::WriteSetting(const QString& app, const QString& section, const QString& key,
                                    const QString& value) {
    QSettings s = open(app);
    s.beginGroup(section);
    s.setValue(key, value);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace lumetick
