// SPDX-License-Identifier: GPL-3.0-or-later
// When transmit detection starts and stops the station ID reminder: runs of
// events on a virtual time line, each with what the rule answers.
#include "model/OnAirRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lumetick;

namespace {

using A = OnAirRule::Action;

// One event at a moment (seconds), and the action expected of it.
struct Step {
    double at;
    enum { Tx, Rx, Up, Down, Started, Stopped, Check } what;
    A expected = A::None;
};

const char* name(A a) { return a == A::None ? "none" : a == A::StartReminder ? "start" : "stop"; }

// Plays the steps against the rule, keeping the reminder's state as the
// program would (it follows the rule's actions and the operator's F5).
void play(const char* story, qint64 idleSeconds, const std::vector<Step>& steps) {
    // The rule takes its quiet spell in milliseconds, so 600 idle seconds become 600000.
    OnAirRule rule(idleSeconds * 1000);
    // Mirrors the reminder as the program holds it: false at the start, set by Started and Stopped
    // and by the rule's own actions after each step.
    bool running = false;
    for (const Step& s : steps) {
        // Seconds become whole milliseconds, so 674.9 lands a tenth of a second before a stop due
        // at 675 s.
        const qint64 ms = qint64(s.at * 1000);
        // Steps that only inform the rule (Up, Down, Started, Stopped) return nothing, so their
        // expected action must stay None.
        A got = A::None;
        switch (s.what) {
        case Step::Tx: got = rule.transmitting(true, ms, running); break;
        case Step::Rx: got = rule.transmitting(false, ms, running); break;
        case Step::Up: rule.answering(true, ms); break;
        case Step::Down: rule.answering(false, ms); break;
        case Step::Started:
            running = true;
            rule.reminderChanged(true, ms);
            break;
        case Step::Stopped:
            running = false;
            rule.reminderChanged(false, ms);
            break;
        case Step::Check: got = rule.check(ms, running); break;
        }
        // Comparing words rather than enum values makes a failure print "start" or "stop", with
        // the story and moment naming the step.
        EXPECT_STREQ(name(got), name(s.expected)) << story << ", at " << s.at << " s";
        // A started or stopped reminder is fed back into the state, without a reminderChanged
        // call, before the next step sees it.
        if (got == A::StartReminder)
            running = true;
        if (got == A::StopReminder)
            running = false;
    }
}

} // namespace

TEST(OnAirRule, TheReminderFollowsTheTransmitter) {
    // The last Rx at 75 s plus 600 s of quiet puts the stop at 675 s; after it, checks are silent.
    play("a contact: the first over starts it, ten quiet minutes after the last one stop it", 600,
         {{0, Step::Up},
          {5, Step::Tx, A::StartReminder},
          {20, Step::Rx},
          {60, Step::Tx},
          {75, Step::Rx},
          {674.9, Step::Check},
          {675, Step::Check, A::StopReminder},
          {676, Step::Check}});
    // The quiet counts from the Rx at 2 s, so later Rx reports leave the stop at 602 s.
    play("repeated reports of receiving do not restart the quiet spell", 600,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {2, Step::Rx},
          {300, Step::Rx},
          {599, Step::Rx},
          {601.9, Step::Check},
          {602, Step::Check, A::StopReminder}});
    // The check at 200 s finds the transmitter still keyed from 30 s, so nothing is due; the Rx at
    // 201 s moves the stop to 261 s.
    play("repeated reports of transmitting start it once, and a long over is not quiet", 60,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {30, Step::Tx},
          {200, Step::Check},
          {200, Step::Tx},
          {201, Step::Rx},
          {260.9, Step::Check},
          {261, Step::Check, A::StopReminder}});
    // With no over at all, the hand start at 100 s is the quiet's origin, giving 700 s.
    play("started by hand with nothing sent: the quiet counts from the start", 600,
         {{0, Step::Up}, {100, Step::Started}, {699, Step::Check}, {700, Step::Check, A::StopReminder}});
    play("stopped by hand during an over: not started again until the next over", 600,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {5, Step::Stopped},
          {6, Step::Tx},
          {7, Step::Rx},
          {8, Step::Tx, A::StartReminder}});
    // Tx at 2 s gets no start because the reminder already runs; the quiet from the Rx at 3 s ends
    // at 603 s.
    play("an over while it already runs (F5 first) does not toggle it", 600,
         {{0, Step::Up}, {1, Step::Started}, {2, Step::Tx}, {3, Step::Rx}, {603, Step::Check, A::StopReminder}});
    // While the source is down, nothing is due even 4900 s later; Up at 5000 s restarts the count,
    // so the stop comes at 5600 s.
    play("a source that does not answer stops no reminder; the quiet counts again from its return", 600,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {2, Step::Rx},
          {100, Step::Down},
          {5000, Step::Check},
          {5000, Step::Up},
          {5599, Step::Check},
          {5600, Step::Check, A::StopReminder}});
    // Up at 60 s counts as the end of the over, so the stop falls at 660 s.
    play("the source lost during an over: the over has ended as far as anyone knows", 600,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {50, Step::Down},
          {60, Step::Up},
          {660, Step::Check, A::StopReminder},
          {661, Step::Tx, A::StartReminder}});
    // With a 10 s spell, the stop at 12 s leaves running false, so later checks find nothing to
    // stop.
    play("a stopped reminder is never stopped again", 10,
         {{0, Step::Up},
          {1, Step::Tx, A::StartReminder},
          {2, Step::Rx},
          {12, Step::Check, A::StopReminder},
          {30, Step::Check},
          {1000, Step::Check}});
}

// stopDueMs gives no time when there is no source, no running reminder or an ongoing over;
// otherwise it gives the last quiet start plus the spell.
TEST(OnAirRule, TheStopIsDueOnlyWhileQuietRunningAndAnswered) {
    OnAirRule rule(600'000);
    EXPECT_FALSE(rule.stopDueMs(true)) << "nothing answers yet";
    rule.answering(true, 1000);
    // Quiet since the source answered at 1000 ms, so the stop is due at 1000 + 600000.
    EXPECT_EQ(rule.stopDueMs(true), 601'000);
    EXPECT_FALSE(rule.stopDueMs(false)) << "the reminder is stopped";
    rule.transmitting(true, 2000, true);
    EXPECT_FALSE(rule.stopDueMs(true)) << "transmitting";
    rule.transmitting(false, 3000, true);
    // The Rx at 3000 ms restarts the spell: 3000 + 600000.
    EXPECT_EQ(rule.stopDueMs(true), 603'000);
}
