// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LargeClock.h"

#include "model/ClockModel.h"
#include "ui/ClickLabel.h"
#include "ui/Look.h"
#include "ui/SyncMark.h"

#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace lumetick {

namespace {
// Shares of the view: the margin around it (of its smaller side), the line
// of the title under the clocks, and each clock's caption above it.
constexpr double kMarginShare = 0.02;
constexpr double kTitleShare = 0.08;
constexpr double kCaptionShare = 0.12;
const QString kPlainTitle = QStringLiteral("Lumetick");

// The shape of a clock's text: every digit as 0, so that the font fitted to
// it fits every time of that shape (the digits of the clocks' face are all
// equally wide).
QString shapeOf(const QString& text) {
    QString shape = text.isEmpty() ? QStringLiteral("00:00:00") : text;
    for (QChar& c : shape)
        if (c.isDigit())
            c = QLatin1Char('0');
    return shape;
}

QFont clockFont(int pixels) {
    QFont f = serifFont(10, true);
    f.setPixelSize(std::max(1, pixels));
    return f;
}

// The largest pixel size of the clocks' face at which each of `texts` fits
// in `box` on one line.
int fittingPixels(const QStringList& texts, const QSizeF& box) {
    if (box.width() < 1 || box.height() < 1)
        return 1;
    const QFontMetricsF at100(clockFont(100));
    double wide = 1;
    for (const QString& t : texts)
        wide = std::max(wide, at100.horizontalAdvance(t));
    int px = static_cast<int>(std::floor(std::min(box.width() / wide, box.height() / at100.height()) * 100));
    // Hinting makes the sizes not quite proportional: step down to one that fits.
    for (; px > 1; --px) {
        const QFontMetricsF m(clockFont(px));
        bool fits = m.height() <= box.height();
        for (const QString& t : texts)
            fits = fits && m.horizontalAdvance(t) <= box.width();
        if (fits)
            break;
    }
    return std::max(px, 1);
}
} // namespace

LargeClock::LargeClock(ClockModel& model, Appearance& appearance, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("LargeClock"));
    utcCaption_ = makeLabel("lblUTCLarge");
    utcCaption_->setText(QStringLiteral("UTC"));
    localCaption_ = makeLabel("lblLocalLarge");
    localCaption_->setText(QStringLiteral("Local"));
    utcTime_ = makeLabel("lblUTCTimeLarge");
    utcTime_->setAccessibleName(QStringLiteral("UTC time"));
    localTime_ = makeLabel("lblLocalTimeLarge");
    localTime_->setAccessibleName(QStringLiteral("Local time"));
    title_ = makeLabel("lblTitleLarge");
    title_->hide();
    syncMark_ = new SyncMark("imgClockSyncLarge", this);

    for (Appearance::Part part : {Appearance::Part::LocalTime, Appearance::Part::LocalLabel, Appearance::Part::UtcTime,
                                  Appearance::Part::UtcLabel})
        showColor(part, appearance.color(part));
    utcTime_->setText(model.zone().utcText());
    localTime_->setText(model.localTimeText());

    connect(&appearance, &Appearance::colorChanged, this, &LargeClock::showColor);
    connect(&model, &ClockModel::localTimeChanged, this, [this](const QString& t) { showClockText(localTime_, t); });
    connect(&model.zone(), &ZoneClock::utcTextChanged, this, [this](const QString& t) { showClockText(utcTime_, t); });
    // The title as the window shows it while not minimized: in full screen
    // there is no title bar to read the countdown or the alarm's caption in.
    connect(&model, &ClockModel::titleChanged, this, [this](const QString& normal) { showTitle(normal); });
}

ClickLabel* LargeClock::makeLabel(const char* name) {
    auto* l = new ClickLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setFont(clockFont(12));
    return l;
}

void LargeClock::showClockSync(const ClockSyncStatus& status) { syncMark_->showStatus(status); }

void LargeClock::showClockText(ClickLabel* clock, const QString& text) {
    const bool reshaped = shapeOf(text) != shapeOf(clock->text());
    clock->setText(text);
    if (reshaped && isVisible())
        fit();
}

