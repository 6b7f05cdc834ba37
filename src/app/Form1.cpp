#include "app/Form1.h"

#include "app/ClickLabel.h"
#include "app/FormSurface.h"
#include "alerts/PlayAlarmSound.h"
#include "app/Pictures.h"
#include "app/LocalClockText.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/CommonDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/WindowSystem.h"
#include "settings/SettingsSequences.h"
#include "zones/ZoneDialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>


namespace lumetick {

namespace {
constexpr char kTitle[] = "Lumetick";
constexpr char kStartTip[] = "Click to Start/Stop Station 10 Minute ID Reminder";
constexpr char kRunningTip[] = "Starts/Stops 10 minute ID Timer";

QFont clockFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}
} // namespace

Form1::Form1(Platform& platform, AppState& state, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      p_(platform), s_(state), CommonDialog1(platform.dialogs.create(this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(pictureIcon(Picture::AlarmClock));

    CreateControls();
    CreateMenus();

    Timer1 = p_.timers.create(500);
    tmrID = p_.timers.create(750);
    tmrWWV = p_.timers.create(250);
    tmrSilent = p_.timers.create(100);
    Timer1->setHandler([this] { Timer1Tick(); });
    tmrID->setHandler([this] { tmrIDTick(); });
    tmrWWV->setHandler([this] { tmrWWVTick(); });
    tmrSilent->setHandler([this] { tmrSilentTick(); });
    Timer1->setEnabled(true);

    // Placement at creation: the client area at 855, 1125 twips, 3870 x 1905.
    const double d = dpi();
    setGeometry(twipsToPixels(855, d), twipsToPixels(1125, d), twipsToPixels(3870, d), twipsToPixels(1905, d));
}

Form1::~Form1() {
    // Timers go first: a tick must never reach a half-destroyed window.
    Timer1.reset();
    tmrID.reset();
    tmrWWV.reset();
    tmrSilent.reset();
    // The other windows are children of this one and go with it.
}

void Form1::CreateControls() {
    surface = new FormSurface(this);
    surface->setObjectName(QStringLiteral("FormSurface"));
    setCentralWidget(surface);
    surface->setBackground(toQColor(backColor_, palette()));
    connect(surface, &FormSurface::clicked, this, &Form1::FormSurfaceClick);

    const double d = dpi();
    auto place = [d](QWidget* w, int l, int t, int wd, int h) {
        w->setGeometry(twipsToPixels(l, d), twipsToPixels(t, d), twipsToPixels(wd, d), twipsToPixels(h, d));
    };

    Picture1 = new ClickLabel(surface);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(picturePixmap(Picture::AlarmClock, 20, Picture1->devicePixelRatioF()));
    place(Picture1, 1440, 0, 300, 300);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setToolTip(QString::fromLatin1(kStartTip));
    Picture1->setBorder(false);
    // The picture is the reminder's start/stop control for the keyboard too:
    // it takes the focus, and Space or Enter press it.
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setAccessibleName(QStringLiteral("Start/Stop ID Timer"));
    connect(Picture1, &ClickLabel::clicked, this, &Form1::ToggleIDReminder);

    lblIDStatus = new ClickLabel(QStringLiteral("Start QSO"), surface);
    lblIDStatus->setObjectName(QStringLiteral("lblIDStatus"));
    place(lblIDStatus, 3000, 1680, 975, 255);
    lblIDStatus->setAlignment(Qt::AlignCenter);
    lblIDStatus->setAutoFillBackground(true);
    {
        QPalette pal = lblIDStatus->palette();
        pal.setColor(QPalette::Window, toQColor(kButtonFace, palette()));
        lblIDStatus->setPalette(pal);
    }
    lblIDStatus->setToolTip(QString::fromLatin1(kStartTip));
    connect(lblIDStatus, &ClickLabel::clicked, this, &Form1::ToggleIDReminder);

    auto clockLabel = [&](const char* name, const QString& text, int l, int wd, OleColor color, bool border) {
        auto* lbl = new ClickLabel(text, surface);
        lbl->setObjectName(QString::fromLatin1(name));
        place(lbl, l, 0, wd, 255);
        lbl->setAlignment(Qt::AlignCenter);
        lbl->setFont(clockFont());
        lbl->setForeColor(color);
        lbl->setBorder(border);
        return lbl;
    };
    lblUTC = clockLabel("lblUTC", QStringLiteral("UTC"), 0, 495, kBlue, false);
    lblLocal = clockLabel("lblLocal", QStringLiteral("Local"), 3240, 735, kRed, false);
    lblLocalTime = clockLabel("lblLocalTime", QString(), 1920, 1335, kButtonText, true);
    lblUTCTime = clockLabel("lblUTCTime", QString(), 480, 855, kButtonText, true);
    // Screen readers read a label's name before its text.
    lblLocalTime->setAccessibleName(QStringLiteral("Local time"));
    lblUTCTime->setAccessibleName(QStringLiteral("UTC time"));

    // Escape on the main window does what a click on its surface does, so
    // that the keyboard too finds its way back from the compact view, where
    // the menus cannot be reached.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("escapeShortcut"));
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &Form1::FormSurfaceClick);
}

double Form1::dpi() const {
    const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    return sc ? sc->logicalDotsPerInchY() : 96.0;
}

// ---- start-up ----

void Form1::Load() {
    // 1. Visible at once, at the placement of creation.
    setEnabled(true);
    show();
    // 2. The local clock from the first moment.
    lblLocalTime->setText(localClockText(p_.clock.now().time()));
    // 3.
    s_.TitleText = QString::fromLatin1(kTitle);
    // 4.
    Picture1->setToolTip(QString::fromLatin1(kRunningTip));
    lblIDStatus->setToolTip(QString::fromLatin1(kRunningTip));
    // 5. Each change applies the title rule.
    setOuterHeightTwips(1145);
    setOuterWidthTwips(4050);
    // 6.
    makeProgramFolderCurrent();
    // 7.
    LoadSettings(*this);
    // 8.
    RestoreTimeZone(*this);
    // 9.
    makeProgramFolderCurrent();
    // 10.
    if (s_.IDAlarm.isEmpty())
        s_.IDAlarm = QStringLiteral("default.wav");
    if (s_.WWVAlarm.isEmpty())
        s_.WWVAlarm = QStringLiteral("default.wav");
    PromptForTimeZone(*this);
}

// ---- tick and title ----

void Form1::Timer1Tick() {
    const int minute = p_.clock.now().time().minute();
    const int second = p_.clock.now().time().second();
    lblLocalTime->setText(localClockText(p_.clock.now().time()));
    CheckWWVTrigger(minute, second);
    ApplyTitleRule();
    if (lblIDStatus->text() == QLatin1String("Start QSO"))
        s_.TitleText = QString::fromLatin1(kTitle);
}

void Form1::ApplyTitleRule() {
    if (windowState() & Qt::WindowMinimized)
        ShowZuluCaption();
    else
        setWindowTitle(s_.TitleText);
}

void Form1::ShowZuluCaption() { setWindowTitle(lblUTCTime->text() + QStringLiteral(" Zulu")); }

void Form1::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        ApplyTitleRule();
}

