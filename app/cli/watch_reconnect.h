// watch's view of the line: the online runtime applies the lost-line rule
// and, with --reconnect, reopens a lost line every second on its own thread;
// this says so on stderr as the state changes, and with --status prints the
// line's counters every 10 s. It never waits for the line.
#pragma once

#include "link/line_status.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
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
    // Ended: the line is lost and watch does not reconnect (why() says why).
    enum class Tick { Live, Lost, Returned, Ended };

    // Starts watching the line (the session is online).
    WatchLine(CliContext& ctx, OnlineSession& session, WatchLineOptions options);

    // One display tick. Lost: print an outage line. Returned: the line is
    // back and the worker polls again; the caller starts its ticks anew.
    Tick tick();
    std::string why() const;

    // With --status: the counters once more, after polling ended.
    void finish();

    // The status column's value for a live line.
    static constexpr const char* kLiveWord = "ok";
    static constexpr const char* kLostWord = "lost";

private:
    void printStatus(std::chrono::steady_clock::time_point now, link::LineState state);

    CliContext& ctx_;
    OnlineSession& session_;
    WatchLineOptions options_;
    bool lost_ = false;
    std::uint64_t returns_ = 0;
    std::chrono::steady_clock::time_point nextStatus_{};
    link::LineStatusMeter meter_;
};

} // namespace tavimo::cli
