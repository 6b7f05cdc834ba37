// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/SettingsStore.h"

#include "system/Say.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetick {

namespace {
// How long a write waits for another process that is writing the settings
// file this moment: a save point must not freeze the window.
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

// Why a write to `path` failed: the error of replacing the file and that
// of writing it in place.
QString writeReason(const QString& path, int replaceError, int inPlaceError) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder %1 cannot be made").arg(folder);
    if (inPlaceError == ENOENT)
        return QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, systemReason(replaceError));
    return QStringLiteral("neither the folder %1 nor the file can be written (%2; %3)")
        .arg(folder, systemReason(replaceError), systemReason(inPlaceError));
}

bool writeAll(int fd, const QByteArray& text) {
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd, text.constData() + done, size_t(text.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writes `text` to a new file beside `path` and renames it over `path`, which
// is then whole, old or new, whatever happens meanwhile. The new file keeps
// the old one's permissions, and its owner where this user may give it
// (root, run with sudo on the user's settings, leaves them the user's);
// otherwise it belongs to this user (a file that root left in the user's
// own folder is so taken back).
bool replaceFile(const QString& path, const QByteArray& text, int* error) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool existed = ::stat(target.constData(), &old) == 0;
    // The same form of name as QSaveFile's, which the clean-up knows.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + '.';
        for (int i = 0; i < 6; ++i)
            temp += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = errno;
        return false;
    }
    if (existed && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only root may give a file away: the new file is this user's.
    }
    bool ok = writeAll(fd, text) && (!existed || ::fchmod(fd, old.st_mode & 0777) == 0) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        *error = err;
    }
    return ok;
}

// Writes `text` over the file itself: for a file that may be written in a
// folder that may not. Only a regular file is written, and the open never
// waits.
bool writeInPlace(const QString& path, const QByteArray& text, int* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        errno = EINVAL;
    }
    ok = ok && writeAll(fd, text) && ::ftruncate(fd, off_t(text.size())) == 0 && ::fsync(fd) == 0;
    *error = errno;
    ::close(fd);
    return ok;
}

// The bytes of the regular file at `path` (none when there is nothing
// there), read without waiting on anything that is not a regular file.
std::optional<QByteArray> currentText(const QString& path, QString* why) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return QByteArray();
        *why = QStringLiteral("the file cannot be read (%1)").arg(systemReason(errno));
        return std::nullopt;
    }
    QFile f;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        *why = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    return f.readAll();
}

// A folder of its own for QSettings to work in: beside the file, named as
// the clean-up of a killed writer's leftovers knows, or in the temporary
// folder when the settings folder may not be written.
std::optional<QTemporaryDir> workFolder(const QString& path, QString* why) {
    std::optional<QTemporaryDir> work(std::in_place, path + QStringLiteral(".XXXXXX"));
    if (!work->isValid())
        work.emplace();
    if (!work->isValid()) {
        *why = QStringLiteral("no temporary folder for the new text (%1)").arg(work->errorString());
        return std::nullopt;
    }
    return work;
}

bool writeFile(const QString& path, const QByteArray& text, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        *why = QStringLiteral("the new text cannot be made (%1)").arg(f.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> readFile(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the new text cannot be made (%1)").arg(f.errorString());
        return std::nullopt;
    }
    return f.readAll();
}

// `text` with `values` set in `section`, as QSettings writes it: on a copy
// in `work`, so that the text is exactly what QSettings would have written
// and read back.
std::optional<QByteArray> settingsWrittenBy(const QTemporaryDir& work, const QByteArray& text, const QString& section,
                                            const QList<std::pair<QString, QString>>& values, QString* why) {
    const QString copy = work.filePath(QStringLiteral("settings.ini"));
    if (!writeFile(copy, text, why))
        return std::nullopt;
    {
        QSettings s(copy, QSettings::IniFormat);
        s.beginGroup(section);
        for (const auto& [key, value] : values)
            s.setValue(key, value);
        s.endGroup();
        s.sync();
        // A file that was not valid INI text reports a format error, yet
        // the copy now holds a valid file; only an access error is a failure.
        if (s.status() == QSettings::AccessError) {
            *why = QStringLiteral("the new text cannot be made in %1").arg(work.path());
            return std::nullopt;
        }
    }
    return readFile(copy, why);
}

// The lines of an INI text, each with its end.
QList<QByteArrayView> linesOf(const QByteArray& text) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines.append(QByteArrayView(text).sliced(start, end - start));
        start = end;
    }
    return lines;
}