void Form1::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    ReapplyOuterSizeIfFrameChanged();
    ApplyTitleRule();
}

void Form1::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    ReapplyOuterSizeIfFrameChanged();
}

void Form1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    ReapplyOuterSizeIfFrameChanged();
    // The window manager reports the frame a few milliseconds after the
    // window is mapped, without an event to the window, and its answer to
    // the first map can undo a size set meanwhile: for a moment after the
    // first show, put the program's size back whenever it differs.
    if (!settled_) {
        settled_ = true;
        for (int ms : {15, 60, 250, 600, 1200})
            QTimer::singleShot(ms, this, [this] { SettleOuterSize(); });
    }
}

void Form1::SettleOuterSize() {
    const QMargins m = frameMargins();
    lastMargins_ = m;
    const double d = dpi();
    const bool wrongW = width_.hasSetValue() && frameGeometry().width() != twipsToPixels(width_.setTwips(), d);
    const bool wrongH = height_.hasSetValue() && frameGeometry().height() != twipsToPixels(height_.setTwips(), d);
    if (wrongW || wrongH)
        ApplyOuterSize(wrongW, wrongH);
    // A position set before the frame was known placed the client area
    // there instead of the frame; place the frame now, so that a saved
    // position reads back the same at the next start instead of creeping.
    const QPoint at = frameGeometry().topLeft();
    const int x = left_.hasSetValue() ? twipsToPixels(left_.setTwips(), d) : at.x();
    const int y = top_.hasSetValue() ? twipsToPixels(top_.setTwips(), d) : at.y();
    if (QPoint(x, y) != at)
        move(x, y);
}

bool Form1::event(QEvent* e) {
    const bool r = QMainWindow::event(e);
    // A change of frame (a new window manager, a theme) comes without an
    // event of its own: look again whenever the window system speaks to the
    // window.
    switch (e->type()) {
    case QEvent::Expose:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::UpdateRequest:
    case QEvent::PlatformSurface:
        ReapplyOuterSizeIfFrameChanged();
        break;
    default:
        break;
    }
    return r;
}

