// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ZoneDialog.h"

#include "core/ClockModel.h"
#include "core/ZoneClock.h"
#include "core/ZoneTable.h"
#include "ui/Colors.h"
#include "ui/Look.h"
#include "ui/Pictures.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace lumetick {

namespace {
constexpr char kComboPrompt[] = "Select a time zone...";

// A combo box whose open list is as wide as its widest entry, so that no
// zone text is cut short; the closed box keeps the size it was given.
class WholeTextComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override {
        QAbstractItemView* list = view();
        list->setTextElideMode(Qt::ElideNone);
        // Measured as the list is opened, in the font it shows then.
        int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
        if (count() > maxVisibleItems())
            width += list->verticalScrollBar()->sizeHint().width();
        list->setMinimumWidth(width);
        QComboBox::showPopup();
    }
};

// A tick box whose caption wraps onto as many lines as its width needs; a
// click anywhere on it toggles it, as on a one-line tick box.
class WrappingCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString text = opt.text;
        const QRect textRect = style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
        opt.text.clear();
        p.drawControl(QStyle::CE_CheckBox, opt);
        p.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, opt.palette, isEnabled(), text,
                       QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = textRect;
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

void setForeColor(QWidget* w, OleColor c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, toQColor(c, pal));
    w->setPalette(pal);
}
} // namespace

ZoneDialog::ZoneDialog(ClockModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      zone_(model.zone()) {
    setObjectName(QStringLiteral("frmTZone"));
    setWindowTitle(QStringLiteral("Select Time Zone"));
    setWindowIcon(pictureIcon(Picture::Globe));

    const double d = screenDpi(parent);
    // The client area: 3015 x 2640 twips with its top-left corner at 6075,
    // 3795 twips on the screen. A window whose place was set stays there when
    // it is hidden and shown again.
    placeTwips(this, 6075, 3795, 3015, 2640, d);
    setFixedSize(size());

    combo_ = new WholeTextComboBox(this);
    combo_->setObjectName(QStringLiteral("Combo1"));
    placeTwips(combo_, 120, 120, 2775, 315, d);
    // A drop-down combo box: a text field and a list. Only a choice from the
    // list acts; the text field takes no typing, and with no completer and no
    // insertion a text can never turn into a choice by itself.
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setCompleter(nullptr);
    combo_->lineEdit()->setReadOnly(true);
    for (const ZoneEntry& z : ZoneTable)
        combo_->addItem(QString::fromLatin1(z.ListText));
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString::fromLatin1(kComboPrompt));
    connect(combo_, &QComboBox::activated, &zone_, &ZoneClock::select);

    caption_ = new QLabel(QStringLiteral("Current Time Zone"), this);
    caption_->setObjectName(QStringLiteral("Label2"));
    placeTwips(caption_, 600, 600, 1815, 255, d);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFont(serifFont(11.25, false));
    setForeColor(caption_, kBlue);

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("lblTimeCalc"));
    placeTwips(description_, 120, 840, 2775, 255, d);
    description_->setAlignment(Qt::AlignCenter);
    description_->setFrameShape(QFrame::Box);
    description_->setLineWidth(1);
    description_->setFont(sansFont(8.25, true));
    setForeColor(description_, kRed);

    follow_ = new WrappingCheckBox(QStringLiteral("Follow the system time zone (daylight saving automatic)"), this);
    follow_->setObjectName(QStringLiteral("chkFollowSystemZone"));
    placeTwips(follow_, 120, 1200, 2775, 420, d);
    follow_->setFont(sansFont(8.25, false));
    connect(follow_, &QCheckBox::toggled, &zone_, &ZoneClock::setFollowSystemZone);

    // The system zone's name and its offset now, while the box is ticked.
    systemZone_ = new QLabel(this);
    systemZone_->setObjectName(QStringLiteral("lblSystemZone"));
    placeTwips(systemZone_, 120, 1680, 2775, 420, d);
    systemZone_->setAlignment(Qt::AlignCenter);
    systemZone_->setFont(sansFont(8.25, true));
    setForeColor(systemZone_, kBlue);

    ok_ = new QPushButton(QStringLiteral("O&K"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(ok_, 1080, 2160, 855, 375, d);
    connect(ok_, &QPushButton::clicked, this, &ZoneDialog::ok);

    connect(&zone_, &ZoneClock::zoneChanged, this, &ZoneDialog::showZone);
    connect(&zone_, &ZoneClock::followSystemZoneChanged, this, &ZoneDialog::showFollowing);
    // The offset changes with daylight saving while the dialog is open.
    connect(&zone_, &ZoneClock::utcTextChanged, this, [this] {
        if (isVisible())
            showFollowing();
    });
    // Made after start-up, it shows what start-up left: the restored zone's
    // description, if the stored text selects one.
    showZone();
    showFollowing();
}

void ZoneDialog::showFollowing() {
    const bool on = zone_.followsSystemZone();
    follow_->setChecked(on);
    systemZone_->setText(on ? zone_.systemZoneText() : QString());
    // Following the system zone needs no zone from the list: no prompt for one.
    if (on && (note_ == Note::MustSelect || note_ == Note::NoneSelected))
        setNote(Note::Nothing);
}

void ZoneDialog::setNote(Note note) {
    note_ = note;
    switch (note) {
    case Note::Nothing: description_->clear(); break;
    case Note::Description: description_->setText(QString::fromLatin1(ZoneTable[*zone_.zone()].Description)); break;
    case Note::MustSelect: description_->setText(QStringLiteral("You must select a Time Zone")); break;
    case Note::NoneSelected: description_->setText(QStringLiteral("None Selected")); break;
    }
}

// A zone restored or chosen shows its description; a stored text that
// selects none leaves the line as it was.
void ZoneDialog::showZone() {
    if (zone_.zone())
        setNote(Note::Description);
}

void ZoneDialog::noteNoneSelected() {
    if (!zone_.followsSystemZone())
        setNote(Note::NoneSelected);
}

// Whenever the dialog is drawn: prompts for a zone while none was ever
// chosen and the description line is still empty.
void ZoneDialog::promptIfNoZone() {
    if (note_ == Note::Nothing && zone_.timeZoneText().isEmpty() && !zone_.followsSystemZone())
        setNote(Note::MustSelect);
}

void ZoneDialog::ok() {
    hide();
    if (zone_.timeZoneText().isEmpty() && !zone_.followsSystemZone())
        setNote(Note::MustSelect);
}

void ZoneDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    showFollowing();
    // The first drawing follows at once; the prompt is there from the start.
    promptIfNoZone();
}

void ZoneDialog::paintEvent(QPaintEvent* e) {
    promptIfNoZone();
    QDialog::paintEvent(e);
}

// The close box leaves the dialog as O&K does: hidden, not destroyed, so
// the UTC clock keeps its zone.
void ZoneDialog::closeEvent(QCloseEvent* e) {
    e->ignore();
    ok();
}

void ZoneDialog::reject() { ok(); }

} // namespace lumetick
