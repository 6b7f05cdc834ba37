// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AlarmSound.h"

#include "core/QtTimer.h"
#include "core/SoundPlayer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace lumetick {

namespace {

// The event types counted as the user's input: these are held while a sound plays, and every other
// type passes.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture: return true;
    default: return false;
    }
}

// Keeps the user's input away from the program while a sound plays, and
// hands it over afterwards in the order it came.
class InputHold final : public QObject {
public:
    InputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The filter is removed first so that reposted events are not caught again; with deliver
    // false, or a receiver gone, each held copy is deleted unsent.
    void release(bool deliver) {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, event] : held_)
            if (deliver && receiver)
                QCoreApplication::postEvent(receiver, event.release());
        held_.clear();
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override;

private:
    // Each held event is an owned clone, paired with a guarded pointer so that a destroyed
    // receiver is skipped.
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

// Shared by every call: playing while player.play runs, stopping once a stop was asked, then is
// the stop's follow-up, letThrough the actions whose shortcuts pass.
struct SoundState {
    bool playing = false;
    bool stopping = false;
    std::function<void()> then;
    std::vector<QPointer<QObject>> letThrough;
};

SoundState& state() {
    static SoundState s;
    return s;
}

bool InputHold::eventFilter(QObject* receiver, QEvent* e) {
    if (!isUserInput(e->type()))
        return false;
    // A shortcut aimed at a registered action passes, so that it can run during the sound.
    if (e->type() == QEvent::Shortcut)
        for (const QPointer<QObject>& action : state().letThrough)
            if (action == receiver)
                return false;
    held_.emplace_back(receiver, e->clone());
    return true;
}

} // namespace

void playAlarmSound(SoundPlayer& player, const QString& path) {
    SoundState& s = state();
    // A call while a sound plays or is being stopped does nothing, so sounds never nest.
    if (s.playing || s.stopping)
        return;
    const bool withEvents = QCoreApplication::instance() != nullptr;
    std::unique_ptr<InputHold> input;
    if (withEvents)
        input = std::make_unique<InputHold>();
    {
        QtTimer::Hold timers;
        s.playing = true;
        // The callback runs pending events and returns false once stopAlarmSoundThen has set
        // stopping.
        player.play(path, [&s, withEvents] {
            if (withEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            return !s.stopping;
        });
        s.playing = false;
    }
    // Held input is delivered only when no stop was asked; after a stop it is dropped.
    if (input)
        input->release(!s.stopping);
    if (s.stopping) {
        auto finish = [] {
            SoundState& s = state();
            std::function<void()> then = std::exchange(s.then, {});
            s.stopping = false;
            if (then)
                then();
        };
        // The follow-up runs later from the event loop, with stopping cleared first, so it may
        // start another sound.
        if (withEvents)
            QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
        else
            finish();
    }
}

bool alarmSoundPlaying() { return state().playing; }

// Returns false when nothing plays; a second stop before the first finishes keeps the first
// follow-up.
bool stopAlarmSoundThen(std::function<void()> then) {
    SoundState& s = state();
    if (!s.playing)
        return false;
    if (!s.stopping) {
        s.stopping = true;
        s.then = std::move(then);
    }
    return true;
}

bool alarmSoundStopping() { return state().stopping; }

void letShortcutThroughDuringSound(QObject* action) { state().letThrough.emplace_back(action); }

} // namespace lumetick
