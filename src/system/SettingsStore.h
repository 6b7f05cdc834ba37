// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace lumetick {

// Why the settings could not be saved: the file and, in plain words, why.
struct SettingsProblem {
    QString path;
    QString reason;
};

// Per-user store of text values addressed by application name, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Every stored key of the section with its text, read in one go.
    virtual QMap<QString, QString> readSettings(const QString& app, const QString& section) = 0;
    // The stored text of the key, or `def` when there is none.
    QString readSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
        return readSettings(app, section).value(key, def);
    }
    // Stores the values of one save point together, in one write of the
    // store. False when they could not be written (the previous file then
    // stays whole).
    virtual bool writeSettings(const QString& app, const QString& section,
                               const QList<std::pair<QString, QString>>& values) = 0;
    // Whether anything is stored for `app` at all: false on a first start.
    // A store that cannot tell says true.
    virtual bool holdsSettings(const QString& app) {
        (void)app;
        return true;
    }
    // One value by itself.
    bool writeSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
        return writeSettings(app, section, {{key, value}});
    }
    // Why the last write failed, when the cause will not pass by itself (a
    // lock that another process holds for a moment is not such a cause);
    // nothing after a write that took effect.
    virtual std::optional<SettingsProblem> lastWriteProblem() const { return std::nullopt; }
};

// The real store: an INI file per application name under the user's
// configuration folder ($XDG_CONFIG_HOME/<app>/<app>.ini), one group per
// section, in QSettings' INI text. Every write is synced at once and
// replaces the file atomically, so a kill never leaves a torn file; where
// the folder may not be written but the file may, the file is written in
// place. Writers take a kernel lock on the folder, which dies with its
// process: a write never waits long for another process writing this
// moment (the save point gives up and the next one tries again), and a
// killed writer never stops a later save.
//
// Only a regular file is opened, or the regular file a symbolic link leads
// to (written there, the link kept). Anything else at the path (a named
// pipe, a device, a folder, a link to nothing), and a configuration folder
// that cannot be located, reads as an empty store and is never written.
// Each cause of trouble is told once per run, in one line on standard error.
class IniSettingsStore final : public SettingsStore {
public:
    QMap<QString, QString> readSettings(const QString& app, const QString& section) override;
    bool writeSettings(const QString& app, const QString& section,
                       const QList<std::pair<QString, QString>>& values) override;
    std::optional<SettingsProblem> lastWriteProblem() const override { return lastWriteProblem_; }
    // False when there is nothing at the file's path (or no folder for it);
    // anything there, even what cannot be read, counts as stored.
    bool holdsSettings(const QString& app) override;
    // Where the file of `app` lies.
    static QString filePath(const QString& app);

private:
    struct Place;
    Place locate(const QString& app);
    void tell(const QString& line);
    void removeLeftovers(const QString& path);
    std::optional<QString> folder_;
    QString unlocated_;
    QSet<QString> cleanedFolders_;
    QSet<QString> told_;
    std::optional<SettingsProblem> lastWriteProblem_;
};

} // namespace lumetick
