// The process statistics of the connected controllers: per controller the
// running statistics of its answered values, the process capability against
// the judgement limits in force (Cp / Cpk from the within sigma of the moving
// range, Pp / Ppk from the overall sample sigma), and how often each
// judgement came.
#pragma once

#include "tick/live_sink.h"
#include "tick/live_tick.h"
#include "stats/moving_range.h"
#include "stats/running_stats.h"
#include "spc/capability.h"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

namespace tavimo::sinks {

struct Limits {
    double upper = 0;
    double lower = 0;
};

struct Capability {
    std::optional<spc::IndexPair> within;  // Cp, Cpk: sigma = mean moving range / d2
    std::optional<spc::IndexPair> overall; // Pp, Ppk: sigma = sample standard deviation
};

// Each pair: (upper - lower) / 6 sigma and min(upper - mean, mean - lower) /
// 3 sigma; none without a spread or with an upper limit not above the lower.
Capability capability(const RunningStats& stats, const MovingRange& ranges, const Limits& limits);

struct JudgementCounts {
    std::size_t hi = 0, go = 0, lo = 0;
};

class ControllerStats {
public:
    explicit ControllerStats(std::size_t window = 0) : values_(window), ranges_(window) {}

    // An answered value without an alarm counts; its judgement counts too.
    // Any other reading breaks the moving-range chain and counts as a gap.
    void add(const LiveReading& r);
    void reset();

    const RunningStats& values() const { return values_; }
    const MovingRange& ranges() const { return ranges_; }
    const JudgementCounts& judgements() const { return counts_; }

private:
    RunningStats values_;
    MovingRange ranges_;
    JudgementCounts counts_;
    std::deque<Judgement> recent_; // window only: the judgements in it
};

// Every controller ID's statistics, fed tick by tick. As a sink it tells
// nothing by itself: the front end shows its table.
class LiveStats : public LiveSink {
public:
    explicit LiveStats(std::size_t window = 0);

    const char* name() const override { return "statistics"; }
    void tick(const LiveTick& t) override { add(t); }
    SinkSummary finish() override { return {}; }
    void add(const LiveTick& tick);
    void reset();
    // The limits read from a controller (after going online, after a send).
    void setLimits(int id, std::optional<Limits> limits);

    const ControllerStats& at(int id) const { return stats_[static_cast<std::size_t>(id)]; }
    const std::optional<Limits>& limits(int id) const { return limits_[static_cast<std::size_t>(id)]; }
    // Both pairs empty without limits.
    Capability capabilityOf(int id) const;

private:
    std::array<ControllerStats, 8> stats_;
    std::array<std::optional<Limits>, 8> limits_{};
};

} // namespace tavimo::sinks