QByteArrayView withoutEnd(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

// The key of a "key=value" line, trimmed; empty for any other line.
QByteArrayView keyOf(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    return eq <= 0 ? QByteArrayView() : line.first(eq).trimmed();
}

bool isHeader(QByteArrayView line) { return line.trimmed().startsWith('['); }

// Where one section lies in an INI text: the index of its header line and
// the end of its lines. Nothing when the text cannot be read line by line
// with certainty: the section twice, under another letter case, or a line
// continued on the next. A text without the section gives an empty range.
struct SectionLines {
    qsizetype header = -1;
    qsizetype end = -1;
};
std::optional<SectionLines> findSection(const QList<QByteArrayView>& lines, const QString& section) {
    const QByteArray header = '[' + section.toUtf8() + ']';
    SectionLines found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = withoutEnd(lines[i]).trimmed();
        if (line.endsWith('\\'))
            return std::nullopt;
        if (!isHeader(line))
            continue;
        if (found.header >= 0 && found.end < 0)
            found.end = i;
        if (line.compare(header, Qt::CaseInsensitive) == 0) {
            if (found.header >= 0 || line != QByteArrayView(header))
                return std::nullopt;
            found.header = i;
        }
    }
    if (found.header >= 0 && found.end < 0)
        found.end = lines.size();
    return found;
}

// The settings file's text with `values` set in `section` and every line
// the program does not write as it was, byte for byte: another program's
// section, a comment outside the section, and a value that the program set
// aside keep the user's text, and a large file costs a copy rather than a
// parse. Where every key is in the section already, each of their lines is
// replaced by the one QSettings writes for the value; otherwise QSettings
// writes the section (in its own order, as it always has) and the lines it
// did not change are put back as they were. Nothing when the text cannot be
// edited line by line with certainty (the caller then lets QSettings write
// it all).
std::optional<QByteArray> spliceSettings(const QTemporaryDir& work, const QByteArray& before, const QString& section,
                                         const QList<std::pair<QString, QString>>& values) {
    const QList<QByteArrayView> lines = linesOf(before);
    const std::optional<SectionLines> at = findSection(lines, section);
    if (!at)
        return std::nullopt;
    // The section's lines by key; a key twice is QSettings' business.
    QHash<QByteArray, qsizetype> lineOfKey;
    QByteArray sectionText;
    if (at->header >= 0)
        for (qsizetype i = at->header; i < at->end; ++i) {
            sectionText += lines[i];
            const QByteArray key = keyOf(withoutEnd(lines[i])).toByteArray();
            if (key.isEmpty() || i == at->header)
                continue;
            if (lineOfKey.contains(key))
                return std::nullopt;
            lineOfKey.insert(key, i);
        }
    bool allThere = true;
    for (const auto& [key, value] : values)
        allThere = allThere && lineOfKey.contains(key.toUtf8());

    QString why;
    const std::optional<QByteArray> own =
        settingsWrittenBy(work, allThere ? QByteArray() : sectionText, section, values, &why);
    if (!own)
        return std::nullopt;
    const QList<QByteArrayView> ownLines = linesOf(*own);
    const std::optional<SectionLines> ownSection = findSection(ownLines, section);
    if (!ownSection || ownSection->header < 0 || ownSection->end != ownLines.size())
        return std::nullopt;
    QSet<QByteArray> written;
    for (const auto& [key, value] : values)
        written.insert(key.toUtf8());

    QByteArray text;
    text.reserve(before.size() + own->size());
    const QByteArray eol = !lines.isEmpty() && withoutEnd(lines[0]).size() + 2 == lines[0].size() ? "\r\n" : "\n";
    if (allThere) {
        QHash<QByteArray, QByteArrayView> ownOfKey;
        for (qsizetype i = ownSection->header + 1; i < ownSection->end; ++i)
            if (const QByteArrayView key = keyOf(withoutEnd(ownLines[i])); !key.isEmpty())
                ownOfKey.insert(key.toByteArray(), withoutEnd(ownLines[i]));
        if (ownOfKey.size() != values.size())
            return std::nullopt;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QByteArray key =
                i > at->header && i < at->end ? keyOf(withoutEnd(lines[i])).toByteArray() : QByteArray();
            if (written.contains(key)) {
                text += ownOfKey.value(key);
                text += lines[i].sliced(withoutEnd(lines[i]).size());
            } else {
                text += lines[i];
            }
        }
        return text;
    }
    // The lines before the section, the section as QSettings writes it with
    // the user's own lines put back, and the lines after it.
    for (qsizetype i = 0; i < (at->header >= 0 ? at->header : lines.size()); ++i)
        text += lines[i];
    if (at->header < 0 && !text.isEmpty()) {
        if (!text.endsWith('\n'))
            text += eol;
        text += eol;
    }
    for (qsizetype i = ownSection->header; i < ownSection->end; ++i) {
        const QByteArrayView line = withoutEnd(ownLines[i]);
        const QByteArray key = i > ownSection->header ? keyOf(line).toByteArray() : QByteArray();
        if (!key.isEmpty() && !written.contains(key) && lineOfKey.contains(key)) {
            text += withoutEnd(lines[lineOfKey.value(key)]);
            text += '\n';
        } else {
            text += ownLines[i];
        }
    }
    if (at->header >= 0) {
        // The blank lines that parted the section from the next one.
        qsizetype blank = at->end;
        while (blank > at->header + 1 && withoutEnd(lines[blank - 1]).trimmed().isEmpty())
            --blank;
        for (qsizetype i = blank; i < lines.size(); ++i)
            text += lines[i];
    }
    return text;
}

