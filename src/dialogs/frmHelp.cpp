/*
 * Builds a fixed-size dialog that shows ReadMe.txt in a light-yellow, wrapping text box with an OK
 * button, placing each widget in twips at the screen's dpi, and reads the file once at the end of
 * construction. OK only hides the dialog. Closing it through the close box destroys it and clears
 * the main form's readMeViewer pointer when that pointer refers to this dialog.
 */
#include "dialogs/frmHelp.h"

#include "app/Form1.h"
#include "app/Pictures.h"
#include "dialogs/ReadMeText.h"
#include "platform/Colors.h"
#include "platform/ProgramFolder.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace lumetick {

frmHelp::frmHelp(Form1& form) : FixedDialog(&form), form_(form) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Lumetick ReadMe.txt"));
    // Closing deletes the dialog, which is why closeEvent clears the form's pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(pictureIcon(Picture::HelpBubble));

    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    const double d = screenDpi(this);

    txtHelp = new QPlainTextEdit(clientArea);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    placeTwips(txtHelp, 120, 120, 6015, 2895, d);
    txtHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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
    // Focus goes from the text box to OK, matching setTabChangesFocus.
    setTabOrder(txtHelp, cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmHelp::cmdOKClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clientArea);
    fixClientSizeTwips(clientArea, 6285, 3810);
    placeOnScreenTwips(4905, 3420);

    // Runs last, once txtHelp exists to receive the text.
    FormLoad();
}

// Reads "ReadMe.txt" from the program's folder into the text box. A missing
// or unreadable file shows a line that says so instead.
void frmHelp::FormLoad() {
    makeProgramFolderCurrent();
    txtHelp->setPlainText(loadReadMe(QStringLiteral("ReadMe.txt")));
}

// hide() sends no close event, so the dialog, its edits and the form's pointer all stay.
void frmHelp::cmdOKClick() { hide(); }

void frmHelp::closeEvent(QCloseEvent* e) {
    // Cleared only when the pointer is this dialog, so a pointer to another viewer is left alone.
    if (form_.readMeViewer == this)
        form_.readMeViewer = nullptr;
    QDialog::closeEvent(e);
    e->accept();
}

} // namespace lumetick
