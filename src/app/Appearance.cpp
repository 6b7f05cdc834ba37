// Colours, background picture and defaults of the main window.
#include "app/ClickLabel.h"
#include "app/Form1.h"
#include "platform/CommonDialog.h"
#include "platform/PictureFile.h"
#include "platform/ProgramFolder.h"

#include <QAction>

namespace lumetick {

namespace {
// Open the colour dialog on the colour the dialog object holds: the one it
// reported last, in any of the five colour commands.
constexpr int kColorInit = 1;
const QString kPictureFilter = QStringLiteral("Picture Files (*.bmp;*.jpg;*.gif) | *.bmp;*.jpg;*.gif");
// The raster formats of the chooser's filter, and PNG, which is read under
// those names as well. Drawings (SVG) are never decoded: a small file can
// ask for gigabytes or refer to other files.
const QByteArrayList kPictureFormats = {"bmp", "jpeg", "gif", "png"};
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
    // A cancelled chooser, and a file that is not a picture this program
    // reads (not a regular file, another format, too large), keep the
    // picture as it was.
    if (!CommonDialog1->ShowOpen() || CommonDialog1->FileName.isEmpty())
        return;
    const QImage image = readPictureFile(CommonDialog1->FileName, kPictureFormats);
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
