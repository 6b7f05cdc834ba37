// Colours, background picture and defaults of the main window.
#include "app/ClickLabel.h"
#include "app/Form1.h"
#include "platform/CommonDialog.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QImageReader>

namespace lumetick {

namespace {
// Open the colour dialog on the colour the dialog object holds: the one it
// reported last, in any of the five colour commands.
constexpr int kColorInit = 1;
const QString kPictureFilter = QStringLiteral("Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif");
} // namespace

void Form1::PickColorFor(int target) {
    CommonDialog1->Flags = kColorInit;
    // A cancelled dialog leaves the target as it was.
    if (!CommonDialog1->ShowColor())
        return;
    const OleColor c = CommonDialog1->Color;
    switch (target) {
    case BackColorTarget: setBackColor(c); break;
    case LocalTimeTarget: lblLocalTime->setForeColor(c); break;
    case LocalLabelTarget: lblLocal->setForeColor(c); break;
    case UTCTimeTarget: lblUTCTime->setForeColor(c); break;
    case UTCLabelTarget: lblUTC->setForeColor(c); break;
    default: break;
    }
}

void Form1::mnuBackPictureClick() {
    makeProgramFolderCurrent();
    CommonDialog1->Filter = kPictureFilter;
    // A cancelled chooser, and a file that is not a picture Qt can read,
    // keep the picture as it was.
    if (!CommonDialog1->ShowOpen() || CommonDialog1->FileName.isEmpty())
        return;
    QImageReader reader(CommonDialog1->FileName);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    setBackgroundPicture(QPixmap::fromImage(image));
}

// Back to the look and the alarms of a first start. Only the tick marks are
// set: no option command runs, so tmrWWV is neither started nor stopped.
// Nothing is written here; the next save points write these values.
void Form1::mnuItemDefaultsClick() {
    makeProgramFolderCurrent();
    s_.IDAlarm = QStringLiteral("default.wav");
    s_.WWVAlarm = QStringLiteral("default.wav");
    setBackColor(kButtonFace);
    lblLocalTime->setForeColor(kButtonText);
    lblLocal->setForeColor(kRed);
    lblUTCTime->setForeColor(kButtonText);
    lblUTC->setForeColor(kBlue);
    mnuItemSilent->setChecked(true);
    mnuItemID->setChecked(true);
    mnuItemWWV->setChecked(true);
    setBackgroundPicture(QPixmap());
}

} // namespace lumetick
