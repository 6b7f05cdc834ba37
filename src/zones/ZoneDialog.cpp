#include "zones/ZoneDialog.h"

#include "app/ClickLabel.h"
#include "app/Form1.h"
#include "app/Pictures.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Twips.h"
#include "platform/WindowSystem.h"
#include "zones/UtcClock.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>


namespace lumetick {

namespace {
constexpr char kTitle[] = "Select Time Zone";
constexpr char kComboPrompt[] = "Select a time zone...";
constexpr char kMustSelect[] = "You must select a Time Zone";
constexpr char kNoneSelected[] = "None Selected";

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

void setForeColor(QWidget* w, OleColor c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, toQColor(c, pal));
    w->setPalette(pal);
}
} // namespace

frmTZone::frmTZone(Form1& form)
    : QDialog(&form, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      form_(form) {
    setObjectName(QStringLiteral("frmTZone"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(pictureIcon(Picture::Globe));

    const double d = form.dpi();
    auto px = [d](int twips) { return twipsToPixels(twips, d); };
    auto place = [&](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(px(l), px(t), px(wd), px(h)); };

    // The client area: 3015 x 1680 twips with its top-left corner at 6075,
    // 3795 twips on the screen. A window whose place was set stays there when
    // it is hidden and shown again.
    setGeometry(px(6075), px(3795), px(3015), px(1680));
    setFixedSize(px(3015), px(1680));

    Combo1 = new WholeTextComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    place(Combo1, 120, 120, 2775, 315);
    // A drop-down combo box: a text field and a list. Only a choice from the
    // list acts; the text field takes no typing, and with no completer and no
    // insertion a text can never turn into a choice by itself.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    Combo1->lineEdit()->setReadOnly(true);
    for (const ZoneEntry& z : ZoneTable)
        Combo1->addItem(QString::fromLatin1(z.ListText));
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString::fromLatin1(kComboPrompt));
    connect(Combo1, &QComboBox::activated, this, &frmTZone::Combo1Click);

    Label2 = new QLabel(QStringLiteral("Current Time Zone"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    place(Label2, 600, 600, 1815, 255);
    Label2->setAlignment(Qt::AlignCenter);
    {
        QFont f;
        f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
        f.setPointSizeF(11.25);
        f.setBold(false);
        Label2->setFont(f);
    }
    setForeColor(Label2, kBlue);

    lblTimeCalc = new QLabel(this);
    lblTimeCalc->setObjectName(QStringLiteral("lblTimeCalc"));
    place(lblTimeCalc, 120, 840, 2775, 255);
    lblTimeCalc->setAlignment(Qt::AlignCenter);
    lblTimeCalc->setFrameShape(QFrame::Box);
    lblTimeCalc->setLineWidth(1);
    {
        QFont f;
        f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
        f.setPointSizeF(8.25);
        f.setBold(true);
        lblTimeCalc->setFont(f);
    }
    setForeColor(lblTimeCalc, kRed);

    cmdOK = new QPushButton(QStringLiteral("O&K"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    place(cmdOK, 1080, 1200, 855, 375);
    connect(cmdOK, &QPushButton::clicked, this, &frmTZone::cmdOKClick);

    for (const ZoneEntry& z : ZoneTable) {
        auto t = form.platform().timers.create(500);
        t->setHandler([this, &z] { UpdateUtcClock(z); });
        t->setEnabled(false);
        zoneTimers_[z.Index] = std::move(t);
    }
}

// The timers go before the controls and the window they write to.
frmTZone::~frmTZone() = default;

Timer* frmTZone::timerNamed(const QString& name) const {
    for (const ZoneEntry& z : ZoneTable)
        if (name == QLatin1String(z.TimerName))
            return zoneTimers_[z.Index].get();
    return nullptr;
}

void frmTZone::UpdateUtcClock(const ZoneEntry& zone) {
    const QTime local = form_.platform().clock.now().time();
    form_.lblUTCTime->setText(utcClockText(local, zone));
}

void frmTZone::Combo1Click(int index) {
    if (index >= 0 && index < kZoneCount)
        SelectZone(index);
}

void frmTZone::SelectZone(ZoneIndex k) {
    form_.state().TimeZone = QString::number(k);
    lblTimeCalc->setText(QString::fromLatin1(ZoneTable[k].Description));
    for (const ZoneEntry& z : ZoneTable)
        timerNamed(QLatin1String(z.TimerName))->setEnabled(z.Index == k);
}

void frmTZone::FormPaint() {
    if (lblTimeCalc->text().isEmpty() && form_.state().TimeZone.isEmpty())
        lblTimeCalc->setText(QString::fromLatin1(kMustSelect));
}

void frmTZone::cmdOKClick() {
    hide();
    if (form_.state().TimeZone.isEmpty())
        lblTimeCalc->setText(QString::fromLatin1(kMustSelect));
}

void frmTZone::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The first drawing follows at once; the prompt is there from the start.
    FormPaint();
}

void frmTZone::paintEvent(QPaintEvent* e) {
    FormPaint();
    QDialog::paintEvent(e);
}

// The close box leaves the dialog as O&K does: hidden, not destroyed, so
// the zone timers and with them the UTC clock keep running.
void frmTZone::closeEvent(QCloseEvent* e) {
    e->ignore();
    cmdOKClick();
}

// Escape, too, is a way of leaving the dialog, and it leaves it like O&K.
void frmTZone::reject() { cmdOKClick(); }

void RestoreTimeZone(Form1& form) {
    if (!form.zoneDialog)
        form.zoneDialog = new frmTZone(form);
    frmTZone& dlg = *form.zoneDialog;
    const std::optional<ZoneIndex> selected = selectedZone(form.state().TimeZone);
    for (const ZoneEntry& z : ZoneTable) {
        Timer* t = dlg.timerNamed(QLatin1String(z.TimerName));
        if (!t)
            continue;
        if (selected == z.Index) {
            t->setEnabled(true);
            dlg.lblTimeCalc->setText(QString::fromLatin1(z.Description));
        } else {
            t->setEnabled(false);
        }
    }
}

void PromptForTimeZone(Form1& form) {
    if (!form.state().TimeZone.isEmpty())
        return;
    // The main window may close while the dialog is open (the system ending
    // the session), and its shut-down destroys the dialog.
    QPointer<frmTZone> dlg = form.zoneDialog;
    if (!dlg)
        return;
    form.platform().windows.showModal(dlg);
    if (dlg && form.state().TimeZone.isEmpty())
        dlg->lblTimeCalc->setText(QString::fromLatin1(kNoneSelected));
}

} // namespace lumetick
