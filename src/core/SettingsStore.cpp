// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetick {

namespace {
// How long a write waits for the lock beside the settings file. QSettings
// itself would wait without end for a lock that a live process holds, and
// about 30 s for a fresh lock file left empty: either would freeze the window.
constexpr int kLockWaitMs = 200;
// Temporary files of an atomic replace that a killed process left behind
// are removed once they are older than this (a live writer's file is new).
constexpr qint64 kLeftoverAgeMs = 60 * 1000;

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The user's configuration folder as QSettings finds it (QSettings::setPath
// can move it). QSettings tells it only through the name of a file, and
// reads every file it names as it is made; the files of this name exist
// nowhere, so nothing is opened.
QString configFolder() {
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral(".lumetick-no-such-folder"),
                          QStringLiteral("none"));
    return QFileInfo(QFileInfo(probe.fileName()).absolutePath()).absolutePath();
}

// Why the folder cannot be trusted, when QSettings took it from an
// environment that names no absolute folder: with neither HOME nor
// XDG_CONFIG_HOME set it falls back to "/.config", and a relative
// XDG_CONFIG_HOME lands in whatever the current folder is.
QString unlocatedReason(const QString& folder) {
    const QString fromEnvironment =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).absoluteFilePath();
    if (QDir::cleanPath(fromEnvironment) != QDir::cleanPath(folder))
        return {}; // set by QSettings::setPath
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (!xdg.isEmpty()) {
        if (QDir::isAbsolutePath(xdg))
            return {};
        return QStringLiteral("the settings folder cannot be located (XDG_CONFIG_HOME is not an absolute path)");
    }
    if (home.isEmpty())
        return QStringLiteral("the settings folder cannot be located (neither HOME nor XDG_CONFIG_HOME is set)");
    if (!QDir::isAbsolutePath(home))
        return QStringLiteral("the settings folder cannot be located (HOME is not an absolute path)");
    return {};
}

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

// Why a write to `path` failed, as far as the file system tells.
QString writeReason(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 cannot be made").arg(folder);
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, systemReason(errno));
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT)
        return QStringLiteral("the file cannot be written (%1)").arg(systemReason(errno));
    return QStringLiteral("the file could not be written");
}
} // namespace

// Where the settings of an application are, and whether they may be opened.
struct IniSettingsStore::Place {
    QString path;    // the settings file, as the user knows it
    QString file;    // what to open: the path, or the regular file its link leads to
    QString problem; // why nothing may be opened there; empty when it may
};

QString IniSettingsStore::filePath(const QString& app) {
    return configFolder() + QLatin1Char('/') + app + QLatin1Char('/') + app + QStringLiteral(".ini");
}

// One look at the path (lstat, and stat when it is a link), and nothing is
// opened: opening a named pipe would block until a writer comes. The folder
// is found once, at the first read or write.
IniSettingsStore::Place IniSettingsStore::locate(const QString& app) {
    if (!folder_) {
        folder_ = configFolder();
        unlocated_ = unlocatedReason(*folder_);
    }
    Place p;
    p.path = *folder_ + QLatin1Char('/') + app + QLatin1Char('/') + app + QStringLiteral(".ini");
    p.problem = unlocated_;
    if (!p.problem.isEmpty())
        return p;
    const QByteArray name = QFile::encodeName(p.path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        p.file = p.path; // not there yet (a first start), or its folder is not
        return p;
    }
    if (S_ISREG(st.st_mode)) {
        p.file = p.path;
        return p;
    }
    if (!S_ISLNK(st.st_mode)) {
        p.problem = QStringLiteral("it is %1").arg(kindOf(st.st_mode));
        return p;
    }
    const QFileInfo link(p.path);
    const QString target = link.canonicalFilePath();
    if (target.isEmpty() || ::stat(QFile::encodeName(target).constData(), &st) != 0) {
        p.problem = QStringLiteral("it is a link to %1, which does not exist").arg(link.symLinkTarget());
        return p;
    }
    if (!S_ISREG(st.st_mode)) {
        p.problem = QStringLiteral("it is a link to %1, which is %2").arg(target, kindOf(st.st_mode));
        return p;
    }
    p.file = target;
    return p;
}

void IniSettingsStore::tell(const QString& line) {
    if (told_.contains(line))
        return;
    told_.insert(line);
    std::fprintf(stderr, "Lumetick: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool IniSettingsStore::holdsSettings(const QString& app) {
    const Place place = locate(app);
    // A folder that cannot be located holds nothing.
    if (!unlocated_.isEmpty())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(place.path).constData(), &st) == 0;
}

QMap<QString, QString> IniSettingsStore::readSettings(const QString& app, const QString& section) {
    QMap<QString, QString> values;
    const Place place = locate(app);
    if (!place.problem.isEmpty()) {
        tell(QStringLiteral("settings in %1 are neither read nor saved: %2").arg(place.path, place.problem));
        return values;
    }
    QSettings s(place.file, QSettings::IniFormat);
    if (s.status() == QSettings::AccessError) {
        QFile f(place.file);
        f.open(QIODevice::ReadOnly);
        tell(QStringLiteral("cannot read the settings in %1: %2").arg(place.path, f.errorString()));
        return values;
    }
    s.beginGroup(section);
    for (const QString& key : s.childKeys()) {
        const QVariant v = s.value(key);
        // A value with an unquoted comma reads back as a list; keep its text.
        values.insert(key,
                      v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1String(", ")) : v.toString());
    }
    return values;
}

bool IniSettingsStore::writeSettings(const QString& app, const QString& section,
                                     const QList<std::pair<QString, QString>>& values) {
    const Place place = locate(app);
    auto fail = [&](const QString& reason) {
        lastWriteProblem_ = SettingsProblem{place.path, reason};
        tell(QStringLiteral("cannot save the settings to %1: %2").arg(place.path, reason));
        return false;
    };
    if (!place.problem.isEmpty()) {
        // Said once, in the same words as at the read.
        lastWriteProblem_ = SettingsProblem{place.path, place.problem};
        tell(QStringLiteral("settings in %1 are neither read nor saved: %2").arg(place.path, place.problem));
        return false;
    }
    const QString& path = place.file;
    removeLeftovers(path);
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Take the lock briefly to learn whether QSettings would get it: a
        // stale lock (its process gone, or an empty file older than 30 s) is
        // cleared here; a held one makes this save point give up.
        QLockFile probe(path + QStringLiteral(".lock"));
        if (!probe.tryLock(kLockWaitMs)) {
            if (probe.error() != QLockFile::LockFailedError)
                return fail(writeReason(path));
            // Another process is writing this moment; the next save point
            // tries again. Not a fault of the store: told, not shown.
            lastWriteProblem_.reset();
            tell(QStringLiteral("settings not saved to %1 this time: another process holds its lock").arg(place.path));
            return false;
        }
    }
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(section);
    for (const auto& [key, value] : values)
        s.setValue(key, value);
    s.endGroup();
    s.sync();
    // A file that was not valid INI text reports a format error, yet the
    // write replaced it with a valid file; only an access error is a failure.
    if (s.status() == QSettings::AccessError)
        return fail(writeReason(path));
    lastWriteProblem_.reset();
    return true;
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
