// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReadMeViewer.h"

#include "ui/ReadMeText.h"
#include "ui/Colors.h"
#include "ui/Pictures.h"
#include "ui/Platform.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetick {

ReadMeViewer::ReadMeViewer(const Platform& platform, QWidget* parent) : FixedDialog(parent), platform_(platform) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Lumetick ReadMe.txt"));
    // Closing deletes the viewer; OtherWindows drops its pointer on unloaded and makes a new
    // viewer next time, which reads the file afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(pictureIcon(Picture::HelpBubble));

    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    const double d = screenDpi(this);

    txtHelp = new QPlainTextEdit(clientArea);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    placeTwips(txtHelp, 120, 120, 6015, 2895, d);
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no horizontal bar, lines wrap at the box's width; readMeText has already cut lines
    // longer than 8192 characters.
    txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the button, as in any text box of a dialog.
    txtHelp->setTabChangesFocus(true);
    {
        QPalette pal = txtHelp->palette();
        pal.setColor(QPalette::Base, toQColor(kLightYellow, pal));
        pal.setColor(QPalette::Text, Qt::black);
        txtHelp->setPalette(pal);
    }

    cmdOK = plainButton(QStringLiteral("OK"), "cmdOK", clientArea);
    placeTwips(cmdOK, 2640, 3240, 855, 375, d);
    // Tab goes from the text box to OK, since the text box passes Tab on.
    setTabOrder(txtHelp, cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &ReadMeViewer::okClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clientArea);
    fixClientSizeTwips(clientArea, 6285, 3810);
    settleWindow(this, cmdOK, ScreenPlace{4905, 3420});

    showPrompts();
}

// Reads "ReadMe.txt" from the program's folder into the text box. A missing
// or unreadable file shows a line that says so instead.
void ReadMeViewer::showPrompts() {
    // The relative name below is looked up in the current folder, so the program's folder is
    // entered first; when that fails, the folder that is current is used.
    platform_.enterProgramFolder();
    txtHelp->setPlainText(loadReadMe(QStringLiteral("ReadMe.txt")));
}

// OK only hides, so the text and any edits remain, and openReadMe shows this same viewer again.
void ReadMeViewer::okClicked() { hide(); }

void ReadMeViewer::closeEvent(QCloseEvent* e) {
    // Emitted first, so OtherWindows lets go of the viewer before it is deleted; the event is then
    // accepted whatever the base class did, so the close always goes ahead.
    emit unloaded();
    QDialog::closeEvent(e);
    e->accept();
}

} // namespace lumetick
