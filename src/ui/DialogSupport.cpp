// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogSupport.h"

#include "core/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace lumetick {

namespace {
// A push button whose caption wraps onto more lines when it is wider than
// the button, as the small, tall test buttons of the alarm options need.
class WrappingButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
        if (isDown())
            r.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
        p.drawItemText(r, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(), caption,
                       QPalette::ButtonText);
    }
};
} // namespace

QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent) {
    QPushButton* b = new WrappingButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

FixedDialog::FixedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint) {
    setSizeGripEnabled(false);
    // The standard font of the program's windows.
    setFont(sansFont(8.25, false));
}

void FixedDialog::placeOnScreenTwips(int left, int top) {
    const double d = screenDpi(this);
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    const QPoint origin = sc ? sc->geometry().topLeft() : QPoint();
    move(origin + QPoint(twipsToPixels(left, d), twipsToPixels(top, d)));
}

void FixedDialog::fixClientSizeTwips(QWidget* client, int width, int height) {
    const double d = screenDpi(this);
    client->setFixedSize(twipsToPixels(width, d), twipsToPixels(height, d));
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    else
        setFixedSize(client->size());
}

void FixedDialog::keyPressEvent(QKeyEvent* e) {
    // QDialog closes itself on Escape as if a cancel button had been
    // pressed; these dialogs have none.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace lumetick
