/*
 * Lays out windows in twips, turning each value into pixels through twipsToPixels at the dots per
 * inch of the screen a widget is on. It also makes the program's fonts and its non-default
 * buttons. FixedDialog is the base of the program's fixed-size dialogs, which a bare Escape does
 * not close.
 */
#include "dialogs/DialogSupport.h"

#include "platform/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace lumetick {

double screenDpi(const QWidget* w) {
    // With no widget, or a widget not yet on a screen, the primary screen is used. With no screen
    // at all, 96 dots per inch is assumed.
    const QScreen* sc = w ? w->screen() : nullptr;
    if (!sc)
        sc = QGuiApplication::primaryScreen();
    return sc ? sc->logicalDotsPerInchY() : 96.0;
}

void placeTwips(QWidget* w, int left, int top, int width, int height, double dpi) {
    // The position is relative to w's parent, and each of the four values is converted on its own.
    w->setGeometry(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                   twipsToPixels(height, dpi));
}

QFont serifFont(double points, bool bold) {
    QFont f;
    // The first family in the list that is installed is the one used.
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QFont sansFont(double points, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, taking the focus does not make the button the default.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

FixedDialog::FixedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setSizeGripEnabled(false);
    // The standard font of the program's windows.
    setFont(sansFont(8.25, false));
}

void FixedDialog::placeOnScreenTwips(int left, int top) {
    const double d = screenDpi(this);
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    // The offset is measured from this screen's own top-left in desktop coordinates, so on a
    // second monitor the window lands on that monitor.
    const QPoint origin = sc ? sc->geometry().topLeft() : QPoint();
    move(origin + QPoint(twipsToPixels(left, d), twipsToPixels(top, d)));
}

void FixedDialog::fixClientSizeTwips(QWidget* client, int width, int height) {
    const double d = screenDpi(this);
    client->setFixedSize(twipsToPixels(width, d), twipsToPixels(height, d));
    // With a layout, the fixed-size constraint sizes the dialog to the layout (menu bar plus the
    // fixed client). Without one, the dialog takes the client's size directly.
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
