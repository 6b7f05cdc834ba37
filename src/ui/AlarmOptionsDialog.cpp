// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AlarmOptionsDialog.h"

#include "core/ClockModel.h"
#include "core/SettingsRecord.h"
#include "ui/Colors.h"
#include "ui/CommonDialogs.h"
#include "ui/Pictures.h"
#include "ui/Platform.h"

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
// Every format the sound helper plays.
const QString kSoundFilter =
    QStringLiteral("Sound Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3) | *.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3");

// What sets the two alarms apart in this dialog.
struct AlarmTexts {
    QString (ClockModel::*file)() const;
    void (ClockModel::*setFile)(const QString&);
    const char* prompt;
    const char* selected;
    const char* testing;
};

const AlarmTexts& textsFor(AlarmOptionsDialog::Alarm which) {
    static const AlarmTexts id{&ClockModel::reminderSoundFile, &ClockModel::setReminderSoundFile,
                               "Please select an ID alarm file.", "ID Alarm Selected", "Testing ID Alarm!"};
    static const AlarmTexts wwv{&ClockModel::announcementSoundFile, &ClockModel::setAnnouncementSoundFile,
                                "Please select a WWV alarm file.", "WWV Alarm Selected", "Testing WWV Alarm!"};
    return which == AlarmOptionsDialog::IDAlarmKind ? id : wwv;
}

// Where the chooser for an alarm opens: in the folder of the alarm's current
// sound, where the user keeps sounds like it, and in the home folder while the
// alarm plays the default sound (which lies among the program's own files,
// no place for the user's) or a sound whose folder is gone. A bare name is
// found in the program's folder, as the sound is played from there.
QString chooserFolder(const QString& alarm, const QString& programFolder) {
    const QDir program(programFolder);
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
    setTextColor(l, kBlue);
    return l;
}
} // namespace

AlarmOptionsDialog::AlarmOptionsDialog(ClockModel& model, const Platform& platform, QWidget* parent)
    : FixedDialog(parent), model_(model), platform_(platform) {
    setObjectName(QStringLiteral("frmAlarmOpts"));
    setWindowTitle(kCaption);
    connect(&model_, &ClockModel::soundingChanged, this, [this](bool sounding) {
        if (!sounding && testing_) {
            testing_ = false;
            setWindowTitle(kCaption);
        }
    });
    // "&OK" only hides the dialog: it stays loaded, with what its labels
    // say, until it is closed. Deleting it on close would also delete it
    // when its modal loop returns after a hide, before its close handling
    // could save the alarm files; closeEvent deletes it instead.
    setWindowIcon(pictureIcon(Picture::Stopwatch));

    createControls();
    createMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(clientArea);
    fixClientSizeTwips(clientArea, 5265, 2010);
    settleWindow(this, cmdOK, ScreenPlace{4515, 4080});

    showPrompts();
}

AlarmOptionsDialog::~AlarmOptionsDialog() = default;

void AlarmOptionsDialog::createControls() {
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

    connect(cmdSelectID, &QPushButton::clicked, this, [this] { chooseAlarmFile(IDAlarmKind); });
    connect(cmdSelectWWV, &QPushButton::clicked, this, [this] { chooseAlarmFile(WWVAlarmKind); });
    connect(cmdTestID, &QPushButton::clicked, this, [this] { testAlarm(IDAlarmKind); });
    connect(cmdTestWWV, &QPushButton::clicked, this, [this] { testAlarm(WWVAlarmKind); });
    connect(cmdOK, &QPushButton::clicked, this, &AlarmOptionsDialog::okClicked);
}

void AlarmOptionsDialog::createMenus() {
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

    connect(mnuItemID, &QAction::triggered, this, [this] { chooseAlarmFile(IDAlarmKind); });
    connect(mnuItemWWV, &QAction::triggered, this, [this] { chooseAlarmFile(WWVAlarmKind); });
    connect(mnuExit, &QAction::triggered, this, &AlarmOptionsDialog::exitClicked);
}

// Each new dialog shows both prompts, whatever files are already chosen.
void AlarmOptionsDialog::showPrompts() {
    lblWWV->setText(QString::fromLatin1(textsFor(WWVAlarmKind).prompt));
    lblID->setText(QString::fromLatin1(textsFor(IDAlarmKind).prompt));
}

void AlarmOptionsDialog::saveAlarmFiles() {
    SettingsRecord r;
    r.reminderSoundFile = model_.reminderSoundFile();
    r.announcementSoundFile = model_.announcementSoundFile();
    if (!writeAlarmFiles(platform_.settings, r))
        emit settingsNotSaved();
}

void AlarmOptionsDialog::unload() { saveAlarmFiles(); }

void AlarmOptionsDialog::chooseAlarmFile(Alarm which) {
    const AlarmTexts& t = textsFor(which);
    platform_.enterProgramFolder();
    // A cancelled chooser changes nothing: the alarm keeps its sound and the
    // label keeps telling whether a file was chosen.
    const auto file =
        platform_.dialogs.pickFile(this, kSoundFilter, chooserFolder((model_.*t.file)(), platform_.programFolder));
    if (!file)
        return;
    (model_.*t.setFile)(*file);
    (which == IDAlarmKind ? lblID : lblWWV)->setText(QString::fromLatin1(t.selected));
}

// The testing caption stays up for exactly as long as the sound is heard:
// until the model's sound has ended. One sound at a time.
void AlarmOptionsDialog::testAlarm(Alarm which) {
    if (model_.sounding())
        return;
    const AlarmTexts& t = textsFor(which);
    setWindowTitle(QString::fromLatin1(t.testing));
    model_.playSound((model_.*t.file)());
    if (model_.sounding())
        testing_ = true;
    else
        setWindowTitle(kCaption);
}

void AlarmOptionsDialog::okClicked() { hide(); }

void AlarmOptionsDialog::exitClicked() {
    hide();
    saveAlarmFiles();
}

// The close box, and the main window's shut-down, unload the dialog: it saves
// the alarm files as it goes, and the next "Alarm Settings" creates it anew.
void AlarmOptionsDialog::closeEvent(QCloseEvent* e) {
    unload();
    emit unloaded();
    QDialog::closeEvent(e);
    e->accept();
    deleteLater();
}

} // namespace lumetick
