/*
 * Feeds each controller's fresh, alarm-free readings into its running statistics, moving ranges
 * and judgement counts. Cp/Cpk and Pp/Ppk are derived from these against the limits that LiveStats
 * holds per ID.
 */
#include "stats/controller_stats.h"

#include <algorithm>

namespace tavimo::sinks {

namespace {

void count(JudgementCounts& c, Judgement j, int step)
{
    // step is +1 or -1; going through long long lets -1 lower the unsigned count.
    auto bump = [step](std::size_t& n) { n = static_cast<std::size_t>(static_cast<long long>(n) + step); };
    if (j == Judgement::Hi) bump(c.hi);
    if (j == Judgement::Go) bump(c.go);
    if (j == Judgement::Lo) bump(c.lo);
}

} // namespace

Capability capability(const RunningStats& stats, const MovingRange& ranges, const Limits& limits)
{
    Capability c;
    // Below two values both pairs stay empty; within also stays empty until the moving range has
    // its first range.
    if (stats.count() < 2) return c;
    const double mean = stats.mean();
    c.overall = spc::capabilityIndices(mean, stats.stddev(), limits.lower, limits.upper);
    if (const auto within = ranges.sigma()) c.within = spc::capabilityIndices(mean, *within, limits.lower, limits.upper);
    return c;
}

void ControllerStats::add(const LiveReading& r)
{
    if (r.state == ReadingState::Held) return; // not read again since the last tick: no value and no break
    if (!r.fresh() || r.judgement == Judgement::Alarm) {
        ranges_.gap();
        return;
    }
    values_.add(r.value);
    ranges_.add(r.value);
    count(counts_, r.judgement, +1);
    // With a window, recent_ follows the values in it, so the judgement of the value leaving is
    // taken back out of the counts.
    if (values_.window() == 0) return;
    recent_.push_back(r.judgement);
    if (recent_.size() > values_.window()) {
        count(counts_, recent_.front(), -1);
        recent_.pop_front();
    }
}

void ControllerStats::reset()
{
    values_.reset();
    ranges_.reset();
    counts_ = {};
    recent_.clear();
}

LiveStats::LiveStats(std::size_t window)
{
    stats_.fill(ControllerStats(window));
}

void LiveStats::add(const LiveTick& tick)
{
    // IDs outside 0 to 7 are ignored.
    for (int id : tick.ids)
        if (id >= 0 && id < 8) stats_[static_cast<std::size_t>(id)].add(tick.at(id));
}

void LiveStats::reset()
{
    for (auto& s : stats_) s.reset();
}

void LiveStats::setLimits(int id, std::optional<Limits> limits)
{
    if (id >= 0 && id < 8) limits_[static_cast<std::size_t>(id)] = limits;
}

Capability LiveStats::capabilityOf(int id) const
{
    // at and limits index without a check, so id must lie in 0 to 7.
    const auto& l = limits(id);
    if (!l) return {};
    return capability(at(id).values(), at(id).ranges(), *l);
}

} // namespace tavimo::sinks
