// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/TransmitSettings.h"
#include "system/TransmitSource.h"

#include <memory>

namespace lumetick {

// The transmitter's PTT read through Hamlib's network models: rigctld
// (NET rigctl) or flrig, at host:port. A worker thread of its own connects,
// asks for PTT every 1.5 s and reconnects every few seconds when it cannot
// reach the daemon; every Hamlib call it makes has a time limit, and it
// reports to the user-interface thread only with queued calls, so a daemon
// that hangs (stopped with SIGSTOP, a host gone from the network) holds up
// that thread and nothing else.
class HamlibPtt : public TransmitSource {
    Q_OBJECT
public:
    HamlibPtt(const TransmitSettings& settings, QObject* parent = nullptr);
    // Tells the worker to end and waits a little for it; one still inside
    // a call to a daemon that does not answer ends on its own afterwards.
    ~HamlibPtt() override;

    struct Channel;

private:
    std::shared_ptr<Channel> channel_;
};

} // namespace lumetick
