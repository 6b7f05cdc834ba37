// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AlarmOptionsDialog.h"

#include "model/ClockModel.h"
#include "system/AlarmPlayer.h"
#include "ui/Twips.h"
#include "ui/Colors.h"
#include "ui/CommonDialogs.h"
#include "ui/Pictures.h"
#include "ui/Platform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumetick {

namespace {
const QString kCaption = QStringLiteral("Alarm Options");
// Every format the sound helper plays.
const QString kSoundFilter =
    QStringLiteral("Sound Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3) | *.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3");

const QString kSystemDefault = QStringLiteral("system default");

// What sets the two alarms apart in this dialog.
struct AlarmTexts {
    const char* prompt;
    const char* testing;
};

const AlarmTexts& textsFor(AlarmKind which) {
    static const AlarmTexts id{"Please select an ID alarm file.", "Testing ID Alarm!"};
    static const AlarmTexts wwv{"Please select a WWV alarm file.", "Testing WWV Alarm!"};
    return which == AlarmKind::Reminder ? id : wwv;
}

// What an alarm's label says of its sound: the file's name, the default
// sound marked as the program's own, a file that is not there marked so,
// and the prompt while no sound is set at all.
QString fileText(const QString& alarm, const QString& programFolder, const char* prompt) {
    if (alarm.isEmpty())
        return QString::fromLatin1(prompt);
    const QFileInfo file(QDir(programFolder).absoluteFilePath(alarm));
    if (alarm == QLatin1String(ClockModel::kDefaultSound))
        return QStringLiteral("%1 (built in)").arg(alarm);
    if (!file.exists())
        return QStringLiteral("%1 (not found)").arg(file.fileName());
    return file.fileName();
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

    // The window takes the size its contents ask for, at every scale and
    // font, and cannot be resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(clientArea);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    settleWindow(this, cmdOK, ScreenPlace{4515, 4080});

    connect(&platform_.sound, &AlarmPlayer::devicesListed, this, &AlarmOptionsDialog::showDevices);
    showFileNames();
    showDevices({});
}

AlarmOptionsDialog::~AlarmOptionsDialog() = default;

void AlarmOptionsDialog::createControls() {
    clientArea = new QWidget(this);
    clientArea->setObjectName(QStringLiteral("clientArea"));
    const double d = screenDpi(this);
    const auto twips = [d](int t) { return twipsToPixels(t, d); };

    Label1 = blueLabel(QStringLiteral("Select an ID Reminder and a WWV Alarm."), "Label1", clientArea);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cmdSelectID = plainButton(QStringLiteral("ID Reminder"), "cmdSelectID", clientArea);
    cmdSelectWWV = plainButton(QStringLiteral("WWV Alarm"), "cmdSelectWWV", clientArea);
    cmdTestID = plainButton(QStringLiteral("Test ID"), "cmdTestID", clientArea);
    cmdTestWWV = plainButton(QStringLiteral("Test WWV"), "cmdTestWWV", clientArea);
    cmdOK = plainButton(QStringLiteral("&OK"), "cmdOK", clientArea);
    for (QPushButton* b : {cmdSelectID, cmdSelectWWV, cmdOK})
        b->setMinimumWidth(twips(1215));
    const auto fileLabel = [&](const char* name) {
        QLabel* l = blueLabel(QString(), name, clientArea);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A long name is cut at the label's edge rather than widening the
        // window; the tooltip holds the whole path.
        l->setMinimumWidth(twips(2895));
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return l;
    };
    lblID = fileLabel("lblID");
    lblWWV = fileLabel("lblWWV");
    volumeControls(AlarmKind::Reminder, sldIDVolume, spnIDVolume);
    volumeControls(AlarmKind::Announcement, sldWWVVolume, spnWWVVolume);

    cboDevice = new QComboBox(clientArea);
    cboDevice->setObjectName(QStringLiteral("cboDevice"));
    cboDevice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboDevice->setToolTip(QStringLiteral("Where the alarms play: an output that goes to a transmitter sends them "
                                         "over the air"));
    auto* deviceLabel = new QLabel(QStringLiteral("&Play alarms on:"), clientArea);
    deviceLabel->setObjectName(QStringLiteral("lblDevice"));
    deviceLabel->setBuddy(cboDevice);

    auto* grid = new QGridLayout(clientArea);
    grid->setContentsMargins(twips(120), twips(120), twips(120), twips(120));
    grid->setHorizontalSpacing(twips(120));
    grid->setVerticalSpacing(twips(60));
    grid->addWidget(Label1, 0, 0, 1, 3);
    const auto alarmRows = [&](int row, QPushButton* select, QLabel* file, QPushButton* test, QSlider* slider,
                               QSpinBox* spin, const char* volumeName) {
        grid->addWidget(select, row, 0);
        grid->addWidget(file, row, 1);
        grid->addWidget(test, row, 2);
        auto* volume = new QLabel(QStringLiteral("Volume:"), clientArea);
        volume->setObjectName(QString::fromLatin1(volumeName));
        volume->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        volume->setBuddy(spin);
        grid->addWidget(volume, row + 1, 0);
        grid->addWidget(slider, row + 1, 1);
        grid->addWidget(spin, row + 1, 2);
    };
    alarmRows(1, cmdSelectID, lblID, cmdTestID, sldIDVolume, spnIDVolume, "lblIDVolume");
    alarmRows(3, cmdSelectWWV, lblWWV, cmdTestWWV, sldWWVVolume, spnWWVVolume, "lblWWVVolume");
    grid->addWidget(deviceLabel, 5, 0);
    grid->addWidget(cboDevice, 5, 1, 1, 2);
    grid->addWidget(cmdOK, 6, 0, 1, 3, Qt::AlignHCenter);
    grid->setColumnStretch(1, 1);

    // Labels take no focus; the buttons go in this order, the new controls
    // after them.
    setTabOrder(cmdSelectID, cmdSelectWWV);
    setTabOrder(cmdSelectWWV, cmdOK);
    setTabOrder(cmdOK, cmdTestID);
    setTabOrder(cmdTestID, cmdTestWWV);
    setTabOrder(cmdTestWWV, spnIDVolume);
    setTabOrder(spnIDVolume, sldIDVolume);
    setTabOrder(sldIDVolume, spnWWVVolume);
    setTabOrder(spnWWVVolume, sldWWVVolume);
    setTabOrder(sldWWVVolume, cboDevice);

    connect(cmdSelectID, &QPushButton::clicked, this, [this] { chooseAlarmFile(AlarmKind::Reminder); });
    connect(cmdSelectWWV, &QPushButton::clicked, this, [this] { chooseAlarmFile(AlarmKind::Announcement); });
    connect(cmdTestID, &QPushButton::clicked, this, [this] { testAlarm(AlarmKind::Reminder); });
    connect(cmdTestWWV, &QPushButton::clicked, this, [this] { testAlarm(AlarmKind::Announcement); });
    connect(cmdOK, &QPushButton::clicked, this, &AlarmOptionsDialog::okClicked);
    // Only the operator's choice is taken: the list filled anew is not one.
    connect(cboDevice, &QComboBox::activated, this,
            [this](int index) { model_.setAlarmDevice(cboDevice->itemData(index).toString()); });
}

// A slider and a spin box in percent for one alarm's volume, kept together,
// showing the model's value; a change by the operator goes to the model.
void AlarmOptionsDialog::volumeControls(AlarmKind kind, QSlider*& slider, QSpinBox*& spin) {
    const bool id = kind == AlarmKind::Reminder;
    slider = new QSlider(Qt::Horizontal, clientArea);
    slider->setObjectName(QString::fromLatin1(id ? "sldIDVolume" : "sldWWVVolume"));
    spin = new QSpinBox(clientArea);
    spin->setObjectName(QString::fromLatin1(id ? "spnIDVolume" : "spnWWVVolume"));
    spin->setSuffix(QStringLiteral(" %"));
    slider->setRange(0, SoundOutput::kFullVolume);
    spin->setRange(0, SoundOutput::kFullVolume);
    slider->setPageStep(10);
    slider->setValue(model_.alarmVolume(kind));
    spin->setValue(model_.alarmVolume(kind));
    connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    connect(spin, &QSpinBox::valueChanged, this, [this, kind](int percent) {
        if (percent != model_.alarmVolume(kind))
            model_.setAlarmVolume(kind, percent);
    });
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

    connect(mnuItemID, &QAction::triggered, this, [this] { chooseAlarmFile(AlarmKind::Reminder); });
    connect(mnuItemWWV, &QAction::triggered, this, [this] { chooseAlarmFile(AlarmKind::Announcement); });
    connect(mnuExit, &QAction::triggered, this, &AlarmOptionsDialog::exitClicked);
}

// Each label names the file its alarm plays now.
void AlarmOptionsDialog::showFileNames() {
    for (const AlarmKind which : {AlarmKind::Reminder, AlarmKind::Announcement}) {
        const AlarmTexts& t = textsFor(which);
        QLabel* label = which == AlarmKind::Reminder ? lblID : lblWWV;
        const QString file = model_.alarmSoundFile(which);
        label->setText(fileText(file, platform_.programFolder, t.prompt));
        label->setToolTip(file.isEmpty() ? QString() : QDir(platform_.programFolder).absoluteFilePath(file));
    }
}

void AlarmOptionsDialog::showDevices(const QList<SoundDevice>& devices) {
    const QString chosen = model_.soundOutput().deviceName();
    const QSignalBlocker quiet(cboDevice);
    cboDevice->clear();
    cboDevice->addItem(kSystemDefault, QString());
    bool listed = chosen.isEmpty();
    for (const SoundDevice& d : devices) {
        const QString text = d.description.isEmpty() ? d.name : d.description;
        cboDevice->addItem(text, d.name);
        cboDevice->setItemData(cboDevice->count() - 1, d.name, Qt::ToolTipRole);
        listed = listed || d.name == chosen;
    }
    // Unplugged now, chosen all the same: the alarms play on the default
    // meanwhile, and on it again once it is back.
    if (!listed)
        cboDevice->addItem(QStringLiteral("%1 (not connected)").arg(chosen), chosen);
    cboDevice->setCurrentIndex(std::max(0, cboDevice->findData(chosen)));
}

// The outputs are asked for at every showing: one may have been plugged in
// since.
void AlarmOptionsDialog::showEvent(QShowEvent* e) {
    FixedDialog::showEvent(e);
    platform_.sound.listDevices();
}

void AlarmOptionsDialog::saveAlarmFiles() {
    if (!model_.saveAlarmFiles())
        emit settingsNotSaved();
}

void AlarmOptionsDialog::unload() { saveAlarmFiles(); }

void AlarmOptionsDialog::chooseAlarmFile(AlarmKind which) {
    platform_.enterProgramFolder();
    // A cancelled chooser changes nothing: the alarm keeps its sound and the
    // label keeps telling whether a file was chosen.
    const auto file =
        platform_.dialogs.pickFile(this, kSoundFilter, chooserFolder(model_.alarmSoundFile(which), platform_.programFolder));
    if (!file)
        return;
    model_.setAlarmSoundFile(which, *file);
    showFileNames();
}

// The testing caption stays up for exactly as long as the sound is heard:
// until the model's sound has ended. One sound at a time.
void AlarmOptionsDialog::testAlarm(AlarmKind which) {
    if (model_.sounding())
        return;
    const AlarmTexts& t = textsFor(which);
    setWindowTitle(QString::fromLatin1(t.testing));
    model_.testAlarmSound(which);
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
