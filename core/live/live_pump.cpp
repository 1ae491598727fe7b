/*
 * Moves display ticks from the polling worker's shared buffers to the outputs. begin() takes the
 * columns from the active list, clears the last tick, resets the line watch and restarts the
 * reading states. After that, step() runs on each timer call: it looks at the line, builds a tick
 * from a copy of the previous one and numbers it one past that tick. It then hands the tick to the
 * outputs and gathers their notices. takeColumns() changes the columns but keeps the numbering.
 */
#include "live/live_pump.h"

namespace tavimo::live {

std::vector<int> listedIds(const link::ActiveControllers& active)
{
    std::vector<int> ids;
    // The ids stay in list order, so comparing them with columns_ catches a reordered list as well
    // as a changed one.
    for (int i = 0; i < active.activeCount(); ++i) ids.push_back(active.activeId(i));
    return ids;
}

LivePump::LivePump(measure::SharedData& shared, const link::ActiveControllers& active,
                   const online::OnlineRuntime& runtime, PumpOptions options)
    : shared_(shared), active_(active), options_(options), line_(runtime), states_(options.tick)
{
}

void LivePump::begin()
{
    columns_ = listedIds(active_);
    last_ = sinks::LiveTick{};
    last_.ids = columns_;
    line_.reset();
    states_.restart(shared_);
    outputs_.status(line_.lost() ? sinks::LineStatus::Lost : sinks::LineStatus::Online);
}

void LivePump::takeColumns()
{
    columns_ = listedIds(active_);
    last_.ids = columns_;
}

LivePump::Step LivePump::step()
{
    Step s;
    s.line = line_.look();
    if (s.line.lost) outputs_.status(sinks::LineStatus::Lost);
    if (s.line.returned) {
        // Readings count anew from the return: what was read before the
        // loss is not taken for fresh, and no tick comes before a whole
        // cycle on the rebuilt list.
        states_.restart(shared_);
        outputs_.status(sinks::LineStatus::Back);
        s.otherControllers = listedIds(active_) != columns_;
    }
    // The tick starts as a copy of the previous tick, so its number and any field the read does
    // not set carry over.
    sinks::LiveTick tick = last_;
    tick.ids = columns_;
    if (line_.lost()) {
        if (!options_.ticksWhileLost) return s;
        states_.lost(active_, tick);
    } else if (!(options_.waveform ? readWaveformTick(shared_, active_, tick) : states_.read(shared_, active_, tick))) {
        // There is no tick yet, so nothing is handed on, but notices the outputs have queued are
        // still collected.
        gatherNotices();
        return s;
    }
    // A number is used only when a tick is made, so a step that makes none leaves no gap in the
    // count.
    tick.number = last_.number + 1;
    last_ = tick;
    s.ticked = true;
    outputs_.tick(last_);
    outputs_.routeEvents();
    gatherNotices();
    return s;
}

void LivePump::gatherNotices()
{
    for (auto& n : outputs_.takeNotices(std::chrono::steady_clock::now())) {
        notices_.push_back(std::move(n));
        // The oldest notice is dropped first, so at most kNoticesKept notices wait between
        // takeNotices calls.
        if (notices_.size() > kNoticesKept) notices_.pop_front();
    }
}

std::vector<sinks::LiveSinks::Notice> LivePump::takeNotices()
{
    std::vector<sinks::LiveSinks::Notice> out(std::make_move_iterator(notices_.begin()),
                                              std::make_move_iterator(notices_.end()));
    notices_.clear();
    return out;
}

} // namespace tavimo::live
