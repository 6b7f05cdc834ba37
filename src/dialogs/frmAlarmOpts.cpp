#include "dialogs/frmAlarmOpts.h"

#include "alerts/PlayAlarmSound.h"
#include "app/Form1.h"
#include "app/Pictures.h"
#include "platform/CommonDialog.h"
#include "platform/Colors.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsSequences.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetick {

namespace {
const QString kCaption = QStringLiteral("Alarm Options");
const QString kWavFilter = QStringLiteral("WavFiles (*.wav) | *.wav");

// What sets the two alarms apart in this dialog.
struct AlarmTexts {
    QString AppState::*variable;
    const char* prompt;
    const char* selected;
    const char* testing;
};

const AlarmTexts& textsFor(frmAlarmOpts::Alarm which) {
    static const AlarmTexts id{&AppState::IDAlarm, "Please select an ID alarm file.", "ID Alarm Selected",
                               "Testing ID Alarm!"};
    static const AlarmTexts wwv{&AppState::WWVAlarm, "Please select a WWV alarm file.", "WWV Alarm Selected",
                                "Testing WWV Alarm!"};
    return which == frmAlarmOpts::IDAlarmKind ? id : wwv;
}

// Where the chooser for an alarm opens: in the folder of the alarm's current
// sound, where the user keeps sounds like it, and in the home folder while the
// alarm plays the default sound (which lies among the program's own files,
// no place for the user's) or a sound whose folder is gone. A bare name is
// found in the program's folder, as the sound is played from there.
QString chooserFolder(const QString& alarm) {
    const QDir program(programFolder());
    if (alarm.isEmpty())
        return QDir::homePath();
    const QDir folder = QFileInfo(program.absoluteFilePath(alarm)).absoluteDir();
    if (!folder.exists() || folder == program)
        return QDir::homePath();
    return folder.absolutePath();
}

QLabel* blueLabel(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(serifFont(9.75, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, toQColor(kBlue, pal));
    l->setPalette(pal);
    return l;
}
} // namespace

frmAlarmOpts::frmAlarmOpts(Form1& form)
    : FixedDialog(&form), form_(form), CommonDialog1(form.platform().dialogs.create(this)) {
    setObjectName(QStringLiteral("frmAlarmOpts"));
    setWindowTitle(kCaption);
    // "&OK" only hides the dialog: it stays loaded, with what its labels
    // say, until it is closed. Deleting it on close would also delete it
    // when its modal loop returns after a hide, before its close handling
    // could save the alarm files; closeEvent deletes it instead.
    setWindowIcon(pictureIcon(Picture::Stopwatch));

    CreateControls();
    CreateMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(clientArea);
    fixClientSizeTwips(clientArea, 5265, 2010);
    placeOnScreenTwips(4515, 4080);

    FormLoad();
}

frmAlarmOpts::~frmAlarmOpts() = default;

void frmAlarmOpts::CreateControls() {
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    const double d = screenDpi(this);

    Label1 = blueLabel(QStringLiteral("Select an ID Reminder and a WWV Alarm."), "Label1", clientArea);
    placeTwips(Label1, 120, 120, 3735, 375, d);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdSelectID = plainButton(QStringLiteral("ID Reminder"), "cmdSelectID", clientArea);
    placeTwips(cmdSelectID, 120, 480, 1215, 375, d);

    lblID = blueLabel(QString(), "lblID", clientArea);
    placeTwips(lblID, 1560, 600, 2895, 255, d);
    lblID->setFrameShape(QFrame::Box);
    lblID->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cmdTestID = plainButton(QStringLiteral("Test ID"), "cmdTestID", clientArea);
    placeTwips(cmdTestID, 4560, 480, 615, 495, d);

    cmdSelectWWV = plainButton(QStringLiteral("WWV Alarm"), "cmdSelectWWV", clientArea);
    placeTwips(cmdSelectWWV, 120, 1080, 1215, 375, d);

    lblWWV = blueLabel(QString(), "lblWWV", clientArea);
    placeTwips(lblWWV, 1560, 1200, 2895, 255, d);
    lblWWV->setFrameShape(QFrame::Box);
    lblWWV->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    cmdTestWWV = plainButton(QStringLiteral("Test WWV"), "cmdTestWWV", clientArea);
    placeTwips(cmdTestWWV, 4560, 1080, 615, 495, d);

    cmdOK = plainButton(QStringLiteral("&OK"), "cmdOK", clientArea);
    placeTwips(cmdOK, 2040, 1560, 1215, 375, d);

    // Labels take no focus; the buttons go in this order.
    setTabOrder(cmdSelectID, cmdSelectWWV);
    setTabOrder(cmdSelectWWV, cmdOK);
    setTabOrder(cmdOK, cmdTestID);
    setTabOrder(cmdTestID, cmdTestWWV);

    connect(cmdSelectID, &QPushButton::clicked, this, [this] { ChooseAlarmFile(IDAlarmKind); });
    connect(cmdSelectWWV, &QPushButton::clicked, this, [this] { ChooseAlarmFile(WWVAlarmKind); });
    connect(cmdTestID, &QPushButton::clicked, this, [this] { TestAlarm(IDAlarmKind); });
    connect(cmdTestWWV, &QPushButton::clicked, this, [this] { TestAlarm(WWVAlarmKind); });
    connect(cmdOK, &QPushButton::clicked, this, &frmAlarmOpts::cmdOKClick);
}

void frmAlarmOpts::CreateMenus() {
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuOpen = mnuFile->addMenu(QStringLiteral("&Open"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuItemID = mnuOpen->addAction(QStringLiteral("&ID Alarm"));
    mnuItemID->setObjectName(QStringLiteral("mnuItemID"));
    mnuItemWWV = mnuOpen->addAction(QStringLiteral("&WWV Alarm"));
    mnuItemWWV->setObjectName(QStringLiteral("mnuItemWWV"));
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    connect(mnuItemID, &QAction::triggered, this, [this] { ChooseAlarmFile(IDAlarmKind); });
    connect(mnuItemWWV, &QAction::triggered, this, [this] { ChooseAlarmFile(WWVAlarmKind); });
    connect(mnuExit, &QAction::triggered, this, &frmAlarmOpts::mnuExitClick);
}

// Both labels are empty when the dialog is created, so each new dialog
// shows both prompts, whatever files are already chosen.
void frmAlarmOpts::FormLoad() {
    if (lblWWV->text().isEmpty())
        lblWWV->setText(QString::fromLatin1(textsFor(WWVAlarmKind).prompt));
    if (lblID->text().isEmpty())
        lblID->setText(QString::fromLatin1(textsFor(IDAlarmKind).prompt));
}

void frmAlarmOpts::FormUnload() {
    if (!SaveAlarmFiles(form_.platform().settings, form_.state()))
        form_.ReportSettingsNotSaved();
}

void frmAlarmOpts::ChooseAlarmFile(Alarm which) {
    const AlarmTexts& t = textsFor(which);
    QLabel* label = which == IDAlarmKind ? lblID : lblWWV;
    makeProgramFolderCurrent();
    CommonDialog1->Filter = kWavFilter;
    CommonDialog1->InitDir = chooserFolder(form_.state().*t.variable);
    // A cancelled chooser changes nothing: the alarm keeps its sound and the
    // label keeps telling whether a file was chosen.
    if (!CommonDialog1->ShowOpen())
        return;
    form_.state().*t.variable = CommonDialog1->FileName;
    if (label->text() == QLatin1String(t.prompt))
        label->setText(QString::fromLatin1(t.selected));
}

// The sound holds the thread until it ends, so the testing caption stays up
// for exactly as long as the sound is heard.
void frmAlarmOpts::TestAlarm(Alarm which) {
    const AlarmTexts& t = textsFor(which);
    setWindowTitle(QString::fromLatin1(t.testing));
    PlayAlarmSound(form_.platform().sound, form_.state().*t.variable);
    setWindowTitle(kCaption);
}

void frmAlarmOpts::cmdOKClick() { hide(); }

void frmAlarmOpts::mnuExitClick() {
    hide();
    if (!SaveAlarmFiles(form_.platform().settings, form_.state()))
        form_.ReportSettingsNotSaved();
}

// The close box, and the main window's shut-down, unload the dialog: it saves
// the alarm files as it goes, and the next "Alarm Settings" creates it anew.
void frmAlarmOpts::closeEvent(QCloseEvent* e) {
    FormUnload();
    if (form_.alarmOptions == this)
        form_.alarmOptions = nullptr;
    QDialog::closeEvent(e);
    e->accept();
    deleteLater();
}

} // namespace lumetick
