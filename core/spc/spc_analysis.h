// One analysis of a stream of values, per controller, in the shape every front
// end shows it: the command-line table and JSON, the window's SPC screen and
// the HTML report. Filled from an SpcEngine fed the values (a recording read
// back, or the live ticks).
#pragma once

#include "spc/spc_engine.h"
#include "spc/value_tally.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::spc {

struct ControllerAnalysis {
    int id = 0;
    bool volt = false;   // the unit is V, else mm
    SpcOptions options;  // subgroup size, rules, baseline and the spec limits used
    ChartKind chart = ChartKind::IndividualsMovingRange;
    std::optional<ChartLimits> limits; // none before the baseline is complete
    std::size_t baselineUsed = 0;      // the subgroups the limits were frozen from
    std::optional<BaselineEnd> baselineEnd; // the last of them (none: saved limits)
    std::vector<std::size_t> excluded; // of them, left out as out of control (by index)
    bool judging = false;              // limits with a width: the points are judged
    // The subgroups the limits came from broke no rule (with saved limits:
    // no point does); none while nothing is judged.
    std::optional<bool> inControl;
    CapabilityReport capability;
    std::size_t subgroups = 0;         // used
    std::size_t skipped = 0;           // spoiled by an unanswered or alarm tick
    // Some of the violations (the first or the newest, see ViolationList);
    // the counts are of every one.
    std::vector<Violation> violations;
    ViolationCounts violationCounts;
    // For charts and the histogram, only when the engine kept its points:
    // every point and value, or for a long recording a bounded selection
    // (ChartSketch: points and, beyond `violations`, violations to mark;
    // ValueTally: the values as counts).
    std::vector<ChartPoint> points;
    std::vector<double> values;
    std::vector<Violation> marks;
    std::vector<ValueCount> valueCounts;
};

// The engine's state as one controller's analysis: options, chart, limits,
// capability and counts, the violations counted (none listed, no points or
// values: the caller keeps those).
ControllerAnalysis engineAnalysis(int id, const SpcEngine& engine);

// The saved limits file judged against: its name as shown to the user and
// the span of the recording the limits came from (as the file writes it).
struct LimitsSource {
    std::string file;
    std::string first, last;
};

struct SpcAnalysis {
    std::vector<std::string> files; // what was read, in order (empty: live)
    std::optional<Time> first, last;
    std::optional<LimitsSource> limitsFrom; // none: each controller's own baseline
    std::optional<std::chrono::milliseconds> every; // one subgroup per period; none: every value
    std::vector<ControllerAnalysis> controllers; // in ID order
};

} // namespace tavimo::spc
