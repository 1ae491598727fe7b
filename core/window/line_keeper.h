// The line while the main window is online: whether it is live or lost, the
// status bar's text, and a lost line reopened every second (the same port,
// scan, active list rebuilt, worker resumed). A line counts as lost when the
// port reports the device gone, or when transactions kept failing and none
// succeeded for 3 s.
#pragma once

#include "link/going_online.h"
#include "link/line_status.h"
#include "shell/language.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace tavimo::window {

class Session;

inline constexpr auto kLostAfter = std::chrono::seconds(3);

class LineKeeper {
public:
    using Clock = std::chrono::steady_clock;
    enum class Change { None, Lost, Returned };

    explicit LineKeeper(Session& session) : session_(session) {}

    // Call about once a second on the user-interface thread. Online and
    // live: looks for a lost line (then drops it: worker paused, port
    // closed, values marked stale). Lost: one reopen attempt per second.
    Change tick(link::OnlineParts parts, Clock::time_point now);
    // Going online or offline by the user: the line is live (or simply
    // offline) again.
    void reset(Clock::time_point now);

    link::LineState state() const;
    bool lost() const { return lost_; }
    // "Port: /dev/ttyUSB0 19200 O 8 1 | online, 52.1 transactions/s (1042 in all), ..."
    std::string statusText(Clock::time_point now);

private:
    Session& session_;
    bool lost_ = false;
    std::uint64_t lastOk_ = 0;
    std::uint64_t lastFailed_ = 0;
    Clock::time_point lastProgress_{};
    Clock::time_point nextAttempt_{};
    link::LineStatusMeter meter_;
};

// The port and its line settings in words; a network port says the device
// server holds them.
std::string portText(const std::string& port, const std::string& speed, const std::string& parity,
                     const std::string& stop, shell::Language language = shell::Language::English);

} // namespace tavimo::window
