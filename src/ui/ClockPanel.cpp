// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ClockPanel.h"

#include "model/ClockModel.h"
#include "ui/ClickLabel.h"
#include "ui/Colors.h"
#include "ui/LargeClock.h"
#include "ui/Look.h"
#include "ui/Pictures.h"
#include "ui/SyncMark.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lumetick {

namespace {
constexpr char kStartTip[] = "Click to Start/Stop Station 10 Minute ID Reminder";
constexpr char kRunningTip[] = "Starts/Stops 10 minute ID Timer";
} // namespace

ClockPanel::ClockPanel(ClockModel& model, Appearance& appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
    setObjectName(QStringLiteral("FormSurface"));
    const double d = screenDpi(parent);

    picture1_ = new ClickLabel(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setPixmap(picturePixmap(Picture::AlarmClock, 20, picture1_->devicePixelRatioF()));
    placeTwips(picture1_, 1440, 0, 300, 300, d);
    picture1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture1_->setToolTip(QString::fromLatin1(kStartTip));
    picture1_->setBorder(false);
    // The picture is the reminder's start/stop control for the keyboard too:
    // it takes the focus, and Space or Enter press it.
    picture1_->setFocusPolicy(Qt::StrongFocus);
    picture1_->setAccessibleName(QStringLiteral("Start/Stop ID Timer"));

    idStatus_ = new ClickLabel(QStringLiteral("Start QSO"), this);
    idStatus_->setObjectName(QStringLiteral("lblIDStatus"));
    placeTwips(idStatus_, 3000, 1680, 975, 255, d);
    idStatus_->setAlignment(Qt::AlignCenter);
    // The button face behind the button text, both from the desktop's
    // palette as it is now, so that a change of theme changes both.
    idStatus_->setAutoFillBackground(true);
    idStatus_->setBackgroundRole(QPalette::Button);
    idStatus_->setForegroundRole(QPalette::ButtonText);
    idStatus_->setToolTip(QString::fromLatin1(kStartTip));

    utcCaption_ = clockLabel("lblUTC", QStringLiteral("UTC"), 0, 495, false);
    localCaption_ = clockLabel("lblLocal", QStringLiteral("Local"), 3240, 735, false);
    localTime_ = clockLabel("lblLocalTime", QString(), 1920, 1335, true);
    utcTime_ = clockLabel("lblUTCTime", QString(), 480, 855, true);
    // Screen readers read a label's name before its text.
    localTime_->setAccessibleName(QStringLiteral("Local time"));
    utcTime_->setAccessibleName(QStringLiteral("UTC time"));
    // The mark of a clock out of step sits between "UTC" and the UTC clock's
    // digits, inside the clock's box, where the short text leaves room.
    syncMark_ = new SyncMark("imgClockSync", this);
    {
        const QRect clock = utcTime_->geometry();
        const int side = std::max(5, clock.height() * 2 / 5);
        syncMark_->setGeometry(clock.left() + 2, clock.top() + (clock.height() - side) / 2, side, side);
    }
    large_ = new LargeClock(model, appearance, this);
    large_->hide();

    for (Appearance::Part part : {Appearance::Part::LocalTime, Appearance::Part::LocalLabel, Appearance::Part::UtcTime,
                                  Appearance::Part::UtcLabel, Appearance::Part::Background})
        showColor(part, appearance.color(part));

    connect(picture1_, &ClickLabel::clicked, this, &ClockPanel::reminderToggleRequested);
    connect(idStatus_, &ClickLabel::clicked, this, &ClockPanel::reminderToggleRequested);
    for (ClickLabel* l : {utcCaption_, utcTime_, localTime_, localCaption_})
        connect(l, &ClickLabel::clicked, this, &ClockPanel::clockClicked);
    connect(&model, &ClockModel::localTimeChanged, localTime_, &QLabel::setText);
    connect(&model.zone(), &ZoneClock::utcTextChanged, utcTime_, &QLabel::setText);
    connect(&model.reminder(), &Reminder::stateChanged, this, &ClockPanel::showReminderState);
    connect(&appearance, &Appearance::colorChanged, this, &ClockPanel::showColor);
}

ClickLabel* ClockPanel::clockLabel(const char* name, const QString& text, int left, int width, bool border) {
    auto* lbl = new ClickLabel(text, this);
    lbl->setObjectName(QString::fromLatin1(name));
    placeTwips(lbl, left, 0, width, 255, screenDpi(parentWidget()));
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setFont(serifFont(9.75, true));
    lbl->setBorder(border);
    return lbl;
}

void ClockPanel::showRunningTips() {
    picture1_->setToolTip(QString::fromLatin1(kRunningTip));
    idStatus_->setToolTip(QString::fromLatin1(kRunningTip));
}

void ClockPanel::showClockSync(const ClockSyncStatus& status) {
    const QString text = clockSyncText(status);
    utcTime_->setToolTip(text);
    // The caption keeps its look: a mark of its own says the clock is out
    // of step, and goes (with the caption's tooltip) once it is in step.
    const bool marked = clockSyncMarked(status);
    utcCaption_->setToolTip(marked ? text : QString());
    syncMark_->showStatus(status);
    if (largeView())
        syncMark_->hide();
    large_->showClockSync(status);
}

void ClockPanel::setLargeView(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(picture1_), static_cast<QWidget*>(idStatus_),
                       static_cast<QWidget*>(utcCaption_), static_cast<QWidget*>(localCaption_),
                       static_cast<QWidget*>(localTime_), static_cast<QWidget*>(utcTime_)})
        w->setVisible(!on);
    // The small view's mark comes back with the small view, as its status says.
    if (on)
        syncMark_->hide();
    else
        syncMark_->setVisible(!syncMark_->toolTip().isEmpty());
    large_->setGeometry(rect());
    large_->setVisible(on);
}

bool ClockPanel::largeView() const { return large_->isVisibleTo(this); }

void ClockPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    large_->setGeometry(rect());
}

void ClockPanel::showReminderState(Reminder::State state) {
    const bool running = state == Reminder::State::Running;
    idStatus_->setText(running ? QStringLiteral("Stop QSO") : QStringLiteral("Start QSO"));
    picture1_->setBorder(running);
    idStatus_->setBorder(running);
}

void ClockPanel::showColor(Appearance::Part part, OleColor color) {
    switch (part) {
    case Appearance::Part::Background:
        for (ClickLabel* l : {localTime_, localCaption_, utcTime_, utcCaption_})
            l->setBackColor(color);
        update();
        break;
    case Appearance::Part::LocalTime: localTime_->setForeColor(color); break;
    case Appearance::Part::LocalLabel: localCaption_->setForeColor(color); break;
    case Appearance::Part::UtcTime: utcTime_->setForeColor(color); break;
    case Appearance::Part::UtcLabel: utcCaption_->setForeColor(color); break;
    }
}

void ClockPanel::setPicture(const QPixmap& p) {
    picture_ = p;
    update();
}

// The picture lies at its own size on the background colour, from the
// top-left corner, under the controls.
void ClockPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(appearance_.color(Appearance::Part::Background), palette()));
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
}

void ClockPanel::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ClockPanel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit surfaceClicked();
}

} // namespace lumetick
