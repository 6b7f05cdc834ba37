// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ZoneDialog.h"

#include "model/ClockModel.h"
#include "model/ZoneClock.h"
#include "model/ZoneTable.h"
#include "ui/Colors.h"
#include "ui/DialogSupport.h"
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
// What the list reads while the UTC clock follows the system zone, which
// makes no use of it.
constexpr char kComboFollowing[] = "Following the system time zone";
// The description box: one line for a zone of the list or a prompt, two for
// the followed zone's name and offset.
constexpr int kDescriptionTop = 840;
constexpr int kDescriptionHeight = 255;
constexpr int kFollowedHeight = 420;
// Wide enough for the title "Select Time Zone" beside a window manager's
// icon and buttons in its own title font (IceWM's and KWin's are 10 to 12
// point bold): at 3015 twips Openbox cut it to "Select ...e Zone". The
// controls span the width, 120 twips in from either side.
constexpr int kClientWidth = 4095;
constexpr int kClientHeight = 2640;
constexpr int kInnerWidth = kClientWidth - 2 * 120;
constexpr int centred(int width) { return (kClientWidth - width) / 2 / 15 * 15; }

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
} // namespace

ZoneDialog::ZoneDialog(ClockModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      zone_(model.zone()) {
    setObjectName(QStringLiteral("frmTZone"));
    setWindowTitle(QStringLiteral("Select Time Zone"));
    setWindowIcon(pictureIcon(Picture::Globe));

    const double d = screenDpi(parent);
    // The client area's top-left corner at 6075, 3795 twips on the screen
    // (settleWindow keeps it there where it fits). A window whose place was
    // set stays there when it is hidden and shown again.
    placeTwips(this, 6075, 3795, kClientWidth, kClientHeight, d);
    setFixedSize(size());

    combo_ = new WholeTextComboBox(this);
    combo_->setObjectName(QStringLiteral("Combo1"));
    placeTwips(combo_, 120, 120, kInnerWidth, 315, d);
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
    placeTwips(caption_, centred(1815), 600, 1815, 255, d);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFont(serifFont(11.25, false));
    setTextColor(caption_, kBlue);

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("lblTimeCalc"));
    placeTwips(description_, 120, kDescriptionTop, kInnerWidth, kDescriptionHeight, d);
    description_->setAlignment(Qt::AlignCenter);
    description_->setFrameShape(QFrame::Box);
    description_->setLineWidth(1);
    description_->setFont(sansFont(8.25, true));
    setTextColor(description_, kRed);

    // Below the description box, clear of it when it has two lines.
    follow_ = new WrappingCheckBox(QStringLiteral("Follow the system time zone (daylight saving automatic)"), this);
    follow_->setObjectName(QStringLiteral("chkFollowSystemZone"));
    placeTwips(follow_, 120, 1320, kInnerWidth, 420, d);
    follow_->setFont(sansFont(8.25, false));
    connect(follow_, &QCheckBox::toggled, &zone_, &ZoneClock::setFollowSystemZone);

    ok_ = new QPushButton(QStringLiteral("O&K"), this);
    ok_->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(ok_, centred(855), 2160, 855, 375, d);
    connect(ok_, &QPushButton::clicked, this, &ZoneDialog::ok);
    settleWindow(this, ok_, ScreenPlace{6075, 3795, ScreenPlace::ClientArea});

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

// While the UTC clock follows the system zone the list has no say: it is
// disabled, and the description box names the zone followed and its offset
// now instead of a zone of the list, so that the dialog says one thing.
void ZoneDialog::showFollowing() {
    const bool on = zone_.followsSystemZone();
    follow_->setChecked(on);
    combo_->setEnabled(!on);
    if (on)
        combo_->setEditText(QString::fromLatin1(kComboFollowing));
    else if (combo_->currentIndex() >= 0)
        combo_->setEditText(combo_->itemText(combo_->currentIndex()));
    else
        combo_->setEditText(QString::fromLatin1(kComboPrompt));
    // Following the system zone needs no zone from the list: no prompt for one.
    if (on && (note_ == Note::MustSelect || note_ == Note::NoneSelected))
        note_ = Note::Nothing;
    showDescription();
}

void ZoneDialog::setNote(Note note) {
    note_ = note;
    showDescription();
}

void ZoneDialog::showDescription() {
    const bool following = zone_.followsSystemZone();
    QString text;
    if (following) {
        text = zone_.systemZoneText();
    } else {
        switch (note_) {
        case Note::Nothing: break;
        case Note::Description: text = QString::fromLatin1(ZoneTable[*zone_.zone()].Description); break;
        case Note::MustSelect: text = QStringLiteral("You must select a Time Zone"); break;
        case Note::NoneSelected: text = QStringLiteral("None Selected"); break;
        }
    }
    description_->setText(text);
    // An empty box with a border reads as a fault: no border without a text.
    description_->setFrameShape(text.isEmpty() ? QFrame::NoFrame : QFrame::Box);
    // Red for the list's zone and the prompts; the followed zone is news,
    // not a warning.
    setTextColor(description_, following ? kBlue : kRed);
    placeTwips(description_, 120, kDescriptionTop, kInnerWidth, following ? kFollowedHeight : kDescriptionHeight,
               screenDpi(parentWidget()));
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