// The settings file's text with `values` set in `section`: line by line
// where that is certain, otherwise QSettings writes it all.
std::optional<QByteArray> composeSettings(const QString& path, const QString& section,
                                          const QList<std::pair<QString, QString>>& values, QString* why) {
    const std::optional<QByteArray> before = currentText(path, why);
    if (!before)
        return std::nullopt;
    const std::optional<QTemporaryDir> work = workFolder(path, why);
    if (!work)
        return std::nullopt;
    if (std::optional<QByteArray> spliced = spliceSettings(*work, *before, section, values))
        return spliced;
    return settingsWrittenBy(*work, *before, section, values, why);
}

// The stored text of each key of `section`. Only the section is handed to
// QSettings, as a copy, where the text can be read line by line: a large
// file is not parsed whole, and the reader takes no lock beside the user's
// file (a folder or a stale file at the lock's path would make it wait). A
// value with an unquoted comma reads back as a list in QSettings; its text
// is taken from the line as the user wrote it.
std::optional<QMap<QString, QString>> sectionValues(const QByteArray& text, const QString& section, QString* why) {
    const std::optional<QTemporaryDir> work = workFolder(QDir::tempPath() + QStringLiteral("/lumetick-read"), why);
    if (!work)
        return std::nullopt;
    const QList<QByteArrayView> lines = linesOf(text);
    const std::optional<SectionLines> at = findSection(lines, section);
    QByteArray part;
    QHash<QString, QByteArrayView> rawOfKey;
    if (at) {
        if (at->header < 0)
            return QMap<QString, QString>();
        for (qsizetype i = at->header; i < at->end; ++i) {
            part += lines[i];
            const QByteArrayView line = withoutEnd(lines[i]);
            if (const QByteArrayView key = keyOf(line); !key.isEmpty())
                rawOfKey.insert(QString::fromUtf8(key), line.sliced(line.indexOf('=') + 1).trimmed());
        }
    }
    const QString copy = work->filePath(QStringLiteral("settings.ini"));
    if (!writeFile(copy, at ? part : text, why))
        return std::nullopt;
    QSettings s(copy, QSettings::IniFormat);
    s.beginGroup(section);
    QMap<QString, QString> values;
    for (const QString& key : s.childKeys()) {
        const QVariant v = s.value(key);
        if (v.typeId() != QMetaType::QStringList) {
            values.insert(key, v.toString());
            continue;
        }
        const QByteArrayView raw = rawOfKey.value(key);
        values.insert(key, !raw.isEmpty() && !raw.contains('"') && !raw.contains('\\')
                               ? QString::fromUtf8(raw)
                               : v.toStringList().join(QLatin1String(", ")));
    }
    return values;
}

