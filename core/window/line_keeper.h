// The line while the main window is online, as the window shows it: live or
// lost, the status bar's text, and what changed since the window last
// looked (live::LineWatch, as the live pump sees it). The lost-line rule and
// the reconnecting run in the online runtime (core/online) on its own
// thread; this only reads its state and never waits for the line.
#pragma once

#include "link/line_status.h"
#include "live/line_watch.h"
#include "catalog/language.h"

#include <chrono>
#include <string>

namespace tavimo::window {

class Session;

class LineKeeper {
public:
    using Clock = std::chrono::steady_clock;
    enum class Change { None, Lost, Returned };

    explicit LineKeeper(Session& session);

    // Call on the user-interface thread a few times a second: Lost once
    // when the line was found lost, Returned once each time it came back
    // (the open screen then starts again on the rebuilt active list).
    Change tick();
    // Going online or offline by the user.
    void reset(Clock::time_point now);

    link::LineState state() const;
    bool lost() const;
    // "Port: /dev/ttyUSB0 19200 O 8 1 | online, 52.1 transactions/s (1042 in all), ..."
    std::string statusText(Clock::time_point now);

private:
    Session& session_;
    live::LineWatch watch_;
    link::LineStatusMeter meter_;
};

// The port and its line settings in words; a network port says the device
// server holds them.
std::string portText(const std::string& port, const std::string& speed, const std::string& parity,
                     const std::string& stop, shell::Language language = shell::Language::English);

} // namespace tavimo::window
