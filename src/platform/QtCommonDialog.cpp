#include "platform/QtCommonDialog.h"

#include <QStringList>

namespace lumetick {

namespace {
class QtCommonDialog final : public CommonDialog {
public:
    explicit QtCommonDialog(QWidget* owner) : owner_(owner) {}
    bool ShowColor() override { return false; }
    bool ShowOpen() override { return false; }
    bool ShowHelp() override { return false; }

private:
    QWidget* owner_;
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
