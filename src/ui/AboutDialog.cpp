// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutDialog.h"

#include "ui/Twips.h"
#include "ui/Pictures.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetick {

namespace {
const char kAboutText[] =
    "Lumetick is a small clock and alarm program for amateur-radio stations. If you like it, please "
    "say so. Comments and fault reports are welcome through the project's issue tracker.";
const char kTermsText[] = "Lumetick is free to use, copy and share. It comes with no warranty of any kind.";
// Room for the note on what the session cannot offer: six lines of the
// dialog's font.
constexpr int kSessionNoteHeight = 1500;

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QLabel* picture(Picture drawing, const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(picturePixmap(drawing, 32, l->devicePixelRatioF()));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}
} // namespace

AboutDialog::AboutDialog(QWidget* parent, const QStringList& missingFeatures) : FixedDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About Lumetick"));
    // "&OK" only hides the box, which stays loaded until it is closed; see
    // closeEvent.
    setWindowIcon(pictureIcon(Picture::Globe));

    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    const double d = screenDpi(this);

    Image1 = picture(Picture::WallClock, "Image1", clientArea);
    placeTwips(Image1, 960, 120, 480, 480, d);

    Label1 = label(QStringLiteral("Lumetick"), "Label1", clientArea);
    placeTwips(Label1, 1440, 120, 2415, 495, d);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(sansFont(18, true));

    lblVersion = label(QStringLiteral("Version 1.22"), "lblVersion", clientArea);
    placeTwips(lblVersion, 840, 720, 1455, 255, d);

    Image2 = picture(Picture::Globe, "Image2", clientArea);
    placeTwips(Image2, 120, 1080, 480, 480, d);

    Label2 = label(QString::fromUtf8(kAboutText), "Label2", clientArea);
    placeTwips(Label2, 840, 1080, 4095, 975, d);
    Label2->setWordWrap(true);

    // A horizontal rule across the box, one line of the shadow colour over
    // one of the light colour, as a sunken line is drawn.
    Line1 = new QFrame(clientArea);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(twipsToPixels(120, d), twipsToPixels(2160, d) - 1,
                       twipsToPixels(5040, d) - twipsToPixels(120, d) + 1, 2);

    Label3 = label(QString::fromUtf8(kTermsText), "Label3", clientArea);
    placeTwips(Label3, 240, 2280, 4695, 615, d);
    Label3->setWordWrap(true);

    // What this session cannot give, in a paragraph of its own above the
    // button, which moves down to make room.
    int extra = 0;
    if (!missingFeatures.isEmpty()) {
        extra = kSessionNoteHeight;
        lblSession = label(QStringLiteral("This Wayland session cannot offer: %1. Where an X server is reachable "
                                          "too, Lumetick uses it unless told otherwise.")
                               .arg(missingFeatures.join(QStringLiteral(", "))),
                           "lblSession", clientArea);
        placeTwips(lblSession, 240, 2940, 4695, kSessionNoteHeight - 60, d);
        lblSession->setWordWrap(true);
    }

    cmdOK = plainButton(QStringLiteral("&OK"), "cmdOK", clientArea);
    placeTwips(cmdOK, 2160, 3000 + extra, 855, 375, d);
    connect(cmdOK, &QPushButton::clicked, this, &AboutDialog::okClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clientArea);
    fixClientSizeTwips(clientArea, 5175, 3480 + extra);
    settleWindow(this, cmdOK, ScreenPlace{5100, 3795});
}

void AboutDialog::okClicked() { hide(); }

void AboutDialog::closeEvent(QCloseEvent* e) {
    emit unloaded();
    QDialog::closeEvent(e);
    e->accept();
    // Not WA_DeleteOnClose: a modal loop deletes such a window as soon as it
    // returns, which a hide makes it do.
    deleteLater();
}

} // namespace lumetick
