// watch's line keeping: with --reconnect a lost line (device gone, or no
// controller answering) is reopened every second instead of ending watch,
// and with --status the line's counters go to stderr every 10 s.
#pragma once

#include "link/line_status.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <optional>
#include <string>

namespace tavimo::cli {

class CliContext;
class OnlineSession;

struct WatchLineOptions {
    bool reconnect = false;
    bool status = false;
};

void addWatchLineOptions(CLI::App& watch, WatchLineOptions& options);

class WatchLine {
public:
    enum class Tick { Live, Lost, Returned };

    WatchLine(CliContext& ctx, OnlineSession& session, WatchLineOptions options);

    // One display tick. `dead`: why the line counts as dead now, if it does.
    // Lost: print an outage line. Returned: the line is back and the worker
    // polls again; the caller restarts its dead-line clock.
    Tick tick(const std::optional<std::string>& dead);

    // With --status: the counters once more, after polling ended.
    void finish();

    bool reconnecting() const { return options_.reconnect; }
    // The status column's value for a live line.
    static constexpr const char* kLiveWord = "ok";
    static constexpr const char* kLostWord = "lost";

private:
    void lose(const std::string& why);
    bool tryReopen();
    void printStatus(std::chrono::steady_clock::time_point now, link::LineState state);

    CliContext& ctx_;
    OnlineSession& session_;
    WatchLineOptions options_;
    bool lost_ = false;
    std::chrono::steady_clock::time_point nextReopen_{};
    std::chrono::steady_clock::time_point nextStatus_{};
    link::LineStatusMeter meter_;
};

} // namespace tavimo::cli
