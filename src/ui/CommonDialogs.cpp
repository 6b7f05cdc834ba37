// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommonDialogs.h"

#include "ui/Colors.h"
#include "ui/HelpViewer.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPointer>

namespace lumetick {

// The owner may go while a dialog is open (the session ends); nothing that
// belonged to it is touched afterwards.

std::optional<OleColor> QtCommonDialogs::pickColor(QWidget* owner, OleColor initial) {
    QPointer<QWidget> guard(owner);
    const QColor chosen = QColorDialog::getColor(toQColor(initial, owner ? owner->palette() : QPalette()), owner);
    if ((owner && !guard) || !chosen.isValid())
        return std::nullopt;
    return fromQColor(chosen);
}

std::optional<QString> QtCommonDialogs::pickFile(QWidget* owner, const QString& filter, const QString& folder) {
    QPointer<QWidget> guard(owner);
    const QString name = QFileDialog::getOpenFileName(owner, QString(), folder, qtFilter(filter));
    if ((owner && !guard) || name.isEmpty())
        return std::nullopt;
    return name;
}

bool QtCommonDialogs::showHelp(QWidget* owner, const QString& path) {
    if (!owner || path.isEmpty())
        return false;
    return !HelpViewer::showHelpFile(owner, path)->shownFile().isEmpty();
}

QString CommonDialogs::qtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter.trimmed();
    QString desc = filter.left(bar).trimmed();
    const QString pattern = filter.mid(bar + 1).trimmed();
    const QString patterns = pattern.split(u';', Qt::SkipEmptyParts).join(u' ');
    const qsizetype paren = desc.indexOf(u'(');
    if (paren >= 0)
        desc = desc.left(paren).trimmed();
    return QStringLiteral("%1 (%2)").arg(desc, patterns);
}

} // namespace lumetick
