// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogSupport.h"

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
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

namespace {
QWidget* ownerOf(const QWidget* window) { return window->parentWidget() ? window->parentWidget()->window() : nullptr; }

// The screen that holds the owner (Qt counts a window on the screen that
// holds most of it), or the window's own when it has none.
QScreen* ownersScreen(const QWidget* window) {
    const QWidget* owner = ownerOf(window);
    QScreen* s = owner ? QGuiApplication::screenAt(owner->frameGeometry().center()) : nullptr;
    if (!s)
        s = owner ? owner->screen() : window->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

QMargins frameMargins(const QWidget* w) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

bool frameKnown(const QWidget* w) { return w->testAttribute(Qt::WA_WState_Created) && w->frameGeometry() != w->geometry(); }

bool sizable(const QWidget* w) { return w->minimumSize() != w->maximumSize(); }

// Puts a window on its owner's screen each time it is shown, and checks the
// place again once the window manager has framed it: the frame is only
// guessed (from the owner's) before the window was first seen.
class ScreenKeeper final : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    std::optional<ScreenPlace> place;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
            if (!e->spontaneous()) {
                settle();
                focusFirstControl();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (framePending_ && window_->isVisible() && frameKnown(window_)) {
                framePending_ = false;
                keepInside();
            }
            break;
        default: break;
        }
        return false;
    }

private:
    void settle() {
        QScreen* screen = ownersScreen(window_);
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QWidget* owner = ownerOf(window_);
        QMargins m;
        if (frameKnown(window_))
            m = frameMargins(window_);
        else if (owner && frameKnown(owner))
            m = frameMargins(owner);
        if (sizable(window_)) {
            const QSize most = available.size().shrunkBy(m).expandedTo(window_->minimumSize());
            if (!most.isEmpty() && window_->size() != window_->size().boundedTo(most))
                window_->resize(window_->size().boundedTo(most));
        }
        QRect frame(QPoint(), window_->size().grownBy(m));
        const QRect was = window_->frameGeometry();
        if (shownBefore_ && screen->geometry().contains(was.center())) {
            frame.moveTopLeft(was.topLeft());
        } else if (place) {
            const double d = screen->logicalDotsPerInchY();
            QPoint at = screen->geometry().topLeft() + QPoint(twipsToPixels(place->left, d), twipsToPixels(place->top, d));
            if (place->corner == ScreenPlace::ClientArea)
                at -= QPoint(m.left(), m.top());
            frame.moveTopLeft(at);
        } else if (owner) {
            frame.moveCenter(owner->frameGeometry().center());
        } else {
            frame.moveCenter(available.center());
        }
        frame = clampedFrame(frame, available);
        if (window_->screen() != screen)
            window_->setScreen(screen);
        // A window's position is that of its frame's corner.
        window_->move(frame.topLeft());
        shownBefore_ = true;
        framePending_ = !frameKnown(window_);
    }

    // A window shown for the first time has the focus on the first control
    // of its focus order: a dialog with a default button would otherwise
    // give the focus to that button when the order begins with another
    // button (the alarm options' "ID Reminder").
    void focusFirstControl() {
        if (window_->focusWidget())
            return;
        for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain()) {
            if (w->window() == window_ && w->focusPolicy() & Qt::TabFocus && w->isEnabled()
                && w->isVisibleTo(window_)) {
                if (qobject_cast<QPushButton*>(w))
                    w->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }

    void keepInside() {
        QScreen* screen = window_->screen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        QRect frame = window_->frameGeometry();
        if (sizable(window_) && (frame.width() > available.width() || frame.height() > available.height())) {
            const QSize over = (frame.size() - available.size()).expandedTo(QSize(0, 0));
            window_->resize(window_->size() - over);
            frame.setSize(frame.size() - over);
        }
        const QRect inside = clampedFrame(frame, available);
        if (inside != frame)
            window_->move(inside.topLeft());
    }

    QWidget* window_;
    bool shownBefore_ = false;
    bool framePending_ = false;
};
} // namespace

QRect clampedFrame(const QRect& frame, const QRect& available) {
    QRect r = frame;
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

void settleWindow(QWidget* window, QPushButton* defaultButton, std::optional<ScreenPlace> place) {
    ScreenKeeper* keeper = nullptr;
    // (findChild would take any child for a class without a meta-object.)
    for (QObject* child : window->children())
        if (auto* k = dynamic_cast<ScreenKeeper*>(child))
            keeper = k;
    if (!keeper) {
        keeper = new ScreenKeeper(window);
        // A dialog leaves by its reject on Escape already; a plain window
        // closes.
        if (!qobject_cast<QDialog*>(window)) {
            auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
            escape->setContext(Qt::WindowShortcut);
            QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
        }
    }
    if (place)
        keeper->place = place;
    // QDialog presses its default button on Enter wherever the focus is on a
    // control that does not take Enter itself.
    if (defaultButton)
        defaultButton->setDefault(true);
}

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

void FixedDialog::placeOnScreenTwips(int left, int top) { settleWindow(this, nullptr, ScreenPlace{left, top}); }

void FixedDialog::fixClientSizeTwips(QWidget* client, int width, int height) {
    const double d = screenDpi(this);
    client->setFixedSize(twipsToPixels(width, d), twipsToPixels(height, d));
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    else
        setFixedSize(client->size());
}

} // namespace lumetick
