/*
 * Owns the live sinks in a vector and passes each call to them in order: ticks, line state, events
 * routed between sinks, notices and the final finish. The last state given is kept so that a sink
 * added later starts in step. A sink taken out is either finished at once or finished on a
 * detached thread.
 */
#include "tick/live_sinks.h"

#include <algorithm>
#include <thread>

namespace tavimo::sinks {

LiveSinks::~LiveSinks()
{
    for (auto& sink : sinks_) retireNow(std::move(sink));
}

void LiveSinks::adopt(std::unique_ptr<LiveSink> sink)
{
    if (!sink) return;
    // A sink that comes while the line is back simply sees it online.
    if (status_) sink->status(*status_ == LineStatus::Lost ? LineStatus::Lost : LineStatus::Online);
    sinks_.push_back(std::move(sink));
}

std::unique_ptr<LiveSink> LiveSinks::take(const LiveSink* sink)
{
    const auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.get() == sink; });
    if (!sink || it == sinks_.end()) return nullptr;
    auto owned = std::move(*it);
    sinks_.erase(it);
    return owned;
}

void LiveSinks::retireNow(std::unique_ptr<LiveSink> sink)
{
    if (!sink) return;
    // The thread owns the sink, so it is finished and destroyed there without the caller waiting;
    // its summary is dropped.
    std::thread([s = std::move(sink)]() mutable {
        s->finish();
        s.reset();
    }).detach();
}

void LiveSinks::tick(const LiveTick& tick)
{
    for (auto& sink : sinks_) sink->tick(tick);
}

void LiveSinks::status(LineStatus status)
{
    status_ = status;
    for (auto& sink : sinks_) sink->status(status);
}

void LiveSinks::routeEvents()
{
    // Each sink's events are taken once and handed to every other sink, never back to the sink
    // that found them.
    for (auto& from : sinks_)
        for (const SpcEvent& e : from->takeEvents())
            for (auto& to : sinks_)
                if (to != from) to->event(e);
}

std::vector<LiveSinks::Notice> LiveSinks::takeNotices(std::chrono::steady_clock::time_point now)
{
    std::vector<Notice> notices;
    for (auto& sink : sinks_)
        if (auto text = sink->takeNotice(now)) notices.push_back({sink->name(), std::move(*text)});
    return notices;
}

std::vector<SinkSummary> LiveSinks::finish()
{
    std::vector<SinkSummary> summaries;
    for (auto& sink : sinks_) summaries.push_back(sink->finish());
    sinks_.clear();
    return summaries;
}

} // namespace tavimo::sinks
