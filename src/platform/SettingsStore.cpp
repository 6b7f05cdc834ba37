#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>

namespace lumetick {

namespace {
QSettings open(const QString& app) { return QSettings(QSettings::IniFormat, QSettings::UserScope, app, app); }

// How long a write waits for the lock beside the settings file. QSettings
// itself would wait without end for a lock that a live process holds, and
// about 30 s for a fresh lock file left empty: either would freeze the window.
constexpr int kLockWaitMs = 200;
// After a write gave up for the lock, the rest of that save point (the
// writes that follow at once) gives up without waiting again.
constexpr qint64 kGiveUpWindowMs = 2000;
// Temporary files of an atomic replace that a killed process left behind
// are removed once they are older than this (a live writer's file is new).
constexpr qint64 kLeftoverAgeMs = 60 * 1000;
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
    if (QDateTime::currentMSecsSinceEpoch() < givenUpUntilMs_)
        return false;
    QSettings s = open(app);
    const QString path = s.fileName();
    removeLeftovers(path);
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Take the lock briefly to learn whether QSettings would get it: a
        // stale lock (its process gone, or an empty file older than 30 s) is
        // cleared here; a held one makes this save point give up.
        QLockFile probe(path + QStringLiteral(".lock"));
        if (!probe.tryLock(kLockWaitMs)) {
            givenUpUntilMs_ = QDateTime::currentMSecsSinceEpoch() + kGiveUpWindowMs;
            return false;
        }
    }
    s.beginGroup(section);
    s.setValue(key, value);
    s.endGroup();
    s.sync();
    // A file that was not valid INI text reports a format error, yet the
    // write replaced it with a valid file; only an access error is a failure.
    return s.status() != QSettings::AccessError;
}

void IniSettingsStore::removeLeftovers(const QString& path) {
    if (cleanedFolders_.contains(path))
        return;
    cleanedFolders_.insert(path);
    const QFileInfo ini(path);
    QDir dir = ini.absoluteDir();
    // QSaveFile names its temporary file after the target with six random
    // letters or digits.
    const QStringList pattern{ini.fileName() + QStringLiteral(".??????")};
    const QDateTime cutoff = QDateTime::currentDateTime().addMSecs(-kLeftoverAgeMs);
    for (const QFileInfo& f : dir.entryInfoList(pattern, QDir::Files | QDir::Hidden))
        if (f.lastModified() < cutoff)
            QFile::remove(f.absoluteFilePath());
    // QLockFile guards the removal of a stale lock with a second lock file
    // beside it; one left by a killed process would keep the stale lock
    // from ever being cleared. Those are held for microseconds: an old one
    // is dead. The lock itself is left to QLockFile's own judgement.
    const QStringList guards{ini.fileName() + QStringLiteral(".lock.rmlock*")};
    for (const QFileInfo& f : dir.entryInfoList(guards, QDir::Files | QDir::Hidden))
        if (f.lastModified() < cutoff)
            QFile::remove(f.absoluteFilePath());
}

} // namespace lumetick
