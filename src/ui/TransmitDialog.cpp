// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TransmitDialog.h"

#include "model/OnAir.h"
#include "ui/DialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumetick {

namespace {
// Names the widget and hands the same pointer back, so making and naming a child fit in one
// expression.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Rounds up to whole minutes: 60 s gives 1, 61 s gives 2, 90 s gives 2.
int idleMinutesShown(int seconds) { return (seconds + 59) / 60; }
} // namespace

TransmitDialog::TransmitDialog(OnAir& onAir, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      onAir_(onAir) {
    setObjectName(QStringLiteral("frmTransmit"));
    setWindowTitle(QStringLiteral("Transmit Detection"));

    enabled_ = named(new QCheckBox(QStringLiteral("&Start and stop the ID reminder when the station transmits"), this),
                     "chkTransmitDetect");
    source_ = named(new QComboBox(this), "cboTransmitSource");
    // Each item carries its Source as int data; load and chosen go through findData and
    // currentData, so the stored value does not hang on the items' order.
    source_->addItem(QStringLiteral("Hamlib rigctld"), int(TransmitSettings::Source::Rigctld));
    source_->addItem(QStringLiteral("flrig (through Hamlib)"), int(TransmitSettings::Source::Flrig));
    source_->addItem(QStringLiteral("WSJT-X / JTDX (UDP status)"), int(TransmitSettings::Source::Wsjtx));

    auto* rigPage = new QWidget(this);
    auto* rigForm = new QFormLayout(rigPage);
    rigHost_ = named(new QLineEdit(rigPage), "txtRigHost");
    rigPort_ = named(new QSpinBox(rigPage), "spnRigPort");
    rigPort_->setRange(1, 65535);
    rigForm->addRow(QStringLiteral("&Host:"), rigHost_);
    rigForm->addRow(QStringLiteral("&Port:"), rigPort_);

    auto* udpPage = new QWidget(this);
    auto* udpForm = new QFormLayout(udpPage);
    udpAddress_ = named(new QLineEdit(udpPage), "txtUdpAddress");
    udpAddress_->setToolTip(
        QStringLiteral("0.0.0.0 for any address of this machine, or a multicast group such as 239.255.0.1"));
    udpPort_ = named(new QSpinBox(udpPage), "spnUdpPort");
    udpPort_->setRange(1, 65535);
    udpForm->addRow(QStringLiteral("Listen on &address:"), udpAddress_);
    udpForm->addRow(QStringLiteral("UDP po&rt:"), udpPort_);

    // Page 0 holds the rig host and port (rigctld and flrig), page 1 the UDP address and port
    // (WSJT-X); load and sourceChosen pick the page from the source.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(rigPage);
    pages_->addWidget(udpPage);

    idleMinutes_ = named(new QSpinBox(this), "spnIdleMinutes");
    // Capped at the whole minutes that fit in kMaxIdleSeconds.
    idleMinutes_->setRange(1, TransmitSettings::kMaxIdleSeconds / 60);
    idleMinutes_->setSuffix(QStringLiteral(" min"));

    status_ = named(new QLabel(this), "lblTransmitStatus");
    status_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Transmitter state from:"), source_);
    form->addRow(pages_);
    form->addRow(QStringLiteral("Contact e&nds after no transmission for:"), idleMinutes_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    settleWindow(this, buttons->button(QDialogButtonBox::Ok));

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(enabled_);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(source_, &QComboBox::currentIndexChanged, this, &TransmitDialog::sourceChosen);
    connect(buttons, &QDialogButtonBox::accepted, this, &TransmitDialog::accepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Keeps the status line current while the dialog is open; an empty status reads as detection
    // being off.
    connect(&onAir_, &OnAir::statusChanged, status_, [this](const QString& s) {
        status_->setText(s.isEmpty() ? QStringLiteral("Transmit detection is off.") : s);
    });
}

// Reloads from OnAir each time the dialog is shown, so edits left by a cancelled visit do not come
// back.
void TransmitDialog::showEvent(QShowEvent* e) {
    load(onAir_.settings());
    const QString s = onAir_.status();
    status_->setText(s.isEmpty() ? QStringLiteral("Transmit detection is off.") : s);
    QDialog::showEvent(e);
}

void TransmitDialog::load(const TransmitSettings& s) {
    enabled_->setChecked(s.enabled);
    // Blocks currentIndexChanged for the rest of load, so sourceChosen does not run and swap a
    // stored port that equals the other source's default; the page is set directly below instead.
    const QSignalBlocker quiet(source_);
    source_->setCurrentIndex(source_->findData(int(s.source)));
    pages_->setCurrentIndex(s.source == TransmitSettings::Source::Wsjtx ? 1 : 0);
    rigHost_->setText(s.rigHost);
    rigPort_->setValue(s.rigPort);
    udpAddress_->setText(s.udpAddress);
    udpPort_->setValue(s.udpPort);
    // Kept so that an idle time whose minutes go unchanged is saved back to the exact second.
    loadedIdleSeconds_ = s.idleSeconds;
    idleMinutes_->setValue(idleMinutesShown(s.idleSeconds));
}

// rigctld and flrig listen on different ports by default: a port left at
// the one default follows the choice to the other.
void TransmitDialog::sourceChosen() {
    const auto source = TransmitSettings::Source(source_->currentData().toInt());
    pages_->setCurrentIndex(source == TransmitSettings::Source::Wsjtx ? 1 : 0);
    // For example, choosing flrig with the port at kRigctldPort moves it to kFlrigPort; any other
    // port stays, and choosing WSJT-X leaves the rig port alone.
    if (source == TransmitSettings::Source::Flrig && rigPort_->value() == TransmitSettings::kRigctldPort)
        rigPort_->setValue(TransmitSettings::kFlrigPort);
    else if (source == TransmitSettings::Source::Rigctld && rigPort_->value() == TransmitSettings::kFlrigPort)
        rigPort_->setValue(TransmitSettings::kRigctldPort);
}

TransmitSettings TransmitDialog::chosen() const {
    TransmitSettings s;
    s.enabled = enabled_->isChecked();
    s.source = TransmitSettings::Source(source_->currentData().toInt());
    const QString host = rigHost_->text().trimmed();
    // A host that is empty or only spaces falls back to the default of a freshly made
    // TransmitSettings; the UDP address below works the same way.
    s.rigHost = host.isEmpty() ? TransmitSettings().rigHost : host;
    s.rigPort = rigPort_->value();
    const QString address = udpAddress_->text().trimmed();
    s.udpAddress = address.isEmpty() ? TransmitSettings().udpAddress : address;
    s.udpPort = udpPort_->value();
    // Loaded 90 s shows as 2 min: left at 2, the 90 s is kept; changed to 3, it becomes 180 s.
    s.idleSeconds =
        idleMinutes_->value() == idleMinutesShown(loadedIdleSeconds_) ? loadedIdleSeconds_ : idleMinutes_->value() * 60;
    return s;
}

void TransmitDialog::accepted() {
    // The chosen settings reach OnAir before the dialog closes with its Accepted result.
    onAir_.apply(chosen());
    accept();
}

} // namespace lumetick
