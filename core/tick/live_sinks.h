// The live sinks of one front end, in the order they were added: every tick,
// every change of the line's state and the finish go to each of them. A
// front end adds a sink when the user switches it on and keeps a plain
// pointer to it for what it shows of it (the statistics table, the broker's
// state); finish() and retire() take the sink out and clear that pointer.
#pragma once

#include "tick/live_sink.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::sinks {

class LiveSinks {
public:
    LiveSinks() = default;
    // The sinks still held are retired: never waits.
    ~LiveSinks();
    LiveSinks(const LiveSinks&) = delete;
    LiveSinks& operator=(const LiveSinks&) = delete;

    // Takes the sink; it is told the line's present state (online or lost)
    // when one was given. Returns it, for the front end's own use.
    template <class Sink>
    Sink* add(std::unique_ptr<Sink> sink)
    {
        Sink* added = sink.get();
        adopt(std::move(sink));
        return added;
    }

    void tick(const LiveTick& tick);
    void status(LineStatus status);

    // Each sink's events of the latest tick handed to every other sink (a
    // violation found by the process control goes to the publisher).
    void routeEvents();

    struct Notice {
        std::string from; // the sink's name
        std::string text;
    };
    // What the sinks have to tell the user now, in their order.
    std::vector<Notice> takeNotices(std::chrono::steady_clock::time_point now);

    // Every sink finished in the order added, and let go: their summaries.
    std::vector<SinkSummary> finish();
    // One sink finished now and let go (`sink` cleared); nothing for null.
    template <class Sink>
    SinkSummary finish(Sink*& sink)
    {
        auto owned = take(sink);
        sink = nullptr;
        return owned ? owned->finish() : SinkSummary{};
    }
    // One sink let go and finished on a thread of its own, for a caller
    // that must not wait (`sink` cleared); nothing for null.
    template <class Sink>
    void retire(Sink*& sink)
    {
        retireNow(take(sink));
        sink = nullptr;
    }

    std::size_t size() const { return sinks_.size(); }

private:
    void adopt(std::unique_ptr<LiveSink> sink);
    std::unique_ptr<LiveSink> take(const LiveSink* sink);
    static void retireNow(std::unique_ptr<LiveSink> sink);

    std::vector<std::unique_ptr<LiveSink>> sinks_;
    std::optional<LineStatus> status_;
};

} // namespace tavimo::sinks