// ---- shut-down ----

void Form1::closeEvent(QCloseEvent* e) {
    if (ended_) {
        e->accept();
        return;
    }
    // A sound holds the handler that plays it: the sound stops now, and the
    // close sequence runs once that handler has returned.
    if (StopAlarmSoundThen([form = QPointer<Form1>(this)] {
            if (form)
                form->close();
        })) {
        e->ignore();
        return;
    }
    ended_ = true;
    SaveAlarmFiles(p_.settings, s_);
    SaveMainSettings(*this);
    UnloadOtherWindows();
    e->accept();
    p_.windows.endProgram();
}

// Not while the program ends: the window is going away, and a box must
// neither hold nor delay that; the store has said it on standard error.
void Form1::ReportSettingsNotSaved() {
    const std::optional<SettingsProblem> problem = p_.settings.lastWriteProblem();
    if (!problem || settingsProblemShown_ || ended_)
        return;
    settingsProblemShown_ = true;
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kTitle),
                                QStringLiteral("Lumetick could not save its settings to %1: %2")
                                    .arg(problem->path, problem->reason),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The timers and the clock go on while it is open.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void Form1::mnuItemExitClick() {
    if (ended_)
        return;
    if (StopAlarmSoundThen([form = QPointer<Form1>(this)] {
            if (form)
                form->mnuItemExitClick();
        }))
        return;
    ended_ = true;
    SaveMainSettings(*this);
    UnloadOtherWindows();
    p_.windows.endProgram();
}

void Form1::SaveBeforeForcedExit() {
    if (ended_)
        return;
    ended_ = true;
    SaveAlarmFiles(p_.settings, s_);
    SaveMainSettings(*this);
}

// ---- outer geometry in twips ----

QMargins Form1::frameMargins() const {
    if (const QWindow* w = windowHandle())
        return w->frameMargins();
    return {};
}

double Form1::outerLeftTwips() const { return left_.read(frameGeometry().x(), dpi()); }
double Form1::outerTopTwips() const { return top_.read(frameGeometry().y(), dpi()); }
double Form1::outerWidthTwips() const { return width_.read(frameGeometry().width(), dpi()); }
double Form1::outerHeightTwips() const { return height_.read(frameGeometry().height(), dpi()); }

void Form1::setOuterLeftTwips(double t) {
    const int px = left_.set(t, dpi());
    move(px, frameGeometry().y());
}

void Form1::setOuterTopTwips(double t) {
    const int px = top_.set(t, dpi());
    move(frameGeometry().x(), px);
}

void Form1::setOuterWidthTwips(double t) {
    width_.set(t, dpi());
    ApplyOuterSize(true, false);
}

void Form1::setOuterHeightTwips(double t) {
    height_.set(t, dpi());
    ApplyOuterSize(false, true);
}

// Sets the client size that gives the outer size the program asked for,
// from the frame the window system reports. Until the window is mapped the
// frame is unknown (zero); it is applied again once the frame is known.
void Form1::ApplyOuterSize(bool applyWidth, bool applyHeight) {
    const QMargins m = frameMargins();
    lastMargins_ = m;
    const double d = dpi();
    int w = width();
    int h = height();
    if (applyWidth && width_.hasSetValue())
        w = twipsToPixels(width_.setTwips(), d) - m.left() - m.right();
    if (applyHeight && height_.hasSetValue())
        h = twipsToPixels(height_.setTwips(), d) - m.top() - m.bottom();
    resize(std::max(1, w), std::max(1, h));
}

void Form1::ReapplyOuterSizeIfFrameChanged() {
    const QMargins m = frameMargins();
    if (m == lastMargins_)
        return;
    // Only a size that is still the program's own is re-fitted to the frame;
    // a size the user dragged stays as the user left it.
    const double d = dpi();
    const int oldOuterW = width() + lastMargins_.left() + lastMargins_.right();
    const int oldOuterH = height() + lastMargins_.top() + lastMargins_.bottom();
    const bool ownW = width_.hasSetValue() && oldOuterW == twipsToPixels(width_.setTwips(), d);
    const bool ownH = height_.hasSetValue() && oldOuterH == twipsToPixels(height_.setTwips(), d);
    lastMargins_ = m;
    if (ownW || ownH)
        ApplyOuterSize(ownW, ownH);
}

} // namespace lumetick

namespace lumetick {

void Form1::setBackColor(OleColor c) {
    backColor_ = c;
    surface->setBackground(toQColor(c, palette()));
}

void Form1::setBackgroundPicture(const QPixmap& p) {
    picture_ = p;
    surface->setPicture(p);
}

} // namespace lumetick
