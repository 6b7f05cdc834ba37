// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private PulseAudio server for a test: started headless in a temporary
// folder with one null sink, so that what a client plays can be recorded
// from the sink's monitor sample for sample.

#include <QString>

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumetick::soundtest {

// A child process with its output sent to files. Stopped when destroyed.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    bool start(const std::vector<std::string>& argv, const QString& stdoutPath, const QString& stderrPath);
    bool running();
    // Sends `signal`, waits up to a few seconds, then kills.
    void stop(int signal = 15);

private:
    pid_t pid_ = -1;
};

class PulseServer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    // The null sink; its monitor source is kSink + ".monitor".
    static constexpr const char* kSink = "lumetick_test";
    // A second null sink, started when asked for: the server's default
    // stays kSink.
    static constexpr const char* kSecondSink = "lumetick_second";

    // The pulseaudio program, or empty when it is not installed.
    static QString executable();

    // Starts the server in `folder` and points this process (and its
    // children) at it through PULSE_SERVER and the XDG and PULSE paths.
    // False, with the reason in error(), when it did not come up.
    bool start(const QString& folder, bool secondSink = false);
    void stop() { server_.stop(); }
    QString error() const { return error_; }
    // What the server wrote to stderr so far.
    QString log() const;

private:
    ChildProcess server_;
    QString folder_;
    QString error_;
};

} // namespace lumetick::soundtest
