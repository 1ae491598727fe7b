// One analysis of a stream of values, per controller, in the shape every front
// end shows it: the command-line table and JSON, the window's SPC screen and
// the HTML report. Filled from an SpcEngine fed the values (a recording read
// back, or the live ticks).
#pragma once

#include "spc/spc_engine.h"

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
    CapabilityReport capability;
    std::size_t subgroups = 0;         // used
    std::size_t skipped = 0;           // spoiled by an unanswered or alarm tick
    std::vector<Violation> violations;
    // For charts and the histogram, only when the engine kept its points.
    std::vector<ChartPoint> points;
    std::vector<double> values;
};

// The engine's state as one controller's analysis: options, chart, limits,
// capability and counts (no violations, points or values: the caller keeps those).
ControllerAnalysis engineAnalysis(int id, const SpcEngine& engine);

struct SpcAnalysis {
    std::vector<std::string> files; // what was read, in order (empty: live)
    std::optional<Time> first, last;
    std::vector<ControllerAnalysis> controllers; // in ID order
};

} // namespace tavimo::spc
