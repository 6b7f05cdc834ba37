#include "platform/QtCommonDialog.h"

#include "dialogs/HelpViewer.h"
#include "platform/Colors.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

namespace lumetick {

namespace {
// The help command that shows a named help file, opening it when it is not
// already shown: the only one the program uses.
constexpr int kHelpShowFile = 9;
// Flags bit: open the colour dialog on the colour held in Color.
constexpr int kColorInit = 1;

class QtCommonDialog final : public CommonDialog {
public:
    explicit QtCommonDialog(QWidget* owner) : owner_(owner) {}

    bool ShowColor() override {
        const QPalette pal = owner_ ? owner_->palette() : QPalette();
        const QColor initial = (Flags & kColorInit) ? toQColor(Color, pal) : QColor(Qt::white);
        const bool owned = owner_;
        QPointer<QWidget> guard(owner_);
        const QColor chosen = QColorDialog::getColor(initial, owner_);
        // The owner, and this object with it, may have gone while the
        // dialog was open: only locals are read until that is known.
        if (owned && !guard)
            return false;
        if (!chosen.isValid())
            return false;
        Color = fromQColor(chosen);
        return true;
    }

    bool ShowOpen() override {
        const bool owned = owner_;
        QPointer<QWidget> guard(owner_);
        const QString name = QFileDialog::getOpenFileName(owner_, QString(), InitDir.isEmpty() ? QDir::currentPath() : InitDir, qtFilter(Filter));
        if (owned && !guard)
            return false;
        if (name.isEmpty())
            return false;
        FileName = name;
        return true;
    }

    bool ShowHelp() override {
        if (HelpCommand != kHelpShowFile || HelpFile.isEmpty() || !owner_)
            return false;
        const HelpViewer* v = HelpViewer::showHelpFile(owner_, QDir::current().absoluteFilePath(HelpFile));
        return !v->shownFile().isEmpty();
    }

private:
    QPointer<QWidget> owner_;
};
} // namespace

CommonDialog* QtCommonDialogFactory::create(QWidget* owner) { return new QtCommonDialog(owner); }

QString CommonDialog::qtFilter(const QString& filter) {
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
