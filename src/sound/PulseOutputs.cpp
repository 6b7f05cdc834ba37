// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/PulseOutputs.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <memory>

namespace lumetick {

namespace {

// The state of one query, passed as userdata to every callback; the main loop runs until pending
// reaches zero or a failure quits it.
struct Asking {
    pa_mainloop* loop = nullptr;
    QString serverName;
    QString defaultName;
    QList<SoundDevice> outputs;
    bool listSinks = true;
    // The answers still to come: the server's own, and the sinks.
    int pending = 2;
    bool failed = false;

    // With sinks listed, both the server info and the end of the sink list count, so the loop
    // quits with status 0 only after both.
    void answered() {
        if (--pending == 0)
            pa_mainloop_quit(loop, 0);
    }
    // Quits at once; ask judges by failed, not by the loop's status.
    void fail() {
        failed = true;
        pa_mainloop_quit(loop, 1);
    }
};

// A null info or missing names leave the fields empty, yet still count as an answer, so the loop
// is not left waiting.
void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* a = static_cast<Asking*>(data);
    if (info != nullptr && info->default_sink_name != nullptr)
        a->defaultName = QString::fromUtf8(info->default_sink_name);
    if (info != nullptr && info->server_name != nullptr)
        a->serverName = QString::fromUtf8(info->server_name);
    a->answered();
}

// last is negative on error, positive once after the final sink, and zero for each sink; a sink
// without a description is shown by its name.
void onSink(pa_context*, const pa_sink_info* info, int last, void* data) {
    auto* a = static_cast<Asking*>(data);
    if (last < 0) {
        a->fail();
        return;
    }
    if (last > 0) {
        a->answered();
        return;
    }
    // A server with a thousand outputs is not one to list.
    if (info != nullptr && info->name != nullptr && a->outputs.size() < 256)
        a->outputs.append({QString::fromUtf8(info->name),
                           QString::fromUtf8(info->description != nullptr ? info->description : info->name), false});
}

// The operations are unreffed at once because the callbacks carry the results; a failed or
// terminated context ends the query as failed.
void onState(pa_context* c, void* data) {
    auto* a = static_cast<Asking*>(data);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        pa_operation_unref(pa_context_get_server_info(c, onServerInfo, a));
        if (a->listSinks)
            pa_operation_unref(pa_context_get_sink_info_list(c, onSink, a));
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: a->fail(); break;
    default: break;
    }
}

void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    static_cast<Asking*>(data)->fail();
}

// Asks the server the environment names; false when none answers within
// `timeoutMs`.
bool ask(Asking& asking, int timeoutMs) {
    // The deleter frees the loop on every return path.
    const std::unique_ptr<pa_mainloop, void (*)(pa_mainloop*)> loop(pa_mainloop_new(), pa_mainloop_free);
    if (!loop)
        return false;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Lumetick");
    pa_context* context = pa_context_new_with_proplist(pa_mainloop_get_api(loop.get()), "Lumetick", props);
    pa_proplist_free(props);
    if (context == nullptr)
        return false;
    asking.loop = loop.get();
    // Reset each time: two answers with the sink list, one for the server info alone.
    asking.pending = asking.listSinks ? 2 : 1;
    pa_context_set_state_callback(context, onState, &asking);
    bool answered = false;
    // No server is started for the asking: none running is no answer.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // The deadline is in microseconds on the realtime clock: a timeoutMs of 500 gives now plus
        // 500000.
        pa_time_event* timer =
            pa_context_rttime_new(context, pa_rtclock_now() + pa_usec_t(timeoutMs) * 1000, onTimeout, &asking);
        int status = 0;
        pa_mainloop_run(loop.get(), &status);
        if (timer != nullptr)
            pa_mainloop_get_api(loop.get())->time_free(timer);
        // A timeout or context failure sets failed, so only a complete run counts.
        answered = !asking.failed;
        pa_context_disconnect(context);
    }
    // Clearing the callback before the unref keeps later state changes from reaching asking, a
    // local of the caller.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_unref(context);
    asking.loop = nullptr;
    return answered;
}

} // namespace

// The default sink is marked and rotated to the front, keeping the others in order: A, B, C with C
// the default becomes C, A, B.
std::optional<QList<SoundDevice>> soundServerOutputs(int timeoutMs) {
    Asking asking;
    if (!ask(asking, timeoutMs))
        return std::nullopt;
    QList<SoundDevice> outputs = asking.outputs;
    const auto def = std::find_if(outputs.begin(), outputs.end(),
                                  [&](const SoundDevice& d) { return d.name == asking.defaultName; });
    if (def != outputs.end()) {
        def->isDefault = true;
        std::rotate(outputs.begin(), def, def + 1);
    }
    return outputs;
}

std::optional<QString> soundServerName(int timeoutMs) {
    Asking asking;
    asking.listSinks = false;
    if (!ask(asking, timeoutMs))
        return std::nullopt;
    // Empty when the server reported no name.
    return asking.serverName;
}

} // namespace lumetick