void LargeClock::showTitle(const QString& title) {
    const QString shown = title == kPlainTitle ? QString() : title;
    if (shown == title_->text())
        return;
    title_->setText(shown);
    title_->setVisible(!shown.isEmpty());
    fitTitle();
}

void LargeClock::showColor(Appearance::Part part, OleColor color) {
    switch (part) {
    case Appearance::Part::LocalTime: localTime_->setForeColor(color); break;
    case Appearance::Part::LocalLabel: localCaption_->setForeColor(color); break;
    case Appearance::Part::UtcTime:
        utcTime_->setForeColor(color);
        title_->setForeColor(color);
        break;
    case Appearance::Part::UtcLabel: utcCaption_->setForeColor(color); break;
    case Appearance::Part::Background: break;
    }
}

void LargeClock::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fit();
}

void LargeClock::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    fit();
}

void LargeClock::mousePressEvent(QMouseEvent* e) { e->accept(); }
void LargeClock::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

// Places the captions, the clocks and the title line, and gives the clocks
// the largest font at which both fit their places.
void LargeClock::fit() {
    const int margin = std::max(2, static_cast<int>(std::min(width(), height()) * kMarginShare));
    const QRect area = rect().marginsRemoved(QMargins(margin, margin, margin, margin));
    const int titleHeight = static_cast<int>(area.height() * kTitleShare);
    titleArea_ = QRect(area.left(), area.bottom() - titleHeight + 1, area.width(), titleHeight);
    const QRect clocks(area.left(), area.top(), area.width(), area.height() - titleHeight);
    const QStringList shapes = {shapeOf(utcTime_->text()), shapeOf(localTime_->text())};

    // A clock's block: its caption over its time.
    struct Blocks {
        QRect utc, local;
    };
    const auto captionOf = [](const QRect& b) {
        return QRect(b.left(), b.top(), b.width(), int(b.height() * kCaptionShare));
    };
    const auto timeOf = [&](const QRect& b) { return b.adjusted(0, captionOf(b).height(), 0, 0); };
    const int halfH = clocks.height() / 2;
    const int halfW = clocks.width() / 2;
    const Blocks stacked{QRect(clocks.left(), clocks.top(), clocks.width(), halfH),
                         QRect(clocks.left(), clocks.top() + halfH, clocks.width(), clocks.height() - halfH)};
    const Blocks beside{
        QRect(clocks.left(), clocks.top(), halfW - margin / 2, clocks.height()),
        QRect(clocks.left() + halfW + margin / 2, clocks.top(), clocks.width() - halfW - margin / 2, clocks.height())};
    const int stackedPx = fittingPixels(shapes, timeOf(stacked.utc).size());
    const int besidePx = fittingPixels(shapes, timeOf(beside.utc).size());
    const Blocks& b = stackedPx >= besidePx ? stacked : beside;
    const QFont clock = clockFont(std::max(stackedPx, besidePx));

    const QFont caption = clockFont(fittingPixels({QStringLiteral("Local")}, captionOf(b.utc).size()));
    utcCaption_->setFont(caption);
    localCaption_->setFont(caption);
    utcCaption_->setGeometry(captionOf(b.utc));
    localCaption_->setGeometry(captionOf(b.local));
    utcTime_->setFont(clock);
    localTime_->setFont(clock);
    utcTime_->setGeometry(timeOf(b.utc));
    localTime_->setGeometry(timeOf(b.local));

    // The mark stands just right of "UTC", half the caption's height.
    const QRect cap = utcCaption_->geometry();
    const int textWidth = static_cast<int>(QFontMetricsF(caption).horizontalAdvance(utcCaption_->text()));
    const int side = std::max(6, cap.height() / 2);
    syncMark_->setGeometry(cap.center().x() + textWidth / 2 + side / 2, cap.center().y() - side / 2, side, side);
    syncMark_->raise();
    fitTitle();
}

void LargeClock::fitTitle() {
    title_->setGeometry(titleArea_);
    if (!title_->text().isEmpty())
        title_->setFont(clockFont(fittingPixels({title_->text()}, titleArea_.size())));
}

} // namespace lumetick
