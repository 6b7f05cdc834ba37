// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

namespace lumetick {

// A periodic timer on the user-interface thread. Enabling a timer that is
// already enabled changes nothing (its phase is kept), as the program's
// handlers rely on: the WWV trigger and the reminder tick both "enable" a
// timer that may already run.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    void setHandler(std::function<void()> h) { handler_ = std::move(h); }

protected:
    void fire() {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create(int intervalMs) = 0;
};

} // namespace lumetick