// A kernel lock on the settings folder, held while one writer reads, changes
// and writes the file. It ends with the process that holds it, however that
// ends, so a killed writer never leaves it behind; a lock file would stay.
// A folder that cannot be opened to be locked (no read permission) is
// written unlocked: the single running instance is the only writer then.
class FolderLock {
public:
    explicit FolderLock(const QString& folder) {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        QDeadlineTimer deadline(kLockWaitMs);
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return; // a file system without such locks
            if (deadline.hasExpired()) {
                busy_ = true;
                return;
            }
            QThread::msleep(5);
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }
    bool busy() const { return busy_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};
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
    std::fprintf(stderr, "Lumetick: %s\n", shownText(line, kSaidLineLimit).toLocal8Bit().constData());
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
    QString why;
    const std::optional<QByteArray> text = currentText(place.file, &why);
    if (!text) {
        tell(QStringLiteral("cannot read the settings in %1: %2").arg(place.path, why));
        return values;
    }
    if (std::optional<QMap<QString, QString>> read = sectionValues(*text, section, &why))
        return *read;
    tell(QStringLiteral("cannot read the settings in %1: %2").arg(place.path, why));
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
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    FolderLock lock(folder);
    if (lock.busy()) {
        // Another process is writing this moment; the next save point
        // tries again. Not a fault of the store: told, not shown.
        lastWriteProblem_.reset();
        tell(QStringLiteral("settings not saved to %1 this time: another process holds its lock").arg(place.path));
        return false;
    }
    if (lock.held()) {
        removeLeftovers(path);
        // Every writer holds the folder's lock while its own lock file
        // exists, so one found now belongs to a writer that is gone (QSettings
        // would wait for it, or refuse to write for as long as it looks fresh).
        QFile::remove(path + QStringLiteral(".lock"));
    }
    QString why;
    const std::optional<QByteArray> text = composeSettings(path, section, values, &why);
    if (!text)
        return fail(why);
    // Replaced whole where the folder allows it, so that a kill never leaves
    // a torn file; written in place where only the file may be written (a
    // read-only folder), as then nothing else can keep the change.
    int replaceError = 0;
    if (!replaceFile(path, *text, &replaceError)) {
        int inPlaceError = 0;
        if (!writeInPlace(path, *text, &inPlaceError))
            return fail(writeReason(path, replaceError, inPlaceError));
    }
    lastWriteProblem_.reset();
    return true;
}

void IniSettingsStore::removeLeftovers(const QString& path) {
    if (cleanedFolders_.contains(path))
        return;
    cleanedFolders_.insert(path);
    const QFileInfo ini(path);
    QDir dir = ini.absoluteDir();
    // A writer names its new file, and the folder it composes the text in,
    // after the settings file with six random letters or digits.
    const QStringList pattern{ini.fileName() + QStringLiteral(".??????")};
    const QDateTime cutoff = QDateTime::currentDateTime().addMSecs(-kLeftoverAgeMs);
    for (const QFileInfo& f : dir.entryInfoList(pattern, QDir::Files | QDir::Hidden))
        if (f.lastModified() < cutoff)
            QFile::remove(f.absoluteFilePath());
    // The folders in which a killed writer composed its text.
    for (const QFileInfo& f : dir.entryInfoList(pattern, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        if (f.lastModified() < cutoff)
            QDir(f.absoluteFilePath()).removeRecursively();
    // Earlier versions locked with QLockFile, which guards the removal of a
    // stale lock with a second lock file beside it; an old one is dead.
    const QStringList guards{ini.fileName() + QStringLiteral(".lock.rmlock*")};
    for (const QFileInfo& f : dir.entryInfoList(guards, QDir::Files | QDir::Hidden))
        if (f.lastModified() < cutoff)
            QFile::remove(f.absoluteFilePath());
}

} // namespace lumetick
