// SPDX-License-Identifier: GPL-3.0-or-later
// The documents agree with the program: every settings key the program
// reads, every key the main window answers to and every status the program
// ends with is named in the manual page and in the user guide (and the keys
// and settings in the README). The lists come from the program itself: the
// keys its settings code looks up, the shortcuts of the real main window's
// actions, and its table of exit statuses; so a key added to the program
// and not to the documents fails here.
#include "support/TestPlatform.h"

#include "app/CommandLine.h"
#include "system/ExitStatus.h"
#include "model/SettingsRecord.h"

#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace lumetick;
using namespace lumetick::test;

namespace {

QString sourceFile(const char* path) {
    QFile f(QStringLiteral(LUMETICK_SOURCE_DIR "/") + QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The manual page's section under ".SH NAME", up to the next section.
QString manSection(const QString& page, const QString& name) {
    const QRegularExpression heading(QStringLiteral("^\\.SH \"?") + QRegularExpression::escape(name)
                                         + QStringLiteral("\"?\\s*$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = heading.match(page);
    if (!m.hasMatch())
        return {};
    const qsizetype next = page.indexOf(
        QRegularExpression(QStringLiteral("^\\.SH "), QRegularExpression::MultilineOption), m.capturedEnd());
    return page.mid(m.capturedEnd(), next < 0 ? -1 : next - m.capturedEnd());
}

// The user guide's section that begins at the anchor `name`, up to the
// next section of the same or a higher level.
QString guideSection(const QString& guide, const QString& anchor) {
    const QRegularExpression start(QStringLiteral("<h([1-6])>\\s*<a name=\"") + QRegularExpression::escape(anchor)
                                   + QStringLiteral("\">"));
    const QRegularExpressionMatch m = start.match(guide);
    if (!m.hasMatch())
        return {};
    const int level = m.captured(1).toInt();
    const QRegularExpression next(QStringLiteral("<h([1-%1])[ >]").arg(level));
    const qsizetype end = guide.indexOf(next, m.capturedEnd());
    return guide.mid(m.capturedEnd(), end < 0 ? -1 : end - m.capturedEnd());
}

// The README's section under the heading `title` ("## Settings"), up to the
// next heading of its level or higher.
QString readmeSection(const QString& readme, const QString& title) {
    const QRegularExpression heading(QStringLiteral("^(#+) ") + QRegularExpression::escape(title)
                                         + QStringLiteral("\\s*$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = heading.match(readme);
    if (!m.hasMatch())
        return {};
    const QRegularExpression next(QStringLiteral("^#{1,%1} ").arg(m.captured(1).size()),
                                  QRegularExpression::MultilineOption);
    const qsizetype end = readme.indexOf(next, m.capturedEnd());
    return readme.mid(m.capturedEnd(), end < 0 ? -1 : end - m.capturedEnd());
}

// Whether `text` names `word` as a word of its own: "F1" is not found in
// "F10", nor "mnuItemID" in "mnuItemIDs".
bool names(const QString& text, const QString& word) {
    const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_+])") + QRegularExpression::escape(word)
                                + QStringLiteral("(?![A-Za-z0-9_])"));
    return re.match(text).hasMatch();
}

// The names a document may give a key: its portable text ("F7",
// "Ctrl+Q"), with "Esc" also spelt out as "Escape".
QStringList keyNames(const QKeySequence& key) {
    const QString text = key.toString(QKeySequence::PortableText);
    QStringList out{text};
    if (text.contains(QLatin1String("Esc")))
        out << QString(text).replace(QLatin1String("Esc"), QLatin1String("Escape"));
    return out;
}

bool namesKey(const QString& text, const QKeySequence& key) {
    for (const QString& n : keyNames(key))
        if (names(text, n))
            return true;
    return false;
}

// Every key sequence the main window answers to: the shortcuts of its
// actions (the menus' items among them) and its own shortcuts.
std::vector<QKeySequence> windowKeys(const MainWindow& f) {
    std::set<QString> seen;
    std::vector<QKeySequence> keys;
    auto add = [&](const QKeySequence& k) {
        if (!k.isEmpty() && seen.insert(k.toString(QKeySequence::PortableText)).second)
            keys.push_back(k);
    };
    for (const QAction* a : f.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            add(k);
    for (const QShortcut* s : f.findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys())
            add(k);
    return keys;
}

// The settings keys that a text does not name.
QStringList keysNotNamed(const QString& text) {
    QStringList missing;
    for (const QString& key : settingsKeys())
        if (!names(text, key))
            missing << key;
    return missing;
}

struct Documents {
    QString manual = sourceFile("packaging/debian/lumetick.1");
    QString guide = sourceFile("assets/Lumetick.hlp");
    QString readme = sourceFile("README.md");
};

} // namespace

// The program's own lists, which the checks below depend on, hold what they
// should: a list that came back empty would let every document pass.
TEST(Documents, TheProgramsListsAreWhole) {
    const QStringList keys = settingsKeys();
    for (const char* k : {"IDAlarm", "TimeZone", "mnuItemSilent", "mnuItemNotify", "FollowSystemZone", "mnuItemTray",
                          "TransmitDetect", "TransmitIdleSeconds"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(k))) << k;
    Harness h;
    MainWindow& f = h.startWithZone();
    QStringList bound;
    for (const QKeySequence& k : windowKeys(f))
        bound << k.toString(QKeySequence::PortableText);
    for (const char* k : {"F1", "F2", "F5", "F8", "Esc"})
        EXPECT_TRUE(bound.contains(QString::fromLatin1(k)))
            << k << " in " << bound.join(QLatin1Char(' ')).toStdString();
}

// Every key the program writes is one it reads back, so that the list of
// keys read is the list of keys stored.
TEST(Documents, EveryKeyWrittenIsAKeyRead) {
    class Recording final : public SettingsStore {
    public:
        QMap<QString, QString> readSettings(const QString&, const QString&) override { return {}; }
        bool writeSettings(const QString&, const QString&, const QList<std::pair<QString, QString>>& values) override {
            for (const auto& v : values)
                written << v.first;
            return true;
        }
        QStringList written;
    } store;
    SettingsRecord r;
    r.positionTop = 100;
    r.positionLeft = 200;
    r.transmit = TransmitSettings{};
    writeAlarmFiles(store, r);
    writeMainSettings(store, r);
    ASSERT_FALSE(store.written.isEmpty());
    for (const QString& key : store.written)
        EXPECT_TRUE(settingsKeys().contains(key)) << key.toStdString();
}

TEST(Documents, EverySettingsKeyIsInTheManualPageTheGuideAndTheReadme) {
    const Documents d;
    const QString files = manSection(d.manual, QStringLiteral("FILES"));
    ASSERT_FALSE(files.isEmpty()) << "the manual page has no FILES section";
    const QString settings = guideSection(d.guide, QStringLiteral("settings"));
    ASSERT_FALSE(settings.isEmpty()) << "the guide has no section \"settings\"";
    const QString readme = readmeSection(d.readme, QStringLiteral("Settings"));
    ASSERT_FALSE(readme.isEmpty()) << "the README has no section \"Settings\"";
    EXPECT_EQ(keysNotNamed(files), QStringList()) << "not in the manual page's FILES";
    EXPECT_EQ(keysNotNamed(settings), QStringList()) << "not in the guide's settings section";
    EXPECT_EQ(keysNotNamed(readme), QStringList()) << "not in the README's Settings section";
}

// The guide's settings table names each key in one row only.
TEST(Documents, TheGuidesSettingsTableNamesEachKeyOnce) {
    const QString settings = guideSection(Documents().guide, QStringLiteral("settings"));
    std::map<QString, int> rows;
    const QRegularExpression firstCell(QStringLiteral("<tr><td>(.*?)</td>"));
    for (auto it = firstCell.globalMatch(settings); it.hasNext();) {
        const QString cell = it.next().captured(1);
        for (const QString& key : settingsKeys())
            if (names(cell, key))
                ++rows[key];
    }
    for (const QString& key : settingsKeys())
        EXPECT_EQ(rows[key], 1) << key.toStdString() << " is in " << rows[key] << " rows of the table";
}

TEST(Documents, EveryKeyOfTheWindowIsInTheManualPageTheGuideAndTheReadme) {
    const Documents d;
    const QString manual = manSection(d.manual, QStringLiteral("KEYS"));
    ASSERT_FALSE(manual.isEmpty()) << "the manual page has no KEYS section";
    const QString guide = guideSection(d.guide, QStringLiteral("keys"));
    ASSERT_FALSE(guide.isEmpty()) << "the guide has no section \"keys\"";
    const QString readme = readmeSection(d.readme, QStringLiteral("Using it"));
    ASSERT_FALSE(readme.isEmpty()) << "the README has no section \"Using it\"";
    Harness h;
    const std::vector<QKeySequence> keys = windowKeys(h.startWithZone());
    ASSERT_FALSE(keys.empty());
    for (const QKeySequence& k : keys) {
        const std::string name = k.toString(QKeySequence::PortableText).toStdString();
        EXPECT_TRUE(namesKey(manual, k)) << name << " is not in the manual page's KEYS";
        EXPECT_TRUE(namesKey(guide, k)) << name << " is not in the guide's keyboard section";
        EXPECT_TRUE(namesKey(readme, k)) << name << " is not in the README's \"Using it\"";
    }
}

// Each status heads its own line (or paragraph) of the manual page's EXIT
// STATUS and has a row of the guide's table of exit statuses.
TEST(Documents, EveryExitStatusIsInTheManualPageAndTheGuide) {
    const Documents d;
    const QString manual = manSection(d.manual, QStringLiteral("EXIT STATUS"));
    ASSERT_FALSE(manual.isEmpty()) << "the manual page has no EXIT STATUS section";
    const QString guide = guideSection(d.guide, QStringLiteral("exitstatus"));
    ASSERT_FALSE(guide.isEmpty()) << "the guide has no section \"exitstatus\"";
    for (const ExitStatus status : kExitStatuses) {
        const QString n = QString::number(int(status));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(?:\\.[A-Z]+ )?") + n + QStringLiteral("\\b"),
                                       QRegularExpression::MultilineOption)
                        .match(manual)
                        .hasMatch())
            << "status " << n.toStdString() << " is not in the manual page";
        EXPECT_TRUE(guide.contains(QStringLiteral("<td>") + n + QStringLiteral("</td>")))
            << "status " << n.toStdString() << " is not in the guide";
    }
}

// The checks find a missing key: each settings key taken out of the
// manual page's FILES, and each window key out of its KEYS, is reported.
TEST(Documents, AKeyTakenOutOfADocumentIsFound) {
    const QString files = manSection(Documents().manual, QStringLiteral("FILES"));
    for (const QString& key : settingsKeys()) {
        QString without = files;
        without.replace(
            QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_])") + key + QStringLiteral("(?![A-Za-z0-9_])")),
            QStringLiteral("gone"));
        EXPECT_TRUE(keysNotNamed(without).contains(key)) << key.toStdString();
    }
    const QString manual = manSection(Documents().manual, QStringLiteral("KEYS"));
    Harness h;
    for (const QKeySequence& k : windowKeys(h.startWithZone())) {
        QString without = manual;
        for (const QString& n : keyNames(k))
            without.replace(QRegularExpression(QStringLiteral("(?<![A-Za-z0-9_+])") + QRegularExpression::escape(n)
                                               + QStringLiteral("(?![A-Za-z0-9_])")),
                            QStringLiteral("gone"));
        EXPECT_FALSE(namesKey(without, k)) << k.toString().toStdString();
    }
}

// `lumetick --help` points on: to the manual page, the keys and the
// settings file.
TEST(Documents, TheHelpPointsToTheManualPageTheKeysAndTheSettingsFile) {
    const CommandLineOutcome o = readCommandLine({QStringLiteral("lumetick"), QStringLiteral("--help")},
                                                 QStringLiteral("Lumetick"), QStringLiteral("1.22"));
    ASSERT_EQ(o.exitStatus, std::optional<int>(kExitOk));
    for (const char* s : {"man lumetick", "F1", "Escape", "Lumetick.ini", "XDG_CONFIG_HOME"})
        EXPECT_TRUE(o.standardOutput.contains(QString::fromLatin1(s))) << s;
}
