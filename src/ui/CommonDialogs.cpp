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
// The dialogs are made on the heap and watched: a dialog made on the stack
// as a child of its owner would be deleted twice when the owner goes while
// it is open.
std::optional<OleColor> QtCommonDialogs::pickColor(QWidget* owner, OleColor initial) {
    QPointer<QWidget> guard(owner);
    QPointer<QColorDialog> dialog =
        new QColorDialog(toQColor(initial, owner ? owner->palette() : QPalette()), owner);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    std::optional<OleColor> chosen;
    if (dialog && accepted && (!owner || guard) && dialog->selectedColor().isValid())
        chosen = fromQColor(dialog->selectedColor());
    delete dialog.data();
    return chosen;
}

std::optional<QString> QtCommonDialogs::pickFile(QWidget* owner, const QString& filter, const QString& folder) {
    QPointer<QWidget> guard(owner);
    QPointer<QFileDialog> dialog = new QFileDialog(owner, QString(), folder, qtFilter(filter));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    std::optional<QString> chosen;
    if (dialog && accepted && (!owner || guard) && !dialog->selectedFiles().isEmpty()
        && !dialog->selectedFiles().constFirst().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog.data();
    return chosen;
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
