// The line while online, for the window and the command line alike: on its
// own thread it applies the lost-line rule (lost_line_rule.h) about ten
// times a second and, when asked to reconnect, drops a lost line and tries
// every second to get it back (open, connect, name lookup, scan, active list
// rebuilt, worker resumed). The user-interface thread and watch's tick loop
// only read its state; they never wait for the line.
#pragma once

#include "link/going_online.h"
#include "online/line_recovery.h"
#include "online/lost_line_rule.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tavimo::online {

class OnlineRuntime {
public:
    enum class State { Offline, Live, Lost };
    explicit OnlineRuntime(LineParts parts);
    ~OnlineRuntime(); // stop()
    OnlineRuntime(const OnlineRuntime&) = delete;
    OnlineRuntime& operator=(const OnlineRuntime&) = delete;

    // After going online on `line`: the line is live and watched from now
    // on. `reconnect`: a lost line is dropped and reopened every second;
    // else it is only reported as lost and left as it is (the caller ends).
    void start(bool reconnect, link::OnlineLine line);
    // Without going online first: the line counts as lost (`why`) and is
    // tried at once and then every second until it opens and a controller
    // answers, then watched and reconnected as above. A service whose line
    // is absent when it starts keeps running and waits for it.
    void startLost(link::OnlineLine line, std::string why);
    // Before going offline, and at the end: the thread is asked to end and
    // joined; an attempt under way is cut short at its next step.
    void stop();

    State state() const { return state_.load(); }
    bool lost() const { return state() == State::Lost; }
    // Why the line was lost (the newest time); empty before.
    std::string lostReason() const;
    // How many times a lost line came back: a front end that sees it grow
    // shows the rebuilt active list and starts its ticks anew.
    std::uint64_t returns() const { return returns_.load(); }

    // A command sequence of the user's own holds the line: it is neither
    // dropped nor reopened meanwhile. While the line is live, claim() waits
    // for a drop under way to end and returns true; while it is lost it
    // returns false at once (the sequence then meets the line away and
    // fails as on a silent line, and the worker stays paused).
    bool claim();
    void release();

private:
    void run();
    bool stopping() const { return stop_.load(); }

    LineParts parts_;
    link::OnlineLine line_;
    bool reconnect_ = false;
    std::atomic<State> state_{State::Offline};
    std::atomic<std::uint64_t> returns_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool busy_ = false;      // dropping or reopening, under mutex_
    bool userHolds_ = false; // under mutex_
    std::string reason_;     // under mutex_
    std::thread thread_;
};

} // namespace tavimo::online
