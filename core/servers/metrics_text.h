// The Prometheus text exposition (format 0.0.4) of the live values: the
// value of each controller that answered in the last tick (no sample for one
// that did not), judgement counters, the line's transaction and failure
// counters, whether the line is up, the process-control violations per
// controller, rule and chart, and the recording's lost lines.
#pragma once

#include "spc/run_rules.h"
#include "spc/spc_engine.h"
#include "tick/live_sink.h"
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

// Per controller ID, the process-control violations per rule and chart.
using ViolationsPerController = std::array<spc::ViolationCounts, 8>;

// Counts one violation of its controller.
void countViolation(ViolationsPerController& counts, const sinks::SpcEvent& event);

struct MetricsState {
    std::optional<sinks::LiveTick> last; // none before the first tick
    JudgementCounts judgements{};
    std::optional<LineCounts> line; // none: the front end gave no counters
    bool lineUp = false;
    // The rules the process control judges: each controller's series of
    // them are there at 0 from the first tick (rule 1 on both charts, the
    // others on the location chart). None: no process control, and only
    // violations counted anyway are shown.
    std::optional<spc::RuleSet> spcRules;
    ViolationsPerController violations{};
    std::optional<std::uint64_t> recordingLost; // none: no recording
};

std::string metricsText(const MetricsState& state);

} // namespace tavimo::plant
