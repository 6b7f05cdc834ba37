#pragma once

#include <QSet>
#include <QString>

namespace lumetick {

// Per-user store of text values addressed by application name, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text of the key, or `def` when there is none.
    virtual QString ReadSetting(const QString& app, const QString& section, const QString& key,
                                const QString& def) = 0;
    // Stores the value; each call takes effect by itself. False when the
    // value could not be written (the previous file then stays whole).
    virtual bool WriteSetting(const QString& app, const QString& section, const QString& key,
                              const QString& value) = 0;
};

// The real store: an INI file per application name under the user's
// configuration folder ($XDG_CONFIG_HOME/<app>/<app>.ini), one group per
// section. Every write is synced at once; QSettings replaces the file
// atomically, so a kill never leaves a torn file. A write never waits long
// for the lock beside the file: when another process holds it, the write
// (and the rest of its save point) gives up and the next save point tries
// again.
class IniSettingsStore final : public SettingsStore {
public:
    QString ReadSetting(const QString& app, const QString& section, const QString& key, const QString& def) override;
    bool WriteSetting(const QString& app, const QString& section, const QString& key, const QString& value) override;
    // Where the file of `app` lies.
    static QString filePath(const QString& app);

private:
    void removeLeftovers(const QString& path);
    qint64 givenUpUntilMs_ = 0;
    QSet<QString> cleanedFolders_;
};

} // namespace lumetick
