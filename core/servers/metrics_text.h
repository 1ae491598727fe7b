// The Prometheus text exposition (format 0.0.4) of the live values: the
// value of each controller that answered in the last tick (no sample for one
// that did not), judgement counters, the line's transaction and failure
// counters and whether the line is up.
#pragma once

#include "tick/live_tick.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavimo::plant {

// Per controller ID, how often each judgement came: HI, GO, LO, ALARM.
using JudgementCounts = std::array<std::array<std::uint64_t, 4>, 8>;

// Counts the tick's answered readings.
void countJudgements(JudgementCounts& counts, const sinks::LiveTick& tick);

struct LineCounts {
    std::uint64_t transactions = 0;
    std::uint64_t failures = 0;
};

struct MetricsState {
    std::optional<sinks::LiveTick> last; // none before the first tick
    JudgementCounts judgements{};
    std::optional<LineCounts> line; // none: the front end gave no counters
    bool lineUp = false;
};

std::string metricsText(const MetricsState& state);

} // namespace tavimo::plant
