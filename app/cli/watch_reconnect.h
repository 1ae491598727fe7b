// watch's words for the line: the online runtime applies the lost-line rule
// and, with --reconnect, reopens a lost line every second on its own thread;
// the live pump finds the loss and the return; this says them on stderr,
// and with --status prints the line's counters every 10 s. It never waits
// for the line.
#pragma once

#include "link/line_status.h"
#include "live/line_watch.h"

#include <CLI/CLI.hpp>
#include <chrono>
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
    // Starts watching the line (the session is online).
    WatchLine(CliContext& ctx, OnlineSession& session, WatchLineOptions options);

    // One display tick: says what changed on the line (`lostNow`: it is
    // lost after the change). False when the line is lost and watch does
    // not reconnect (why() says why).
    bool tell(const live::LineChange& change, bool lostNow);
    std::string why() const;
    bool reconnects() const { return options_.reconnect; }

    // With --status: the counters once more, after polling ended.
    void finish();

    // The status column's value for a live line.
    static constexpr const char* kLiveWord = "ok";
    static constexpr const char* kLostWord = "lost";

private:
    void printStatus(std::chrono::steady_clock::time_point now, link::LineState state);
    void sayLost() const;

    CliContext& ctx_;
    OnlineSession& session_;
    WatchLineOptions options_;
    bool lost_ = false;
    std::chrono::steady_clock::time_point nextStatus_{};
    link::LineStatusMeter meter_;
};

} // namespace tavimo::cli
